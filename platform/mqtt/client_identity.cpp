#include "platform/mqtt/client_identity.h"

#include <errno.h>
#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace pressidor::mqtt {

namespace {

constexpr int kMostSlots = 64;

std::string HostName() {
  char host[64] = {};
  if (gethostname(host, sizeof host - 1) != 0 || !host[0]) return "host";
  return host;
}

// The program's own name without the project's prefix: "panel" for pressidor-panel.
std::string ProgramName() {
  std::string name = program_invocation_short_name ? program_invocation_short_name : "program";
  if (name.rfind("pressidor-", 0) == 0) name.erase(0, 10);
  return name.empty() ? "program" : name;
}

// A folder every user of this computer shares, so that two accounts' panels never claim the same id.
std::string LockFolder() {
  for (const char* dir : {"/run/lock", "/var/lock", "/tmp"}) {
    struct stat st {};
    if (stat(dir, &st) == 0 && S_ISDIR(st.st_mode) && access(dir, W_OK | X_OK) == 0) return dir;
  }
  return "";
}

// Holds the lock of one id, or -1. A file another user made is opened for reading only: a lock needs no more.
int Claim(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EACCES) fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string FileSafe(std::string s) {
  for (char& c : s)
    if (c == '/' || static_cast<unsigned char>(c) < ' ') c = '_';
  return s;
}

}  // namespace

ClientIdentity::ClientIdentity(const std::string& given) {
  if (!given.empty()) {
    id_ = given;
    return;
  }
  const std::string base = "pressidor-" + ProgramName() + "-" + HostName();
  if (const std::string folder = LockFolder(); !folder.empty()) {
    for (int slot = 1; slot <= kMostSlots; ++slot) {
      const std::string id = slot == 1 ? base : base + "-" + std::to_string(slot);
      lock_fd_ = Claim(folder + "/pressidor-mqtt-" + FileSafe(id) + ".lock");
      if (lock_fd_ >= 0) {
        id_ = id;
        return;
      }
    }
  }
  static std::atomic<int> counter{0};
  id_ = base + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  spdlog::warn("MQTT variables: no client id could be claimed for {}; going by '{}' (set client_id)", base, id_);
}

ClientIdentity::~ClientIdentity() {
  if (lock_fd_ >= 0) close(lock_fd_);
}

}  // namespace pressidor::mqtt
