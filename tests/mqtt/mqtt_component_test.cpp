// The component on the MQTT variables: two panels on two connections to a real broker, and a broker that goes
// away under a running page.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "control/pressidor.h"
#include "platform/files/disk_file_system.h"
#include "platform/files/project_directory.h"
#include "platform/memory/memory_variables.h"
#include "platform/mqtt/mqtt_variables.h"
#include "platform/mqtt/panel_variables.h"
#include "platform/mqtt/topic_names.h"
#include "platform/recording/recording_platform.h"
#include "platform/sqlite/preset_file.h"
#include "platform/sqlite/preset_store.h"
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
  Module module{rec.platform()};
  std::unique_ptr<Pressidor> page;

  Panel(const std::filesystem::path& root, const MqttSettings& settings) : project(root) {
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
    PublishPlant({100, 200, 300, 400, 500, 600, 700, 800});
    MqttSettings gateway = SettingsFor(broker_);
    gateway.client_id = "gateway";
    gateway_ = std::make_unique<testing::TestGateway>(gateway, std::vector<std::string>{names::SetpointArray("A")});
    ASSERT_TRUE(gateway_->Ready());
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

  // The gateway's side: machine "A" and the plant parameters, as retained values.
  void PublishPlant(std::vector<int> actuals) {
    std::int16_t status = 0;
    plant_->Write(names::kAufloesung, Value::Integer(1280), status);
    plant_->Write(names::kMaschinenanzahl, Value::Integer(1), status);
    plant_->Write(names::Maschinenbez(1), Value::String("A"), status);
    for (int i = 1; i <= 8; ++i) plant_->Write(names::NegativeRangeFlag(1, i), Value::Boolean(false), status);
    plant_->Write(names::ActualArray("A"), Numbers(actuals), status);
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
  std::unique_ptr<testing::TestGateway> gateway_;  // owns machine A's setpoints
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
