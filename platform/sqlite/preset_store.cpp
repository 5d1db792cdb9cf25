/*
 * Writes preset rows into an SQLite file as one transaction, for new databases and for existing
 * ones. OpenPresetFile must come first; StorePresetRows then takes the write lock, runs the
 * caller's check, creates the table if asked and hands the rows to InsertRows. An exception from
 * any of these steps rolls the whole transaction back and goes on to the caller.
 */
#include "platform/sqlite/preset_store.h"

#include <filesystem>
#include <system_error>

#include "platform/sqlite/preset_file.h"
#include "platform/sqlite/preset_query.h"
#include "platform/sqlite/sqlite_errors.h"

namespace pressidor::sqlite {

namespace {

// Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy text and blobs during the call, so
// the cell need not outlive it. A kind without a case here leaves the switch and fails as a type
// mismatch.
void Bind(const Statement& st, int i, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Empty:
    case Value::Kind::Null: sqlite3_bind_null(st.get(), i); return;
    case Value::Kind::String:
      sqlite3_bind_text(st.get(), i, v.RawString().data(), static_cast<int>(v.RawString().size()), SQLITE_TRANSIENT);
      return;
    case Value::Kind::Boolean:
    case Value::Kind::Byte:
    case Value::Kind::Integer:
    case Value::Kind::Long: sqlite3_bind_int64(st.get(), i, static_cast<sqlite3_int64>(v.RawNumber())); return;
    case Value::Kind::Single:
    case Value::Kind::Double: sqlite3_bind_double(st.get(), i, v.RawNumber()); return;
    case Value::Kind::Bytes: {
      const auto& bytes = v.ByteArray();
      sqlite3_bind_blob(st.get(), i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
      return;
    }
    default: break;
  }
  pressidor::Fail(ErrorNumber::TypeMismatch, "A preset cell cannot hold " + v.Debug(), kSource);
}

void InsertRows(Connection& c, const std::vector<std::size_t>& columns, const std::vector<PresetCells>& rows) {
  // The file's own spelling of each column, so that rows go into a table made by another tool too.
  const TableInfo table = ReadTableInfo(c.db, c.path, c.busy_timeout_ms);
  std::string names, params;
  for (std::size_t f = 0; f < columns.size(); ++f) {
    // Find cannot give -1 here, because ReadTableInfo has already thrown if any entry of
    // kPresetColumns is missing. An index beyond kPresetColumns makes at() throw.
    const int i = table.Find(kPresetColumns.at(columns[f]).name);
    names += (f ? ", " : "") + QuoteName(table.columns.at(static_cast<std::size_t>(i)));
    // Three columns give "?1, ?2, ?3", matching the f + 1 used when the cells are bound.
    params += (f ? ", ?" : "?") + std::to_string(f + 1);
  }
  Statement insert = Statement::Prepare(c, "INSERT INTO PRESET_DEFS (" + names + ") VALUES (" + params + ")",
                                        "Could not add rows to the preset database");
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const PresetCells& row = rows[r];
    // A short row would otherwise keep the previous row's values in its last parameters, as a
    // reset does not clear bindings.
    if (row.size() != columns.size())
      pressidor::Fail(ErrorNumber::InvalidProcedureCall,
                      "Preset row " + std::to_string(r + 1) + " has " + std::to_string(row.size()) + " cells for " +
                          std::to_string(columns.size()) + " columns",
                      kSource);
    // SQLite refuses new bindings on a statement that has been stepped until it is reset.
    insert.Reset();
    for (std::size_t f = 0; f < row.size(); ++f) Bind(insert, static_cast<int>(f + 1), row[f]);
    if (sqlite3_step(insert.get()) == SQLITE_DONE) continue;
    RowRefused refused;
    refused.number = kEngineError;
    // The message is fetched now because the ROLLBACK in StorePresetRows replaces the connection's
    // last error.
    refused.engine_message = sqlite3_errmsg(c.db);
    refused.description = "Preset row " + std::to_string(r + 1) + " refused: " + refused.engine_message;
    refused.source = kSource;
    // The row counts from 0 here but from 1 in the description: r = 4 is reported as "Preset row
    // 5".
    refused.row = r;
    throw refused;
  }
}

}  // namespace

void OpenPresetFile(Connection& c, const std::string& path, bool create) {
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  if (const int rc = c.Open(path, flags, kDefaultBusyTimeoutMs); rc != SQLITE_OK)
    c.FailWith(rc, "Could not open the preset database");
}

void StorePresetRows(Connection& c, const std::vector<std::size_t>& columns, const std::vector<PresetCells>& rows,
                     bool create_table, const std::function<void()>& under_lock) {
  std::vector<std::size_t> all;
  if (columns.empty())
    for (std::size_t k = 0; k < kPresetColumns.size(); ++k) all.push_back(k);
  const std::vector<std::size_t>& cols = columns.empty() ? all : columns;
  // IMMEDIATE takes the write lock at once. A plain BEGIN would wait until the first write, and
  // another connection could change the file after under_lock had read it.
  c.Exec("BEGIN IMMEDIATE", "Could not start writing to the preset database");
  try {
    if (under_lock) under_lock();
    if (create_table) c.Exec(kPresetSchemaSql, "Could not create the table in");
    // Columns given without rows still go through InsertRows, which checks the table and prepares
    // the statement. Only when both are empty is it skipped.
    if (!columns.empty() || !rows.empty()) InsertRows(c, cols, rows);
    c.Exec("COMMIT", "Could not store the rows in the preset database");
  } catch (...) {
    // The result is ignored on purpose: a failing ROLLBACK must not hide the exception being
    // passed on.
    sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void CreatePresetDatabaseFile(const std::string& path, const std::vector<PresetCells>& rows) {
  std::error_code ec;
  // A failure to make the directory is not reported here; it shows when the file cannot be opened
  // in it. A bare file name has no parent and skips this step.
  if (const auto parent = std::filesystem::path(path).parent_path(); !parent.empty())
    std::filesystem::create_directories(parent, ec);
  preset_files::Create(path, rows);
}

}  // namespace pressidor::sqlite
