#pragma once
// Making a preset database and adding rows to one, as the tools and the tests do it. The panel itself only
// reads rows and writes bounds back, through the engine (sqlite_engine.h).

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/value.h"

namespace pressidor::sqlite {

// One row's cells. A cell that is Empty or Null is stored as NULL, a string as text, a boolean or a whole
// number as an integer, Single and Double as a real, bytes as a blob; a cell of any other kind fails 13.
using PresetCells = std::vector<Value>;

// Thrown when the engine does not store one row (a constraint or a trigger of the file, a full disk); nothing
// is stored then.
struct RowRefused : Failure {
  std::size_t row = 0;         // index into the rows given
  std::string engine_message;  // SQLite's own words
};

// Opens the file with the settings of the panel's own connections (busy timeout, an untrusted schema),
// creating an empty one when create is set; throws the engine's failure naming the file.
void OpenPresetFile(Connection& c, const std::string& path, bool create);

// Stores the rows in one transaction, first creating the table and its index when create_table. columns
// gives, per cell, its entry in kPresetColumns; empty means all eight in the table's order. under_lock runs
// once the file is locked for writing and before any row is stored, so that what it reads of the file stays
// so until the commit; what it throws stores nothing. All or nothing: a refused row throws RowRefused, any
// other failure the engine's Failure.
void StorePresetRows(Connection& c, const std::vector<std::size_t>& columns, const std::vector<PresetCells>& rows,
                     bool create_table, const std::function<void()>& under_lock = {});

// A new preset database at path, its directory made when missing, holding the rows with all eight columns in
// the table's order; a file already at path is refused (3204). Throws as StorePresetRows; a failure leaves
// no file behind.
void CreatePresetDatabaseFile(const std::string& path, const std::vector<PresetCells>& rows);

}  // namespace pressidor::sqlite
