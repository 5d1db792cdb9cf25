/*
 * Translates between footer keys, host actions and the names the settings use for them. One table
 * serves both name directions, so an action added to it can be written and read alike.
 */
#include "host/host_keys.h"

#include <array>
#include <utility>

namespace pressidor::host {

namespace {
constexpr std::array<std::pair<HostAction, const char*>, 7> kNames{{
    {HostAction::Help, "help"},
    {HostAction::Print, "print"},
    {HostAction::Login, "login"},
    {HostAction::Info, "info"},
    {HostAction::Alarms, "alarms"},
    {HostAction::Machine, "machine"},
    {HostAction::Leave, "leave"},
}};
}  // namespace

const char* ActionName(HostAction action) {
  for (const auto& [a, name] : kNames)
    if (a == action) return name;
  return "";
}

// The match is exact, case included: "Help" gives nullopt.
std::optional<HostAction> ActionNamed(const std::string& name) {
  for (const auto& [a, n] : kNames)
    if (name == n) return a;
  return std::nullopt;
}

KeyMap DefaultKeyMap() {
  return {{1, HostAction::Help},   {2, HostAction::Print},   {3, HostAction::Login}, {7, HostAction::Info},
          {8, HostAction::Alarms}, {9, HostAction::Machine}, {11, HostAction::Leave}};
}

// These four and the seven keys of DefaultKeyMap share no number and together cover 1 to 11.
bool IsPageKey(int key) { return key == 4 || key == 5 || key == 6 || key == 10; }

std::optional<HostAction> ActionOf(const KeyMap& keys, int key) {
  const auto it = keys.find(key);
  if (it == keys.end()) return std::nullopt;
  return it->second;
}

}  // namespace pressidor::host
