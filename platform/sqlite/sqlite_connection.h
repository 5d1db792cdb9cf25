#pragma once
// What the engine's database and recordsets share: the connection and its statements.

#include <sqlite3.h>

#include <string>
#include <utility>

#include "platform/sqlite/sqlite_errors.h"

namespace pressidor::sqlite {

struct Connection {
  sqlite3* db = nullptr;
  std::string path;
  int busy_timeout_ms = 0;
  bool closed = false;
  bool transaction = false;  // BeginTrans ran and neither CommitTrans nor Rollback has ended it
  bool reading = false;      // BeginRead ran and nothing has ended its read transaction
  // The engine reported a damaged page or an I/O error on this connection; nothing is committed after that.
  mutable bool damaged = false;

  // Some failures (a full disk, RAISE(ROLLBACK) in a trigger) undo the whole transaction; the statements after
  // them would each be stored at once. Throws instead, so a write-back is never stored in part.
  void RequireTransactionIntact() const {
    if (transaction && sqlite3_get_autocommit(db))
      Fail(kEngineError, "The write-back to the preset database '" + path +
                             "' was undone by an earlier failure; nothing of it is stored");
  }

  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  // Statements still open make the handle a zombie that goes when they are finalized.
  ~Connection() { Close(); }

  // Opens the file with what every connection here shares: the busy timeout, and a schema that is not trusted.
  // The file comes from outside: a trigger planted in it would run with our writes (lowering every access level
  // at a save), a view would stand in for a table, so neither runs here. Gives SQLite's result, or throws 3146
  // when the file's code cannot be switched off; a handle that did not open is left for FailWith to report and
  // for Close to give up.
  [[nodiscard]] int Open(const std::string& file, int flags, int timeout_ms) {
    path = file;
    busy_timeout_ms = timeout_ms;
    const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) return rc;
    sqlite3_busy_timeout(db, timeout_ms);
    for (const auto& [setting, wanted] :
         {std::pair{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0}, std::pair{SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
          std::pair{SQLITE_DBCONFIG_ENABLE_VIEW, 0}, std::pair{SQLITE_DBCONFIG_DEFENSIVE, 1}}) {
      int now = -1;
      if (sqlite3_db_config(db, setting, wanted, &now) != SQLITE_OK || now != wanted)
        Fail(kEngineError, "Could not open '" + path + "' without running the triggers and views it holds");
    }
    return rc;
  }

  // Rolls back a transaction left open and gives up the file; never throws.
  void Close() noexcept {
    if (closed || !db) return;
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    closed = true;
  }

  // The statements from here on share one read lock instead of taking and dropping one each; EndRead, a
  // write transaction or Close ends it.
  void BeginRead() {
    Exec("BEGIN", "Could not read the preset database");
    reading = true;
  }
  // Never throws: a read that cannot end leaves its transaction open, and the write that follows fails to begin.
  void EndRead() noexcept {
    if (!reading) return;
    reading = false;
    // It changed nothing: rolling it back ends it also after a read error, which a commit would repeat.
    if (!closed && db && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }

  // Throws 3420 once the database has been closed.
  void RequireOpen() const {
    if (closed || !db) Fail(kObjectInvalid, "The preset database '" + path + "' is already closed");
  }

  [[noreturn]] void FailWith(int rc, const std::string& what) const {
    if (IsDamage(rc)) damaged = true;
    FailFromSqlite(rc, db, path, what, busy_timeout_ms);
  }

  // Throws once the engine met damage: a write-back must not be stored into a file it cannot read.
  void RequireUndamaged() const {
    if (damaged)
      Fail(kUnrecognizedFormat, "The preset database '" + path +
                                    "' reported a damaged page or a read error; nothing of the write-back is stored");
  }

  // Runs SQL without results; throws with what it was doing.
  void Exec(const char* sql, const std::string& what) const {
    RequireOpen();
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) FailWith(rc, what);
  }
};

// Runs the body in one write transaction, begun IMMEDIATE so that another writer of the file is waited for here
// rather than met halfway through; nothing of it stays when it throws.
template <class Body>
void InWriteTransaction(Connection& c, const std::string& what, Body body) {
  c.Exec("BEGIN IMMEDIATE", what);
  try {
    body();
    c.Exec("COMMIT", what);
  } catch (...) {
    sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

class Statement {
 public:
  Statement() = default;
  Statement(Statement&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
  Statement& operator=(Statement&& o) noexcept {
    if (this != &o) {
      sqlite3_finalize(s_);
      s_ = std::exchange(o.s_, nullptr);
    }
    return *this;
  }
  ~Statement() { sqlite3_finalize(s_); }

  // Prepares the SQL; throws with what it was doing.
  static Statement Prepare(const Connection& c, const std::string& sql, const std::string& what) {
    c.RequireOpen();
    Statement st;
    const int rc = sqlite3_prepare_v2(c.db, sql.c_str(), static_cast<int>(sql.size()), &st.s_, nullptr);
    if (rc != SQLITE_OK) c.FailWith(rc, what);
    return st;
  }

  sqlite3_stmt* get() const { return s_; }
  explicit operator bool() const { return s_ != nullptr; }
  void Reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }

 private:
  sqlite3_stmt* s_ = nullptr;
};

}  // namespace pressidor::sqlite
