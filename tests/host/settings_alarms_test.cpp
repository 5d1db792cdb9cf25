// The host's settings in project.json and the alarm list kept from the page's arrays.

#include <gtest/gtest.h>

#include "host/alarms.h"
#include "host/host_settings.h"
#include "tests/control/page_fixture.h"

namespace pressidor::host {
namespace {

using testing_support::Numbers;

TEST(HostSettings, DefaultsWithoutSettings) {
  HostSettings s;
  ASSERT_EQ(ParseHostSettings(R"({"entry_permitted": true})", &s), "");
  EXPECT_EQ(s.default_level, 0);
  EXPECT_FALSE(s.default_level_given);
  EXPECT_EQ(s.auto_logout_minutes, 10);
  EXPECT_FALSE(s.fullscreen);
  EXPECT_EQ(s.keys, DefaultKeyMap());
  EXPECT_EQ(ActionOf(s.keys, 9), HostAction::Machine);
  EXPECT_EQ(ActionOf(s.keys, 4), std::nullopt);
  EXPECT_EQ(s.history.raw_kept, std::chrono::hours(48));
  EXPECT_EQ(s.history.minute_days, 400);
  EXPECT_TRUE(s.history.show_names);
}

TEST(HostSettings, EverySettingTaken) {
  HostSettings s;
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
  EXPECT_EQ(s.keys, (KeyMap{{2, HostAction::Login}, {11, HostAction::Leave}}));
  EXPECT_EQ(s.history.raw_kept, std::chrono::hours(24));
  EXPECT_EQ(s.history.minute_days, 30);
  EXPECT_FALSE(s.history.show_names);
  EXPECT_TRUE(s.unknown.empty());
}

TEST(HostSettings, WrongSettingsAreNamed) {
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
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    HostSettings s;
    s.default_level = 3;
    const std::string error = ParseHostSettings(row.json, &s);
    EXPECT_NE(error.find(row.says), std::string::npos) << error;
    EXPECT_EQ(s.default_level, 3);  // nothing taken from a refused file
  }
}

struct AlarmTest : ::testing::Test {
  AlarmWatch alarms;
  WallTime t0 = std::chrono::sys_days{std::chrono::year{2024} / 5 / 1};
  // Times are given in seconds from t0, so the tests need no clock.
  WallTime At(int s) { return t0 + std::chrono::seconds(s); }
};

TEST_F(AlarmTest, AGaugeAboveItsLimitIsActiveUntilItFalls) {
  const Value limits = Numbers({850, 600, 900, 400, 700, 980, -10, -20});
  alarms.Update("A", Numbers({612, 388, 745, 201, 530, 904, -42, -75}), limits, At(0));
  EXPECT_TRUE(alarms.Active().empty());
  alarms.Update("A", Numbers({612, 650, 745, 201, 530, 904, -5, -75}), limits, At(1));
  auto active = alarms.Active();
  ASSERT_EQ(active.size(), 2u);
  EXPECT_EQ(active[0].gauge, 2);
  EXPECT_EQ(active[0].value, 650);
  EXPECT_EQ(active[0].limit, 600);
  EXPECT_EQ(active[0].since, At(1));
  EXPECT_EQ(active[1].gauge, 7);  // -5 is above -10
  // Gauge 2 rises from 650 to 700 while active, which raises its event's value but starts no new
  // event. Gauge 7 falls to -12, below its limit of -10, and ends here.
  alarms.Update("A", Numbers({612, 700, 745, 201, 530, 904, -12, -75}), limits, At(2));
  alarms.Update("A", Numbers({612, 600, 745, 201, 530, 904, -12, -75}), limits, At(3));  // at the limit: not above
  EXPECT_TRUE(alarms.Active().empty());

  const auto& events = alarms.Events();
  // Both events began in the same update and stand in gauge order, although gauge 7 ended first.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].gauge, 2);
  EXPECT_EQ(events[0].machine, "A");
  EXPECT_EQ(events[0].value, 700);  // the highest it reached
  EXPECT_EQ(events[0].limit, 600);
  EXPECT_EQ(events[0].from, At(1));
  EXPECT_EQ(events[0].to, At(3));
  EXPECT_EQ(events[1].gauge, 7);
  EXPECT_EQ(events[1].to, At(2));
}

TEST_F(AlarmTest, KeepsTheLastHundredEvents) {
  const Value limits = Numbers({10});
  // Round i makes one event from second 2i to 2i+1. Of the 130 the oldest 30 are dropped, so the
  // first one kept is round 30, starting at 60, and the last is round 129, ending at 259.
  for (int i = 0; i < 130; ++i) {
    alarms.Update("A", Numbers({20}), limits, At(2 * i));
    alarms.Update("A", Numbers({5}), limits, At(2 * i + 1));
  }
  ASSERT_EQ(alarms.Events().size(), AlarmWatch::kMaxEvents);
  EXPECT_EQ(alarms.Events().front().from, At(60));
  EXPECT_EQ(alarms.Events().back().to, At(259));
}

TEST_F(AlarmTest, UnreadableValuesChangeNothing) {
  alarms.Update("A", Numbers({20, 20}), Numbers({10, 10}), At(0));
  // Neither null, text nor a missing array counts as a fall below the limit; otherwise both events
  // would get an end time here.
  alarms.Update("A", Value::Array({Value::Null(), Value::String("x")}), Numbers({10, 10}), At(1));
  alarms.Update("A", Value(), Value(), At(2));
  EXPECT_EQ(alarms.Active().size(), 2u);
  EXPECT_EQ(alarms.Events().size(), 2u);
  EXPECT_FALSE(alarms.Events()[0].to.has_value());
}

// The panel passes the arrays the page last read on every tick, also on a tick without a new read.
TEST_F(AlarmTest, TheSameArraysAgainChangeNothing) {
  const Value limits = Numbers({10, 10});
  alarms.Update("A", Numbers({20, 5}), limits, At(0));
  // The repeat must neither add an event nor move the start from 0 to 1.
  alarms.Update("A", Numbers({20, 5}), limits, At(1));
  ASSERT_EQ(alarms.Active().size(), 1u);
  EXPECT_EQ(alarms.Active()[0].since, At(0));
  alarms.Update("A", Numbers({5, 5}), limits, At(2));
  // Likewise, an event that has ended keeps its end at 2.
  alarms.Update("A", Numbers({5, 5}), limits, At(3));
  EXPECT_TRUE(alarms.Active().empty());
  ASSERT_EQ(alarms.Events().size(), 1u);
  EXPECT_EQ(alarms.Events()[0].value, 20);
  EXPECT_EQ(alarms.Events()[0].from, At(0));
  EXPECT_EQ(alarms.Events()[0].to, At(2));
}

TEST_F(AlarmTest, AnotherMachineStartsWithNothingActive) {
  alarms.Update("A", Numbers({20}), Numbers({10}), At(0));
  // 5 is below the limit of 10, so without regard to the machine this update would end A's event
  // at second 1. Instead it leaves the active list with its end open.
  alarms.Update("B", Numbers({5}), Numbers({10}), At(1));
  EXPECT_TRUE(alarms.Active().empty());
  ASSERT_EQ(alarms.Events().size(), 1u);
  EXPECT_FALSE(alarms.Events()[0].to.has_value());  // nobody saw it end
}

}  // namespace
}  // namespace pressidor::host
