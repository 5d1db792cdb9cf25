// Kiosk mode on a display bigger than the panel and without a window manager: the window fills the display and
// the panel's screen stands in its middle. Run on the offscreen platform with a screen of 1920 x 1080
// (`--kiosk-display offscreen`) and on a real X server without a window manager, an Xvfb this program starts itself
// (`--kiosk-display xvfb`; skipped where Debian's xvfb is not installed).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "apps/panel/screen/screen_window.h"

namespace pressidor::panel {
namespace {

constexpr int kDisplayWidth = 1920, kDisplayHeight = 1080;
bool g_no_display = false;  // the X server could not be started here

struct Case {
  const char* name;
  int width, height;
};

class KioskTest : public ::testing::TestWithParam<Case> {};

TEST_P(KioskTest, FillsTheDisplayWithThePanelInItsMiddle) {
  if (g_no_display) GTEST_SKIP() << "no Xvfb to run on";
  const Case& c = GetParam();
  ScreenWindow window(c.width, c.height, true);
  window.ShowScreen();
  const QRect display = window.screen()->geometry();
  ASSERT_EQ(display, QRect(0, 0, kDisplayWidth, kDisplayHeight));
  // An X server tells the window its new size a little later: waited for, with a deadline far beyond it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.geometry() == display; }, 10000))
      << window.geometry().x() << "," << window.geometry().y() << " " << window.width() << "x" << window.height();
  EXPECT_EQ(window.Area().size(), QSize(c.width, c.height));
  EXPECT_EQ(window.Area().pos(), QPoint((kDisplayWidth - c.width) / 2, (kDisplayHeight - c.height) / 2));
}

INSTANTIATE_TEST_SUITE_P(Widths, KioskTest, ::testing::Values(Case{"At800", 800, 600}, Case{"At1280", 1280, 1024}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without kiosk mode the window keeps the panel's own size.
TEST(KioskWindowTest, AWindowOfThePanelsSizeOtherwise) {
  if (g_no_display) GTEST_SKIP() << "no Xvfb to run on";
  ScreenWindow window(1024, 768, false);
  window.ShowScreen();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.size(), QSize(1024, 768));
  EXPECT_EQ(&window.Area(), &window);
}

// Xvfb on a display number of its choosing, without a window manager; its pid and display, or nullopt.
std::optional<std::pair<pid_t, std::string>> StartXvfb() {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(kDisplayWidth) + "x" + std::to_string(kDisplayHeight) + "x24";
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  char ch;
  while (read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
  }
  return std::make_pair(pid, ":" + number);
}

}  // namespace
}  // namespace pressidor::panel

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::string platform = "offscreen";
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--kiosk-display") platform = argv[i + 1];
  std::optional<std::pair<pid_t, std::string>> xvfb;
  std::filesystem::path config;
  if (platform == "xvfb") {
    xvfb = pressidor::panel::StartXvfb();
    if (xvfb) {
      setenv("DISPLAY", xvfb->second.c_str(), 1);
      setenv("QT_QPA_PLATFORM", "xcb", 1);
      // No session bus belongs to this X server: without one to look for, libdbus keeps nothing it allocated
      // looking (the leak checker of the sanitizer build would count it).
      setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    } else {
      pressidor::panel::g_no_display = true;
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
  } else {
    // The offscreen platform's one screen, as big as the X server's, and no frames a window manager would add.
    config = std::filesystem::temp_directory_path() / ("pressidor-kiosk-" + std::to_string(getpid()) + ".json");
    std::ofstream(config) << R"({"windowFrameMargins": false, "screens": [{"name": "Display", "x": 0, "y": 0, )"
                          << R"("width": )" << pressidor::panel::kDisplayWidth << R"(, "height": )"
                          << pressidor::panel::kDisplayHeight << R"(, "logicalDpi": 96, "logicalBaseDpi": 96}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str(), 1);
  }
  int status = 0;
  {
    QApplication app(argc, argv);
    status = RUN_ALL_TESTS();
  }
  if (!config.empty()) std::filesystem::remove(config);
  if (xvfb) {
    kill(xvfb->first, SIGTERM);
    waitpid(xvfb->first, nullptr, 0);
  }
  return status;
}
