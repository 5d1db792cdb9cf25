#pragma once
// The footer keys the page leaves to the host, and what the host does on each.

#include <map>
#include <optional>
#include <string>

namespace pressidor::host {

enum class HostAction { Help, Print, Login, Info, Alarms, Machine, Leave };

// "help", "print", "login", "info", "alarms", "machine", "leave".
const char* ActionName(HostAction action);
std::optional<HostAction> ActionNamed(const std::string& name);

// Key number 1 to 11 -> action.
using KeyMap = std::map<int, HostAction>;

// The demo's: 1 help, 2 print, 3 login, 7 info, 8 alarms, 9 machine, 11 leave.
KeyMap DefaultKeyMap();

// Whether the page acts on the key itself (4 service mode, 5 and 6 paging, 10 accept), so no action may be put
// on it.
bool IsPageKey(int key);

// The action on the key; nullopt for none.
std::optional<HostAction> ActionOf(const KeyMap& keys, int key);

}  // namespace pressidor::host
