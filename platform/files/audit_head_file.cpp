/*
 * Keeps the number and hash of an audit trail's last entry in a three-line text file: trail path,
 * entries, hash. Parse checks all three lines, both for Read and for the comparison inside Write.
 * Keep and Replace share Write, which takes a lock, optionally compares with the head already
 * kept, fills a temporary file and renames it over the old one. The lock is held from before the
 * comparison until after the rename, so no other writer can slip in between.
 */
#include "platform/files/audit_head_file.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/failure.h"

namespace pressidor::files {

namespace fs = std::filesystem;

namespace {

const char* const kSource = "AuditHead";

[[noreturn]] void CannotWrite(const fs::path& file, const std::string& what) {
  Fail(ErrorNumber::PathFileAccessError,
       "The audit trail's head '" + file.string() + "' cannot be kept: " + what + ": " + std::strerror(errno), kSource);
}

// A variable that is set but empty counts as unset; without either one the heads go below the
// temporary folder.
fs::path StateFolder() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) return fs::path(state) / "pressidor";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "state" / "pressidor";
  return fs::temp_directory_path() / "pressidor";
}

// One head file per trail, named by the trail's absolute path.
std::string NameOf(const fs::path& trail) {
  if (sodium_init() < 0) Fail(ErrorNumber::InternalError, "The hash function is not available", kSource);
  // Normalised first, so that "/a/../b.log" and "/b.log" share one head; symbolic links are not
  // resolved.
  const std::string text = fs::absolute(trail).lexically_normal().string();
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  // The first 32 hex digits are half of the digest; the full path on the file's first line tells
  // apart trails whose names would coincide.
  return std::string(hex, 32) + ".head";
}

bool IsHash(const std::string& s) {
  if (s.size() != 64) return false;
  for (const char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::optional<AuditHead> Parse(const fs::path& file, const fs::path& trail) {
  std::error_code ec;
  // Looks at the link itself, so a symbolic link whose target is gone fails below as unreadable
  // instead of passing for a head not kept yet.
  if (!fs::exists(fs::symlink_status(file, ec))) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Fail(ErrorNumber::PathFileAccessError,
         "The audit trail's head '" + file.string() + "' cannot be read: " + std::strerror(errno), kSource);
  }
  std::string line, name;
  AuditHead head;
  std::getline(in, line);
  const std::string expected = "trail " + fs::absolute(trail).lexically_normal().string();
  bool ok = line == expected;
  ok = ok && std::getline(in, line) && line.rfind("entries ", 0) == 0;
  if (ok) {
    char* end = nullptr;
    head.entries = std::strtoll(line.c_str() + 8, &end, 10);
    // "entries 12" passes, "entries 12x" fails at the x, and "entries " with no digits gives 0,
    // which the lower bound refuses.
    ok = *end == '\0' && head.entries > 0;
  }
  ok = ok && std::getline(in, line) && line.rfind("hash ", 0) == 0 && IsHash(head.hash = line.substr(5));
  if (!ok)
    Fail(ErrorNumber::TypeMismatch,
         "The audit trail's head '" + file.string() + "' is damaged or belongs to another trail", kSource);
  return head;
}

}  // namespace

fs::path AuditHeadPath(const fs::path& trail) { return StateFolder() / "heads" / NameOf(trail); }

std::optional<AuditHead> AuditHeadFile::Read() const { return Parse(file_, trail_); }

void AuditHeadFile::Keep(const AuditHead& head) { Write(head, true); }
void AuditHeadFile::Replace(const AuditHead& head) { Write(head, false); }

void AuditHeadFile::Write(const AuditHead& head, bool only_later) {
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  // The lock needs a file of its own: the rename below puts a new file under the head's name, and
  // a lock on the old one would no longer hold off the next writer.
  const std::string lock_name = file_.string() + ".lock";
  const int lock = ::open(lock_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) CannotWrite(file_, "no lock beside it");
  struct Unlock {
    int fd;
    ~Unlock() { ::close(fd); }  // closing gives the lock up
  } unlock{lock};
  if (::flock(lock, LOCK_EX) != 0) CannotWrite(file_, "lock");
  if (only_later) {
    std::optional<AuditHead> kept;
    try {
      kept = Parse(file_, trail_);
    } catch (const Failure&) {
      // A damaged head is replaced: the trail's own head is the one to keep.
    }
    // With 12 entries kept, a head of 11 or 12 leaves the file alone and 13 replaces it.
    if (kept && kept->entries >= head.entries) return;
  }
  std::ostringstream text;
  text << "trail " << fs::absolute(trail_).lexically_normal().string() << "\nentries " << head.entries << "\nhash "
       << head.hash << "\n";
  const std::string bytes = text.str();
  // Made in the same folder, because a rename replaces the target in one step only within one file
  // system.
  std::string temp = file_.string() + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) CannotWrite(file_, "no temporary file beside it");
  std::size_t written = 0;
  // A write may take only part of the bytes, so the loop goes on from where it stopped.
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      ::unlink(temp.c_str());
      CannotWrite(file_, "write");
    }
    written += static_cast<std::size_t>(n);
  }
  // Flushed before the rename, so that the head's name never refers to contents that have not
  // reached the disk.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(temp.c_str());
    CannotWrite(file_, "flush");
  }
  if (::rename(temp.c_str(), file_.c_str()) != 0) {
    ::unlink(temp.c_str());
    CannotWrite(file_, "rename");
  }
}

}  // namespace pressidor::files
