#pragma once
// The failures the SQLite engine throws. They carry the numbers the panel's operators and integrators know
// from the Access engine, so a report reads the same whichever engine wrote it; the text names the file.

#include <cstdint>
#include <string>

struct sqlite3;

namespace pressidor::sqlite {

inline constexpr const char* kSource = "SQLite";

enum DatabaseError : std::int32_t {
  kNoCurrentRecord = 3021,
  kUpdateWithoutEdit = 3020,
  kFileNotFound = 3024,
  kDiskError = 3043,
  kCannotOpen = 3049,
  kReadOnly = 3051,
  kTableNotFound = 3078,
  kNotABookmark = 3159,
  kFieldNotUpdatable = 3164,
  kRecordDeleted = 3167,
  kDatabaseExists = 3204,
  kLocked = 3260,
  kItemNotFound = 3265,
  kUnrecognizedFormat = 3343,
  kObjectInvalid = 3420,
  kEngineError = 3146,
};

[[noreturn]] void Fail(std::int32_t number, const std::string& description);

// Whether an SQLite result code says the file is damaged or cannot be read (malformed, not a database, I/O).
bool IsDamage(int rc);

// Throws the failure for an SQLite result code: what was being done, the file, SQLite's own message, and for
// a busy file how long it waited. Locked and read-only files get their own numbers.
[[noreturn]] void FailFromSqlite(int rc, sqlite3* db, const std::string& path, const std::string& what,
                                 int busy_timeout_ms);

}  // namespace pressidor::sqlite
