#pragma once
// The database engine on SQLite: a preset database is an SQLite file holding the table PRESET_DEFS.

#include <memory>
#include <string>
#include <vector>

#include "platform/database.h"
#include "platform/sqlite/preset_file.h"

namespace pressidor::sqlite {

// Opens a preset database only to read it, for tools; the same checks as OpenDatabase except that a
// read-only file is fine. Transactions and edits fail with SQLite's read-only error.
std::unique_ptr<Database> OpenForReading(const std::string& path, int busy_timeout_ms = kDefaultBusyTimeoutMs);

// A trigger or view a preset file holds ("trigger", "lower_levels"). None of them runs on a connection of the
// panel or its tools, but another program writing the file would run them.
struct StoredCode {
  std::string type, name;
};
// The triggers and views of the file, in the order of its schema; throws as OpenForReading.
std::vector<StoredCode> TriggersAndViews(const std::string& path);

class KnownFiles;

class SqliteEngine : public DatabaseEngine {
 public:
  // busy_timeout_ms: how long to wait for another writer of the same file before failing with 3260.
  explicit SqliteEngine(int busy_timeout_ms = kDefaultBusyTimeoutMs);
  ~SqliteEngine() override;

  // Opens an existing file read-write and shared; never creates one. Throws 3024 (missing), 3343 (empty,
  // damaged, Access or another format), 3051 (read-only), 3260 (locked), 3049 or 3043 (cannot be opened).
  // Everything it reads until BeginTrans or Close is one read transaction.
  std::unique_ptr<Database> OpenDatabase(const std::string& path) override;
  // OpenDatabase without the check that the file can be written, and none of its reads cached.
  std::unique_ptr<Database> OpenForReading(const std::string& path) override;

 private:
  int busy_timeout_ms_;
  std::shared_ptr<KnownFiles> known_;
};

}  // namespace pressidor::sqlite
