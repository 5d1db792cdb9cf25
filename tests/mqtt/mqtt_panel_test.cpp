// The panel program on a broker: real widgets on the offscreen platform, a copy of the demo project, and a
// mosquitto that goes away or answers late under it. What the operator sees in the header, and what the
// error log says about a write reported as failed that reached the broker after all.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <atomic>
#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "apps/panel/panel.h"
#include "platform/files/audit_head_file.h"
#include "platform/memory/json_values.h"
#include "platform/mqtt/mqtt_variables.h"
#include "platform/mqtt/panel_variables.h"
#include "platform/mqtt/topic_names.h"
#include "platform/qt/footer_key.h"
#include "platform/qt/page_note.h"
#include "platform/qt/qt_eingabemaske.h"
#include "platform/qt/qt_fusszeile.h"
#include "platform/qt/qt_header.h"
#include "platform/qt/qt_label.h"
#include "platform/qt/qt_sollwert.h"
#include "platform/qt/qt_tacho.h"
#include "platform/sqlite/sqlite_audit_trail.h"
#include "services/names.h"
#include "tests/mqtt/test_broker.h"
#include "tests/mqtt/test_gateway.h"
#include "tests/panel/demo_copy.h"
#include "tests/support/exec_sql.h"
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
    mqtt::MqttSettings plant = GatewaySettings();
    plant.client_id = "plant";
    plant.source = true;
    plant_ = std::make_unique<mqtt::MqttVariables>(plant);
    PublishDemo();
  }

  // The demo's plant variables, retained: the parameters as publish-demo puts them there, the actual values by
  // the plant's gateway, whose heartbeat keeps them fresh for as long as the test runs.
  void PublishDemo() {
    mqtt::MqttSettings s;
    mqtt::ApplyUrl(s, broker_.Url());
    mqtt::MqttVariables tool(s);
    ASSERT_TRUE(tool.WaitUntilReady(5s));
    ASSERT_TRUE(plant_->WaitUntilReady(10s));
    for (const auto& [name, value] : LoadVariablesFile((demo / "variables.json").string())) {
      if (mqtt::IsPanelLocal(name)) continue;
      std::int16_t status = 0;
      (names::ActualArrayMachine(name) ? *plant_ : tool).Write(name, value, status);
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
  // A text of the panel's language (the demo's German).
  QString Text(const qt::DialogText& text) {
    qt::TextCatalogue texts;
    texts.LoadProject(demo.Root(), "de", nullptr);
    return QString::fromStdString(texts.Text(text));
  }
  mqtt::MqttSettings GatewaySettings() {
    mqtt::MqttSettings s;
    mqtt::ApplyUrl(s, broker_.Url());
    s.client_id = "gateway";
    s.reconnect_min = std::chrono::milliseconds(50);
    s.reconnect_max = std::chrono::milliseconds(400);
    return s;
  }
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
  // The panel "hall-2" started and stopped: the head of its trail as its head file keeps it.
  void RunPanelOnce(std::optional<AuditHead>* head) {
    demo.Write("project.json", R"({"entry_permitted": true, "require_login": true, "panel_id": "hall-2"})");
    ASSERT_NO_FATAL_FAILURE(Start());
    panel.reset();
    const std::string trail = (demo / "Pressidor/audit.db").string();
    *head = files::AuditHeadFile(files::AuditHeadPath(trail), trail).Read();
    ASSERT_TRUE(*head);
  }
  // Dials 1 to 4 of the page, "S" for each that shows no current value.
  std::string DialsStale() {
    std::string out;
    for (int k = 1; k <= 4; ++k)
      out += Child<qt::QtTacho>("Tacho(" + std::to_string(k) + ")").Snapshot().stale ? "S" : "-";
    return out;
  }

  testing::TestBroker broker_;
  std::unique_ptr<mqtt::MqttVariables> plant_;
  DemoCopy demo;
  StartUp start;
  std::unique_ptr<Panel> panel;
};

// The trail's head is kept on the broker too: with the panel's head file gone (a wiped state folder), a trail
// deleted as well is still refused, since the broker's copy says it held entries.
TEST_F(MqttPanelTest, TheBrokerKeepsTheTrailsHeadToo) {
  const std::string trail = (demo / "Pressidor/audit.db").string();
  std::optional<AuditHead> head;
  ASSERT_NO_FATAL_FAILURE(RunPanelOnce(&head));
  mqtt::MqttSettings s = GatewaySettings();
  s.client_id = "auditor";
  mqtt::MqttVariables auditor(s);
  ASSERT_TRUE(auditor.WaitUntilReady(5s));
  const std::string name = "audit.head.hall-2";
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        try {
          return ToStr(auditor.Read(name)) == std::to_string(head->entries) + ":" + head->hash;
        } catch (const Failure&) {
          return false;
        }
      },
      5000));
  std::filesystem::remove(files::AuditHeadPath(trail));
  std::filesystem::remove(trail);
  try {
    Start();
    ADD_FAILURE() << "started on a fresh trail";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("its head kept on the broker says it held"), std::string::npos) << e.what();
  }
}

// pressidor-audit verify --broker checks the trail against the head the panel keeps on the broker as well: it
// tells a trail that disagrees with it or is shorter than it, even with the head file gone, and fails when it
// cannot check (no head of that panel, no broker); accept --broker keeps the new head there too.
TEST_F(MqttPanelTest, VerifyChecksTheTrailAgainstTheHeadOnTheBroker) {
  const std::string trail = (demo / "Pressidor/audit.db").string();
  std::optional<AuditHead> head;
  ASSERT_NO_FATAL_FAILURE(RunPanelOnce(&head));
  const std::string topic = mqtt::VariableTopic("pressidor", "audit.head.hall-2");
  auto on_broker = [&] {
    const auto m = testing::RetainedMessages(broker_, topic, 1);
    return m.empty() ? std::string() : nlohmann::json::parse(m[0].payload).value("v", "");
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return on_broker() == std::to_string(head->entries) + ":" + head->hash; }, 5000));
  auto audit = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {PRESSIDOR_AUDIT_TOOL, demo.Root().string()});
    return testing::RunProgram(args, 30s, {}, true);
  };
  const std::string held = "as audit.head.hall-2 at entry " + std::to_string(head->entries);

  auto r = audit({"verify", "--broker", broker_.Url()});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("holds the head kept in "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("holds the head kept on broker mqtt://127.0.0.1:" + std::to_string(broker_.Port()) + " " + held),
            std::string::npos)
      << r.out;

  // The broker's copy names another hash for the entry: the file's head alone would not show it.
  const std::string forged = std::to_string(head->entries) + ":" + std::string(64, 'b');
  ASSERT_TRUE(testing::PublishRetained(broker_, topic, R"({"v":")" + forged + R"("})"));
  r = audit({"verify", "--broker", broker_.Url()});
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find("does not carry the hash that the head kept outside the trail names"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("checked against the head kept on broker"), std::string::npos) << r.out;
  EXPECT_EQ(audit({"verify"}).exit_code, 0);
  ASSERT_TRUE(testing::PublishRetained(broker_, topic,
                                       R"({"v":")" + std::to_string(head->entries) + ":" + head->hash + R"("})"));

  // The tail cut and the head file gone: only the broker's copy still knows how long the trail was.
  std::filesystem::remove(files::AuditHeadPath(trail));
  ASSERT_NO_FATAL_FAILURE(testing_support::ExecSql(trail,
                                                   "DROP TRIGGER audit_no_delete; DELETE FROM audit WHERE seq > 1; "
                                                   "UPDATE sqlite_sequence SET seq = 1 WHERE name = 'audit'"));
  r = audit({"verify"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("no head kept outside the trail was checked"), std::string::npos) << r.out;
  r = audit({"verify", "--variables", broker_.Url()});
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find("the trail ends after 1 entries, but the head kept outside it names entry " +
                       std::to_string(head->entries)),
            std::string::npos)
      << r.out;

  // What cannot be checked is no success.
  r = audit({"verify", "--broker", broker_.Url(), "--panel", "hall-9"});
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find("holds no head of panel 'hall-9'"), std::string::npos) << r.out;
  testing::TestBroker nowhere;  // never started: nothing listens on its port
  r = audit({"verify", "--broker", nowhere.Url()});
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find("not checked against the broker: broker mqtt://127.0.0.1:" + std::to_string(nowhere.Port()) +
                       " not reached"),
            std::string::npos)
      << r.out;
  r = audit({"accept", "--reason", "restored", "--broker", nowhere.Url()});
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_EQ(sqlite::ReadAuditTrail(trail).size(), 1u);  // nothing accepted

  r = audit({"accept", "--reason", "the tail was lost with the disk", "--broker", broker_.Url()});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const auto renewed = files::AuditHeadFile(files::AuditHeadPath(trail), trail).Read();
  ASSERT_TRUE(renewed) << r.out << files::AuditHeadPath(trail);
  EXPECT_EQ(on_broker(), std::to_string(renewed->entries) + ":" + renewed->hash);
  r = audit({"verify", "--broker", broker_.Url()});
  EXPECT_EQ(r.exit_code, 0) << r.out;
}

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

// What the service says of its connection is in the panel's error log, as the page's own reports are, instead
// of only on stderr in a form of its own.
TEST_F(MqttPanelTest, TheServicesConnectionLinesGoToThePanelsErrorLog) {
  Start();
  const std::string lost = "MQTT variables: connection to mqtt://127.0.0.1:" + std::to_string(broker_.Port()) + " lost";
  broker_.Stop();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Log().find(lost) != std::string::npos; }, 10000)) << Log();
  const std::string log = Log();
  const std::string line = log.substr(log.rfind('\n', log.find(lost)) + 1);
  EXPECT_NE(line.substr(0, line.find('\n')).find("HmiVariables"), std::string::npos) << line;
}

// A change the broker holds back: key 10 returns at once and the page waits for the answer with keys 10 and 11
// locked; after the write timeout the page says the change is not confirmed and the edit stays pending; when
// it arrives after all, the page says so and the pending edit ends.
TEST_F(MqttPanelTest, AChangeNotConfirmedStaysPendingAndItsLateArrivalEndsIt) {
  testing::TestGateway gateway(GatewaySettings(), {names::SetpointArray("A")});
  ASSERT_TRUE(gateway.Ready());
  Start();
  // Gauge 2 needs level 1: the demo's operator logs in (PIN 2222), which makes a new page.
  const int builds = panel->PageBuilds();
  ASSERT_EQ(panel->Session().Login("operator", "2222").outcome, host::LoginOutcome::LoggedIn);
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->PageBuilds() > builds && panel->HasPage(); }, 3000));
  Click(Child<qt::QtSollwert>("Sollwert(2)"));
  for (const char* key : {"4", "5", "0", "Eingabe"}) PressPad(key);

  broker_.Pause();
  Click(Child<qt::QtFußzeile>("Fußzeile").Key(10));
  // The click came back while the broker answers nothing: the screen did not wait for it.
  const State& st = panel->Page().Component().state();
  EXPECT_EQ(st.Write.Outcome, WriteState::Sending);
  EXPECT_FALSE(Child<qt::QtFußzeile>("Fußzeile").Key(11).isEnabled());

  EXPECT_TRUE(QTest::qWaitFor([&] { return st.Write.Outcome == WriteState::NotConfirmed; }, 5000));
  EXPECT_EQ(panel->Page().Note().Text(), Text(qt::texts::kWriteNotConfirmed));
  EXPECT_TRUE(st.ValuesChanged && st.ConfirmPending);
  EXPECT_TRUE(Child<qt::QtFußzeile>("Fußzeile").Key(11).isEnabled());
  EXPECT_TRUE(QTest::qWaitFor([&] { return Log().find("not confirmed") != std::string::npos; }, 3000)) << Log();

  broker_.Resume();
  EXPECT_TRUE(QTest::qWaitFor([&] { return st.Write.Outcome == WriteState::ArrivedLate; }, 10000));
  EXPECT_EQ(panel->Page().Note().Text(), Text(qt::texts::kWriteArrivedLate));
  EXPECT_FALSE(st.ValuesChanged || st.ConfirmPending);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Log().find("has arrived after all") != std::string::npos; }, 3000)) << Log();
  const auto held = testing::RetainedMessages(broker_, mqtt::VariableTopic("pressidor", names::SetpointArray("A")), 1);
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(held[0].payload).at("v").at(1), 450);
}

// A panel PC that starts before its broker shows that it waits, and then the whole page of its machine, as it
// would have shown had the broker been there first: designation, captions, limits and setpoints.
TEST_F(MqttPanelTest, APanelStartedBeforeItsBrokerShowsItsMachineOnceItConnects) {
  broker_.Stop();
  Start();  // gives the broker 3 s, then shows the screen
  EXPECT_FALSE(panel->HasPage());
  EXPECT_EQ(panel->Window().Placeholder(), QString::fromUtf8("warte auf die HMI-Variablen"));
  // Long enough for several failed attempts and the longest back-off the settings allow.
  QTest::qWait(2000);
  EXPECT_FALSE(panel->HasPage());

  ASSERT_TRUE(broker_.Start());
  PublishDemo();
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->HasPage(); }, 10000));
  EXPECT_EQ(panel->Window().Placeholder(), "");
  EXPECT_EQ(Header().Designation(), "A");
  EXPECT_EQ(Child<qt::QtLanguageLabel>("Beschriftung(1)").TextKey(), "@Pressidor.A.11");
  const State& st = panel->Page().Component().state();
  EXPECT_EQ(st.MachineName, "A");
  EXPECT_EQ(Child<qt::QtSollwert>("Sollwert(1)").ShownText(), "600");
  EXPECT_GT(st.SlotLimits[0], 0);
}

// A machine whose values do not change while its gateway lives is not stale; a gateway that stops (killed, so
// that nothing says it goes) turns the dials stale and the header names it.
TEST_F(MqttPanelTest, DialsStayLiveWithAQuietGatewayAndGoStaleWhenItStops) {
  // One step at the start, then quiet for an hour: only the heartbeat vouches for the values.
  testing::ChildProcess gateway(
      {PRESSIDOR_MQTT_TOOL, "simulate", "--broker", broker_.Url(), "--interval-ms", "3600000"},
      {"PRESSIDOR_MQTT_CLIENT_ID=gateway-hall1"});
  ASSERT_TRUE(gateway.Started());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto m = testing::RetainedMessages(broker_, mqtt::VariableTopic("pressidor", names::ActualArray("A")), 1);
        return m.size() == 1 && m[0].payload.find("gateway-hall1") != std::string::npos;
      },
      10000));
  Start();
  // Well past the 3 s a value stays fresh on its own.
  QTest::qWait(4500);
  EXPECT_EQ(DialsStale(), "----");
  EXPECT_EQ(Header().Status(), "");

  gateway.Kill(SIGKILL);
  EXPECT_TRUE(QTest::qWaitFor([&] { return DialsStale() == "SSSS"; }, 10000)) << DialsStale();
  EXPECT_TRUE(Header().Status().contains("gateway-hall1")) << Header().Status().toStdString();
}

// A gateway that names no source (one of an earlier version, a bridge from another system) leaves nothing but
// the values' age to tell whether it still runs: the dials stay live while it publishes every second; once it
// stops they go stale, the header names the machine, and the alarms take its gauges as without a value, never
// as normal.
TEST_F(MqttPanelTest, ActualValuesThatNameNoSourceGoStaleWhenTheirPublisherStops) {
  mqtt::MqttSettings s = GatewaySettings();
  s.client_id = "old-gateway";
  mqtt::MqttVariables old(s);
  ASSERT_TRUE(old.WaitUntilReady(5s));
  std::atomic<bool> publishing{true};
  std::thread publisher([&] {
    Value actual = LoadVariablesFile((demo / "variables.json").string()).at(names::ActualArray("A"));
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; publishing; ++i) {
      actual.At(0) = Value::Integer(static_cast<std::int16_t>(500 + i % 10));
      try {
        std::int16_t status = 0;
        old.Write(names::ActualArray("A"), actual, status);
      } catch (const Failure&) {
        // the next second's value tries again
      }
      next += 1s;
      while (publishing && std::chrono::steady_clock::now() < next) std::this_thread::sleep_for(20ms);
    }
  });
  Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return DialsStale() == "----"; }, 10000)) << DialsStale();
  // Well past the 3 s a value stays fresh on its own, never stale meanwhile.
  std::string seen;
  for (int i = 0; i < 45; ++i) {
    QTest::qWait(100);
    if (DialsStale() != "----") seen = DialsStale();
  }
  EXPECT_EQ(seen, "");
  const auto shown = Child<qt::QtTacho>("Tacho(1)").Snapshot().istwert;
  EXPECT_TRUE(shown && *shown >= 500 && *shown < 510) << (shown ? *shown : -1);  // the old gateway's, not the plant's
  EXPECT_EQ(Header().Status(), "");

  publishing = false;
  publisher.join();
  EXPECT_TRUE(QTest::qWaitFor([&] { return DialsStale() == "SSSS"; }, 10000)) << DialsStale();
  EXPECT_TRUE(Header().Status().startsWith(QString::fromUtf8("Keine frischen Werte für Maschine A seit ")))
      << Header().Status().toStdString();
  auto a_without_value = [&] {
    for (const host::TroubleRow& t : panel->Alarms().Troubles())
      if (t.machine == "A" && t.trouble == host::GaugeTrouble::NoValue)
        return t.gauges == std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8};
    return false;
  };
  EXPECT_TRUE(QTest::qWaitFor(a_without_value, 5000));
}

}  // namespace
}  // namespace pressidor::panel
