// The preset files' operations (platform/preset_files.h) on SQLite.

#include "platform/preset_files.h"

#include <filesystem>
#include <system_error>

#include "platform/sqlite/preset_file.h"
#include "platform/sqlite/preset_store.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/sqlite/sqlite_engine.h"
#include "platform/sqlite/sqlite_errors.h"
#include "platform/value.h"

namespace pressidor::preset_files {

std::unique_ptr<DatabaseEngine> MakeEngine() { return std::make_unique<sqlite::SqliteEngine>(); }

void CheckFile(const std::string& path, bool for_writing) { sqlite::CheckPresetFile(path, for_writing); }

// Writes a new file and its rows, or leaves nothing behind. The connection lives inside the try
// block so that it is gone before the handler deletes the file it had open.
void Create(const std::string& path, const std::vector<Cells>& rows, const std::vector<std::size_t>& columns) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // This test stands outside the try block because the handler deletes the path: inside it, the
  // refusal would remove the very database it found. An error from the test refuses too, since it
  // is then unknown what stands there.
  if (fs::exists(path, ec) || ec) sqlite::Fail(kDatabaseExists, "The preset database '" + path + "' exists already");
  try {
    sqlite::Connection c;
    sqlite::OpenPresetFile(c, path, true);
    sqlite::StorePresetRows(c, columns, rows, true);
  } catch (...) {
    // Both removals report through ec instead of throwing, so the failure that led here reaches
    // the caller unchanged.
    fs::remove(path, ec);
    fs::remove(path + "-journal", ec);
    throw;
  }
}

void AddRows(const std::string& path, const std::vector<std::size_t>& columns, const std::vector<Cells>& rows,
             const std::function<void()>& under_lock) {
  sqlite::Connection c;
  // Without create, a missing path fails here and leaves no new empty database behind.
  sqlite::OpenPresetFile(c, path, false);
  sqlite::StorePresetRows(c, columns, rows, false, under_lock);
}

std::string AccessKind(const std::string& path) { return sqlite::AccessDatabaseKind(path); }

std::string AccessAdvice(const std::string& path, const std::string& kind) {
  return sqlite::AccessFileAdvice(path, kind);
}

std::vector<StoredCode> PlantedCode(const std::string& path) {
  std::vector<StoredCode> code;
  // The type is put in capitals to form the command, so "view" gives DROP VIEW.
  for (const sqlite::StoredCode& c : sqlite::TriggersAndViews(path))
    code.push_back({c.type, c.name, "remove it with sqlite3: DROP " + UpperCase(c.type) + " \"" + c.name + "\""});
  return code;
}

std::int64_t RowKey(const Value& bookmark) { return sqlite::BookmarkKey(bookmark); }

}  // namespace pressidor::preset_files
