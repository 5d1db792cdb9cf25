/*
 * Learns how PRESET_DEFS is laid out in a given file and builds the SQL that reads it.
 * ReadTableInfo refuses a view, a missing table or a missing column, then settles which expression
 * names a row's key. SelectSql relies on that result for its column list, its filter and its
 * order, so a TableInfo should come from ReadTableInfo before it is used there. Names taken from
 * the file go into statements through QuoteName.
 */
#include "platform/sqlite/preset_query.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>

#include "platform/sqlite/preset_file.h"
#include "platform/sqlite/sqlite_errors.h"

namespace pressidor::sqlite {

namespace {

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts matter since tolower is undefined for a negative char.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

int TableInfo::Find(const std::string& name) const {
  // Callers mostly ask by the name as declared; the first pass finds those without folding letter case.
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i] == name) return static_cast<int>(i);
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (SameName(columns[i], name)) return static_cast<int>(i);
  return -1;
}

// A quote inside the name is doubled, so a"b becomes "a""b" and stays one identifier.
std::string QuoteName(const std::string& name) {
  std::string q = "\"";
  for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

namespace {

// The kind of schema object PRESET_DEFS is ("table", "view"); "" when there is none.
std::string KindOfPresetTable(sqlite3* db, const std::string& path, int busy_timeout_ms) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(
      db, "SELECT type FROM sqlite_master WHERE name = 'PRESET_DEFS' COLLATE NOCASE AND type IN ('table', 'view')", -1,
      &st, nullptr);
  std::string kind;
  // A row found is turned into SQLITE_DONE so that the test below sees only real failures; with no
  // row, kind stays empty. The text is copied before sqlite3_finalize, which ends the life of
  // SQLite's own buffer.
  if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    kind = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    rc = SQLITE_DONE;
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE)
    FailFromSqlite(rc, db, path, "Could not read the tables of the preset database", busy_timeout_ms);
  return kind;
}

}  // namespace

TableInfo ReadTableInfo(sqlite3* db, const std::string& path, int busy_timeout_ms) {
  // A view would answer with rows of its own choosing and take no write; the panel's connections run none.
  if (KindOfPresetTable(db, path, busy_timeout_ms) == "view")
    Fail(kTableNotFound, "PRESET_DEFS in the preset database '" + path +
                             "' is a view, not a table; the panel reads and writes only a table of that name");
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA table_info(\"PRESET_DEFS\")", -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(st);
    FailFromSqlite(rc, db, path, "Could not read the tables of the preset database", busy_timeout_ms);
  }
  TableInfo t;
  int key_candidates = 0;
  int integer_key = -1;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    t.columns.emplace_back(name ? name : "");
    // Field 5 of table_info is 0 for a column outside the primary key and otherwise its place in
    // that key. A key of two columns therefore counts 2 and falls back to the rowid.
    if (sqlite3_column_int(st, 5) > 0) {
      ++key_candidates;
      // The declared type must be exactly INTEGER in any letter case: SQLite does not make an INT
      // PRIMARY KEY the rowid.
      if (type && Upper(type) == "INTEGER") integer_key = static_cast<int>(t.columns.size()) - 1;
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE)
    FailFromSqlite(rc, db, path, "Could not read the tables of the preset database", busy_timeout_ms);
  if (t.columns.empty()) Fail(kTableNotFound, "The preset database '" + path + "' has no table PRESET_DEFS");
  for (const PresetColumn& c : kPresetColumns)
    if (t.Find(c.name) < 0)
      Fail(kItemNotFound, "The table PRESET_DEFS in '" + path + "' has no column '" + c.name + "'");

  // A single INTEGER PRIMARY KEY is the rowid itself and survives VACUUM; otherwise the rowid is the key.
  if (key_candidates == 1 && integer_key >= 0) {
    t.key_column = integer_key;
    t.key = QuoteName(t.columns[static_cast<std::size_t>(integer_key)]);
  } else {
    // A declared column called rowid hides the built-in name, so the next alias that no column
    // uses is taken.
    for (const char* alias : {"rowid", "_rowid_", "oid"}) {
      if (t.Find(alias) < 0) {
        t.key = alias;
        break;
      }
    }
    if (t.key.empty()) Fail(kTableNotFound, "The table PRESET_DEFS in '" + path + "' has no row key the panel can use");
  }
  return t;
}

// The key comes first, so column i of the table is result column i + 1, and a key that is also a
// column appears twice. With key "id" and by_machine, the end reads WHERE "id" >= ?1 AND
// "machine_type" = ?2 ORDER BY "id".
std::string SelectSql(const TableInfo& t, bool by_machine, bool one_row) {
  std::string sql = "SELECT " + t.key;
  for (const std::string& c : t.columns) sql += ", " + QuoteName(c);
  sql += " FROM PRESET_DEFS WHERE " + t.key + (one_row ? " = ?1" : " >= ?1");
  if (by_machine) sql += " AND " + QuoteName(t.columns[static_cast<std::size_t>(t.Find("machine_type"))]) + " = ?2";
  return sql + " ORDER BY " + t.key;
}

}  // namespace pressidor::sqlite
