#pragma once
// The panel program on a copy of the demo, with the ways an operator reaches its page: the children by name,
// a mouse click, and the waits for the host's next page and the page's next refresh.

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <memory>
#include <stdexcept>
#include <string>

#include "apps/panel/dialogs/login_dialog.h"
#include "apps/panel/panel.h"
#include "apps/panel/project.h"
#include "platform/qt/footer_key.h"
#include "platform/qt/qt_eingabemaske.h"
#include "platform/qt/qt_fusszeile.h"
#include "platform/qt/qt_sollwert.h"
#include "tests/panel/demo_copy.h"

namespace pressidor::panel {

class PanelOnDemo : public ::testing::Test {
 protected:
  template <class T>
  T& Child(const std::string& name) {
    T* child = panel->Page().Find<T>(name);
    if (!child) throw std::runtime_error("no child " + name);
    return *child;
  }
  // The panel on the demo copy as every fixture starts it: its log beside the project, its messages confirmed at
  // once, no simulator (the actual values stay those of variables.json); settings brings a fixture's own clocks.
  void StartPanel(const PanelOptions& options, PanelSettings settings = {}) {
    ASSERT_EQ(PrepareStartUp(options, demo.Root(), &start), "");
    settings.log = demo / "panel.log";
    settings.confirm_messages = true;
    settings.simulate = false;
    panel = std::make_unique<Panel>(start, settings);
    QCoreApplication::processEvents();
  }
  qt::QtSollwert& Field(int slot) { return Child<qt::QtSollwert>("Sollwert(" + std::to_string(slot) + ")"); }
  qt::QtEingabemaske& Keypad() { return Child<qt::QtEingabemaske>("Eingabemaske"); }
  qt::QtFußzeile& Footer() { return Child<qt::QtFußzeile>("Fußzeile"); }

  static void Click(QWidget& w) { QTest::mouseClick(&w, Qt::LeftButton, {}, w.rect().center()); }
  // Waits until the page made after the first `builds` is up.
  void WaitForNewPage(int builds) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->PageBuilds() > builds && panel->HasPage(); }, 3000));
  }
  void WaitForRefresh() {
    bool refreshed = false;
    panel->AfterNextRefresh([&] { refreshed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed; }, 3000));
  }

  // A footer key as the operator presses it; the host acts on the event loop after the page had the press.
  void PressKey(int key) {
    Click(Footer().Key(key));
    QCoreApplication::processEvents();
  }
  // The panel's dialog open now as its type, or nullptr.
  template <class T>
  T* Dialog() {
    return dynamic_cast<T*>(panel->Dialog());
  }
  // Key 3, the user, the PIN, OK, and the check's answer.
  void LogIn(const QString& user, const QString& pin) {
    PressKey(3);
    auto* login = Dialog<LoginDialog>();
    ASSERT_NE(login, nullptr);
    login->Pick(user);
    login->Type(pin);
    PressOk(login);
  }
  // OK, and the wait for the PIN's check, which runs off the screen's thread.
  static void PressOk(LoginDialog* login) {
    const QPointer<LoginDialog> dialog(login);
    login->PressOk();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog || !dialog->Checking(); }, 20000));
  }
  void LogInAndWait(const QString& user, const QString& pin) {
    const int builds = panel->PageBuilds();
    LogIn(user, pin);
    WaitForNewPage(builds);
  }

  DemoCopy demo;
  StartUp start;
  std::unique_ptr<Panel> panel;
};

}  // namespace pressidor::panel
