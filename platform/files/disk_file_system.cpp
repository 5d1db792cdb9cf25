#include "platform/files/disk_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/failure.h"
#include "platform/text_decoding.h"

namespace pressidor::files {

namespace {

constexpr std::int32_t kPathFileAccessError = 75;
constexpr std::int32_t kDeviceIoError = 57;

std::string ErrnoText(int error) { return std::strerror(error); }

[[noreturn]] void FailFor(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: Fail(ErrorNumber::FileNotFound, "File not found: '" + path + "'");
    case EACCES:
    case EPERM: Fail(ErrorNumber::PermissionDenied, "Permission denied: '" + path + "'");
    default:
      throw Failure(kPathFileAccessError, "Path/File access error: '" + path + "': " + ErrnoText(error), "Pressidor");
  }
}

// Closes the descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The lines of a file read whole at open. A read error met then is raised when the lines read before it are
// used up, so the reader sees it as a failure while reading, not as a file that cannot be opened.
class DecodedTextFile : public TextFile {
 public:
  DecodedTextFile(std::string text, std::optional<Failure> error) : text_(std::move(text)), error_(std::move(error)) {}
  bool ReadLine(std::string& line) override {
    if (NextLine(text_, pos_, line)) return true;
    if (error_) throw *error_;
    return false;
  }

 private:
  std::string text_;
  std::size_t pos_ = 0;
  std::optional<Failure> error_;
};

[[noreturn]] void NotText(const std::string& path, const std::string& why) {
  throw Failure(kPathFileAccessError, "Path/File access error: '" + path + "' is not a text file: " + why, "Pressidor");
}

// What stands under a path that is no regular file.
std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "no regular file";
}

std::string BaseName(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const std::size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

bool DiskFileSystem::IsOrdinaryFile(const std::string& path) { return WhyNoOrdinaryFile(path).empty(); }

std::string DiskFileSystem::WhyNoOrdinaryFile(const std::string& path) {
  if (path.empty()) return "is no path";
  if (path.find('\0') != std::string::npos) return "contains a NUL character";
  if (BaseName(path).starts_with('.')) return "is hidden (its name begins with a dot)";
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return "does not exist";
    FailFor(error, path);
  }
  if (S_ISREG(st.st_mode)) return "";
  return "is " + KindOf(st.st_mode);
}

std::unique_ptr<TextFile> DiskFileSystem::OpenText(const std::string& path) {
  if (path.find('\0') != std::string::npos) Fail(ErrorNumber::BadFileName, "Bad file name: '" + path + "'");
  // Non-blocking, so that a pipe without a writer cannot hold the thread before the type test below.
  Descriptor fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (fd.get() < 0) FailFor(errno, path);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) FailFor(errno, path);
  if (!S_ISREG(st.st_mode)) NotText(path, "it is " + KindOf(st.st_mode));
  const std::string too_large = "it is larger than " + std::to_string(kMaxTextFileBytes) + " bytes";
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxTextFileBytes) NotText(path, too_large);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  std::optional<Failure> error;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = Failure(kDeviceIoError, "Device I/O error: '" + path + "': " + ErrnoText(errno), "Pressidor");
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
    // A file that grows while it is read is held to the same bound.
    if (bytes.size() > kMaxTextFileBytes) NotText(path, too_large);
  }
  if (bytes.find('\0') != std::string::npos) NotText(path, "it holds NUL bytes (a binary file, or UTF-16 text)");
  return std::make_unique<DecodedTextFile>(DecodeText(bytes), std::move(error));
}

}  // namespace pressidor::files
