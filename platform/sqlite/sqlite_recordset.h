#pragma once
// The rows of PRESET_DEFS as a recordset: a walk in row-key order, a seek by bookmark, and an edit that
// becomes one UPDATE of the row's key, conditional on the values the edit expects.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/database.h"
#include "platform/sqlite/preset_query.h"
#include "platform/sqlite/sqlite_connection.h"

namespace pressidor::sqlite {

// A table's layout with the statements a recordset walks and seeks it with, made once for the layout.
struct PresetLayout {
  TableInfo table;
  std::string walk, walk_by_machine, seek, seek_by_machine;

  static std::shared_ptr<const PresetLayout> Of(TableInfo table);
};

class SqliteRecordset : public Recordset {
 public:
  // Positions on the first row; throws when the query cannot be run.
  SqliteRecordset(std::shared_ptr<Connection> c, std::shared_ptr<const PresetLayout> layout,
                  std::optional<std::string> machine_type);

  bool EOF_() override { return current_ == nullptr; }
  void MoveNext() override;
  Value Field(const std::string& column) override;
  Value Bookmark() override;
  void MoveToBookmark(const Value& bookmark) override;
  void Edit() override;
  void SetField(const std::string& column, const Value& value) override;
  void ExpectField(const std::string& column, const Value& value) override;
  void Update() override;
  void Close() override;

 private:
  // Runs the walk from that key on; the recordset is at its end after the last row or a failure.
  void WalkFrom(std::int64_t first_key);
  void Step(Statement& st, const std::string& what);
  void RequireRow() const;
  int ColumnOf(const std::string& column) const;  // throws 3265

  std::shared_ptr<Connection> c_;
  std::shared_ptr<const PresetLayout> layout_;
  const TableInfo& table_;
  std::optional<std::string> machine_type_;
  Statement walk_, seek_, update_;
  std::vector<int> update_columns_, update_expected_;  // the columns update_ was prepared to set and to expect
  sqlite3_stmt* current_ = nullptr;                    // walk_ or seek_ standing on a row; nullptr at the end
  std::int64_t current_key_ = 0;
  bool editing_ = false;
  std::int64_t edit_key_ = 0;
  std::vector<std::pair<int, Value>> pending_;   // column index, new value
  std::vector<std::pair<int, Value>> expected_;  // column index, the value the row must still hold
};

}  // namespace pressidor::sqlite
