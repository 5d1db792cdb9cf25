#pragma once
// The host's settings in the project's "project.json", beside the page's own "entry_permitted":
//
//   { "default_level": 0, "auto_logout_minutes": 10, "print_dir": "prints", "fullscreen": false,
//     "panel_id": "press-hall-2", "require_login": true, "keys": { "1": "help", "2": "print", "3": "login",
//     "7": "info", "8": "alarms", "9": "machine", "11": "leave" },
//     "history_raw_hours": 48, "history_minute_days": 400, "show_names_in_history": true,
//     "ack_level": 1, "alarm_on_delay_s": 2, "alarm_hysteresis_percent": 1 }
//
// Every setting may be left out. A "keys" object replaces the whole default key map.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "host/host_keys.h"

namespace pressidor::host {

// What the historian keeps (Pressidor/history.db), and whom the trend names.
struct HistorySettings {
  std::chrono::hours raw_kept{48};  // each second
  int minute_days = 400;            // each minute's minimum, middle and maximum
  // Who made a change, in the trend's markers and the gauge's list; false names nobody below level 5.
  bool show_names = true;
};

// When a gauge's alarm activates and clears, and who acknowledges it.
struct AlarmSettings {
  // How long the actual value must stay above its limit before the alarm activates: a spike is no alarm.
  std::chrono::milliseconds on_delay{2000};
  // How far below its limit the actual value must fall to clear the alarm, in percent of the gauge's range
  // (0 to 1000, or -100 to 0): a value that hovers at its limit does not flap.
  double hysteresis_percent = 1;
  int ack_level = 1;  // the access level a logged-in user needs to acknowledge
};

struct HostSettings {
  int default_level = 0;  // the access level without a login, 0 to 5
  bool default_level_given = false;
  int auto_logout_minutes = 10;  // 0: never
  std::string print_dir;         // relative to the project; empty: a folder under the user's documents
  bool fullscreen = false;
  // Whether the project may only run with its users.json, so that deleting it opens no panel at the level of
  // variables.json; not given: whenever the project has users or its audit trail holds a login.
  std::optional<bool> require_login;
  std::string panel_id;  // how the audit trail names this panel; empty: the computer's name
  KeyMap keys = DefaultKeyMap();
  HistorySettings history;
  AlarmSettings alarms;
  bool keys_given = false;           // the project maps its keys itself
  std::vector<std::string> unknown;  // settings in the file that nothing reads, as written: a misspelt one is lost
};

// The settings in the JSON text (a missing file is the empty object); "" or what is wrong, naming the setting.
std::string ParseHostSettings(const std::string& json_text, HostSettings* out);

// What a host says of an unknown setting: "\"auto_logout_minute\" is no setting and is ignored (did you mean
// \"auto_logout_minutes\"?)".
std::string UnknownSettingText(const std::string& name);

}  // namespace pressidor::host
