/*
 * Turns SQLite result codes into the Failure exceptions the engine throws. FailFromSqlite chooses
 * the number and builds the message, then ends in Fail, the one place here that throws; IsDamage
 * sorts the same codes without throwing.
 */
#include "platform/sqlite/sqlite_errors.h"

#include <sqlite3.h>

#include "platform/failure.h"

namespace pressidor::sqlite {

void Fail(std::int32_t number, const std::string& description) { throw Failure(number, description, kSource); }

bool IsDamage(int rc) {
  // The low byte is the primary code, so extended codes count too: 266 (SQLITE_IOERR_READ) & 0xff
  // gives 10, SQLITE_IOERR.
  switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_IOERR: return true;
    default: return false;
  }
}

void FailFromSqlite(int rc, sqlite3* db, const std::string& path, const std::string& what, int busy_timeout_ms) {
  const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  const std::string head = what + " '" + path + "': " + message;
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      Fail(kLocked, head + " (another panel or tool holds it; waited " + std::to_string(busy_timeout_ms) + " ms)");
    case SQLITE_READONLY: Fail(kReadOnly, head + " (the file or its directory is read-only)");
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: Fail(kUnrecognizedFormat, head + " (the file is damaged or not an SQLite database)");
    case SQLITE_CANTOPEN: Fail(kCannotOpen, head);
    case SQLITE_IOERR:
    case SQLITE_FULL: Fail(kDiskError, head);
    default: Fail(kEngineError, head);
  }
}

}  // namespace pressidor::sqlite
