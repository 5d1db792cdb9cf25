#pragma once
// How the engine finds the preset table's columns and key, and the statements it walks and writes with.

#include <string>
#include <vector>

struct sqlite3;

namespace pressidor::sqlite {

struct TableInfo {
  std::vector<std::string> columns;  // as declared, in the table's order
  int key_column = -1;               // the INTEGER PRIMARY KEY among them; -1 when the key is the rowid
  std::string key;                   // the key as SQL: that column, quoted, or a rowid name no column hides

  // Index of a column in any letter case, as SQLite itself matches names; -1 when there is none.
  int Find(const std::string& name) const;
};

// The columns and key of PRESET_DEFS. Throws 3078 when the table is missing or a view, 3265 when one of the columns
// the panel uses is missing, and the SQLite failure when the schema cannot be read.
TableInfo ReadTableInfo(sqlite3* db, const std::string& path, int busy_timeout_ms);

// Selects the key and then every column in row-key order. ?1 is the first key to deliver; with by_machine,
// ?2 is the machine_type, matched exactly (letter case significant, Null never equal) through its index.
// With one_row, ?1 is the one key to deliver.
std::string SelectSql(const TableInfo& t, bool by_machine, bool one_row);

std::string QuoteName(const std::string& name);

}  // namespace pressidor::sqlite
