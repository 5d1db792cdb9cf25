#pragma once
// One screen of the panel: the page's platform on the project directory (embed/assembly), the gauge page on it,
// and the host around the page: the session with its logins, the machine change, the alarms of every machine
// (on the alarm key, in the header and in their list), the keys the page leaves to the host (help, print,
// login, info, alarms, machine, trend, leave) and their dialogs, the historian with the trends, and the machine
// simulator that keeps the demo alive, stepping with the page's timer.
//
// The page reads its machine and access level once; every change of either makes a new page instance.

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "apps/panel/dialogs/panel_dialog.h"
#include "apps/panel/project.h"
#include "apps/panel/screen/screen_window.h"
#include "host/alarms.h"
#include "host/historian.h"
#include "host/session.h"
#include "platform/files/log_reporter.h"
#include "platform/memory/memory_variables.h"
#include "platform/qt/pressidor_widget.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/text_catalogue.h"

namespace pressidor::panel {

struct PanelSettings {
  std::filesystem::path log;      // the error log; empty: DefaultLogPath()
  files::LogLimits log_limits;    // its size before it rotates, and the rotated files kept
  bool confirm_messages = false;  // message boxes confirm themselves: unattended runs and tests
  bool simulate = true;           // run the machine simulator (never on a broker: the values come from there)
  std::string variables_url;      // the HMI variables on this broker; empty: in memory here
  std::filesystem::path mqtt_settings;
  bool width_overridden = false;  // the width class is this panel's own, not the broker's
  std::function<void()> leave;    // what leaving does; empty: the application quits with status 0
  host::SteadyClock clock;        // what the auto-logout counts time by; empty: the real one
  audit::WallClock wall_clock;    // what the trail's entries are stamped with and the lockout counts by
  // false for a screenshot run, which takes no input and so changes nothing: it needs no audit trail and works
  // on a project it cannot write.
  bool audited = true;
  // Record every machine's values into Pressidor/history.db (a run that is not audited records nothing).
  bool record_history = true;
};

// panel.log where files::UserLogPath keeps a program's log.
std::filesystem::path DefaultLogPath();

class Panel {
 public:
  // Builds everything on a prepared project, sets the level without a login, runs the page's start-up and
  // shows the screen (the page's Show runs then). Needs a QApplication. Throws std::runtime_error when the
  // texts cannot be loaded or, when audited, the audit trail cannot be written; the message says what to do.
  explicit Panel(const StartUp& start, PanelSettings settings = {});
  ~Panel();
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  // The screen: exactly width class x its height pixels, the page at its top left.
  QWidget& Screen();
  ScreenWindow& Window();
  // The page now shown; throws std::logic_error while there is none (a level that could not be set).
  qt::PressidorWidget& Page();
  bool HasPage() const;
  // How many page instances were made so far; a new one comes on the event loop after a change.
  int PageBuilds() const;
  MemoryVariables& Variables();
  qt::QtMessageBox& Messages();
  host::Session& Session();
  host::Alarms& Alarms();
  const std::filesystem::path& LogPath() const;

  // The dialog open now, or nullptr.
  PanelDialog* Dialog();
  // What a press of the footer key does when the page leaves it to the host.
  void HostKey(int key);
  // Opens a dialog as its key does: "help", "info", "alarms", "login", "machine" or "trend".
  void Open(const std::string& dialog);
  // Opens the trend of a gauge (1 to 8) of a machine over a span (an index into host::kTrendSpanSeconds), as a
  // long touch on its dial does.
  void OpenTrend(const std::string& machine, int gauge, int span = 1);
  host::Historian& Historian();
  // Leaves the panel without asking: logs out and quits.
  void Leave();

  // Runs done once, right after the page's next refresh (a tick, or the refresh as a new page is shown).
  void AfterNextRefresh(std::function<void()> done);
  // Runs done once the page standing now has had its first refresh: on the event loop when it has had it
  // already (as it was shown), else right after it.
  void AfterFirstRefresh(std::function<void()> done);
  // The screen as it shows now, dialogs included, in an image of exactly its size.
  QImage Render();
  // The pages a print would write now (the screen; every gauge of the machine), one above the other.
  QImage PrintPages();
  // Saves Render() as a PNG; "" or why it could not.
  std::string SaveScreenshot(const std::filesystem::path& file);

  struct State;

 private:
  std::unique_ptr<State> s_;
};

// The program: parses the command line, checks the project, shows the page or saves its screenshot; gives
// the exit status. Never throws.
int RunPanel(int argc, char** argv);

}  // namespace pressidor::panel
