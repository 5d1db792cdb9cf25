// The panel as a host, end to end: real widgets on the offscreen platform, a copy of the demo with its users,
// operated through the footer keys and the panel's dialogs as an operator would, with the audit trail read
// back from its file.

#include <gtest/gtest.h>
#include <sodium.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "apps/panel/dialogs/alarms_dialog.h"
#include "apps/panel/dialogs/help_dialog.h"
#include "apps/panel/dialogs/host_texts.h"
#include "apps/panel/dialogs/info_dialog.h"
#include "apps/panel/dialogs/login_dialog.h"
#include "apps/panel/dialogs/machine_dialog.h"
#include "apps/panel/panel.h"
#include "platform/files/users_file.h"
#include "platform/project_files.h"
#include "platform/qt/footer_key.h"
#include "platform/qt/panel_message_box.h"
#include "platform/qt/qt_eingabemaske.h"
#include "platform/qt/qt_fusszeile.h"
#include "platform/qt/qt_header.h"
#include "platform/qt/qt_ini_eingabe.h"
#include "platform/qt/qt_sollwert.h"
#include "platform/sqlite/sqlite_alarm_log.h"
#include "platform/sqlite/sqlite_audit_trail.h"
#include "services/names.h"
#include "tests/panel/panel_fixture.h"
#include "tests/support/file_bytes.h"

namespace pressidor::panel {
namespace {

using namespace std::chrono_literals;
using testing_support::FileBytes;

class HostEndToEnd : public PanelOnDemo {
 protected:
  void Start(const std::string& project_json = R"({"entry_permitted": true, "print_dir": "prints"})",
             bool audited = true) {
    demo.Write("project.json", project_json);
    PanelSettings settings;
    settings.audited = audited;
    settings.leave = [this] { ++left; };
    settings.clock = [this] { return now; };
    settings.wall_clock = [this] { return Wall(); };
    StartPanel({}, std::move(settings));
  }

  // Slot 2 (gauge 2, level 1) to 450 on the keypad, entry finished: the change waits for key 10 or 11.
  void ChangeSlot2To450() {
    Click(Field(2));
    for (char d : std::string("450")) Keypad().PressDigit(d);
    Keypad().PressEnter();
  }
  std::vector<sqlite::StoredAuditEntry> Trail() {
    return sqlite::ReadAuditTrail((demo / "Pressidor/audit.db").string());
  }
  // The entries of a kind; with a phase, only those of that phase.
  std::vector<AuditEntry> TrailOf(const std::string& kind, std::optional<std::string> phase = std::nullopt) {
    std::vector<AuditEntry> out;
    for (const auto& e : Trail())
      if (e.entry.kind == kind && (!phase || e.entry.phase == *phase)) out.push_back(e.entry);
    return out;
  }
  // The wall clock moves with `now`.
  std::chrono::system_clock::time_point Wall() const { return wall_at_start + (now - now_at_start); }
  int Level() { return panel->Page().Component().state().PasswordLevel; }

  int left = 0;
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  const std::chrono::steady_clock::time_point now_at_start = now;
  const std::chrono::system_clock::time_point wall_at_start = std::chrono::system_clock::now();
};

TEST_F(HostEndToEnd, AWrongPinSaysSoAndFiveLockTheUser) {
  Start();
  LogIn("technician", "8642");
  auto* login = Dialog<LoginDialog>();
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(login->Message(), "Falsche PIN. Noch 4 Versuche bis zur Sperre.");
  EXPECT_EQ(login->ShownPin(), "");
  for (int i = 0; i < 4; ++i) {
    login->Type("8642");
    EXPECT_EQ(login->ShownPin(), QString(4, QChar(0x25CF)));  // dots only
    PressOk(login);
  }
  EXPECT_EQ(login->Message(), "Nach zu vielen Fehlversuchen für 60 s gesperrt.");
  login->Type("5555");
  PressOk(login);
  EXPECT_EQ(login->Message(), "Nach zu vielen Fehlversuchen für 60 s gesperrt.");
  EXPECT_EQ(Level(), 0);
  EXPECT_FALSE(panel->Session().LoggedIn());
  now += 60s;
  login->Type("5555");
  PressOk(login);
  EXPECT_TRUE(panel->Session().LoggedIn());

  EXPECT_EQ(TrailOf("login-failed").size(), 6u);
  // No secret typed is kept anywhere: not in the trail, the error log or the users file. The trail's chain
  // hashes are hex, which holds any four digits now and then: they are masked, every other byte is searched.
  const auto trail = Trail();
  for (const auto& file : {demo / "Pressidor/audit.db", demo / "panel.log", demo / "users.json"}) {
    std::string bytes = FileBytes(file);
    for (const auto& e : trail)
      for (const std::string& hash : {e.previous_hash, e.hash})
        for (auto at = bytes.find(hash); !hash.empty() && at != std::string::npos; at = bytes.find(hash, at))
          bytes.replace(at, hash.size(), hash.size(), '-');
    EXPECT_EQ(bytes.find("8642"), std::string::npos) << file;
    EXPECT_EQ(bytes.find("5555"), std::string::npos) << file;
  }
}

// A PIN whose hash costs as much as users.json may ask (eight passes over 64 MiB) is checked off the screen's
// thread: the dialog says it checks, and a timer of the screen's goes on ticking until the answer comes.
TEST_F(HostEndToEnd, TheScreenGoesOnWhileACostlyPinIsChecked) {
  char costly[crypto_pwhash_STRBYTES];
  ASSERT_EQ(crypto_pwhash_str(costly, "5555", 4, 8, crypto_pwhash_MEMLIMIT_INTERACTIVE), 0);
  files::SaveUsers(demo / "users.json", {{"technician", 5, costly}});
  Start();
  PressKey(3);
  auto* login = Dialog<LoginDialog>();
  ASSERT_NE(login, nullptr);
  login->Pick("technician");
  login->Type("5555");
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(1);
  login->PressOk();
  EXPECT_TRUE(login->Checking());
  EXPECT_EQ(login->Message(), "Die PIN wird geprüft…");
  const QPointer<LoginDialog> dialog(login);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog || !dialog->Checking(); }, 20000));
  EXPECT_GT(ticks, 0);
  EXPECT_TRUE(panel->Session().LoggedIn());
}

TEST_F(HostEndToEnd, ALoginAtLevel5MakesANewPageWithTheServiceKeyUnlocked) {
  Start();
  EXPECT_FALSE(Footer().Key(4).isEnabled());
  LogInAndWait("technician", "5555");
  EXPECT_EQ(panel->Dialog(), nullptr);
  EXPECT_EQ(Level(), 5);
  EXPECT_EQ(panel->Variables().Get(names::kPasswort), Value::Integer(5));
  EXPECT_TRUE(Footer().Key(4).isEnabled());
  EXPECT_NE(Footer().PictureSource(3).find("F_login5_1280"), std::string::npos) << Footer().PictureSource(3);
  PressKey(4);
  EXPECT_TRUE(panel->Page().Component().state().ServiceMode);
  EXPECT_EQ(TrailOf("login", "intent").size(), 1u);
  const auto in = TrailOf("login", "done");
  ASSERT_EQ(in.size(), 1u);
  EXPECT_EQ(in[0].user, "technician");
  EXPECT_EQ(in[0].old_value, "0");
  EXPECT_EQ(in[0].new_value, "5");
}

// A panel without a trail (a screenshot run) takes no input; a login tried on it after all is refused, and
// not in silence.
TEST_F(HostEndToEnd, WithoutATrailNobodyLogsIn) {
  Start(R"({"entry_permitted": true})", false);
  LogIn("operator", "2222");
  QCoreApplication::processEvents();
  EXPECT_FALSE(panel->Session().LoggedIn());
  EXPECT_EQ(Level(), 0);
  EXPECT_NE(FileBytes(demo / "panel.log").find("keeps no audit trail"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(demo / "Pressidor/audit.db"));
}

TEST_F(HostEndToEnd, ALogoutGoesBackToLevel0WithTheFieldsGreyed) {
  Start();
  LogInAndWait("operator", "2222");
  EXPECT_TRUE(Field(2).isEnabled());
  const int builds = panel->PageBuilds();
  PressKey(3);
  WaitForNewPage(builds);
  EXPECT_EQ(Level(), 0);
  EXPECT_FALSE(Field(2).isEnabled());  // gauge 2 needs level 1
  EXPECT_EQ(Field(2).ForeColor(), kShadeGrey);
  EXPECT_EQ(TrailOf("logout", "done").size(), 1u);
}

TEST_F(HostEndToEnd, AnAutoLogoutDiscardsThePendingEditAndIsAudited) {
  Start(R"({"auto_logout_minutes": 1})");
  LogInAndWait("operator", "2222");
  ChangeSlot2To450();
  ASSERT_TRUE(panel->Page().Component().state().ConfirmPending);
  const int builds = panel->PageBuilds();
  now += 61s;
  WaitForRefresh();
  WaitForNewPage(builds);
  EXPECT_FALSE(panel->Session().LoggedIn());
  EXPECT_EQ(Level(), 0);
  EXPECT_FALSE(panel->Page().Component().state().ConfirmPending);
  EXPECT_EQ(panel->Variables().Get(names::SetpointArray("A"))->At(1), Value::Integer(400));
  EXPECT_TRUE(TrailOf("setpoint").empty());
  const auto out = TrailOf("auto-logout", "done");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].user, "operator");
  EXPECT_EQ(out[0].detail, "the pending setpoint edit was discarded");
}

TEST_F(HostEndToEnd, AMachineChangeToBMakesANewPageOfB) {
  Start();
  PressKey(9);
  auto* machines = Dialog<MachineDialog>();
  ASSERT_NE(machines, nullptr);
  const int builds = panel->PageBuilds();
  machines->Choose(2);
  WaitForNewPage(builds);
  EXPECT_EQ(panel->Page().Component().state().MachineName, "B");
  EXPECT_EQ(panel->Variables().Get(names::kAktuelleMaschine), Value::Integer(2));
  EXPECT_EQ(panel->Window().windowTitle(), "Pressidor – B");
  EXPECT_EQ(Field(1).Value(), Value::Integer(450));
  EXPECT_EQ(TrailOf("machine", "intent").size(), 1u);
  const auto e = TrailOf("machine", "done");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].old_value, "A");
  EXPECT_EQ(e[0].new_value, "B");
}

TEST_F(HostEndToEnd, LoginAndMachineChangeWaitForAPendingEdit) {
  Start();
  LogInAndWait("operator", "2222");
  ChangeSlot2To450();
  const int builds = panel->PageBuilds();
  panel->HostKey(9);  // the footer is locked, so as a key map or a keyboard would
  panel->HostKey(3);
  EXPECT_EQ(panel->Messages().Shown(),
            (std::vector<std::string>{"Bitte zuerst die Änderungen übernehmen oder verwerfen",
                                      "Bitte zuerst die Änderungen übernehmen oder verwerfen"}));
  EXPECT_EQ(panel->Dialog(), nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(panel->PageBuilds(), builds);
  EXPECT_TRUE(panel->Session().LoggedIn());
}

// Answers the panel's question box with its button of that index, once the box is up.
void Answer(int button, QString* asked) {
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, button, asked] {
    auto* box = dynamic_cast<qt::PanelMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    *asked = box->Text();
    box->Buttons().at(button)->click();
  });
  poll->start();
}

TEST_F(HostEndToEnd, LeavingAsksOnTheKeyButNotOnClose) {
  Start();
  LogInAndWait("operator", "2222");
  QString asked;
  Answer(1, &asked);  // No
  PressKey(11);
  EXPECT_EQ(asked, "Bedienplatz verlassen?");
  EXPECT_EQ(left, 0);
  Answer(0, &asked);  // Yes
  PressKey(11);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(TrailOf("logout").at(0).detail, "the panel was left");
  panel->Window().close();  // once left, closing changes nothing
  EXPECT_EQ(left, 1);
}

TEST_F(HostEndToEnd, ClosingTheWindowLeaves) {
  Start();
  panel->Window().close();
  EXPECT_EQ(left, 1);
}

TEST_F(HostEndToEnd, APrintWritesAPdfAndSaysWhere) {
  Start();
  LogInAndWait("technician", "5555");
  PressKey(2);
  std::vector<std::filesystem::path> pdfs;
  for (const auto& e : std::filesystem::directory_iterator(demo / "prints")) pdfs.push_back(e.path());
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(pdfs[0].extension(), ".pdf");
  EXPECT_EQ(FileBytes(pdfs[0]).substr(0, 5), "%PDF-");
  ASSERT_FALSE(panel->Window().Notices().empty());
  // The file's name: a whole path does not fit a line on the 800 panel.
  EXPECT_EQ(panel->Window().Notices().back(), "Gedruckt nach " + QString::fromStdString(pdfs[0].filename().string()));
}

// An alarm of the machine not shown: the alarm key flashes with the number waiting on every page, the header
// names it, the list has it. Nobody logged in reads it only; the operator acknowledges it by name, in the
// audit trail and the alarm history; the key then stays lit while the alarm is active.
TEST_F(HostEndToEnd, AnAlarmIsSeenEverywhereAndAcknowledgedByName) {
  Start();
  WaitForRefresh();
  // Gauge 2 of machine B has the limit 900; the page shows A.
  panel->Variables().Update(names::ActualArray("B"), [](Value& a) { a.At(1) = Value::Integer(950); });
  WaitForRefresh();
  now += 2s;  // the on-delay
  WaitForRefresh();
  // The page is made anew at a login: its key is looked up each time.
  auto key = [&]() -> qt::FooterKey& { return Footer().Key(8); };
  EXPECT_EQ(key().Badge(), "1");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !key().Lit(); }, 3000));  // flashing
  EXPECT_TRUE(QTest::qWaitFor([&] { return key().Lit(); }, 3000));
  const QString line = Child<qt::QtHeader>("Header").Alarm();
  EXPECT_TRUE(line.startsWith("Alarm B · 2  Seitenzylinder links: 950 seit ")) << line.toStdString();

  PressKey(8);
  auto* alarms = Dialog<AlarmsDialog>();
  ASSERT_NE(alarms, nullptr);
  ASSERT_EQ(alarms->List().rowCount(), 1);
  EXPECT_EQ(alarms->List().item(0, 0)->text(), "aktiv, nicht quittiert");
  EXPECT_EQ(alarms->List().item(0, 1)->text(), "B \u00b7 2  Seitenzylinder links");
  EXPECT_EQ(alarms->List().item(0, 2)->text(), "950");
  EXPECT_EQ(alarms->List().item(0, 4)->text(), "900");
  EXPECT_EQ(alarms->List().item(0, 6)->text(), "\u2013");  // still active
  EXPECT_NE(alarms->Note().text().indexOf("Zum Quittieren bitte anmelden."), -1);
  alarms->Pick(0);
  EXPECT_FALSE(alarms->AcknowledgeButton().isEnabled());
  EXPECT_FALSE(alarms->AcknowledgeAllButton().isEnabled());
  alarms->Close();
  QCoreApplication::processEvents();

  LogInAndWait("operator", "2222");
  PressKey(8);
  alarms = Dialog<AlarmsDialog>();
  ASSERT_NE(alarms, nullptr);
  alarms->Pick(alarms->RowOf("B", 2));
  ASSERT_TRUE(alarms->AcknowledgeButton().isEnabled());
  Click(alarms->AcknowledgeButton());
  EXPECT_EQ(alarms->List().item(0, 0)->text(), "aktiv, quittiert");
  EXPECT_TRUE(alarms->List().item(0, 7)->text().startsWith("operator "))
      << alarms->List().item(0, 7)->text().toStdString();
  const auto intents = TrailOf("alarm-ack", "intent");
  ASSERT_EQ(intents.size(), 1u);
  EXPECT_EQ(intents[0].user, "operator");
  EXPECT_EQ(intents[0].machine, "B");
  EXPECT_EQ(intents[0].gauge, 2);
  EXPECT_EQ(TrailOf("alarm-ack", "done").size(), 1u);
  WaitForRefresh();
  EXPECT_EQ(key().Badge(), "");
  EXPECT_TRUE(key().Lit());  // steady while active
  EXPECT_EQ(Child<qt::QtHeader>("Header").Alarm(), "");
  const auto kept = sqlite::SqliteAlarmLog((demo / "Pressidor/alarms.db").string()).Load(10);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].acked_by, "operator");

  // Back below the limit less its hysteresis: normal, and the key is plain again.
  panel->Variables().Update(names::ActualArray("B"), [](Value& a) { a.At(1) = Value::Integer(700); });
  WaitForRefresh();
  EXPECT_EQ(alarms->List().item(0, 0)->text(), "gegangen, quittiert");
  EXPECT_FALSE(key().Lit());
}

// The alarms survive the panel: a new panel on the same project shows the alarm waiting as it was.
TEST_F(HostEndToEnd, ARestartedPanelShowsTheAlarmsItKept) {
  Start(R"({"alarm_on_delay_s": 0})");
  WaitForRefresh();
  panel->Variables().Update(names::ActualArray("A"), [](Value& a) { a.At(1) = Value::Integer(650); });  // limit 600
  WaitForRefresh();
  ASSERT_EQ(panel->Alarms().Unacknowledged(), 1);
  panel.reset();
  Start(R"({"alarm_on_delay_s": 0})");
  EXPECT_EQ(panel->Alarms().Unacknowledged(), 1);
  WaitForRefresh();
  EXPECT_EQ(Footer().Key(8).Badge(), "1");
  // The demo's value is back below the limit: the same event cleared, none new.
  ASSERT_EQ(panel->Alarms().Shown().size(), 1u);
  EXPECT_TRUE(panel->Alarms().Shown()[0].Cleared());
}

// Without a file for its history the panel shows its alarms all the same and says in the header and the list
// that it keeps none.
TEST_F(HostEndToEnd, AnAlarmHistoryThatCannotBeWrittenIsSaidAndNothingElseStops) {
  std::filesystem::create_directories(demo / "Pressidor/alarms.db");  // a folder where the file belongs
  Start(R"({"alarm_on_delay_s": 0})");
  WaitForRefresh();
  EXPECT_NE(Child<qt::QtHeader>("Header").Status().indexOf("Alarmhistorie wird nicht gespeichert"), -1)
      << Child<qt::QtHeader>("Header").Status().toStdString();
  panel->Variables().Update(names::ActualArray("A"), [](Value& a) { a.At(2) = Value::Integer(990); });  // limit 900
  WaitForRefresh();
  EXPECT_EQ(Footer().Key(8).Badge(), "1");
  PressKey(8);
  auto* alarms = Dialog<AlarmsDialog>();
  ASSERT_NE(alarms, nullptr);
  EXPECT_EQ(alarms->List().rowCount(), 1);
  EXPECT_NE(alarms->Note().text().indexOf("Alarmhistorie wird nicht gespeichert"), -1);
}

TEST_F(HostEndToEnd, HelpAndInfoShowTheProjectsPages) {
  Start();
  PressKey(1);
  auto* help = Dialog<HelpDialog>();
  ASSERT_NE(help, nullptr);
  EXPECT_NE(help->Browser().toPlainText().indexOf("Die Druckseite"), -1);
  help->Close();
  QCoreApplication::processEvents();
  LogInAndWait("technician", "5555");
  PressKey(7);
  auto* info = Dialog<InfoDialog>();
  ASSERT_NE(info, nullptr);
  QStringList values;
  for (QLabel* l : info->findChildren<QLabel*>("value")) values << l->text();
  EXPECT_TRUE(values.contains("technician")) << values.join(" | ").toStdString();
  EXPECT_TRUE(values.contains("5"));
  EXPECT_TRUE(values.contains("1  A"));
  // The count is one word, with a space that does not break.
  EXPECT_TRUE(values.filter(QString::fromUtf8("Pressidor.mdb (16\u00a0Zeilen)")).size() == 1)
      << values.join(" | ").toStdString();
}

// Each kind of change through the panel, read back from the trail's file with its old and new values.
TEST_F(HostEndToEnd, SetpointsAndBoundsReachTheAuditTrail) {
  Start();
  LogInAndWait("technician", "5555");
  ChangeSlot2To450();
  PressKey(10);
  PressKey(4);
  Click(Field(1));
  auto& bounds = *panel->Page().Find<qt::QtIniEingabe>("IniEingabe");
  bounds.EnterMin("150");
  bounds.EnterMax("850");
  bounds.EnterPass("3");
  bounds.PressOk();
  const auto setpoints = TrailOf("setpoint", "done");
  ASSERT_EQ(setpoints.size(), 1u);
  EXPECT_EQ(setpoints[0].machine, "A");
  EXPECT_EQ(setpoints[0].gauge, 2);
  EXPECT_EQ(setpoints[0].old_value, "400");
  EXPECT_EQ(setpoints[0].new_value, "450");
  EXPECT_EQ(setpoints[0].user, "technician");
  EXPECT_EQ(setpoints[0].level, 5);
  const auto stored = TrailOf("bounds", "done");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].gauge, 1);
  EXPECT_EQ(stored[0].old_value, "Min=100 Max=900 Pass=0");
  EXPECT_EQ(stored[0].new_value, "Min=150 Max=850 Pass=3");
  const auto verdict = sqlite::VerifyAuditTrail((demo / "Pressidor/audit.db").string());
  EXPECT_TRUE(verdict.intact) << verdict.problem;
  // The genesis and the start, then the login, the setpoint and the bounds, each with its intent and outcome.
  EXPECT_EQ(verdict.entries, 8);
}

// The page's own message box holds one of its procedures open; an auto-logout in the meantime makes the new
// page only once the procedure has returned: not while the box is up, and not in the moment after it closed
// while the procedure is still on its way out (the event loop keeps turning there, as it does in the pass that
// closes a box).
TEST_F(HostEndToEnd, ANewPageWaitsForThePagesOwnMessageBox) {
  demo.Write("project.json", R"({"entry_permitted": false, "auto_logout_minutes": 1})");
  ASSERT_EQ(PrepareStartUp({}, demo.Root(), &start), "");
  PanelSettings settings;
  settings.log = demo / "panel.log";
  settings.simulate = false;
  settings.leave = [this] { ++left; };
  settings.clock = [this] { return now; };
  panel = std::make_unique<Panel>(start, settings);  // message boxes are shown and wait for OK
  QCoreApplication::processEvents();
  LogInAndWait("operator", "2222");
  const int builds = panel->PageBuilds();
  bool logged_out_under_the_box = false, new_page_under_the_box = true, new_page_under_the_procedure = true;
  QTimer poll;
  poll.setInterval(20);
  int waited = 0;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = dynamic_cast<qt::PanelMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (waited == 0) now += 61s;  // ten minutes without a touch, as far as the panel can tell
    if (++waited < 100 && panel->Session().LoggedIn()) return;  // until the page's tick has logged out
    logged_out_under_the_box = !panel->Session().LoggedIn();
    new_page_under_the_box = panel->PageBuilds() > builds;
    poll.stop();
    box->Buttons().at(0)->click();
    // The box is gone, Sollwert_MouseDown still runs beneath this call: the host's retries come and go (ten of
    // them) and must leave the page alone.
    new_page_under_the_procedure = QTest::qWaitFor([&] { return panel->PageBuilds() > builds; }, 1000);
  });
  poll.start();
  Click(Field(1));  // entry is not permitted: the page's message box, from inside Sollwert_MouseDown
  EXPECT_TRUE(logged_out_under_the_box);
  EXPECT_FALSE(new_page_under_the_box);
  EXPECT_FALSE(new_page_under_the_procedure);
  WaitForNewPage(builds);
  EXPECT_EQ(Level(), 0);
}

// project.json's key map replaces the demo's: here key 2 opens the alarm list and key 8 does nothing.
TEST_F(HostEndToEnd, TheProjectsKeyMapDecidesWhatAKeyDoes) {
  Start(R"({"keys": {"2": "alarms", "11": "leave"}})");
  PressKey(8);
  EXPECT_EQ(panel->Dialog(), nullptr);
  PressKey(2);
  EXPECT_NE(Dialog<AlarmsDialog>(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(demo / "prints"));
}

TEST_F(HostEndToEnd, KioskModeFillsTheDisplayWithThePanelInItsMiddle) {
  Start(R"({"fullscreen": true})");
  EXPECT_TRUE(panel->Window().isFullScreen());
  EXPECT_EQ(panel->Screen().size(), QSize(1280, 1024));
  EXPECT_EQ(panel->Page().size(), QSize(1280, 1024));
  EXPECT_EQ(panel->Render().size(), QSize(1280, 1024));
}

TEST(HostTexts, TheDemoHasEveryHostWordInEveryLanguage) {
  for (const project_files::Language& row : project_files::kLanguages) {
    const std::string language = row.code;
    qt::TextCatalogue t;
    std::string error;
    ASSERT_TRUE(t.LoadProject(PRESSIDOR_SOURCE_DEMO_DIR, language, &error)) << error;
    for (const qt::DialogText& word : host_texts::kAll) {
      const auto text = t.Find(word.key);
      ASSERT_TRUE(text.has_value()) << language << " lacks " << word.key;
      EXPECT_EQ(text->find("%1") != std::string::npos, std::string(word.english).find("%1") != std::string::npos)
          << language << " " << word.key << ": " << *text;
      if (language == "en") {
        EXPECT_EQ(*text, word.english) << word.key;
      }
    }
  }
}

TEST(HostTexts, TheGuideNamesEveryHostWord) {
  std::ifstream in(std::filesystem::path(PRESSIDOR_SOURCE_DEMO_DIR).parent_path() / "docs" / "texts.md");
  const std::string guide{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(guide.empty());
  for (const qt::DialogText& word : host_texts::kAll)
    EXPECT_NE(guide.find("| `" + std::string(word.key) + "` |"), std::string::npos) << word.key;
}

}  // namespace
}  // namespace pressidor::panel
