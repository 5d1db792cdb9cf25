// The display device a panel PC's Qt platform draws to, looked for in a device folder made of real files.

#include "apps/panel/screen/display_device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace pressidor::panel {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  std::vector<std::string> devices;  // files made beneath the device folder
  std::string platform;              // "@" stands for the device folder
  bool drawable;
  std::string names;  // a part of the problem when not drawable
};

// A plain linuxfb means fb0, so fb1 alone fails it; eglfs takes card1 or fb0, and tty1 counts for
// nothing.
const Case kCases[] = {
    {"NoPlatformOfItsOwn", {}, "xcb", true, ""},
    {"Offscreen", {}, "offscreen", true, ""},
    {"FrameBuffer", {"fb0"}, "linuxfb", true, ""},
    {"NoFrameBuffer", {}, "linuxfb", false, "@/fb0, and there is none"},
    {"AnotherFrameBufferThanTheDefault", {"fb1"}, "linuxfb", false, "@/fb0"},
    {"FrameBufferNamed", {"fb1"}, "linuxfb:fb=@/fb1", true, ""},
    {"FrameBufferNamedThatIsNotThere", {"fb0"}, "linuxfb:fb=@/fb1", false, "@/fb1, and there is none"},
    {"LinuxFbOnDrm", {"dri/card0"}, "linuxfb:drm=1", true, ""},
    {"EglfsOnDrm", {"dri/card1"}, "eglfs", true, ""},
    {"EglfsOnAFrameBuffer", {"fb0"}, "eglfs", true, ""},
    {"EglfsWithNothing", {"tty1"}, "eglfs", false, "no display device: QT_QPA_PLATFORM=eglfs draws to @/dri/card*"},
};
// GoogleTest finds this overload by its argument and prints the case's name on failure.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Puts the folder in for each "@", in a copy of the text. With dev /tmp/d, "linuxfb:fb=@/fb1"
// becomes "linuxfb:fb=/tmp/d/fb1".
std::string At(std::string text, const fs::path& dev) {
  for (auto at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1))
    text.replace(at, 1, dev.string());
  return text;
}

// GoogleTest makes a new fixture for each case, so no case finds the devices of an earlier one.
class DisplayDeviceTest : public ::testing::TestWithParam<Case> {
 protected:
  DisplayDeviceTest() : dev_(fs::temp_directory_path() / ("pressidor-dev-" + std::to_string(std::random_device{}()))) {
    fs::create_directories(dev_);
  }
  ~DisplayDeviceTest() override {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dev_, ec);
  }
  fs::path dev_;
};

TEST_P(DisplayDeviceTest, FindsWhatThePlatformDrawsTo) {
  const Case& c = GetParam();
  for (const std::string& device : c.devices) {
    // An ofstream makes no folders: dri/card0 needs dri first, while for fb0 the parent is dev_,
    // already there.
    fs::create_directories((dev_ / device).parent_path());
    std::ofstream(dev_ / device) << "";
  }
  const std::string problem = DisplayDeviceProblem(At(c.platform, dev_), dev_);
  if (c.drawable) {
    EXPECT_EQ(problem, "");
  } else {
    // rfind at position 0 can match only the start: a prefix test.
    EXPECT_EQ(problem.rfind("no display device: ", 0), 0u) << problem;
    EXPECT_NE(problem.find(At(c.names, dev_)), std::string::npos) << problem;
  }
}

// GoogleTest needs these names unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Platforms, DisplayDeviceTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pressidor::panel
