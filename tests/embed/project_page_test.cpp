// The page as a host places it on its own screen, and as Designer loads it through its plugin: real widgets
// on the offscreen platform, on a copy of the demo project.

#include "embed/page/project_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QTest>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include "apps/presets/preset_tool.h"
#include "platform/memory/memory_variables.h"
#include "platform/qt/footer_key.h"
#include "platform/qt/pressidor_widget.h"
#include "platform/qt/qt_eingabemaske.h"
#include "platform/qt/qt_fusszeile.h"
#include "platform/qt/qt_header.h"
#include "platform/qt/qt_sollwert.h"
#include "platform/qt/qt_tacho.h"
#include "platform/sqlite/sqlite_audit_trail.h"
#include "services/names.h"
#include "tests/panel/demo_copy.h"
#include "tests/support/file_bytes.h"

namespace pressidor::embed {
namespace {

namespace fs = std::filesystem;
using testing_support::FileBytes;

class ProjectPageTest : public ::testing::Test {
 protected:
  // Builds the preset database inside the copy from the CSV beside it, before a test opens a page.
  void SetUp() override {
    CreatePresetDatabase((demo_ / "Pressidor/Pressidor.mdb").string(), FileBytes(demo_ / "Pressidor/presets.csv"));
  }
  QString Dir() const { return QString::fromStdString(demo_.Root().string()); }

  std::vector<sqlite::StoredAuditEntry> Trail() const {
    return sqlite::ReadAuditTrail((demo_ / "Pressidor/audit.db").string());
  }
  static void Click(QWidget& w) { QTest::mouseClick(&w, Qt::LeftButton, {}, w.rect().center()); }

  // Runs the event loop until the page's next refresh tick has been handled.
  static void NextTick(qt::PressidorWidget& page) {
    // The spy has to be connected before the wait, or a tick could pass unseen.
    QSignalSpy tick(&page.Timer(), &QTimer::timeout);
    // A timeout after 3 seconds returns from this helper only; the calling test continues with its
    // failure recorded.
    ASSERT_TRUE(tick.wait(3000));
    // Handles what the tick left in the event queue, before the test reads the widgets.
    QApplication::processEvents();
  }

  panel::DemoCopy demo_;
};

TEST_F(ProjectPageTest, StandsBesideTheHostsWidgetsAndShowsTheStoresValues) {
  QWidget window;
  // The window owns the page through the Qt parent link, so there is no delete.
  auto* page = new ProjectPage(&window);
  page->setConfirmMessages(true);
  page->setProjectDirectory(Dir());
  // Connected before show, because showing the window is what starts the page; start is not called
  // here.
  QSignalSpy started(page, &ProjectPage::started);
  window.show();
  ASSERT_EQ(started.count(), 1) << page->error().toStdString();
  ASSERT_NE(page->Page(), nullptr);
  EXPECT_EQ(page->sizeHint(), QSize(1280, 1024));

  // The host writes an actual pressure into the store; the next tick shows it.
  const std::string actual = "Ch1.A_T_pressidor<.mA_druk_ist>";
  // The callback changes the stored array in place, and only its element 0. A false result would
  // mean the value was not updated, leaving nothing to wait for.
  ASSERT_TRUE(page->Variables().Update(actual, [](Value& v) { v.At(0) = Value::Integer(777); }));
  NextTick(*page->Page());
  EXPECT_EQ(page->Page()->Find<qt::QtTacho>("Tacho(1)")->Snapshot().istwert, 777.0);
  EXPECT_EQ(page->Page()->Find<qt::QtHeader>("Header")->Designation(), "A");
  EXPECT_TRUE(page->Messages().empty());
}

TEST_F(ProjectPageTest, APropertyChangeBuildsThePageAnew) {
  ProjectPage page;
  page.setConfirmMessages(true);
  page.setProjectDirectory(Dir());
  // start returns the error text, so an empty string means success.
  ASSERT_EQ(page.start(), "");
  // No second start is needed: the setter rebuilds the running page. Pointers obtained from Page
  // before a change must not be kept, so it is asked for anew each time.
  page.setMachine(2);
  ASSERT_NE(page.Page(), nullptr) << page.error().toStdString();
  EXPECT_EQ(page.Page()->Find<qt::QtHeader>("Header")->Designation(), "B");
  page.setLanguage("en");
  // Still "B": the rebuild for the language keeps machine 2.
  EXPECT_EQ(page.Page()->Find<qt::QtHeader>("Header")->Designation(), "B");
}

TEST_F(ProjectPageTest, SaysWhyItCannotStand) {
  struct Case {
    const char* name;
    std::function<void(ProjectPage&, const panel::DemoCopy&)> set;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"no directory", [](ProjectPage&, const panel::DemoCopy&) {}, "no project directory"},
      {"missing directory",
       [](ProjectPage& p, const panel::DemoCopy& d) {
         p.setProjectDirectory(QString::fromStdString((d / "x").string()));
       },
       "does not exist"},
      {"no texts for the language",
       [](ProjectPage& p, const panel::DemoCopy& d) {
         p.setLanguage("fr");
         p.setProjectDirectory(QString::fromStdString(d.Root().string()));
       },
       "texts for the language 'fr'"},
      {"broken variables",
       [](ProjectPage& p, const panel::DemoCopy& d) {
         d.Write("variables.json", "[");
         p.setProjectDirectory(QString::fromStdString(d.Root().string()));
       },
       "variables.json cannot be used"},
  };
  // In this order: the last case breaks the project for good.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectPage page;
    c.set(page, demo_);
    EXPECT_NE(page.start().toStdString().find(c.error), std::string::npos) << page.error().toStdString();
    EXPECT_EQ(page.Page(), nullptr);
    EXPECT_THROW(page.Variables(), Failure);
  }
}

// As the panel does: the level without a login is the project's default, and an accepted setpoint is in the
// audit trail with who was at the panel.
TEST_F(ProjectPageTest, StartsAtTheDefaultLevelAndAuditsAnAcceptedSetpoint) {
  demo_.Write("project.json", R"({"entry_permitted": true, "default_level": 2})");
  QWidget window;
  auto* page = new ProjectPage(&window);
  page->setConfirmMessages(true);
  page->setProjectDirectory(Dir());
  window.show();
  ASSERT_NE(page->Page(), nullptr) << page->error().toStdString();
  EXPECT_EQ(page->level(), 2);
  EXPECT_EQ(page->Page()->Component().state().PasswordLevel, 2);
  EXPECT_EQ(page->currentUser(), "");

  // Slot 2 (gauge 2, level 1) to 450 on the keypad, accepted with key 10.
  qt::PressidorWidget& p = *page->Page();
  Click(*p.Find<qt::QtSollwert>("Sollwert(2)"));
  auto* keypad = p.Find<qt::QtEingabemaske>("Eingabemaske");
  for (char d : std::string("450")) keypad->PressDigit(d);
  keypad->PressEnter();
  Click(p.Find<qt::QtFußzeile>("Fußzeile")->Key(10));
  EXPECT_EQ(page->Variables().Get(names::SetpointArray("A"))->At(1), Value::Integer(450));

  std::vector<AuditEntry> setpoints;
  for (const auto& e : Trail())
    if (e.entry.kind == kAuditSetpoint && e.entry.phase == kAuditDone) setpoints.push_back(e.entry);
  ASSERT_EQ(setpoints.size(), 1u);
  EXPECT_EQ(setpoints[0].machine, "A");
  EXPECT_EQ(setpoints[0].gauge, 2);
  EXPECT_EQ(setpoints[0].new_value, "450");
  EXPECT_EQ(setpoints[0].user, "");
  EXPECT_EQ(setpoints[0].level, 2);
}

TEST_F(ProjectPageTest, LogsTheProjectsUsersInAndOut) {
  ProjectPage page;
  page.setConfirmMessages(true);
  page.setProjectDirectory(Dir());
  ASSERT_EQ(page.start(), "");
  EXPECT_EQ(page.users(), (std::vector<std::string>{"operator", "technician"}));
  EXPECT_EQ(page.level(), 0);  // the demo's project.json names no default level

  EXPECT_NE(page.login("technician", "8642").toStdString().find("wrong PIN; 4 more tries"), std::string::npos);
  QSignalSpy started(&page, &ProjectPage::started);
  ASSERT_EQ(page.login("technician", "5555"), "");
  ASSERT_TRUE(started.wait(3000));
  EXPECT_EQ(page.currentUser(), "technician");
  EXPECT_EQ(page.Page()->Component().state().PasswordLevel, 5);

  ASSERT_TRUE(page.logout());
  ASSERT_TRUE(started.wait(3000));
  EXPECT_EQ(page.currentUser(), "");
  EXPECT_EQ(page.Page()->Component().state().PasswordLevel, 0);

  std::vector<std::string> kinds;
  for (const auto& e : Trail()) kinds.push_back(e.entry.kind + (e.entry.phase.empty() ? "" : " " + e.entry.phase));
  EXPECT_EQ(kinds, (std::vector<std::string>{"genesis", "panel-started", "login-failed", "login intent", "login done",
                                             "logout intent", "logout done"}));
}

// A change of a property builds the page anew: whoever was logged in is logged out, and the trail says so.
TEST_F(ProjectPageTest, APropertyChangeEndsTheLoginInTheTrail) {
  ProjectPage page;
  page.setConfirmMessages(true);
  page.setProjectDirectory(Dir());
  ASSERT_EQ(page.start(), "");
  ASSERT_EQ(page.login("operator", "2222"), "");
  page.setMachine(2);
  ASSERT_NE(page.Page(), nullptr) << page.error().toStdString();
  EXPECT_EQ(page.currentUser(), "");
  EXPECT_EQ(page.Page()->Component().state().PasswordLevel, 0);
  // The logout, then the new page's start.
  const auto trail = Trail();
  ASSERT_GE(trail.size(), 2u);
  EXPECT_EQ(trail.back().entry.kind, kAuditPanelStarted);
  const AuditEntry& logout = trail[trail.size() - 2].entry;
  EXPECT_EQ(logout.kind, kAuditLogout);
  EXPECT_EQ(logout.phase, kAuditDone);
  EXPECT_EQ(logout.user, "operator");
}

// Every change on the page is audited, so a page that cannot keep its trail does not stand.
TEST_F(ProjectPageTest, RefusesToStandWithoutItsAuditTrail) {
  std::filesystem::create_directories(demo_ / "Pressidor/audit.db");  // a directory where the file belongs
  ProjectPage page;
  page.setProjectDirectory(Dir());
  const std::string why = page.start().toStdString();
  EXPECT_NE(why.find("The panel records every change there and does not start without it. This account must be "
                     "able to write it"),
            std::string::npos)
      << why;
  EXPECT_EQ(page.Page(), nullptr);
  EXPECT_EQ(page.login("operator", "2222").toStdString().find("the page does not stand"), 0u);
}

TEST_F(ProjectPageTest, DesignerLoadsThePluginAndItCreatesThePage) {
  QPluginLoader loader(PRESSIDOR_DESIGNER_PLUGIN);
  ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
  // Gives null if the plugin's root object doesn't implement the interface, so the test stops
  // before using it.
  auto* plugin = qobject_cast<QDesignerCustomWidgetInterface*>(loader.instance());
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->name(), "pressidor::embed::ProjectPage");
  EXPECT_EQ(plugin->includeFile(), "embed/page/project_page.h");
  for (const char* property : {"projectDirectory", "machine", "variableSource"})
    EXPECT_TRUE(plugin->domXml().contains(property)) << property;

  // The plugin holds its own copy of the class, so the widget is reached through its properties alone.
  std::unique_ptr<QWidget> widget(plugin->createWidget(nullptr));
  ASSERT_NE(widget, nullptr);
  EXPECT_STREQ(widget->metaObject()->className(), "pressidor::embed::ProjectPage");
  // Read before anything is set, so this is the value a newly created widget starts with.
  EXPECT_TRUE(widget->property("confirmMessages").toBool());
  // setProperty returns true only for a property the class declares; a misspelt name would create
  // a dynamic property and return false.
  EXPECT_TRUE(widget->setProperty("projectDirectory", Dir()));
  EXPECT_TRUE(widget->setProperty("machine", 2));
  EXPECT_TRUE(widget->setProperty("variableSource", "memory"));
  widget->show();
  EXPECT_EQ(widget->property("machine").toInt(), 2);
  EXPECT_EQ(widget->sizeHint(), QSize(1280, 1024));
  // Having a child widget shows that the page put something inside itself.
  EXPECT_NE(widget->findChild<QWidget*>(), nullptr);
}

}  // namespace
}  // namespace pressidor::embed

// Has its own main because a QApplication must exist before the first widget is created.
int main(int argc, char** argv) {
  // Must come before QApplication, which picks the platform when constructed. A value already set
  // in the environment wins, so the tests can also run on a real screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
