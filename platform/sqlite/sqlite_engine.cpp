#include "platform/sqlite/sqlite_engine.h"

#include "platform/sqlite/preset_query.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/sqlite/sqlite_recordset.h"

namespace pressidor::sqlite {

namespace {

class SqliteDatabase : public Database {
 public:
  explicit SqliteDatabase(std::shared_ptr<Connection> c) : c_(std::move(c)) {}

  std::unique_ptr<Recordset> OpenPresets(const std::optional<std::string>& machine_type) override {
    c_->RequireOpen();
    TableInfo table = ReadTableInfo(c_->db, c_->path, c_->busy_timeout_ms);
    return std::make_unique<SqliteRecordset>(c_, std::move(table), machine_type);
  }

  // IMMEDIATE takes the write lock now, waiting for other writers, so the commit cannot find itself
  // deadlocked against a second panel that read first.
  void BeginTrans() override {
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
  std::shared_ptr<Connection> c_;
};

std::unique_ptr<Database> Open(const std::string& path, int busy_timeout_ms, bool for_writing) {
  CheckPresetFile(path, for_writing);
  auto c = std::make_shared<Connection>();
  c->path = path;
  c->busy_timeout_ms = busy_timeout_ms;
  const int flags = for_writing ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
  const int rc = sqlite3_open_v2(path.c_str(), &c->db, flags, nullptr);
  if (rc != SQLITE_OK) c->FailWith(rc, "Could not open the preset database");
  sqlite3_busy_timeout(c->db, busy_timeout_ms);
  // The file comes from outside: its triggers and views must not call functions with side effects.
  sqlite3_db_config(c->db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(c->db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  if (for_writing && sqlite3_db_readonly(c->db, "main") == 1)
    Fail(kReadOnly,
         "The preset database '" + path + "' can only be opened read-only; the panel writes bounds back into it");
  // Reading the schema now tells a damaged or locked file from a good one before any row is asked for.
  c->Exec("SELECT count(*) FROM sqlite_schema", "Could not read the preset database");
  return std::make_unique<SqliteDatabase>(std::move(c));
}

}  // namespace

std::unique_ptr<Database> SqliteEngine::OpenDatabase(const std::string& path) {
  return Open(path, busy_timeout_ms_, true);
}

std::unique_ptr<Database> OpenForReading(const std::string& path, int busy_timeout_ms) {
  return Open(path, busy_timeout_ms, false);
}

}  // namespace pressidor::sqlite
