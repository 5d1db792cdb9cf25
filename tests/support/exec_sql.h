#pragma once
// SQL run on a database file the way a foreign tool would, with a connection of its own, to put a file into the
// state a test needs.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace pressidor::testing_support {

// Fails the test, naming the statement and SQLite's message, when the file cannot be opened or the SQL fails.
inline void ExecSql(const std::string& path, const std::string& sql, bool create = false) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  const int opened = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (opened != SQLITE_OK) {
    sqlite3_close(db);
    FAIL() << path << ": " << sqlite3_errstr(opened);
  }
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << message;
}

}  // namespace pressidor::testing_support
