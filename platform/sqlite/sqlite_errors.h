#pragma once
// The failures the SQLite engine throws, with the numbers of database.h; the text names the file.

#include <cstdint>
#include <string>

#include "platform/database.h"

struct sqlite3;

namespace pressidor::sqlite {

inline constexpr const char* kSource = "SQLite";

[[noreturn]] void Fail(std::int32_t number, const std::string& description);

// Whether an SQLite result code says the file is damaged or cannot be read (malformed, not a database, I/O).
bool IsDamage(int rc);

// Throws the failure for an SQLite result code: what was being done, the file, SQLite's own message, and for
// a busy file how long it waited. Locked and read-only files get their own numbers.
[[noreturn]] void FailFromSqlite(int rc, sqlite3* db, const std::string& path, const std::string& what,
                                 int busy_timeout_ms);

}  // namespace pressidor::sqlite
