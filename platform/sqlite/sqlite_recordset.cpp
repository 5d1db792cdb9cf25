/*
 * Walks, seeks and edits the rows of PRESET_DEFS through prepared statements that share one notion
 * of the current row. The walk or the seek leaves its statement standing on a row, and Field and
 * Bookmark read from there until the next step. Edit notes that row's key, SetField and
 * ExpectField gather values in memory, and Update turns them into one UPDATE by key, so nothing is
 * written before it. After a seek, MoveNext hands back to the walk, restarted just behind the row
 * sought.
 */
#include "platform/sqlite/sqlite_recordset.h"

#include <limits>
#include <utility>

#include "platform/sqlite/preset_file.h"

namespace pressidor::sqlite {

namespace {

// A column of the current row with the type SQLite stored, not the one the column was declared with.
Value ColumnValue(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: {
      const sqlite3_int64 v = sqlite3_column_int64(st, i);
      // SQLite integers have up to 64 bits and a Long has 32, so a larger one becomes a Double:
      // 2147483647 stays a Long, 2147483648 does not. Beyond 2^53 the Double may be rounded.
      if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        return Value::Long(static_cast<std::int32_t>(v));
      return Value::Double(static_cast<double>(v));
    }
    case SQLITE_FLOAT: return Value::Double(sqlite3_column_double(st, i));
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      // The length is asked for after the text, because fetching the text may convert it and
      // change its size. Taking the byte count rather than stopping at a zero byte keeps text with
      // embedded zeros whole.
      return Value::String(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(st, i))));
    }
    case SQLITE_BLOB: {
      const auto* blob = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, i));
      return Value::Bytes(std::vector<std::uint8_t>(blob, blob + sqlite3_column_bytes(st, i)));
    }
    default: return Value::Null();
  }
}

// Parameters count from 1. A Boolean True goes in as the integer -1, the number Value keeps for
// it.
int Bind(sqlite3_stmt* st, int i, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Empty:
    case Value::Kind::Null: return sqlite3_bind_null(st, i);
    case Value::Kind::Boolean:
    case Value::Kind::Byte:
    case Value::Kind::Integer:
    case Value::Kind::Long: return sqlite3_bind_int64(st, i, static_cast<sqlite3_int64>(v.RawNumber()));
    case Value::Kind::Single:
    case Value::Kind::Double: return sqlite3_bind_double(st, i, v.RawNumber());
    case Value::Kind::String:
      // SQLITE_TRANSIENT makes SQLite take its own copy, which Update needs: it clears the pending
      // values before it runs the statement.
      return sqlite3_bind_text(st, i, v.RawString().data(), static_cast<int>(v.RawString().size()), SQLITE_TRANSIENT);
    case Value::Kind::Bytes:
      return sqlite3_bind_blob(st, i, v.ByteArray().data(), static_cast<int>(v.ByteArray().size()), SQLITE_TRANSIENT);
    case Value::Kind::Array: break;
  }
  Fail(static_cast<std::int32_t>(ErrorNumber::TypeMismatch), "An array cannot be stored in a column");
}

// A column's value in a list of assignments, replacing one given before.
void Assign(std::vector<std::pair<int, Value>>& list, int column, const Value& value) {
  // A replaced value keeps its first place: A=1, B=2, A=3 leaves A=3, B=2. The column order
  // therefore stays the same, and Update can reuse its statement.
  for (auto& p : list) {
    if (p.first == column) {
      p.second = value;
      return;
    }
  }
  list.emplace_back(column, value);
}

}  // namespace

std::shared_ptr<const PresetLayout> PresetLayout::Of(TableInfo table) {
  auto layout = std::make_shared<PresetLayout>();
  layout->walk = SelectSql(table, false, false);
  layout->walk_by_machine = SelectSql(table, true, false);
  layout->seek = SelectSql(table, false, true);
  layout->seek_by_machine = SelectSql(table, true, true);
  // Moved last, since the four selects above are still built from the table.
  layout->table = std::move(table);
  return layout;
}

SqliteRecordset::SqliteRecordset(std::shared_ptr<Connection> c, std::shared_ptr<const PresetLayout> layout,
                                 std::optional<std::string> machine_type)
    : c_(std::move(c)), layout_(std::move(layout)), table_(layout_->table), machine_type_(std::move(machine_type)) {
  const std::string what = "Could not read the table PRESET_DEFS of the preset database";
  walk_ = Statement::Prepare(*c_, machine_type_ ? layout_->walk_by_machine : layout_->walk, what);
  // A failure on the first row fails the opening, so it is never mistaken for an empty table.
  WalkFrom(std::numeric_limits<std::int64_t>::min());
}

void SqliteRecordset::Step(Statement& st, const std::string& what) {
  const int rc = sqlite3_step(st.get());
  if (rc == SQLITE_ROW) {
    current_ = st.get();
    // Column 0 of the walk and the seek is the row key; the table's own columns follow from 1 on.
    current_key_ = sqlite3_column_int64(current_, 0);
    return;
  }
  current_ = nullptr;
  // Reset at once so that no read lock outlives the walk.
  if (rc == SQLITE_DONE) {
    sqlite3_reset(st.get());
    return;
  }
  // The reset happens while the failure passes through, so a failed statement is let go too and
  // the caller still gets the original error.
  try {
    c_->FailWith(rc, what);
  } catch (...) {
    sqlite3_reset(st.get());
    throw;
  }
}

void SqliteRecordset::WalkFrom(std::int64_t first_key) {
  c_->RequireOpen();
  walk_.Reset();
  // The bound is inclusive: the lowest 64-bit key starts at the first row, and MoveNext passes the
  // sought key plus 1. If that exact key is missing, the walk takes the next one above it.
  sqlite3_bind_int64(walk_.get(), 1, first_key);
  if (machine_type_)
    sqlite3_bind_text(walk_.get(), 2, machine_type_->data(), static_cast<int>(machine_type_->size()), SQLITE_TRANSIENT);
  Step(walk_, "Could not read the table PRESET_DEFS of the preset database");
}

void SqliteRecordset::MoveNext() {
  // Needed before any step: SQLite would start a finished and reset statement again from its first
  // row instead of staying at the end.
  RequireRow();
  c_->RequireOpen();
  if (current_ == seek_.get()) {
    // After a seek the walk goes on behind the row sought.
    if (current_key_ == std::numeric_limits<std::int64_t>::max()) {
      // No key can follow the highest one, and adding 1 to it would overflow, so this is the end.
      current_ = nullptr;
      return;
    }
    WalkFrom(current_key_ + 1);
    return;
  }
  Step(walk_, "Could not read the next row of the preset database");
}

void SqliteRecordset::RequireRow() const {
  if (current_ == nullptr) Fail(kNoCurrentRecord, "No current record in the preset database '" + c_->path + "'");
}

int SqliteRecordset::ColumnOf(const std::string& column) const {
  const int i = table_.Find(column);
  if (i < 0) Fail(kItemNotFound, "The table PRESET_DEFS has no column '" + column + "'");
  return i;
}

Value SqliteRecordset::Field(const std::string& column) {
  const int i = ColumnOf(column);
  RequireRow();
  c_->RequireOpen();
  // Shifted by one because the row key stands before the table's columns.
  return ColumnValue(current_, i + 1);
}

Value SqliteRecordset::Bookmark() {
  RequireRow();
  return MakeBookmark(current_key_);
}

void SqliteRecordset::MoveToBookmark(const Value& bookmark) {
  // Decoded before any state changes, so a bookmark refused here leaves the current row and a
  // running edit as they were.
  const std::int64_t key = BookmarkKey(bookmark);
  c_->RequireOpen();
  // A failed seek leaves no current row, so nothing can be written into the row that was current before.
  editing_ = false;
  current_ = nullptr;
  // Prepared on first use: a load never seeks.
  if (!seek_)
    seek_ = Statement::Prepare(*c_, machine_type_ ? layout_->seek_by_machine : layout_->seek,
                               "Could not read the table PRESET_DEFS of the preset database");
  seek_.Reset();
  sqlite3_bind_int64(seek_.get(), 1, key);
  if (machine_type_)
    sqlite3_bind_text(seek_.get(), 2, machine_type_->data(), static_cast<int>(machine_type_->size()), SQLITE_TRANSIENT);
  Step(seek_, "Could not find a row of the preset database");
  if (current_ == nullptr)
    Fail(kRecordDeleted,
         "The row with key " + std::to_string(key) + " no longer exists in the preset database '" + c_->path + "'");
}

void SqliteRecordset::Edit() {
  RequireRow();
  editing_ = true;
  // Kept apart from current_key_, so that an Update after MoveNext still writes the row Edit was
  // called on. A second Edit drops what the first one gathered.
  edit_key_ = current_key_;
  pending_.clear();
  expected_.clear();
}

void SqliteRecordset::SetField(const std::string& column, const Value& value) {
  if (!editing_) Fail(kUpdateWithoutEdit, "Column '" + column + "' assigned without Edit");
  const int i = ColumnOf(column);
  if (i == table_.key_column) Fail(kFieldNotUpdatable, "The key column '" + column + "' cannot be changed");
  // Refused here so that the error names the assignment, not the later Update.
  if (value.IsArray())
    Fail(static_cast<std::int32_t>(ErrorNumber::TypeMismatch), "An array cannot be stored in a column");
  Assign(pending_, i, value);
}

void SqliteRecordset::ExpectField(const std::string& column, const Value& value) {
  if (!editing_) Fail(kUpdateWithoutEdit, "Column '" + column + "' expected without Edit");
  // Unlike SetField, this accepts the key column, since an expectation only adds a condition.
  const int i = ColumnOf(column);
  if (value.IsArray())
    Fail(static_cast<std::int32_t>(ErrorNumber::TypeMismatch), "An array cannot be compared with a column");
  Assign(expected_, i, value);
}

void SqliteRecordset::Update() {
  if (!editing_) Fail(kUpdateWithoutEdit, "Update without Edit in the preset database '" + c_->path + "'");
  // Cleared before anything can fail, so a failed Update ends the edit and another try has to
  // begin with Edit.
  editing_ = false;
  const std::vector<std::pair<int, Value>> expected = std::exchange(expected_, {});
  // Without an assigned column no statement runs, and the expected values are not compared either.
  if (pending_.empty()) return;
  c_->RequireOpen();
  c_->RequireTransactionIntact();
  std::vector<int> columns, expected_columns;
  for (const auto& p : pending_) columns.push_back(p.first);
  for (const auto& e : expected) expected_columns.push_back(e.first);
  // Only the column lists decide whether the statement is reused, not the values. Their order
  // counts: assigning B, A after A, B prepares a new one.
  if (!update_ || columns != update_columns_ || expected_columns != update_expected_) {
    // Setting A and B while expecting A gives SET A = ?1, B = ?2 WHERE key = ?3 AND A IS ?4, with
    // the column names quoted.
    std::string sql = "UPDATE PRESET_DEFS SET ";
    int n = 0;
    for (std::size_t k = 0; k < columns.size(); ++k)
      sql += (k ? ", " : "") + QuoteName(table_.columns[static_cast<std::size_t>(columns[k])]) + " = ?" +
             std::to_string(++n);
    sql += " WHERE " + table_.key + " = ?" + std::to_string(++n);
    // IS, so that an expected Null matches a stored one; the column's affinity decides the comparison.
    for (int column : expected_columns)
      sql += " AND " + QuoteName(table_.columns[static_cast<std::size_t>(column)]) + " IS ?" + std::to_string(++n);
    update_ = Statement::Prepare(*c_, sql, "Could not write to the preset database");
    update_columns_ = columns;
    update_expected_ = expected_columns;
  }
  update_.Reset();
  // Binding must follow the numbering of the SQL text: new values, then the key, then expected
  // values.
  int n = 0;
  for (const auto& p : pending_) Bind(update_.get(), ++n, p.second);
  sqlite3_bind_int64(update_.get(), ++n, edit_key_);
  for (const auto& e : expected) Bind(update_.get(), ++n, e.second);
  pending_.clear();
  const int rc = sqlite3_step(update_.get());
  if (rc != SQLITE_DONE) c_->FailWith(rc, "Could not write the row with key " + std::to_string(edit_key_) + " to");
  // SQLite counts the rows the WHERE matched, even if the new values equal the old, so zero means
  // that no row fitted.
  if (sqlite3_changes(c_->db) != 0) return;
  // A deleted row also ends here when values were expected, because the count cannot tell it from
  // a changed one.
  if (!expected.empty())
    Fail(kRowChangedSinceRead, "The row with key " + std::to_string(edit_key_) + " of the preset database '" +
                                   c_->path +
                                   "' no longer holds what was read from it: another panel or tool changed it");
  Fail(kRecordDeleted,
       "The row with key " + std::to_string(edit_key_) + " no longer exists in the preset database '" + c_->path + "'");
}

void SqliteRecordset::Close() {
  // It points into walk_ or seek_, so it is cleared before they are replaced. EOF_ is true from
  // here on.
  current_ = nullptr;
  editing_ = false;
  walk_ = Statement();
  seek_ = Statement();
  update_ = Statement();
}

}  // namespace pressidor::sqlite
