// Panels of one plant on a real mosquitto, each on a project copy of its own: they agree on an alarm, an
// acknowledgement on one holds on the other, a panel that starts late shows the plant's alarms at once, an alarm
// back to normal leaves no message behind, and a bad message on an alarm topic changes nothing.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTest>
#include <fstream>
#include <nlohmann/json.hpp>

#include "apps/panel/panel.h"
#include "host/alarm_message.h"
#include "platform/memory/json_values.h"
#include "platform/mqtt/mqtt_variables.h"
#include "platform/mqtt/panel_variables.h"
#include "services/names.h"
#include "tests/mqtt/test_broker.h"
#include "tests/panel/demo_copy.h"
#include "tests/support/file_bytes.h"

namespace pressidor::panel {
namespace {

using namespace std::chrono_literals;
namespace testing = mqtt::testing;

constexpr const char* kTopic = "pressidor/alarm/B/2";

class MqttAlarmsTest : public ::testing::Test {
 protected:
  struct OnePanel {
    DemoCopy demo;
    StartUp start;
    std::unique_ptr<Panel> panel;
    host::Alarms& alarms() { return panel->Alarms(); }
  };

  void SetUp() override {
    if (const auto missing = testing::MissingTools(); !missing.empty())
      GTEST_SKIP() << "mosquitto is not installed (" << missing << "); .ci/run installs it";
    ASSERT_TRUE(broker_.Start());
    mqtt::MqttSettings s;
    mqtt::ApplyUrl(s, broker_.Url());
    s.client_id = "gateway";
    s.source = true;  // its heartbeat keeps the actual values fresh however long a test takes
    gateway_ = std::make_unique<mqtt::MqttVariables>(s);
    ASSERT_TRUE(gateway_->WaitUntilReady(5s));
    DemoCopy demo;
    for (const auto& [name, value] : LoadVariablesFile((demo / "variables.json").string())) {
      if (mqtt::IsPanelLocal(name)) continue;
      std::int16_t status = 0;
      gateway_->Write(name, value, status);
    }
  }

  std::unique_ptr<OnePanel> Start(const std::string& client_id) {
    auto p = std::make_unique<OnePanel>();
    p->demo.Write("project.json", R"({"alarm_on_delay_s": 0, "panel_id": ")" + client_id + "\"}");
    std::ofstream(p->demo / "mqtt.conf") << "client_id = " << client_id
                                         << "\nconnect_timeout_ms = 1000\nreconnect_min_ms = 50\n";
    PanelOptions options;
    options.project = p->demo.Root();
    if (PrepareStartUp(options, p->demo.Root(), &p->start) != "") return nullptr;
    PanelSettings settings;
    settings.log = p->demo / "panel.log";
    settings.confirm_messages = true;
    settings.simulate = false;
    settings.variables_url = broker_.Url();
    settings.mqtt_settings = p->demo / "mqtt.conf";
    p->panel = std::make_unique<Panel>(p->start, settings);
    return p;
  }

  // Gauge 2 of machine B (limit 900) as the gateway publishes it.
  void B2(int value) {
    Value actual = gateway_->Read(names::ActualArray("B"));
    actual.At(1) = Value::Integer(static_cast<std::int16_t>(value));
    std::int16_t status = 0;
    gateway_->Write(names::ActualArray("B"), actual, status);
  }

  static std::optional<AlarmEvent> B2Of(host::Alarms& a) {
    for (const AlarmEvent& e : a.Shown())
      if (e.machine == "B" && e.gauge == 2) return e;
    return std::nullopt;
  }

  // The broker's retained alarm messages, as a panel that starts now gets them.
  std::vector<testing::Received> Retained() { return testing::RetainedMessages(broker_, "pressidor/alarm/#"); }
  std::optional<AlarmEvent> SharedB2() {
    const auto retained = Retained();
    if (retained.size() != 1 || retained[0].topic != kTopic) return std::nullopt;
    return host::ParseAlarmPayload(retained[0].payload, "B", 2, nullptr);
  }

  testing::TestBroker broker_;
  std::unique_ptr<mqtt::MqttVariables> gateway_;
};

TEST_F(MqttAlarmsTest, TwoPanelsAgreeAndShareAnAcknowledgement) {
  auto one = Start("panel-1"), two = Start("panel-2");
  ASSERT_TRUE(one && two);
  B2(950);
  // Each panel evaluates the alarm on its own tick; the first activation shared is the one both keep.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto a = B2Of(one->alarms()), b = B2Of(two->alarms());
        return a && b && a->since_ms == b->since_ms;
      },
      10000));
  EXPECT_EQ(one->alarms().Shown().size(), 1u);
  EXPECT_EQ(two->alarms().Shown().size(), 1u);
  auto shared = SharedB2();
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->since_ms, B2Of(one->alarms())->since_ms);
  EXPECT_FALSE(shared->Acknowledged());
  EXPECT_EQ(shared->limit, 900);

  ASSERT_EQ(two->alarms().Acknowledge("operator", 2, "B", 2).outcome, host::AckOutcome::Done);
  ASSERT_TRUE(QTest::qWaitFor([&] { return one->alarms().Unacknowledged() == 0; }, 10000));
  EXPECT_EQ(B2Of(one->alarms())->acked_by, "operator");
  shared = SharedB2();
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->acked_by, "operator");

  // A panel that starts now has it at once, acknowledged as it is.
  auto late = Start("panel-3");
  ASSERT_TRUE(late);
  ASSERT_TRUE(QTest::qWaitFor([&] { return B2Of(late->alarms()).has_value(); }, 10000));
  EXPECT_EQ(B2Of(late->alarms())->since_ms, B2Of(one->alarms())->since_ms);
  EXPECT_EQ(B2Of(late->alarms())->acked_by, "operator");

  // Back to normal on every panel, and no message left for it.
  B2(700);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto* p : {one.get(), two.get(), late.get()})
          if (!B2Of(p->alarms()) || !B2Of(p->alarms())->Closed()) return false;
        return true;
      },
      10000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Retained().empty(); }, 10000));
}

TEST_F(MqttAlarmsTest, ABadMessageOnAnAlarmTopicChangesNothing) {
  auto one = Start("panel-1");
  ASSERT_TRUE(one);
  B2(950);
  ASSERT_TRUE(QTest::qWaitFor([&] { return SharedB2().has_value(); }, 10000));
  const std::int64_t since = B2Of(one->alarms())->since_ms;
  AlarmEvent by_stranger = *B2Of(one->alarms());
  by_stranger.acked_by = "mallory";
  by_stranger.acked_at_ms = since + 1;
  for (const std::string& payload : {std::string("not json"), host::AlarmPayload(by_stranger, since + 1)}) {
    SCOPED_TRACE(payload);
    ASSERT_TRUE(testing::PublishRetained(broker_, kTopic, payload));
    // The panel puts its own alarm back in the bad one's place.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const auto shared = SharedB2();
          return shared && !shared->Acknowledged() && shared->since_ms == since;
        },
        10000));
    EXPECT_EQ(one->alarms().Unacknowledged(), 1);
    EXPECT_FALSE(B2Of(one->alarms())->Acknowledged());
  }
  ASSERT_TRUE(testing::PublishRetained(broker_, "pressidor/alarm/Z/2", host::AlarmPayload(by_stranger, since)));
  const auto log_of = [&] { return testing_support::FileBytes(one->demo / "panel.log"); };
  EXPECT_TRUE(QTest::qWaitFor([&] { return log_of().find("no machine 'Z'") != std::string::npos; }, 10000));
  const std::string log = log_of();
  EXPECT_NE(log.find("Alarm message on 'pressidor/alarm/B/2' ignored: it is not JSON"), std::string::npos) << log;
  EXPECT_NE(log.find("acknowledged by 'mallory'"), std::string::npos) << log;
  EXPECT_NE(log.find("the project has no machine 'Z'"), std::string::npos) << log;
  EXPECT_EQ(one->alarms().Shown().size(), 1u);
}

// The activation times a panel's alarms.db holds for gauge 2 of B, read as another program would while the
// panel writes it.
std::vector<std::int64_t> KeptSinces(const std::filesystem::path& file) {
  std::vector<std::int64_t> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT since FROM alarm_events WHERE machine = 'B' AND gauge = 2", -1, &st, nullptr) ==
        SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) out.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

// Two panel programs started at once while a gauge is above its limit: each may activate the alarm on its
// first tick, before it has heard the other; both end with one event of the same activation, in their files and
// on the broker.
TEST_F(MqttAlarmsTest, TwoPanelProgramsStartedTogetherKeepOneEventAlike) {
  B2(950);
  DemoCopy copies[2];
  std::vector<std::unique_ptr<testing::ChildProcess>> panels;
  for (int i = 0; i < 2; ++i) {
    const std::string id = "panel-" + std::to_string(i + 1);
    copies[i].Write("project.json", R"({"alarm_on_delay_s": 0, "panel_id": ")" + id + "\"}");
    std::ofstream(copies[i] / "mqtt.conf") << "client_id = " << id << "\n";
    std::filesystem::create_directories(copies[i] / "state");
  }
  for (int i = 0; i < 2; ++i)
    panels.push_back(std::make_unique<testing::ChildProcess>(
        std::vector<std::string>{PRESSIDOR_PANEL, "--project", copies[i].Root().string(), "--variables", broker_.Url(),
                                 "--mqtt-settings", (copies[i] / "mqtt.conf").string()},
        std::vector<std::string>{"DISPLAY=:none", "QT_QPA_PLATFORM=offscreen",
                                 "XDG_STATE_HOME=" + (copies[i] / "state").string()}));
  const auto agreed = [&] {
    const auto one = KeptSinces(copies[0] / "Pressidor/alarms.db"), two = KeptSinces(copies[1] / "Pressidor/alarms.db");
    const auto shared = SharedB2();
    return one.size() == 1 && two.size() == 1 && one[0] == two[0] && shared && shared->since_ms == one[0];
  };
  EXPECT_TRUE(testing::Eventually(agreed, std::chrono::seconds(30)))
      << KeptSinces(copies[0] / "Pressidor/alarms.db").size() << " and "
      << KeptSinces(copies[1] / "Pressidor/alarms.db").size() << " events kept";
  for (auto& p : panels) p->Kill(SIGTERM);
}

}  // namespace
}  // namespace pressidor::panel
