#include "platform/sqlite/preset_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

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

}  // namespace

void CheckPresetFile(const std::string& path, bool for_writing) {
  if (path.empty()) Fail(kFileNotFound, "No preset database file to open: the path is empty");
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) Fail(kFileNotFound, "Could not find the preset database '" + path + "'");
    Fail(kCannotOpen, "Could not open the preset database '" + path + "': " + std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) Fail(kCannotOpen, "The preset database '" + path + "' is not an ordinary file");
  if (st.st_size == 0)
    Fail(kUnrecognizedFormat, "The preset database '" + path + "' is empty (0 bytes): it holds no table PRESET_DEFS");

  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(kCannotOpen, "Could not read the preset database '" + path + "': " + std::strerror(errno));
  std::string head(32, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));

  if (const char* access = AccessKind(head)) Fail(kUnrecognizedFormat, AccessFileAdvice(path, access));
  if (head.size() < sizeof kSqliteMagic || head.compare(0, sizeof kSqliteMagic, kSqliteMagic, sizeof kSqliteMagic) != 0)
    Fail(kUnrecognizedFormat, "The preset database '" + path + "' is damaged or not an SQLite database");
  // A file nobody may write is meant to stay as it is; root could write it anyway, so ask the mode bits.
  if (for_writing && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    Fail(kReadOnly, "The preset database '" + path + "' is read-only; the panel writes bounds back into it");
}

std::string AccessDatabaseKind(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(32, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  const char* kind = AccessKind(head);
  return kind ? kind : "";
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
