/*
 * Reads the settings text into a HostSettings and reports the first thing wrong as a message, with
 * "" meaning success. Small readers each check one setting or group, and a missing setting leaves
 * the default already in the target. ParseHostSettings runs them on a local copy and hands it over
 * only at the end, so a failed parse leaves the caller's settings as they were. Names not in
 * kSettings are no error; they are collected, and UnknownSettingText words the warning for one of
 * them.
 */
#include "host/host_settings.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <nlohmann/json.hpp>

#include "control/page_keys.h"
#include "platform/bounded_json.h"

namespace pressidor::host {

namespace {

using nlohmann::json;

// A whole number in [low, high]; "" or what is wrong.
std::string WholeNumber(const json& j, const char* name, int low, int high, int* out) {
  const auto it = j.find(name);
  if (it == j.end()) return "";
  // The comparison is made in long long, so a number too big for int is refused before it is
  // narrowed. 2.0 is refused too, because the parser holds it as a floating-point number.
  if (!it->is_number_integer() || it->get<long long>() < low || it->get<long long>() > high)
    return std::string("\"") + name + "\" must be a whole number from " + std::to_string(low) + " to " +
           std::to_string(high);
  *out = it->get<int>();
  return "";
}

std::string Text(const json& j, const char* name, std::string* out) {
  const auto it = j.find(name);
  if (it == j.end()) return "";
  if (!it->is_string()) return std::string("\"") + name + "\" must be a text";
  *out = it->get<std::string>();
  return "";
}

std::string History(const json& j, HistorySettings* out) {
  HistorySettings h;
  // The hours pass through an int because WholeNumber cannot write to a chrono type; starting from
  // the default keeps it when the setting is missing.
  int raw_hours = static_cast<int>(h.raw_kept.count());
  // More would fill a panel PC's disk with seconds nobody opens, or keep minutes past the machines.
  if (std::string e = WholeNumber(j, "history_raw_hours", 1, 31 * 24, &raw_hours); !e.empty()) return e;
  if (std::string e = WholeNumber(j, "history_minute_days", 1, 3653, &h.minute_days); !e.empty()) return e;
  h.raw_kept = std::chrono::hours(raw_hours);
  if (const auto it = j.find("show_names_in_history"); it != j.end()) {
    if (!it->is_boolean()) return "\"show_names_in_history\" must be true or false";
    h.show_names = it->get<bool>();
  }
  *out = h;
  return "";
}

// A number in [low, high]; "" or what is wrong.
std::string Number(const json& j, const char* name, double low, double high, double* out) {
  const auto it = j.find(name);
  if (it == j.end()) return "";
  // The message prints the bounds cut to whole numbers, so callers should pass whole bounds.
  if (!it->is_number() || it->get<double>() < low || it->get<double>() > high)
    return std::string("\"") + name + "\" must be a number from " + std::to_string(static_cast<int>(low)) + " to " +
           std::to_string(static_cast<int>(high));
  *out = it->get<double>();
  return "";
}

std::string Alarms(const json& j, AlarmSettings* out) {
  AlarmSettings a;
  if (std::string e = WholeNumber(j, "ack_level", 0, 5, &a.ack_level); !e.empty()) return e;
  // This start value is written to on_delay even when the setting is missing, so it has to agree
  // with the default in AlarmSettings.
  double delay_s = 2;
  if (std::string e = Number(j, "alarm_on_delay_s", 0, 3600, &delay_s); !e.empty()) return e;
  // Adding 0.5 rounds to the nearest millisecond, which works because the range excludes
  // negatives: 1.2346 s gives 1234.6, then 1235.1, and is cut to 1235.
  a.on_delay = std::chrono::milliseconds(static_cast<long long>(delay_s * 1000 + 0.5));
  if (std::string e = Number(j, "alarm_hysteresis_percent", 0, 50, &a.hysteresis_percent); !e.empty()) return e;
  *out = a;
  return "";
}

std::string Keys(const json& j, KeyMap* out) {
  const auto it = j.find("keys");
  if (it == j.end()) return "";
  if (!it->is_object()) return "\"keys\" must map key numbers to actions";
  // Starts empty rather than from the defaults, so a key the project leaves out has no action.
  KeyMap keys;
  for (const auto& [number, action] : it->items()) {
    int key = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), key);
    // from_chars stops at the first character that is no digit, so the end is checked as well:
    // "3x" would otherwise pass as key 3.
    if (ec != std::errc() || end != number.data() + number.size() || key < 1 || key > 11)
      return "\"keys\": '" + number + "' is no footer key number from 1 to 11";
    if (pressidor::IsPageKey(key)) return "\"keys\": key " + number + " is the page's own and takes no host action";
    // A value that is not a string takes the same path as an unknown name; dump() can show either
    // in the message.
    const auto a = action.is_string() ? ActionNamed(action.get<std::string>()) : std::nullopt;
    if (!a) return "\"keys\": key " + number + " needs one of " + ActionNames(false, "or") + ", not " + action.dump();
    keys[key] = *a;
  }
  *out = std::move(keys);
  return "";
}

// Every setting of project.json that is read: the host's, and the page's own. A setting read in
// ParseHostSettings belongs here too, or hosts warn of it as unknown.
constexpr const char* kSettings[] = {"entry_permitted",
                                     "default_level",
                                     "auto_logout_minutes",
                                     "print_dir",
                                     "panel_id",
                                     "fullscreen",
                                     "keys",
                                     "require_login",
                                     "history_raw_hours",
                                     "history_minute_days",
                                     "show_names_in_history",
                                     "ack_level",
                                     "alarm_on_delay_s",
                                     "alarm_hysteresis_percent"};

}  // namespace

std::string ParseHostSettings(const std::string& json_text, HostSettings* out) {
  json j;
  try {
    // Empty text is no valid JSON, so it is replaced by an empty object, and every default stands.
    j = ParseJson(json_text.empty() ? "{}" : json_text);
  } catch (const JsonTooDeep& e) {
    return std::string("it is ") + e.what();
  } catch (const json::exception& e) {
    return std::string("it is not JSON: ") + e.what();
  }
  // An array or a bare number is valid JSON too, but has no settings to look up by name.
  if (!j.is_object()) return "it must hold one JSON object";
  HostSettings s;
  if (std::string e = WholeNumber(j, "default_level", 0, 5, &s.default_level); !e.empty()) return e;
  // Kept apart from the value, since a level of 0 in the file looks the same as the default.
  s.default_level_given = j.contains("default_level");
  if (std::string e = WholeNumber(j, "auto_logout_minutes", 0, 24 * 60, &s.auto_logout_minutes); !e.empty()) return e;
  if (std::string e = Text(j, "print_dir", &s.print_dir); !e.empty()) return e;
  if (std::string e = Text(j, "panel_id", &s.panel_id); !e.empty()) return e;
  if (const auto it = j.find("fullscreen"); it != j.end()) {
    if (!it->is_boolean()) return "\"fullscreen\" must be true or false";
    s.fullscreen = it->get<bool>();
  }
  // Left without a value when absent, so that "not given" stays distinct from false.
  if (const auto it = j.find("require_login"); it != j.end()) {
    if (!it->is_boolean()) return "\"require_login\" must be true or false";
    s.require_login = it->get<bool>();
  }
  if (std::string e = History(j, &s.history); !e.empty()) return e;
  if (std::string e = Keys(j, &s.keys); !e.empty()) return e;
  s.keys_given = j.contains("keys");
  if (std::string e = Alarms(j, &s.alarms); !e.empty()) return e;
  // "entry_permitted" is not read in this function, but it is in kSettings and therefore not
  // reported as unknown.
  for (const auto& [name, value] : j.items())
    if (std::find(std::begin(kSettings), std::end(kSettings), name) == std::end(kSettings)) s.unknown.push_back(name);
  *out = std::move(s);
  return "";
}

namespace {

// Letters to insert, remove or replace to make one name of the other.
std::size_t EditDistance(const std::string& a, const std::string& b) {
  // One row of the distance table is enough: row[j] holds the cost of turning the letters of a
  // taken so far into the first j letters of b. At the start none are taken, so the cost is j
  // insertions.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten, because the next column needs it as its diagonal.
      const std::size_t above = row[j];
      // The three choices are removing a letter, inserting one, and keeping or replacing one,
      // which is free when the letters match. "key" against "keys" ends at 1.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string UnknownSettingText(const std::string& name) {
  std::string text = "\"" + name + "\" is no setting and is ignored";
  // Takes the first setting within two letters in the order of kSettings, not the closest one.
  // "print_dirs" is one letter from "print_dir" and gets the hint; "colour" is near none and gets
  // the plain text.
  for (const char* known : kSettings)
    if (EditDistance(name, known) <= 2) return text + " (did you mean \"" + known + "\"?)";
  return text;
}

}  // namespace pressidor::host
