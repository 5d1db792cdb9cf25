#pragma once
// Making a preset database and adding rows to one on SQLite, beneath the tools' platform/preset_files.h and for
// the tests. The panel itself only reads rows and writes bounds back, through the engine (sqlite_engine.h).

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/preset_files.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/value.h"

namespace pressidor::sqlite {

using PresetCells = preset_files::Cells;
using RowRefused = preset_files::RowRefused;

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

// preset_files::Create with its directory made when missing, for a test's file.
void CreatePresetDatabaseFile(const std::string& path, const std::vector<PresetCells>& rows);

}  // namespace pressidor::sqlite
