#include "platform/sqlite/sqlite_engine.h"

#include <map>
#include <mutex>
#include <optional>

#include "platform/sqlite/preset_query.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/sqlite/sqlite_recordset.h"

namespace pressidor::sqlite {

// The layout of the table of each file the engine read, for as long as the file stays the same: it changes
// only with the file's schema. A file in WAL mode is read afresh each time: its header may be older than its
// log.
class KnownFiles {
 public:
  std::shared_ptr<const PresetLayout> Layout(const std::string& path, const FileIdentity& identity) const {
    if (identity.write_ahead_log) return nullptr;
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(path);
    if (it == entries_.end() || !(it->second.identity == identity)) return nullptr;
    return it->second.layout;
  }

  void LayoutRead(const std::string& path, const FileIdentity& identity,
                  const std::shared_ptr<const PresetLayout>& layout) {
    if (identity.write_ahead_log) return;
    std::lock_guard lock(mutex_);
    if (entries_.size() >= kMostFiles && !entries_.contains(path)) entries_.clear();
    entries_[path] = Entry{identity, layout};
  }

 private:
  struct Entry {
    FileIdentity identity;
    std::shared_ptr<const PresetLayout> layout;
  };
  static constexpr std::size_t kMostFiles = 16;  // a panel opens one; tools and tests a few more
  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

namespace {

class SqliteDatabase : public Database {
 public:
  SqliteDatabase(std::shared_ptr<Connection> c, std::shared_ptr<KnownFiles> known, FileIdentity identity,
                 std::shared_ptr<const PresetLayout> layout)
      : c_(std::move(c)), known_(std::move(known)), identity_(identity), layout_(std::move(layout)) {}

  std::unique_ptr<Recordset> OpenPresets(const std::optional<std::string>& machine_type) override {
    return std::make_unique<SqliteRecordset>(c_, Layout(), machine_type);
  }

  std::int64_t CountPresets(const std::optional<std::string>& machine_type) override {
    const std::shared_ptr<const PresetLayout> layout = Layout();
    const TableInfo& t = layout->table;
    std::string sql = "SELECT COUNT(*) FROM PRESET_DEFS";
    if (machine_type)
      sql += " WHERE " + QuoteName(t.columns[static_cast<std::size_t>(t.Find("machine_type"))]) + " = ?1";
    const std::string what = "Could not count the rows of the preset database";
    Statement st = Statement::Prepare(*c_, sql, what);
    if (machine_type)
      sqlite3_bind_text(st.get(), 1, machine_type->data(), static_cast<int>(machine_type->size()), SQLITE_TRANSIENT);
    if (const int rc = sqlite3_step(st.get()); rc != SQLITE_ROW) c_->FailWith(rc, what);
    return sqlite3_column_int64(st.get(), 0);
  }

  // IMMEDIATE takes the write lock now, waiting for other writers, so the commit cannot find itself
  // deadlocked against a second panel that read first. The read that went before ends first.
  void BeginTrans() override {
    c_->EndRead();
    c_->Exec("BEGIN IMMEDIATE", "Could not start writing to the preset database");
    c_->transaction = true;
  }

  // A commit that fails leaves the transaction open for Rollback; the file keeps its former content.
  void CommitTrans() override {
    c_->RequireOpen();
    try {
      c_->RequireTransactionIntact();
    } catch (...) {
      c_->transaction = false;
      throw;
    }
    c_->RequireUndamaged();
    c_->Exec("COMMIT", "Could not store the changes in the preset database");
    c_->transaction = false;
  }

  void Rollback() override {
    c_->RequireOpen();
    c_->transaction = false;
    if (!sqlite3_get_autocommit(c_->db)) c_->Exec("ROLLBACK", "Could not undo the changes in the preset database");
  }

  void Close() override { c_->Close(); }

 private:
  // The table's layout, read once per file unless the engine knows it already; fails as ReadTableInfo.
  std::shared_ptr<const PresetLayout> Layout() {
    c_->RequireOpen();
    if (!layout_) {
      layout_ = PresetLayout::Of(ReadTableInfo(c_->db, c_->path, c_->busy_timeout_ms));
      if (known_) known_->LayoutRead(c_->path, identity_, layout_);
    }
    return layout_;
  }

  std::shared_ptr<Connection> c_;
  std::shared_ptr<KnownFiles> known_;
  FileIdentity identity_;
  std::shared_ptr<const PresetLayout> layout_;
};

// With `known`, a file unchanged since it was last read has its table's layout taken as read then, and
// everything read until BeginTrans or Close is one read transaction: one lock for every statement.
std::unique_ptr<Database> Open(const std::string& path, int busy_timeout_ms, bool for_writing,
                               const std::shared_ptr<KnownFiles>& known) {
  const FileIdentity identity = CheckPresetFile(path, for_writing);
  std::shared_ptr<const PresetLayout> layout = known ? known->Layout(path, identity) : nullptr;
  auto c = std::make_shared<Connection>();
  // A connection serves one thread, the page's: SQLite need not lock it on every call.
  const int flags = (for_writing ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
  if (const int rc = c->Open(path, flags, busy_timeout_ms); rc != SQLITE_OK)
    c->FailWith(rc, "Could not open the preset database");
  if (for_writing && sqlite3_db_readonly(c->db, "main") == 1)
    Fail(kReadOnly,
         "The preset database '" + path + "' can only be opened read-only; the panel writes bounds back into it");
  if (known) c->BeginRead();
  // Reading the schema now tells a damaged or locked file from a good one before any row is asked for. Asking
  // for the schema table's metadata reads it as a statement would, without making one.
  const int schema = sqlite3_table_column_metadata(c->db, "main", "sqlite_master", nullptr, nullptr, nullptr, nullptr,
                                                   nullptr, nullptr);
  if (schema != SQLITE_OK) c->FailWith(schema, "Could not read the preset database");
  return std::make_unique<SqliteDatabase>(std::move(c), known, identity, std::move(layout));
}

}  // namespace

SqliteEngine::SqliteEngine(int busy_timeout_ms)
    : busy_timeout_ms_(busy_timeout_ms), known_(std::make_shared<KnownFiles>()) {}

SqliteEngine::~SqliteEngine() = default;

std::unique_ptr<Database> SqliteEngine::OpenDatabase(const std::string& path) {
  return Open(path, busy_timeout_ms_, true, known_);
}

std::unique_ptr<Database> SqliteEngine::OpenForReading(const std::string& path) {
  return Open(path, busy_timeout_ms_, false, nullptr);
}

std::vector<StoredCode> TriggersAndViews(const std::string& path) {
  CheckPresetFile(path, false);
  Connection c;
  if (const int rc = c.Open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, kDefaultBusyTimeoutMs); rc != SQLITE_OK)
    c.FailWith(rc, "Could not open the preset database");
  Statement st =
      Statement::Prepare(c, "SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view') ORDER BY rowid",
                         "Could not read the schema of the preset database");
  std::vector<StoredCode> code;
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
    code.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)),
                    reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1))});
  if (rc != SQLITE_DONE) c.FailWith(rc, "Could not read the schema of the preset database");
  return code;
}

std::unique_ptr<Database> OpenForReading(const std::string& path, int busy_timeout_ms) {
  return Open(path, busy_timeout_ms, false, nullptr);
}

}  // namespace pressidor::sqlite
