#pragma once
// A real file system of a few kilobytes (tmpfs) mounted over a test's folder, to run a test on a disk that
// fills up or that turns read-only. It lives in a mount namespace of the test's own process, so that no mount
// outlives the process or shows to anything else on the machine. Mounting needs the right to do so (root, as
// CI runs); without it Mount gives why, and the test skips.

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace pressidor::testing_support {

class SmallDisk {
 public:
  // Mounts a tmpfs of `bytes` over the folder (made when missing); "" or why it could not.
  std::string Mount(const std::filesystem::path& folder, std::size_t bytes) {
    static const std::string own_namespace = [] {
      if (::unshare(CLONE_NEWNS) != 0) return std::string("no mount namespace of its own: ") + std::strerror(errno);
      if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("mounts cannot be made private: ") + std::strerror(errno);
      return std::string();
    }();
    if (!own_namespace.empty()) return own_namespace;
    std::filesystem::create_directories(folder);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
      return std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    folder_ = folder;
    return "";
  }
  // Makes the mounted disk read-only, for its owner too; "" or why not.
  std::string MakeReadOnly() const {
    if (::mount("tmpfs", folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      return std::string("cannot remount read-only: ") + std::strerror(errno);
    return "";
  }
  // Makes the folder read-only but keeps the file in it writable, as a file of its own that sits in a folder
  // its account cannot write; "" or why not.
  std::string MakeReadOnlyKeeping(const std::filesystem::path& file) {
    if (::mount(file.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0)
      return std::string("cannot bind the file: ") + std::strerror(errno);
    file_ = file;
    if (::mount("none", folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      return std::string("cannot remount the folder read-only: ") + std::strerror(errno);
    return "";
  }
  ~SmallDisk() {
    if (!file_.empty()) ::umount2(file_.c_str(), MNT_DETACH);
    if (!folder_.empty()) ::umount2(folder_.c_str(), MNT_DETACH);
  }

 private:
  std::filesystem::path folder_, file_;
};

}  // namespace pressidor::testing_support
