#pragma once
// The preset table (preset_schema.h) as SQLite holds it, and the checks a file must pass before SQLite opens it.

#include <array>
#include <cstdint>
#include <string>

#include "platform/preset_schema.h"
#include "platform/value.h"

namespace pressidor::sqlite {

// The table with its key and the index that the exact, case-sensitive machine_type comparison uses. The key
// is AUTOINCREMENT so that a deleted row's key is never given to a new row: a bookmark held by a panel must
// not come to name another preset.
inline constexpr const char* kPresetSchemaSql =
    "CREATE TABLE PRESET_DEFS ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "machine_type TEXT, "
    "var_name TEXT, "
    "offset_or_bitno INTEGER, "
    "abs_max REAL, "
    "abs_min REAL, "
    "Max REAL, "
    "Min REAL, "
    "Pass INTEGER);\n"
    "CREATE INDEX PRESET_DEFS_machine_type ON PRESET_DEFS (machine_type);\n";

// How long a connection waits for another panel's write to finish before it gives up, in milliseconds.
inline constexpr int kDefaultBusyTimeoutMs = 2000;

// One state of a preset file: the file, its size and times, and the schema cookie in its header. A file
// replaced, rewritten or given another schema has another, even where the file system's clock is coarse.
struct FileIdentity {
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = 0, modified_s = 0, modified_ns = 0, changed_s = 0, changed_ns = 0;
  std::uint32_t schema_cookie = 0;
  bool write_ahead_log = false;  // the file is in WAL mode: its header need not show its newest schema

  bool operator==(const FileIdentity&) const = default;
};

// Throws a Failure naming the file when it cannot be an SQLite preset database: a missing path, a directory,
// an empty file, an Access database, any other format, and with for_writing a file marked read-only. Gives
// the identity of the file it checked.
FileIdentity CheckPresetFile(const std::string& path, bool for_writing = true);

// The engine an Access database names in its first page ("Standard Jet DB", "Standard ACE DB"); "" for a file
// that is no Access database or cannot be read.
std::string AccessDatabaseKind(const std::string& path);

// What a report says when an Access file stands where the preset database should: what it is, and the
// command that turns it into one.
std::string AccessFileAdvice(const std::string& path, const std::string& kind);

// The key a bookmark stands for; throws 3159 for a value that is no bookmark of this engine.
std::int64_t BookmarkKey(const Value& bookmark);
Value MakeBookmark(std::int64_t key);

}  // namespace pressidor::sqlite
