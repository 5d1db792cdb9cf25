/*
 * Translates between actions, their names and footer keys by scanning kHostActions, so a new row
 * there reaches the name lookups and lists without a change here. Key lookups use the map they are
 * given instead.
 */
#include "host/host_keys.h"

#include <vector>

namespace pressidor::host {

const char* ActionName(HostAction action) {
  for (const HostActionRow& row : kHostActions)
    if (row.action == action) return row.name;
  return "";
}

std::optional<HostAction> ActionNamed(const std::string& name) {
  for (const HostActionRow& row : kHostActions)
    if (name == row.name) return row.action;
  return std::nullopt;
}

// Resolves the name first, then scans again for that action's dialog flag.
std::optional<HostAction> DialogNamed(const std::string& name) {
  const auto action = ActionNamed(name);
  for (const HostActionRow& row : kHostActions)
    if (action && row.action == *action && row.dialog) return action;
  return std::nullopt;
}

std::string ActionNames(bool dialogs_only, const std::string& last) {
  std::vector<const char*> names;
  for (const HostActionRow& row : kHostActions)
    if (row.dialog || !dialogs_only) names.push_back(row.name);
  std::string text;
  // The first name is tested before the last one, so a single name gets no joining word. Three
  // names with "or" read "help, info or alarms".
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " " + last + " " : ", ") + std::string(names[i]);
  return text;
}

// Trend has no key here; a project must map one itself.
KeyMap DefaultKeyMap() {
  return {{1, HostAction::Help},   {2, HostAction::Print},   {3, HostAction::Login}, {7, HostAction::Info},
          {8, HostAction::Alarms}, {9, HostAction::Machine}, {11, HostAction::Leave}};
}

std::optional<HostAction> ActionOf(const KeyMap& keys, int key) {
  const auto it = keys.find(key);
  if (it == keys.end()) return std::nullopt;
  return it->second;
}

}  // namespace pressidor::host
