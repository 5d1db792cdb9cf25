#pragma once
// The host's actions and the footer keys the page leaves to the host. Every spelling of an action comes from
// the one table kHostActions: its name in project.json's "keys" and for pressidor-panel --open, and whether
// it opens a dialog (only those can be opened at start). A new action is a row here, its case where the panel
// carries the actions out (apps/panel/panel.cpp) and its dialog in apps/panel/dialogs/.

#include <array>
#include <map>
#include <optional>
#include <string>

namespace pressidor::host {

enum class HostAction { Help, Info, Alarms, Login, Machine, Trend, Print, Leave };

struct HostActionRow {
  HostAction action;
  const char* name;  // in project.json's "keys" and for --open
  bool dialog;       // it opens a dialog of the host's, so --open may name it
};

// In the order the messages and --help name them.
inline constexpr std::array<HostActionRow, 8> kHostActions{{
    {HostAction::Help, "help", true},
    {HostAction::Info, "info", true},
    {HostAction::Alarms, "alarms", true},
    {HostAction::Login, "login", true},
    {HostAction::Machine, "machine", true},
    {HostAction::Trend, "trend", true},
    {HostAction::Print, "print", false},
    {HostAction::Leave, "leave", false},
}};

const char* ActionName(HostAction action);
std::optional<HostAction> ActionNamed(const std::string& name);
// The action --open names: only one that opens a dialog; nullopt for any other name.
std::optional<HostAction> DialogNamed(const std::string& name);
// The names of the table's rows, of all or only of those with a dialog, joined with ", " and the last with
// `last` ("help, info, alarms, login or machine").
std::string ActionNames(bool dialogs_only, const std::string& last);

// Key number 1 to 11 -> action.
using KeyMap = std::map<int, HostAction>;

// The demo's: 1 help, 2 print, 3 login, 7 info, 8 alarms, 9 machine, 11 leave.
KeyMap DefaultKeyMap();

// The action on the key; nullopt for none.
std::optional<HostAction> ActionOf(const KeyMap& keys, int key);

}  // namespace pressidor::host
