// The component on the MQTT variables: two panels on two connections to a real broker, and a broker that goes
// away under a running page.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "control/pressidor.h"
#include "platform/audit/audit_writer.h"
#include "platform/audit/audited_variables.h"
#include "platform/files/disk_file_system.h"
#include "platform/files/project_directory.h"
#include "platform/memory/memory_variables.h"
#include "platform/mqtt/mqtt_variables.h"
#include "platform/mqtt/panel_variables.h"
#include "platform/mqtt/topic_names.h"
#include "platform/recording/recording_platform.h"
#include "platform/sqlite/preset_file.h"
#include "platform/sqlite/preset_store.h"
#include "platform/sqlite/sqlite_audit_trail.h"
#include "platform/sqlite/sqlite_engine.h"
#include "services/names.h"
#include "tests/mqtt/plant_publisher.h"
#include "tests/mqtt/test_broker.h"
#include "tests/mqtt/test_gateway.h"

namespace pressidor::mqtt {
namespace {

using namespace std::chrono_literals;
using testing::Eventually;
using testing::RetainedMessages;

Value Numbers(std::vector<int> v) {
  std::vector<Value> out;
  for (int x : v) out.push_back(Value::Integer(static_cast<std::int16_t>(x)));
  return Value::Array(std::move(out));
}

MqttSettings SettingsFor(const testing::TestBroker& broker) {
  MqttSettings s;
  ApplyUrl(s, broker.Url());
  s.reconnect_min = 50ms;
  s.reconnect_max = 400ms;
  s.connect_timeout = 1000ms;
  s.write_timeout = 1000ms;
  return s;
}

// One panel: the component on the recording platform, with the project on disk and the variables on the broker.
struct Panel {
  RecordingPlatform rec;
  files::ProjectDirectory project;
  files::DiskFileSystem disk;
  sqlite::SqliteEngine engine;
  MemoryVariables own;  // the panel's own "Ch-1." variables
  MqttVariables* broker_side = nullptr;
  std::unique_ptr<mqtt::PanelVariables> variables;
  // With a trail: the variables audited into it, as the panel program has them.
  std::unique_ptr<sqlite::SqliteAuditTrail> trail;
  std::unique_ptr<audit::AuditWriter> writer;
  std::unique_ptr<audit::AuditedVariables> audited;
  Module module{rec.platform()};
  std::unique_ptr<Pressidor> page;

  Panel(const std::filesystem::path& root, const MqttSettings& settings, const std::string& trail_file = "")
      : project(root) {
    own.Define(names::kOcxName, Value::String(""));
    own.Define(names::kAktuelleMaschine, Value::Integer(1));
    own.Define(names::kPasswort, Value::Integer(2));
    own.Define(names::kArabisch, Value::Boolean(false));
    own.Define(names::kHintergrundgrafik, Value::Boolean(false));
    auto shared = std::make_unique<MqttVariables>(settings);
    broker_side = shared.get();
    EXPECT_TRUE(shared->WaitUntilReady(5s));
    variables = std::make_unique<mqtt::PanelVariables>(own, std::move(shared));
    rec.variables().SetBackend(variables.get());
    if (!trail_file.empty()) {
      trail = std::make_unique<sqlite::SqliteAuditTrail>(trail_file);
      writer = std::make_unique<audit::AuditWriter>(*trail, settings.client_id);
      audited = std::make_unique<audit::AuditedVariables>(*variables, *writer);
      rec.variables().SetBackend(audited.get());
    }
    rec.project().SetBackend(&project);
    rec.files().SetBackend(&disk);
    rec.database().SetEngine(&engine);
    page = std::make_unique<Pressidor>(module, rec.container(), rec.factory());
    page->UserControl_Initialize();
    page->UserControl_Show();
  }

  // The operator edits slot k of the visible page to v in the input mask and accepts with key 10; the page's
  // site then asks for the answer until it comes, as the Qt site does.
  void Accept(int k, double v) {
    page->Sollwert_MouseDown(static_cast<std::int16_t>(k));
    rec.child("Sollwert(" + std::to_string(k) + ")")->SetProperty("Value", Value::Double(v));
    page->Eingabemaske_EingabeAenderung();
    page->Eingabemaske_Eingabefertig();
    page->Fußzeile_TasteClick(10);
    AwaitAnswer();
  }
  void AwaitAnswer() {
    EXPECT_TRUE(Eventually([&] {
      page->Variablen_Quittung();
      return page->state().Write.Outcome != WriteState::Sending;
    }));
  }
  double Field(int k) { return ToDouble(rec.child("Sollwert(" + std::to_string(k) + ")")->Property("Value")); }
  Value Dial(int k, const std::string& member) {
    return rec.child("Tacho(" + std::to_string(k) + ")")->Property(member);
  }

  const std::vector<ReportRecord>& Reports() { return rec.reporters().Reports(); }
  std::string DumpReports() {
    std::string s;
    for (const auto& r : Reports()) s += r.procedure + ": " + std::to_string(r.number) + " " + r.description + "\n";
    return s;
  }
};

// Reports of the procedure that say the variables are not connected.
int NotConnectedReports(Panel& panel, const std::string& procedure) {
  int n = 0;
  for (const auto& r : panel.Reports())
    if (r.procedure == procedure && r.number == static_cast<int>(ErrorNumber::NotAvailable) &&
        r.description.find("not connected") != std::string::npos)
      ++n;
  return n;
}

class MqttComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const auto missing = testing::MissingTools(); !missing.empty())
      GTEST_SKIP() << "mosquitto is not installed (" << missing << "); .ci/run installs it";
    ASSERT_TRUE(broker_.Start());
    root_ = std::filesystem::path(broker_.Directory()) / "project";
    std::filesystem::create_directories(root_ / "Pressidor");
    std::ofstream(root_ / "Pressidor" / "Pressidor.ini", std::ios::binary)
        << "[Footer]\r\nF10=Standard\\F_Save_1280.gif\r\n[Machine1]\r\nF10=TRUE\r\n";
    MakePresets();
    plant_ = std::make_unique<MqttVariables>(SettingsFor(broker_));
    ASSERT_TRUE(plant_->WaitUntilReady(5s));
    MqttSettings gateway = SettingsFor(broker_);
    gateway.client_id = "gateway";
    gateway_ = std::make_unique<testing::TestGateway>(gateway, std::vector<std::string>{names::SetpointArray("A")});
    ASSERT_TRUE(gateway_->Ready());
    PublishPlant({100, 200, 300, 400, 500, 600, 700, 800});
  }

  // Every gauge of machine "A" editable over its whole range, 0 to 1000, at access level 0.
  void MakePresets() {
    std::vector<sqlite::PresetCells> rows;
    for (int i = 0; i < 8; ++i)
      rows.push_back({Value::String("A"), Value::String(names::SetpointArray("A")), Value::Integer(i),
                      Value::Integer(1000), Value::Integer(0), Value::Integer(1000), Value::Integer(0),
                      Value::Integer(0)});
    sqlite::CreatePresetDatabaseFile((root_ / "Pressidor" / "Pressidor.mdb").string(), rows);
  }

  // Machine "A" and the plant parameters, as retained values: the parameters as a tool publishes them, the
  // actual values by the gateway, whose heartbeat keeps them fresh.
  void PublishPlant(std::vector<int> actuals) {
    std::int16_t status = 0;
    plant_->Write(names::kAufloesung, Value::Integer(1280), status);
    plant_->Write(names::kMaschinenanzahl, Value::Integer(1), status);
    plant_->Write(names::Maschinenbez(1), Value::String("A"), status);
    for (int i = 1; i <= 8; ++i) plant_->Write(names::NegativeRangeFlag(1, i), Value::Boolean(false), status);
    ASSERT_TRUE(gateway_->Service().WaitUntilReady(10s));
    gateway_->Service().Write(names::ActualArray("A"), Numbers(actuals), status);
    plant_->Write(names::LimitArray("A"), Numbers({900, 900, 900, 900, 950, 950, 950, 950}), status);
    plant_->Write(names::SetpointArray("A"), Numbers({10, 20, 30, 40, 50, 60, 70, 80}), status);
    plant_->Write(names::ChangeSignal("A"), Value::Integer(0), status);
  }

  nlohmann::json Outside(const std::string& name) {
    const auto m = RetainedMessages(broker_, VariableTopic("pressidor", name), 1);
    return m.size() == 1 ? nlohmann::json::parse(m[0].payload).value("v", nlohmann::json()) : nlohmann::json();
  }

  testing::TestBroker broker_;
  std::filesystem::path root_;
  std::unique_ptr<MqttVariables> plant_;
  std::unique_ptr<testing::TestGateway> gateway_;  // owns machine A's setpoints, keeps its actual values
};

TEST_F(MqttComponentTest, TwoPanelsSeeEachOthersAcceptedSetpoints) {
  Panel left(root_, SettingsFor(broker_));
  Panel right(root_, SettingsFor(broker_));
  ASSERT_TRUE(left.Reports().empty()) << left.DumpReports();
  ASSERT_TRUE(right.Reports().empty()) << right.DumpReports();

  left.Accept(2, 666);
  EXPECT_TRUE(left.Reports().empty()) << left.DumpReports();
  EXPECT_EQ(Outside(names::SetpointArray("A")), nlohmann::json::parse("[10,666,30,40,50,60,70,80]"));
  EXPECT_EQ(Outside(names::ChangeSignal("A")), 1);
  EXPECT_TRUE(Eventually([&] {
    right.page->WerteLesen();
    return right.Field(2) == 666;
  }));

  right.Accept(3, 777);
  EXPECT_TRUE(right.Reports().empty()) << right.DumpReports();
  EXPECT_TRUE(Eventually([&] {
    left.page->WerteLesen();
    return left.Field(3) == 777 && left.Field(2) == 666;
  }));
  // The operators' own access levels stayed their own.
  EXPECT_TRUE(Outside(names::kPasswort).is_null());
}

TEST_F(MqttComponentTest, ABrokerThatGoesAwayIsReportedAndThePageRecovers) {
  Panel panel(root_, SettingsFor(broker_));
  panel.page->Timer_Timer();
  ASSERT_TRUE(panel.Reports().empty()) << panel.DumpReports();
  ASSERT_EQ(panel.Dial(1, "Istwert"), Value::Integer(100));

  broker_.Stop();
  ASSERT_TRUE(Eventually([&] { return !panel.broker_side->IsReady(); }, 5s));
  // The three reads of the tick (setpoints, actual values, limits) are reported; the steps that needed them
  // fail after them.
  panel.page->Timer_Timer();
  EXPECT_EQ(NotConnectedReports(panel, "Timer_Timer"), 3) << panel.DumpReports();
  EXPECT_EQ(panel.Dial(1, "Istwert"), Value::Null());  // no value, not the last one shown as live

  panel.rec.reporters().Clear();
  panel.Accept(1, 555);
  EXPECT_GE(NotConnectedReports(panel, "WerteSchreiben"), 1) << panel.DumpReports();
  EXPECT_TRUE(panel.page->state().ValuesChanged);  // the edit is kept, to be accepted again

  // The broker comes back empty; the gateway publishes the plant again.
  ASSERT_TRUE(broker_.Start());
  ASSERT_TRUE(plant_->WaitUntilReady(10s));
  PublishPlant({111, 222, 333, 444, 555, 666, 777, 888});
  // The change signal is published last: once the panel holds it, it holds the whole plant again.
  ASSERT_TRUE(Eventually(
      [&] {
        try {
          panel.broker_side->Read(names::ChangeSignal("A"));
          return true;
        } catch (const Failure&) {
          return false;
        }
      },
      5s));
  panel.rec.reporters().Clear();
  EXPECT_TRUE(Eventually([&] {
    const auto before = panel.Reports().size();
    panel.page->Timer_Timer();
    return panel.Reports().size() == before && panel.Dial(1, "Istwert") == Value::Integer(111);
  }));
  panel.rec.reporters().Clear();
  ASSERT_TRUE(gateway_->Service().WaitUntilReady(10s));
  panel.page->Fußzeile_TasteClick(10);
  panel.AwaitAnswer();
  EXPECT_TRUE(panel.Reports().empty()) << panel.DumpReports();
  EXPECT_EQ(Outside(names::SetpointArray("A")), nlohmann::json::parse("[555,20,30,40,50,60,70,80]"));
}

// Two operators change gauge 2 from the same 20: the first change stands; the second is a conflict that names
// the value that stands and whose it is, writes nothing, keeps the edit pending, and is in that panel's trail.
TEST_F(MqttComponentTest, AConflictOnOneGaugeIsShownAndAuditedAndNothingIsWritten) {
  MqttSettings left_settings = SettingsFor(broker_), right_settings = SettingsFor(broker_);
  left_settings.client_id = "panel-left";
  right_settings.client_id = "panel-right";
  const std::string right_trail = (root_ / "right-audit.db").string();
  Panel left(root_, left_settings);
  Panel right(root_, right_settings, right_trail);
  right.page->Sollwert_MouseDown(2);  // the right operator begins on 20, before the left one accepts

  left.Accept(2, 666);
  ASSERT_EQ(left.page->state().Write.Outcome, WriteState::Done) << left.DumpReports();
  right.rec.child("Sollwert(2)")->SetProperty("Value", Value::Double(777));
  right.page->Eingabemaske_EingabeAenderung();
  right.page->Eingabemaske_Eingabefertig();
  right.page->Fußzeile_TasteClick(10);
  right.AwaitAnswer();

  const State& st = right.page->state();
  EXPECT_EQ(st.Write.Outcome, WriteState::Conflict);
  EXPECT_EQ(st.Write.ConflictNow[1], Value::Double(666));
  EXPECT_EQ(st.Write.ConflictBy[1], "panel-left");
  EXPECT_TRUE(st.ValuesChanged && st.ConfirmPending);
  EXPECT_EQ(right.Field(2), 777);
  EXPECT_EQ(Outside(names::SetpointArray("A")), nlohmann::json::parse("[10,666,30,40,50,60,70,80]"));
  // The intent, then what became of it.
  std::vector<std::string> phases;
  std::string detail;
  for (const auto& e : sqlite::ReadAuditTrail(right_trail))
    if (e.entry.kind == kAuditSetpoint && e.entry.gauge == 2) {
      phases.push_back(e.entry.phase);
      detail = e.entry.detail;
    }
  EXPECT_EQ(phases, (std::vector<std::string>{kAuditIntent, kAuditConflict}));
  EXPECT_NE(detail.find("666"), std::string::npos) << detail;
  EXPECT_NE(detail.find("panel-left"), std::string::npos) << detail;
}

// What one panel accepted the other's field and marker show at its next refresh: one tick once its variables
// have the array, without a page change.
TEST_F(MqttComponentTest, TheOtherPanelsFieldFollowsAtItsNextRefresh) {
  Panel left(root_, SettingsFor(broker_));
  Panel right(root_, SettingsFor(broker_));
  left.Accept(3, 333);
  ASSERT_EQ(left.page->state().Write.Outcome, WriteState::Done) << left.DumpReports();
  ASSERT_TRUE(Eventually([&] {
    try {
      return ToDouble(right.broker_side->Read(names::SetpointArray("A")).At(2)) == 333;
    } catch (const Failure&) {
      return false;
    }
  }));
  EXPECT_EQ(right.Field(3), 30);
  right.page->Timer_Timer();
  EXPECT_EQ(right.Field(3), 333);
  EXPECT_EQ(right.Dial(3, "SollMarke"), Value::Integer(10333));
  EXPECT_TRUE(right.Reports().empty()) << right.DumpReports();
}

// A gateway that hangs says nothing, not even its last will: its values turn stale once neither they nor its
// heartbeat are younger than 3 s, the reads say which source went quiet, and they are live again when it wakes.
TEST_F(MqttComponentTest, AHungGatewaysValuesTurnStaleAndComeBackWithIt) {
  testing::ChildProcess simulator({PRESSIDOR_MQTT_TOOL, "simulate", "--broker", broker_.Url(), "--interval-ms", "200"},
                                  {"PRESSIDOR_MQTT_CLIENT_ID=gateway-hung"});
  ASSERT_TRUE(simulator.Started());
  Panel panel(root_, SettingsFor(broker_));
  auto actual_read = [&]() -> Failure {
    try {
      panel.broker_side->Read(names::ActualArray("A"));
      return {};
    } catch (const Failure& f) {
      return f;
    }
  };
  ASSERT_TRUE(Eventually([&] {
    const auto m = RetainedMessages(broker_, VariableTopic("pressidor", names::ActualArray("A")), 1);
    return m.size() == 1 && m[0].payload.find("gateway-hung") != std::string::npos && actual_read().number == 0;
  }));
  simulator.Freeze();
  EXPECT_TRUE(Eventually([&] { return actual_read().number != 0; }));
  const Failure f = actual_read();
  EXPECT_EQ(f.number, static_cast<int>(ErrorNumber::NotAvailable));
  EXPECT_NE(f.description.find("no fresh value: source 'gateway-hung' quiet since"), std::string::npos)
      << f.description;
  ASSERT_EQ(panel.broker_side->QuietSources().size(), 1u);
  EXPECT_EQ(panel.broker_side->QuietSources()[0].client, "gateway-hung");
  panel.page->Timer_Timer();
  EXPECT_EQ(panel.Dial(1, "Istwert"), Value::Null());  // no value, not the last one
  simulator.Thaw();
  EXPECT_TRUE(Eventually([&] { return actual_read().number == 0; }));
  EXPECT_TRUE(panel.broker_side->QuietSources().empty());
}

// A broker that freezes (its connections open, nothing answered) shows as not connected through the heartbeat's
// missing acknowledgement, long before a keep-alive of a minute would tell.
TEST_F(MqttComponentTest, AFrozenBrokerShowsAsNotConnectedBeforeTheKeepAliveCould) {
  MqttSettings s = SettingsFor(broker_);
  s.keep_alive = std::chrono::seconds(60);
  s.connect_timeout = 3000ms;
  Panel panel(root_, s);
  ASSERT_TRUE(panel.broker_side->IsReady());
  broker_.Pause();
  EXPECT_TRUE(Eventually([&] { return !panel.broker_side->IsReady(); }, 20s));
  broker_.Resume();
  EXPECT_TRUE(panel.broker_side->WaitUntilReady(15s));
}

// The panel's broker takes the request and a bridge holds it back (the gateway's broker, beyond it, is frozen):
// that broker's acknowledgement is no success. The change is not confirmed and stays pending, and it ends as
// having arrived late once the array comes back across the bridge with its value.
TEST_F(MqttComponentTest, AChangeABridgeHoldsBackIsNotConfirmedUntilItArrives) {
  testing::TestBroker near;  // the panel's, bridged to the gateway's
  near.BridgeTo(broker_);
  ASSERT_TRUE(near.Start());
  ASSERT_TRUE(Eventually(
      [&] { return !RetainedMessages(near, VariableTopic("pressidor", names::ChangeSignal("A")), 1).empty(); }));
  Panel panel(root_, SettingsFor(near));
  ASSERT_TRUE(panel.Reports().empty()) << panel.DumpReports();

  broker_.Pause();
  panel.Accept(2, 444);
  const State& st = panel.page->state();
  EXPECT_EQ(st.Write.Outcome, WriteState::NotConfirmed) << panel.DumpReports();
  EXPECT_TRUE(st.ValuesChanged && st.ConfirmPending);
  EXPECT_EQ(Value::Integer(0), panel.broker_side->Read(names::ChangeSignal("A")));

  broker_.Resume();
  EXPECT_TRUE(Eventually([&] {
    panel.page->Variablen_Quittung();
    return st.Write.Outcome == WriteState::ArrivedLate;
  }));
  EXPECT_FALSE(st.ValuesChanged || st.ConfirmPending);
  EXPECT_EQ(Outside(names::SetpointArray("A")), nlohmann::json::parse("[10,444,30,40,50,60,70,80]"));
  const auto notices = panel.broker_side->TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_TRUE(notices[0].change);
  EXPECT_NE(notices[0].text.find("has arrived after all"), std::string::npos) << notices[0].text;
}

TEST_F(MqttComponentTest, APageOnAPlantOfTwoThousandMachinesStartsAndRefreshesWithoutReports) {
  ASSERT_TRUE(testing::PublishPlant(broker_.Port(), 2, 2000));  // machine 1 is "A", published by the fixture
  Panel panel(root_, SettingsFor(broker_));
  panel.page->Timer_Timer();
  EXPECT_TRUE(panel.Reports().empty()) << panel.DumpReports();
  EXPECT_EQ(panel.Dial(4, "Istwert"), Value::Integer(400));
  EXPECT_LT(panel.broker_side->Subscriptions(), 20u);
}

}  // namespace
}  // namespace pressidor::mqtt
