#include "platform/sqlite/preset_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/sqlite/sqlite_errors.h"

namespace pressidor::sqlite {

namespace {

constexpr char kSqliteMagic[] = "SQLite format 3";  // 16 bytes with its terminating zero

// An Access file starts with 00 01 00 00 and the engine's name.
const char* AccessKind(const std::string& head) {
  if (head.size() < 19 || head.compare(0, 4, std::string("\0\x01\0\0", 4)) != 0) return nullptr;
  if (head.compare(4, 15, "Standard Jet DB") == 0) return "Standard Jet DB";
  if (head.compare(4, 15, "Standard ACE DB") == 0) return "Standard ACE DB";
  return nullptr;
}

// Where SQLite keeps the schema cookie in its header: four bytes, big-endian, changed by every schema change.
constexpr std::size_t kSchemaCookieOffset = 40;
// The header's write version: 2 for a file in WAL mode, whose newest pages, page 1 among them, may still lie
// in the log beside it.
constexpr std::size_t kFormatVersionOffset = 18;

// The file's first bytes, as many as there are up to the end of the schema cookie.
std::string ReadHead(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(kCannotOpen, "Could not read the preset database '" + path + "': " + std::strerror(errno));
  std::string head(kSchemaCookieOffset + 4, '\0');
  ssize_t n;
  do {
    n = ::pread(fd, head.data(), head.size(), 0);
  } while (n < 0 && errno == EINTR);
  const int error = errno;
  ::close(fd);
  if (n < 0) Fail(kCannotOpen, "Could not read the preset database '" + path + "': " + std::strerror(error));
  head.resize(static_cast<std::size_t>(n));
  return head;
}

}  // namespace

FileIdentity CheckPresetFile(const std::string& path, bool for_writing) {
  if (path.empty()) Fail(kFileNotFound, "No preset database file to open: the path is empty");
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) Fail(kFileNotFound, "Could not find the preset database '" + path + "'");
    Fail(kCannotOpen, "Could not open the preset database '" + path + "': " + std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) Fail(kCannotOpen, "The preset database '" + path + "' is not an ordinary file");
  if (st.st_size == 0)
    Fail(kUnrecognizedFormat, "The preset database '" + path + "' is empty (0 bytes): it holds no table PRESET_DEFS");

  const std::string head = ReadHead(path);
  if (const char* access = AccessKind(head)) Fail(kUnrecognizedFormat, AccessFileAdvice(path, access));
  if (head.size() < sizeof kSqliteMagic || head.compare(0, sizeof kSqliteMagic, kSqliteMagic, sizeof kSqliteMagic) != 0)
    Fail(kUnrecognizedFormat, "The preset database '" + path + "' is damaged or not an SQLite database");
  // A file nobody may write is meant to stay as it is; root could write it anyway, so ask the mode bits.
  if (for_writing && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    Fail(kReadOnly, "The preset database '" + path + "' is read-only; the panel writes bounds back into it");

  FileIdentity identity;
  identity.device = static_cast<std::uint64_t>(st.st_dev);
  identity.inode = static_cast<std::uint64_t>(st.st_ino);
  identity.size = static_cast<std::int64_t>(st.st_size);
  identity.modified_s = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  identity.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
  identity.changed_s = static_cast<std::int64_t>(st.st_ctim.tv_sec);
  identity.changed_ns = static_cast<std::int64_t>(st.st_ctim.tv_nsec);
  for (std::size_t i = kSchemaCookieOffset; i < kSchemaCookieOffset + 4 && i < head.size(); ++i)
    identity.schema_cookie = (identity.schema_cookie << 8) | static_cast<unsigned char>(head[i]);
  identity.write_ahead_log = head.size() > kFormatVersionOffset && head[kFormatVersionOffset] == 2;
  return identity;
}

std::string AccessDatabaseKind(const std::string& path) {
  try {
    const char* kind = AccessKind(ReadHead(path));
    return kind ? kind : "";
  } catch (const Failure&) {
    return "";  // unreadable: nothing shows it to be one
  }
}

std::string AccessFileAdvice(const std::string& path, const std::string& kind) {
  return "The file '" + path + "' is a Microsoft Access database (" + kind +
         "), not an SQLite preset database: move it aside and convert it with 'pressidor-presets import-mdb "
         "OLD.mdb " +
         path + "'";
}

Value MakeBookmark(std::int64_t key) {
  std::vector<std::uint8_t> bytes(8);
  const auto u = static_cast<std::uint64_t>(key);
  for (int i = 0; i < 8; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u >> (56 - 8 * i));
  return Value::Bytes(std::move(bytes));
}

std::int64_t BookmarkKey(const Value& bookmark) {
  if (bookmark.kind() != Value::Kind::Bytes || bookmark.ByteArray().size() != 8)
    Fail(kNotABookmark, "Not a valid bookmark: " + bookmark.Debug());
  std::uint64_t u = 0;
  for (std::uint8_t b : bookmark.ByteArray()) u = (u << 8) | b;
  return static_cast<std::int64_t>(u);
}

}  // namespace pressidor::sqlite
