#pragma once
// What the tools and the hosts do with a preset database file beyond the page's reads and write-backs
// (database.h): open the store's engine, check a file, make one, add rows, name a row. The store's folder
// implements it (platform/sqlite/); another store implements the same, and nothing outside its folder changes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/database.h"
#include "platform/failure.h"
#include "platform/value.h"

namespace pressidor::preset_files {

// One row's cells. A cell that is Empty or Null is stored as Null, a string as text, a boolean or a whole number
// as an integer, Single and Double as a real, bytes as binary; a cell of any other kind fails 13.
using Cells = std::vector<Value>;

// Thrown when the store does not take one row (a constraint of the file, a full disk); nothing is stored then.
struct RowRefused : Failure {
  std::size_t row = 0;         // index into the rows given
  std::string engine_message;  // the store's own words
};

// The store's engine, as the panel's platform and the tools open preset files with.
std::unique_ptr<DatabaseEngine> MakeEngine();

// Throws a Failure naming the file when it cannot be a preset database of this store: a missing path, a
// directory, an empty file, an Access database, any other format, and with for_writing a read-only file.
void CheckFile(const std::string& path, bool for_writing = true);

// A new file at path holding the rows, in one step: its directory must exist, a file already there is refused
// (3204), a failure leaves no file. columns gives, per cell, its entry in kPresetColumns (preset_schema.h);
// empty means all eight in the table's order. Throws RowRefused or the store's Failure.
void Create(const std::string& path, const std::vector<Cells>& rows, const std::vector<std::size_t>& columns = {});

// Adds the rows to an existing file in one transaction, columns as for Create. under_lock runs once the file is
// locked for writing and before any row is stored, so what it reads of the file stays so until the commit; what
// it throws stores nothing. All or nothing; throws RowRefused or the store's Failure.
void AddRows(const std::string& path, const std::vector<std::size_t>& columns, const std::vector<Cells>& rows,
             const std::function<void()>& under_lock = {});

// The engine an Access database names in its first page ("Standard Jet DB", "Standard ACE DB"); "" for a file
// that is no Access database or cannot be read.
std::string AccessKind(const std::string& path);
// What a report says when an Access file stands where the preset database should: what it is, and the command
// that turns it into one.
std::string AccessAdvice(const std::string& path, const std::string& kind);

// Code a preset file holds that would run with another program's writes ("trigger", "lower_levels"); none of it
// runs on a connection of the panel or its tools. In the order of the file's schema; throws as CheckFile.
struct StoredCode {
  std::string type, name;
  std::string removal;  // how an integrator takes it out of the file
};
std::vector<StoredCode> PlantedCode(const std::string& path);

// The key of the row a bookmark of this store names, as the tools show it; throws 3159 for a value that is no
// bookmark of this store.
std::int64_t RowKey(const Value& bookmark);

}  // namespace pressidor::preset_files
