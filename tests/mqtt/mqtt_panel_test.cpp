// The panel program on a broker: real widgets on the offscreen platform, a copy of the demo project, and a
// mosquitto that goes away or answers late under it. What the operator sees in the header, and what the
// error log says about a write reported as failed that reached the broker after all.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <fstream>
#include <nlohmann/json.hpp>

#include "apps/panel/panel.h"
#include "platform/memory/json_values.h"
#include "platform/mqtt/mqtt_variables.h"
#include "platform/mqtt/panel_variables.h"
#include "platform/mqtt/topic_names.h"
#include "platform/qt/footer_key.h"
#include "platform/qt/qt_eingabemaske.h"
#include "platform/qt/qt_fusszeile.h"
#include "platform/qt/qt_header.h"
#include "platform/qt/qt_sollwert.h"
#include "services/names.h"
#include "tests/mqtt/test_broker.h"
#include "tests/panel/demo_copy.h"
#include "tests/support/file_bytes.h"

namespace pressidor::panel {
namespace {

using namespace std::chrono_literals;
namespace testing = mqtt::testing;
using testing_support::FileBytes;

class MqttPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const auto missing = testing::MissingTools(); !missing.empty())
      GTEST_SKIP() << "mosquitto is not installed (" << missing << "); .ci/run installs it";
    ASSERT_TRUE(broker_.Start());
    std::ofstream(demo / "mqtt.conf") << "write_timeout_ms = 300\nconnect_timeout_ms = 1000\n"
                                         "reconnect_min_ms = 50\nreconnect_max_ms = 400\n";
    PublishDemo();
  }

  // The gateway's side: the demo's plant variables, retained.
  void PublishDemo() {
    mqtt::MqttSettings s;
    mqtt::ApplyUrl(s, broker_.Url());
    mqtt::MqttVariables gateway(s);
    ASSERT_TRUE(gateway.WaitUntilReady(5s));
    for (const auto& [name, value] : LoadVariablesFile((demo / "variables.json").string())) {
      if (mqtt::IsPanelLocal(name)) continue;
      std::int16_t status = 0;
      gateway.Write(name, value, status);
    }
  }

  void Start() {
    PanelOptions options;
    options.project = demo.Root();
    ASSERT_EQ(PrepareStartUp(options, demo.Root(), &start), "");
    PanelSettings settings;
    settings.log = demo / "panel.log";
    settings.confirm_messages = true;
    settings.simulate = false;
    settings.variables_url = broker_.Url();
    settings.mqtt_settings = demo / "mqtt.conf";
    panel = std::make_unique<Panel>(start, settings);
    QCoreApplication::processEvents();
  }

  qt::QtHeader& Header() { return *panel->Page().Find<qt::QtHeader>("Header"); }
  template <class T>
  T& Child(const std::string& name) {
    T* child = panel->Page().Find<T>(name);
    if (!child) throw std::runtime_error("no child " + name);
    return *child;
  }
  static void Click(QWidget& w) { QTest::mouseClick(&w, Qt::LeftButton, {}, w.rect().center()); }
  void PressPad(const QString& label) {
    for (QPushButton* b : Child<qt::QtEingabemaske>("Eingabemaske").findChildren<QPushButton*>())
      if (b->text() == label) return Click(*b);
    FAIL() << "no keypad key " << label.toStdString();
  }
  std::string Log() { return FileBytes(demo / "panel.log"); }

  testing::TestBroker broker_;
  DemoCopy demo;
  StartUp start;
  std::unique_ptr<Panel> panel;
};

TEST_F(MqttPanelTest, TheHeaderSaysWhileTheBrokerIsNotConnected) {
  Start();
  EXPECT_EQ(Header().Status(), "");
  const QString expected = "Broker mqtt://127.0.0.1:" + QString::number(broker_.Port()) + " nicht verbunden";

  broker_.Stop();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Header().Status() == expected; }, 10000)) << Header().Status().toStdString();

  ASSERT_TRUE(broker_.Start());
  PublishDemo();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Header().Status().isEmpty(); }, 10000)) << Header().Status().toStdString();
}

TEST_F(MqttPanelTest, AWriteReportedAsFailedThatReachedTheBrokerGetsANoticeInTheErrorLog) {
  Start();
  // Gauge 2 needs level 1: the demo's operator logs in (PIN 2222), which makes a new page.
  const int builds = panel->PageBuilds();
  ASSERT_EQ(panel->Session().Login("operator", "2222").outcome, host::LoginOutcome::LoggedIn);
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->PageBuilds() > builds && panel->HasPage(); }, 3000));
  Click(Child<qt::QtSollwert>("Sollwert(2)"));
  for (const char* key : {"4", "5", "0", "Eingabe"}) PressPad(key);

  // The broker takes the setpoints into its input but answers only after the write has given up.
  broker_.Pause();
  Click(Child<qt::QtFußzeile>("Fußzeile").Key(10));
  broker_.Resume();
  EXPECT_NE(Log().find("not acknowledged"), std::string::npos) << Log();
  EXPECT_NE(Log().find("may still have reached the broker"), std::string::npos) << Log();

  const std::string notice = "Notice: Write of HMI variable '" + names::SetpointArray("A") + "' reported as failed";
  EXPECT_TRUE(QTest::qWaitFor([&] { return Log().find(notice) != std::string::npos; }, 10000)) << Log();
  EXPECT_NE(Log().find("its value is live (source: HmiVariables)"), std::string::npos) << Log();
  const auto held = testing::RetainedMessages(broker_, mqtt::VariableTopic("pressidor", names::SetpointArray("A")), 1);
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(held[0].payload).at("v").at(1), 450);
}

}  // namespace
}  // namespace pressidor::panel
