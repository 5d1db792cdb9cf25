#pragma once
// Whether the Qt platform a panel PC names can draw at all: eglfs and linuxfb draw straight to a device, and
// Qt aborts without one, which a service manager would restart without end.

#include <filesystem>
#include <string>

namespace pressidor::panel {

// "" when the platform (QT_QPA_PLATFORM, such as "linuxfb:fb=/dev/fb1") draws to no device of its own or
// finds one it may open; else "no display device ..." naming what it looked for. `dev` is where the devices
// are.
std::string DisplayDeviceProblem(const std::string& platform, const std::filesystem::path& dev = "/dev");

}  // namespace pressidor::panel
