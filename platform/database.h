#pragma once
// The preset database as the storage routines use it: open by path, walk the
// rows of PRESET_DEFS in row-key order, find a row again by its bookmark, edit
// and store it only while it still holds what was loaded, all inside one
// transaction per write-back.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/failure.h"
#include "platform/value.h"

namespace pressidor {

// The numbers a preset store's failures carry: those the panel's operators and integrators know from the Access
// engine, so that a report reads the same whichever store wrote it.
enum DatabaseError : std::int32_t {
  kNoCurrentRecord = 3021,
  kUpdateWithoutEdit = 3020,
  kFileNotFound = 3024,
  kDiskError = 3043,
  kCannotOpen = 3049,
  kReadOnly = 3051,
  kTableNotFound = 3078,
  kNotABookmark = 3159,
  kFieldNotUpdatable = 3164,
  kRecordDeleted = 3167,
  kDatabaseExists = 3204,
  kLocked = 3260,
  kItemNotFound = 3265,
  kUnrecognizedFormat = 3343,
  kObjectInvalid = 3420,
  kEngineError = 3146,
};

// What a write-back meets when another writer came first: the row it loaded is gone, or it no longer holds what
// was loaded from it.
inline constexpr std::int32_t kRowDeletedSinceRead = 3167;
inline constexpr std::int32_t kRowChangedSinceRead = static_cast<std::int32_t>(ErrorNumber::WriteConflict);

class Recordset {
 public:
  virtual ~Recordset() = default;
  // True when the walk is past the last row; never throws.
  virtual bool EOF_() = 0;
  // Moves to the next row; throws a Failure at the end or on a read error, after which the walk is at its end.
  virtual void MoveNext() = 0;
  // The value of a column of the current row with its stored type; throws 3265 for an unknown column.
  virtual Value Field(const std::string& column) = 0;
  // The current row's key as a byte array; it finds the same row after the file is opened again.
  virtual Value Bookmark() = 0;
  // Makes the row with that bookmark current; throws a Failure, leaving no row current, when no such row exists.
  virtual void MoveToBookmark(const Value& bookmark) = 0;
  // Starts editing the current row; throws 3021 when no row is current.
  virtual void Edit() = 0;
  // Assigns a column of the row being edited, stored only by Update; throws 3020 without Edit, 3265 for an
  // unknown column, 3164 for the key and 13 for an array.
  virtual void SetField(const std::string& column, const Value& value) = 0;
  // Makes the Update of the row being edited conditional on the column still holding this value, compared as the
  // engine compares stored values; throws 3020 without Edit, 3265 for an unknown column and 13 for an array.
  virtual void ExpectField(const std::string& column, const Value& value) = 0;
  // Stores the row being edited; throws kRowChangedSinceRead, storing nothing, when a column no longer holds what
  // ExpectField named, and another Failure when it cannot store it.
  virtual void Update() = 0;
  // Ends the walk and drops an edit not stored; never throws.
  virtual void Close() = 0;
};

class Database {
 public:
  virtual ~Database() = default;
  // All columns of the rows of PRESET_DEFS in row-key order, optionally only those whose machine_type
  // equals the given text exactly (letter case significant, Null never equal). Throws a Failure when the
  // table cannot be read.
  virtual std::unique_ptr<Recordset> OpenPresets(const std::optional<std::string>& machine_type) = 0;
  // How many rows OpenPresets would walk; throws a Failure when the table cannot be read. This one walks them; an
  // engine that can count without reading every row does so.
  virtual std::int64_t CountPresets(const std::optional<std::string>& machine_type) {
    std::int64_t rows = 0;
    auto walk = OpenPresets(machine_type);
    for (; !walk->EOF_(); walk->MoveNext()) ++rows;
    walk->Close();
    return rows;
  }
  // Starts the transaction around a write-back, waiting for another panel's write; throws 3260 when the file
  // stays locked, 3420 once closed.
  virtual void BeginTrans() = 0;
  // Throws when the commit fails, or when the engine has met a damaged page or a read error since the file
  // was opened; the file then stays as it was.
  virtual void CommitTrans() = 0;
  // Undoes the open transaction, if any; throws 3420 once closed, or a Failure when the undo itself fails.
  virtual void Rollback() = 0;
  // Gives up the file; a transaction still open is rolled back. Never throws.
  virtual void Close() = 0;
};

class DatabaseEngine {
 public:
  virtual ~DatabaseEngine() = default;
  // Opens the database file read-write and shared, by path alone; throws a Failure with a clear
  // description for a missing, empty, damaged, read-only, locked or foreign (Access) file.
  virtual std::unique_ptr<Database> OpenDatabase(const std::string& path) = 0;
  // Opens the database file only to read it, for the host and the tools: the same checks as OpenDatabase except
  // that a read-only file is fine; transactions and edits fail. An engine without that mode fails 438.
  virtual std::unique_ptr<Database> OpenForReading(const std::string&) {
    FailStandard(ErrorNumber::ObjectDoesntSupportProperty, "DatabaseEngine");
  }
};

}  // namespace pressidor
