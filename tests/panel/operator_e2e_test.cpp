// The panel as an operator meets it, end to end on a copy of the demo with its users: who is logged in and how long
// for, the keyboard in the panel's dialogs, the leave question, where dialogs and notices stand, and the print.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <fstream>

#include "apps/panel/dialogs/help_dialog.h"
#include "apps/panel/dialogs/login_dialog.h"
#include "apps/panel/dialogs/logout_warning.h"
#include "apps/panel/dialogs/machine_dialog.h"
#include "apps/panel/panel.h"
#include "platform/qt/footer_key.h"
#include "platform/qt/panel_message_box.h"
#include "platform/qt/qt_fusszeile.h"
#include "platform/qt/qt_header.h"
#include "platform/qt/qt_ini_eingabe.h"
#include "tests/panel/panel_fixture.h"

namespace pressidor::panel {
namespace {

using namespace std::chrono_literals;

class OperatorEndToEnd : public PanelOnDemo {
 protected:
  void Start(const std::string& project_json = R"({"entry_permitted": true, "print_dir": "prints"})",
             PanelOptions options = {}) {
    demo.Write("project.json", project_json);
    options.project = demo.Root();
    PanelSettings settings;
    settings.leave = [this] { ++left; };
    settings.clock = [this] { return now; };
    // The lockout counts by the trail's wall clock: it moves with `now`.
    settings.wall_clock = [this] { return wall_at_start + (now - now_at_start); };
    StartPanel(options, std::move(settings));
  }
  void ClickKey(int key) { Click(Footer().Key(key)); }
  QString HeaderUser() { return Child<qt::QtHeader>("Header").User(); }
  LogoutWarning* Warning() {
    // The dialogs have no meta-object of their own: told apart by their C++ type.
    for (QWidget* w : panel->Screen().findChildren<QWidget*>())
      if (auto* warning = dynamic_cast<LogoutWarning*>(w); warning && warning->isVisible()) return warning;
    return nullptr;
  }

  int left = 0;
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  const std::chrono::steady_clock::time_point now_at_start = now;
  const std::chrono::system_clock::time_point wall_at_start = std::chrono::system_clock::now();
};

// Runs `answer` on the panel's question box once it is up and has the keyboard: a box shown but not yet
// activated (the window system's activation comes later under load) has no focus widget to type into.
void WhenAsked(std::function<void(qt::PanelMessageBox*)> answer) {
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, answer] {
    auto* box = dynamic_cast<qt::PanelMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || !box->isActiveWindow()) return;
    poll->stop();
    poll->deleteLater();
    answer(box);
  });
  poll->start();
}

// Enter alone answers No: a key pressed by mistake does not end the panel. Yes takes a choice.
TEST_F(OperatorEndToEnd, TheLeaveQuestionsDefaultIsNo) {
  Start();
  QString asked;
  bool no_default = false;
  WhenAsked([&](qt::PanelMessageBox* box) {
    asked = box->Text();
    no_default = box->Buttons().at(1)->isDefault() && !box->Buttons().at(0)->isDefault();
    QTest::keyClick(box, Qt::Key_Return);
  });
  PressKey(11);
  EXPECT_EQ(asked, "Bedienplatz verlassen?");
  EXPECT_TRUE(no_default);
  EXPECT_EQ(left, 0);
  // From the Yes button with the keyboard's focus, Enter is still No; Space presses the button with the focus.
  WhenAsked([&](qt::PanelMessageBox* box) {
    box->Buttons().at(0)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  PressKey(11);
  EXPECT_EQ(left, 0);
  WhenAsked([&](qt::PanelMessageBox* box) {
    box->Buttons().at(0)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  });
  PressKey(11);
  EXPECT_EQ(left, 1);
}

// The header names who is logged in at which level on every machine; a login says so at once, in place of a
// "Logged out." still standing.
TEST_F(OperatorEndToEnd, TheHeaderNamesTheUserAndALoginIsSaid) {
  Start();
  EXPECT_EQ(HeaderUser(), "Nicht angemeldet, Stufe 0");
  LogInAndWait("operator", "2222");
  EXPECT_EQ(HeaderUser(), "operator, Stufe 2");
  EXPECT_EQ(panel->Window().NoticeShown(), "Angemeldet: operator, Stufe 2");
  const int builds = panel->PageBuilds();
  PressKey(9);
  auto* machines = Dialog<MachineDialog>();
  ASSERT_NE(machines, nullptr);
  machines->Choose(2);
  WaitForNewPage(builds);
  EXPECT_EQ(panel->Page().Component().state().MachineName, "B");
  EXPECT_EQ(HeaderUser(), "operator, Stufe 2");
  PressKey(3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->HasPage() && HeaderUser() == "Nicht angemeldet, Stufe 0"; }, 3000));
  EXPECT_EQ(panel->Window().NoticeShown(), "Abgemeldet.");
  LogInAndWait("technician", "5555");
  EXPECT_EQ(panel->Window().NoticeShown(), "Angemeldet: technician, Stufe 5");
  EXPECT_EQ(HeaderUser(), "technician, Stufe 5");
}

// Thirty seconds before an auto-logout a warning counts down; a touch on it keeps the user logged in, and
// without one the user goes at the end.
TEST_F(OperatorEndToEnd, AWarningBeforeTheAutoLogoutAndATouchToStay) {
  Start(R"({"entry_permitted": true, "auto_logout_minutes": 1})");
  LogInAndWait("operator", "2222");
  now += 29s;
  WaitForRefresh();
  EXPECT_EQ(Warning(), nullptr);
  now += 6s;
  WaitForRefresh();
  ASSERT_NE(Warning(), nullptr);
  EXPECT_EQ(Warning()->Text(), "Lange keine Berührung: Abmeldung in 25 s.");
  now += 5s;
  WaitForRefresh();
  ASSERT_NE(Warning(), nullptr);
  EXPECT_EQ(Warning()->Text(), "Lange keine Berührung: Abmeldung in 20 s.");
  // A touch anywhere on it: it goes, and the minute starts again; the page beneath has not had the touch.
  QTest::mouseClick(Warning(), Qt::LeftButton, {}, QPoint(5, 5));
  QCoreApplication::processEvents();
  EXPECT_EQ(Warning(), nullptr);
  EXPECT_EQ(panel->Session().UntilAutoLogout(), 60s);
  EXPECT_EQ(panel->Dialog(), nullptr);
  now += 45s;
  WaitForRefresh();
  ASSERT_NE(Warning(), nullptr);
  const int builds = panel->PageBuilds();
  now += 16s;
  WaitForRefresh();
  WaitForNewPage(builds);
  EXPECT_FALSE(panel->Session().LoggedIn());
  EXPECT_EQ(Warning(), nullptr);
  EXPECT_EQ(HeaderUser(), "Nicht angemeldet, Stufe 0");
}

// The lockout's seconds count down in the login dialog, and it says when the name may try again.
TEST_F(OperatorEndToEnd, TheLockoutCountsDown) {
  Start();
  LogIn("technician", "1111");
  auto* login = Dialog<LoginDialog>();
  ASSERT_NE(login, nullptr);
  for (int i = 0; i < 4; ++i) {
    login->Type("1111");
    PressOk(login);
  }
  EXPECT_EQ(login->Message(), "Nach zu vielen Fehlversuchen für 60 s gesperrt.");
  now += 10s;
  WaitForRefresh();
  EXPECT_EQ(login->Message(), "Nach zu vielen Fehlversuchen für 50 s gesperrt.");
  now += 50s;
  WaitForRefresh();
  EXPECT_EQ(login->Message(), "Die Sperre ist vorbei: bitte erneut versuchen.");
  login->Type("5555");
  PressOk(login);
  EXPECT_TRUE(panel->Session().LoggedIn());
}

// With a keyboard alone: the arrows pick a name, a blank is no PIN character, another name clears what was typed,
// Enter logs in; and nothing on the keypad moves when a name is picked or a message comes and goes.
TEST_F(OperatorEndToEnd, TheLoginWithTheKeyboardAndAKeypadThatStaysPut) {
  Start();
  PressKey(3);
  auto* login = Dialog<LoginDialog>();
  ASSERT_NE(login, nullptr);
  QPushButton* one = nullptr;
  for (QPushButton* b : login->findChildren<QPushButton*>())
    if (b->text() == "1") one = b;
  ASSERT_NE(one, nullptr);
  const QRect key_at = one->geometry();
  login->PressOk();  // no name: "Pick your name first."
  EXPECT_FALSE(login->Message().isEmpty());
  EXPECT_EQ(one->geometry(), key_at);
  QTest::keyClick(login, Qt::Key_Down);
  EXPECT_EQ(login->PickedUser(), "operator");
  EXPECT_TRUE(login->Message().isEmpty());
  EXPECT_EQ(one->geometry(), key_at);
  QTest::keyClicks(login, "55 55");
  EXPECT_EQ(login->ShownPin(), QString(4, QChar(0x25CF)));
  QTest::keyClick(login, Qt::Key_Down);
  EXPECT_EQ(login->PickedUser(), "technician");
  EXPECT_EQ(login->ShownPin(), "");  // typed for the operator, not the technician's
  QTest::keyClick(login, Qt::Key_Down);
  EXPECT_EQ(login->PickedUser(), "technician");  // the last one stays
  QTest::keyClicks(login, "5555");
  const int builds = panel->PageBuilds();
  const QPointer<LoginDialog> dialog(login);
  QTest::keyClick(login, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog || !dialog->Checking(); }, 20000));
  WaitForNewPage(builds);
  EXPECT_EQ(panel->Session().User(), "technician");
}

// The machine with the keyboard alone: F9 opens the dialog, the arrows reach a machine, Enter takes it.
TEST_F(OperatorEndToEnd, TheMachineWithTheKeyboardAlone) {
  Start();
  panel->Window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&panel->Window()));
  QTest::keyClick(&panel->Page(), Qt::Key_F9);
  QCoreApplication::processEvents();
  auto* machines = Dialog<MachineDialog>();
  ASSERT_NE(machines, nullptr);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  auto* chosen = qobject_cast<QPushButton*>(QApplication::focusWidget());
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->text(), "2  B");
  const int builds = panel->PageBuilds();
  QTest::keyClick(chosen, Qt::Key_Return);
  WaitForNewPage(builds);
  EXPECT_EQ(panel->Page().Component().state().MachineName, "B");
}

// With a change waiting, keys 10 and 11 say two different verbs, and no key's caption is cut: at every width, in
// every language of the demo (the Arabic "القيم المطلوبة" once wrapped and was cut at 800 and 1280).
TEST_F(OperatorEndToEnd, AcceptAndDiscardDifferAndNoCaptionIsCut) {
  struct Words {
    const char* language;
    QString accept, discard;
  } languages[] = {{"de", "Übernehmen", "Verwerfen"},
                   {"en", "Accept", "Discard"},
                   {"ar", QString::fromUtf8("قبول"), QString::fromUtf8("تجاهل")}};
  for (int width : {800, 1024, 1280}) {
    for (const Words& w : languages) {
      SCOPED_TRACE(std::to_string(width) + " " + w.language);
      panel.reset();
      PanelOptions options;
      options.width = width;
      options.language = w.language;
      ASSERT_NO_FATAL_FAILURE(Start(R"({"entry_permitted": true})", options));
      LogInAndWait("operator", "2222");
      Click(Field(2));
      for (char d : std::string("450")) Keypad().PressDigit(d);
      Keypad().PressEnter();
      ASSERT_TRUE(panel->Page().Component().state().ConfirmPending);
      EXPECT_EQ(Footer().Key(10).Caption(), w.accept);
      EXPECT_EQ(Footer().Key(11).Caption(), w.discard);
      for (int key = 1; key <= 11; ++key) {
        const qt::FooterKey& k = Footer().Key(key);
        const QFont f = k.CaptionFont();
        EXPECT_LE(QFontMetrics(f).horizontalAdvance(k.Caption()), k.CaptionRect().width()) << key;
        EXPECT_GE(QFontInfo(f).pixelSize(), 9) << key;
      }
    }
  }
}

// Every dialog of the panel stands in the middle of the screen, at every width.
TEST_F(OperatorEndToEnd, DialogsStandInTheMiddle) {
  for (int width : {800, 1024, 1280}) {
    panel.reset();
    PanelOptions options;
    options.width = width;
    ASSERT_NO_FATAL_FAILURE(Start(R"({"entry_permitted": true})", options));
    for (const char* name : {"help", "info", "alarms", "login", "machine"}) {
      SCOPED_TRACE(std::to_string(width) + " " + name);
      panel->Open(name);
      ASSERT_NE(panel->Dialog(), nullptr);
      QCoreApplication::processEvents();
      const QPoint off = panel->Dialog()->PanelGeometry().center() - panel->Screen().rect().center();
      EXPECT_LE(off.manhattanLength(), 2) << off.x() << "," << off.y();
      panel->Dialog()->Close();
      QCoreApplication::processEvents();
    }
  }
}

// The help scrolls with a finger: a drag up shows what lies below, and the drag's release follows no link.
TEST_F(OperatorEndToEnd, TheHelpScrollsWithAFingerDrag) {
  Start();
  PressKey(1);
  auto* help = Dialog<HelpDialog>();
  ASSERT_NE(help, nullptr);
  QScrollBar* bar = help->Browser().verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "the demo's help fits without scrolling";
  QWidget* viewport = help->Browser().viewport();
  const QPoint from(viewport->width() / 2, viewport->height() * 3 / 4);
  QTest::mousePress(viewport, Qt::LeftButton, {}, from);
  for (int dy = 10; dy <= 150; dy += 10) QTest::mouseMove(viewport, from - QPoint(0, dy));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, from - QPoint(0, 150));
  EXPECT_EQ(bar->value(), std::min(150, bar->maximum()));
  EXPECT_EQ(panel->Dialog(), help);
}

// A notice stands over the header: never over a setpoint row or the footer's keys.
TEST_F(OperatorEndToEnd, NoticesDoNotCoverTheSetpointRows) {
  for (int width : {800, 1280}) {
    SCOPED_TRACE(width);
    panel.reset();
    PanelOptions options;
    options.width = width;
    ASSERT_NO_FATAL_FAILURE(Start(R"({"entry_permitted": true, "print_dir": "prints"})", options));
    LogInAndWait("operator", "2222");
    const QRect notice = panel->Window().NoticeGeometry();
    ASSERT_FALSE(panel->Window().NoticeShown().isEmpty());
    for (int k = 1; k <= 4; ++k) EXPECT_FALSE(notice.intersects(panel->Page().SetpointReach(k))) << k;
    EXPECT_FALSE(notice.intersects(Footer().geometry()));
    EXPECT_LE(notice.bottom(), Child<qt::QtHeader>("Header").geometry().bottom() + 1);
  }
}

// A print holds both pages' gauges: the screen, and a page with all eight, each with its values and bounds.
TEST_F(OperatorEndToEnd, APrintHoldsAllEightGauges) {
  Start();
  LogInAndWait("technician", "5555");
  WaitForRefresh();
  PressKey(2);
  std::vector<std::filesystem::path> pdfs;
  for (const auto& e : std::filesystem::directory_iterator(demo / "prints")) pdfs.push_back(e.path());
  ASSERT_EQ(pdfs.size(), 1u);
  std::ifstream in(pdfs[0], std::ios::binary);
  const std::string pdf((std::istreambuf_iterator<char>(in)), {});
  int pages = 0;
  for (auto at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
    pages += pdf.compare(at, 12, "/Type /Pages") != 0;
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(panel->Window().NoticeShown(), "Gedruckt nach " + QString::fromStdString(pdfs[0].filename().string()));
  const QImage sheets = panel->PrintPages();
  EXPECT_GT(sheets.height(), sheets.width());  // two landscape sheets, one above the other
}

// The pictures of the operator's panel for docs/, made by demo/tools/make-screenshots.sh, which names the folder
// in PRESSIDOR_SCREENSHOT_DIR; skipped without it. Each at 800 pixels, in German and in Arabic.
TEST_F(OperatorEndToEnd, ScreenshotsOfTheOperatorsPanel) {
  const char* dir = std::getenv("PRESSIDOR_SCREENSHOT_DIR");
  if (!dir || !*dir) GTEST_SKIP() << "PRESSIDOR_SCREENSHOT_DIR names no folder";
  const std::filesystem::path out = dir;
  enum class Scene { Keyboard, Pending, Service, BoundsKeypad, Page, Print };
  struct Shot {
    const char* file;
    const char* language;
    Scene scene;
  } shots[] = {
      {"operator-800-keyboard.png", "de", Scene::Keyboard},
      {"operator-800-ar-keyboard.png", "ar", Scene::Keyboard},
      {"operator-800-pending.png", "de", Scene::Pending},
      {"operator-800-ar-pending.png", "ar", Scene::Pending},
      {"operator-800-service.png", "de", Scene::Service},
      {"operator-800-ar-service.png", "ar", Scene::Service},
      {"operator-800-bounds-keypad.png", "de", Scene::BoundsKeypad},
      {"operator-800-ar-bounds-keypad.png", "ar", Scene::BoundsKeypad},
      {"operator-800-ar-row.png", "ar", Scene::Page},
      {"print-800.png", "de", Scene::Print},
      {"print-800-ar.png", "ar", Scene::Print},
  };
  for (const auto& shot : shots) {
    SCOPED_TRACE(shot.file);
    panel.reset();
    PanelOptions options;
    options.width = 800;
    options.language = shot.language;
    ASSERT_NO_FATAL_FAILURE(Start(R"({"entry_permitted": true})", options));
    // Logged in through the session: the login's note would stand over the header.
    const bool technician = shot.scene == Scene::Service || shot.scene == Scene::BoundsKeypad;
    const int builds = panel->PageBuilds();
    ASSERT_EQ(panel->Session().Login(technician ? "technician" : "operator", technician ? "5555" : "2222").outcome,
              host::LoginOutcome::LoggedIn);
    WaitForNewPage(builds);
    WaitForRefresh();
    switch (shot.scene) {
      case Scene::Keyboard:
        panel->Window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel->Window()));
        QTest::keyClick(&panel->Page(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);  // the ring on slot 2's field
        break;
      case Scene::Pending:
        Click(Field(2));
        for (char d : std::string("650")) Keypad().PressDigit(d);
        Keypad().PressEnter();
        WaitForRefresh();
        break;
      case Scene::Service: ClickKey(4); break;
      case Scene::BoundsKeypad: {
        ClickKey(4);
        Click(Field(2));
        auto& dialog = Child<qt::QtIniEingabe>("IniEingabe");
        Click(*dialog.findChildren<QLineEdit*>().at(1));
        for (char d : std::string("962.5")) QTest::keyClick(&dialog, d);
        break;
      }
      case Scene::Page:
      case Scene::Print: break;
    }
    QCoreApplication::processEvents();
    if (shot.scene == Scene::Print) {
      EXPECT_TRUE(panel->PrintPages().save(QString::fromStdString((out / shot.file).string())));
    } else {
      EXPECT_EQ(panel->SaveScreenshot(out / shot.file), "");
    }
  }
}

}  // namespace
}  // namespace pressidor::panel
