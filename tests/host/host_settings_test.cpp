// The host's settings in project.json.

#include "host/host_settings.h"

#include <gtest/gtest.h>

namespace pressidor::host {
namespace {

// Parses JSON texts into HostSettings and checks the fields filled in and the text returned, which
// is empty on success and otherwise names the setting at fault. Settings missing from the text
// keep their defaults. A refused text must leave the struct as it was, so a caller never sees half
// of a file applied.
TEST(HostSettings, DefaultsWithoutSettings) {
  HostSettings s;
  // entry_permitted sets none of the fields checked here, yet its presence does not make the
  // parser refuse the text.
  ASSERT_EQ(ParseHostSettings(R"({"entry_permitted": true})", &s), "");
  EXPECT_EQ(s.default_level, 0);
  // Level 0 is also a value a file may give, so this flag records separately whether the level
  // came from the file.
  EXPECT_FALSE(s.default_level_given);
  EXPECT_EQ(s.auto_logout_minutes, 10);
  EXPECT_FALSE(s.fullscreen);
  EXPECT_EQ(s.keys, DefaultKeyMap());
  EXPECT_EQ(ActionOf(s.keys, 9), HostAction::Machine);
  // A key without an action gives nullopt, not some default action.
  EXPECT_EQ(ActionOf(s.keys, 4), std::nullopt);
  EXPECT_EQ(s.history.raw_kept, std::chrono::hours(48));
  EXPECT_EQ(s.history.minute_days, 400);
  EXPECT_TRUE(s.history.show_names);
}

TEST(HostSettings, EverySettingTaken) {
  HostSettings s;
  // 0 is accepted for auto_logout_minutes, while -1 is refused in the table of wrong settings.
  ASSERT_EQ(ParseHostSettings(R"({"default_level": 1, "auto_logout_minutes": 0, "print_dir": "prints",
                                  "fullscreen": true, "panel_id": "hall 2", "keys": {"2": "login", "11": "leave"},
                                  "history_raw_hours": 24, "history_minute_days": 30,
                                  "show_names_in_history": false})",
                              &s),
            "");
  EXPECT_EQ(s.default_level, 1);
  EXPECT_TRUE(s.default_level_given);
  EXPECT_EQ(s.auto_logout_minutes, 0);
  EXPECT_EQ(s.print_dir, "prints");
  EXPECT_TRUE(s.fullscreen);
  EXPECT_EQ(s.panel_id, "hall 2");
  // The given keys replace the default map instead of adding to it, so key 9 no longer leads to
  // Machine.
  EXPECT_EQ(s.keys, (KeyMap{{2, HostAction::Login}, {11, HostAction::Leave}}));
  EXPECT_EQ(s.history.raw_kept, std::chrono::hours(24));
  EXPECT_EQ(s.history.minute_days, 30);
  EXPECT_FALSE(s.history.show_names);
  EXPECT_TRUE(s.unknown.empty());
}

TEST(HostSettings, AlarmSettingsAndTheirDefaults) {
  HostSettings s;
  ASSERT_EQ(ParseHostSettings("{}", &s), "");
  EXPECT_EQ(s.alarms.ack_level, 1);
  EXPECT_EQ(s.alarms.on_delay, std::chrono::seconds(2));
  EXPECT_EQ(s.alarms.hysteresis_percent, 1);
  ASSERT_EQ(ParseHostSettings(R"({"ack_level": 3, "alarm_on_delay_s": 0.5, "alarm_hysteresis_percent": 2.5})", &s), "");
  EXPECT_EQ(s.alarms.ack_level, 3);
  // The delay may be a fraction of a second: 0.5 becomes 500 ms, where whole seconds would lose
  // it.
  EXPECT_EQ(s.alarms.on_delay, std::chrono::milliseconds(500));
  EXPECT_EQ(s.alarms.hysteresis_percent, 2.5);
  EXPECT_TRUE(s.unknown.empty());
}

TEST(HostSettings, WrongSettingsAreNamed) {
  // says is only a part of the expected message. Several rows lie just outside a range: level 6
  // where 5 is the highest, 0 raw hours where 1 is the lowest, and key 12 where 11 is accepted
  // above. Key 10 is a footer key but still refused, as it belongs to the page.
  const struct {
    const char* name;
    const char* json;
    const char* says;
  } rows[] = {
      {"NotJson", "{", "not JSON"},
      {"NoObject", "[1]", "one JSON object"},
      {"LevelTooHigh", R"({"default_level": 6})", "\"default_level\" must be a whole number from 0 to 5"},
      {"LevelAsText", R"({"default_level": "2"})", "\"default_level\""},
      {"NegativeLogout", R"({"auto_logout_minutes": -1})", "\"auto_logout_minutes\""},
      {"FullscreenText", R"({"fullscreen": "yes"})", "\"fullscreen\" must be true or false"},
      {"PrintDirNumber", R"({"print_dir": 5})", "\"print_dir\" must be a text"},
      {"KeysNoObject", R"({"keys": [1]})", "\"keys\" must map"},
      {"KeyOutOfRange", R"({"keys": {"12": "help"}})", "'12' is no footer key"},
      {"KeyNoNumber", R"({"keys": {"F1": "help"}})", "'F1' is no footer key"},
      {"PageKey", R"({"keys": {"10": "help"}})", "key 10 is the page's own"},
      {"UnknownAction", R"({"keys": {"1": "reboot"}})", "not \"reboot\""},
      {"NoSecondsKept", R"({"history_raw_hours": 0})", "\"history_raw_hours\" must be a whole number from 1 to 744"},
      {"MinutesForAges", R"({"history_minute_days": 5000})", "\"history_minute_days\" must be a whole number from 1"},
      {"NamesAsText", R"({"show_names_in_history": "no"})", "\"show_names_in_history\" must be true or false"},
      {"AckLevelTooHigh", R"({"ack_level": 6})", "\"ack_level\" must be a whole number from 0 to 5"},
      {"OnDelayNegative", R"({"alarm_on_delay_s": -1})", "\"alarm_on_delay_s\" must be a number from 0 to 3600"},
      {"OnDelayText", R"({"alarm_on_delay_s": "2"})", "\"alarm_on_delay_s\""},
      {"HysteresisTooLarge", R"({"alarm_hysteresis_percent": 60})", "\"alarm_hysteresis_percent\" must be a number"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    HostSettings s;
    // 3 differs from the default 0, so finding it afterwards shows that the failed parse neither
    // took a value nor reset the struct.
    s.default_level = 3;
    const std::string error = ParseHostSettings(row.json, &s);
    EXPECT_NE(error.find(row.says), std::string::npos) << error;
    EXPECT_EQ(s.default_level, 3);  // nothing taken from a refused file
  }
}

}  // namespace
}  // namespace pressidor::host
