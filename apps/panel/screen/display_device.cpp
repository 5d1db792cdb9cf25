/*
 * Works out from a QT_QPA_PLATFORM value which device files Qt would draw to, and whether this
 * process may read and write one of them. DisplayDeviceProblem splits the value at its colons, and
 * Candidates turns the options into paths and a wording for the message. The first usable path
 * settles it; otherwise the message tells devices that were refused from devices that are not
 * there.
 */
#include "apps/panel/screen/display_device.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <system_error>
#include <vector>

namespace pressidor::panel {

namespace fs = std::filesystem;

namespace {

// The devices Qt's platform would draw to: linuxfb's frame buffer (fb=, else fb0, or the DRM cards with drm=1),
// eglfs's DRM cards or frame buffers.
std::vector<fs::path> Candidates(const std::string& name, const std::vector<std::string>& options, const fs::path& dev,
                                 std::string* looked_for) {
  std::vector<fs::path> found;
  // eglfs searches both kinds of device; linuxfb starts with neither, and only a drm option turns
  // on the card search.
  bool drm = name == "eglfs", framebuffers = name == "eglfs";
  for (const std::string& o : options) {
    if (name == "linuxfb" && o.rfind("fb=", 0) == 0) {
      *looked_for = o.substr(3);
      // A named frame buffer ends the search at once, whatever options follow. Its path is used as
      // given, not placed beneath dev: "fb=/dev/fb1" gives "/dev/fb1".
      return {fs::path(o.substr(3))};
    }
    if (name == "linuxfb" && (o == "drm" || o == "drm=1")) drm = true;
  }
  if (name == "linuxfb" && !drm) {
    *looked_for = (dev / "fb0").string();
    return {dev / "fb0"};
  }
  *looked_for = drm && framebuffers ? (dev / "dri/card*").string() + " or " + (dev / "fb*").string()
                                    : (dev / "dri/card*").string();
  // With an error code the iterators do not throw: a missing or unreadable directory just adds no
  // candidates.
  std::error_code ec;
  if (drm)
    for (fs::directory_iterator it(dev / "dri", ec), end; !ec && it != end; it.increment(ec))
      if (it->path().filename().string().rfind("card", 0) == 0) found.push_back(it->path());
  if (framebuffers)
    for (fs::directory_iterator it(dev, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().filename().string().rfind("fb", 0) == 0) found.push_back(it->path());
  return found;
}

}  // namespace

std::string DisplayDeviceProblem(const std::string& platform, const fs::path& dev) {
  std::vector<std::string> parts;
  std::istringstream in(platform);
  for (std::string part; std::getline(in, part, ':');) parts.push_back(part);
  // An empty platform string yields no parts, so emptiness must be tested before parts[0] is read.
  if (parts.empty() || (parts[0] != "eglfs" && parts[0] != "linuxfb")) return "";
  const std::vector<std::string> options(parts.begin() + 1, parts.end());
  std::string looked_for;
  const std::vector<fs::path> candidates = Candidates(parts[0], options, dev, &looked_for);
  std::string refused;
  for (const fs::path& device : candidates) {
    std::error_code ec;
    if (!fs::exists(device, ec)) continue;
    // One usable device is enough, even after others were refused. Failures are collected with
    // their reason for the message below.
    if (::access(device.c_str(), R_OK | W_OK) == 0) return "";
    refused += (refused.empty() ? "" : ", ") + device.string() + " (" + std::strerror(errno) + ")";
  }
  const std::string prefix = "no display device: QT_QPA_PLATFORM=" + platform + " draws to " + looked_for;
  if (!refused.empty()) return prefix + ", which this account may not open: " + refused + "; it needs the group video";
  return prefix + ", and there is none (a panel PC with a desktop sets no QT_QPA_PLATFORM)";
}

}  // namespace pressidor::panel
