/*
 * Wraps a database engine, its databases and their recordsets so that each call first asks the
 * recorder whether to fail, then goes to the wrapped object, and is logged with its outcome.
 * Opening through the engine yields a wrapped database, and opening presets on that yields a
 * wrapped recordset, all sharing one recorder, so the log keeps a single order across the three
 * levels. The wrappers hold no data state of their own; rows, edits and transactions live in the
 * wrapped objects.
 */
#include "platform/recording/recording_database.h"

#include <optional>
#include <type_traits>

namespace pressidor {

namespace {

// Passed to the recorder's check for database and recordset calls; opening a database passes 75
// instead.
constexpr auto kAutomation = static_cast<std::int32_t>(ErrorNumber::AutomationError);
constexpr std::int32_t kFileAccess = 75;  // "Path/File access error"

// What the log shows of a forwarded call's result.
Value Logged(const Value& v) { return v; }
// Without this overload a bool would match the template below and its value would be missing from
// the log.
Value Logged(bool b) { return Value::Boolean(b); }
// Catches results that have no Value form, such as the recordset pointer from OpenPresets, which
// are logged as a default Value.
template <class T>
Value Logged(const T&) {
  return Value();
}

// Runs one forwarded call with its injection and its log entry.
template <class F>
auto Forward(Recorder& recorder, const char* object, const char* member, Direction direction, const Value& argument,
             F&& call) -> decltype(call()) {
  const AccessSite site{object, member, 0, direction, {}};
  // Stands before the call and outside the try: when it throws, the wrapped object has not been
  // touched and the catch below does not run.
  recorder.Check(site, kAutomation, {}, argument);
  try {
    // A void result cannot be stored in a variable, so the two cases need separate branches.
    if constexpr (std::is_void_v<decltype(call())>) {
      call();
      recorder.Log({object, member, 0, direction, {}, argument, false});
    } else {
      auto result = call();
      // The entry is written only after the call has succeeded, and before the result is handed
      // out, because a move-only result can't be kept for later.
      recorder.Log({object, member, 0, direction, Logged(result), argument, false});
      return result;
    }
  } catch (...) {
    recorder.LogFailureAndRethrow(site, {}, argument);
  }
}

// Owns the wrapped recordset but only refers to the recorder, which must outlive it.
class RecordingRecordset : public Recordset {
 public:
  RecordingRecordset(Recorder& r, std::unique_ptr<Recordset> inner) : r_(r), inner_(std::move(inner)) {}
  bool EOF_() override {
    return Forward(r_, "Recordset", "EOF", Direction::Get, {}, [&] { return inner_->EOF_(); });
  }
  void MoveNext() override {
    Forward(r_, "Recordset", "MoveNext", Direction::Call, {}, [&] { inner_->MoveNext(); });
  }
  Value Field(const std::string& column) override {
    return Forward(r_, "Recordset", "Field", Direction::Get, Value::String(column),
                   [&] { return inner_->Field(column); });
  }
  Value Bookmark() override {
    return Forward(r_, "Recordset", "Bookmark", Direction::Get, {}, [&] { return inner_->Bookmark(); });
  }
  void MoveToBookmark(const Value& bookmark) override {
    Forward(r_, "Recordset", "MoveToBookmark", Direction::Call, bookmark, [&] { inner_->MoveToBookmark(bookmark); });
  }
  void Edit() override {
    Forward(r_, "Recordset", "Edit", Direction::Call, {}, [&] { inner_->Edit(); });
  }
  void SetField(const std::string& column, const Value& value) override {
    // The column is the argument; the value shows in the log as a put of "Field".
    const AccessSite site{"Recordset", "SetField", 0, Direction::Put, {}};
    // Written out instead of using Forward, which has no place for a put value. SetField("A", 5)
    // is checked and logged with value 5 and argument "A".
    r_.Check(site, kAutomation, value, Value::String(column));
    try {
      inner_->SetField(column, value);
    } catch (...) {
      r_.LogFailureAndRethrow(site, value, Value::String(column));
    }
    r_.Log({"Recordset", "SetField", 0, Direction::Put, value, Value::String(column), false});
  }
  void ExpectField(const std::string& column, const Value& value) override {
    // Only the column reaches the log; the expected value goes to the wrapped recordset alone.
    Forward(r_, "Recordset", "ExpectField", Direction::Call, Value::String(column),
            [&] { inner_->ExpectField(column, value); });
  }
  void Update() override {
    Forward(r_, "Recordset", "Update", Direction::Call, {}, [&] { inner_->Update(); });
  }
  void Close() override {
    Forward(r_, "Recordset", "Close", Direction::Call, {}, [&] { inner_->Close(); });
  }

 private:
  Recorder& r_;
  std::unique_ptr<Recordset> inner_;
};

class RecordingDatabase : public Database {
 public:
  RecordingDatabase(Recorder& r, std::unique_ptr<Database> inner) : r_(r), inner_(std::move(inner)) {}
  std::unique_ptr<Recordset> OpenPresets(const std::optional<std::string>& machine_type) override {
    // A missing machine type is logged as Null, which keeps it distinct from an empty string.
    const Value argument = machine_type ? Value::String(*machine_type) : Value::Null();
    auto inner = Forward(r_, "Database", "OpenPresets", Direction::Call, argument,
                         [&] { return inner_->OpenPresets(machine_type); });
    // Wrapping the result keeps later row accesses in the same log.
    return std::make_unique<RecordingRecordset>(r_, std::move(inner));
  }
  void BeginTrans() override {
    Forward(r_, "Database", "BeginTrans", Direction::Call, {}, [&] { inner_->BeginTrans(); });
  }
  void CommitTrans() override {
    Forward(r_, "Database", "CommitTrans", Direction::Call, {}, [&] { inner_->CommitTrans(); });
  }
  void Rollback() override {
    Forward(r_, "Database", "Rollback", Direction::Call, {}, [&] { inner_->Rollback(); });
  }
  void Close() override {
    Forward(r_, "Database", "Close", Direction::Call, {}, [&] { inner_->Close(); });
  }

 private:
  Recorder& r_;
  std::unique_ptr<Database> inner_;
};

}  // namespace

std::unique_ptr<Database> RecordingDatabaseEngine::OpenDatabase(const std::string& path) {
  return Open(path, "OpenDatabase", false);
}

std::unique_ptr<Database> RecordingDatabaseEngine::OpenForReading(const std::string& path) {
  return Open(path, "OpenForReading", true);
}

std::unique_ptr<Database> RecordingDatabaseEngine::Open(const std::string& path, const char* member, bool reading) {
  const Value argument = Value::String(path);
  // The path is part of the site as well as the argument, unlike the sites built in Forward.
  const AccessSite site{"DatabaseEngine", member, 0, Direction::Call, path};
  recorder_.Check(site, kFileAccess, {}, argument);
  std::unique_ptr<Database> inner;
  try {
    // Inside the try, so a missing engine is logged as a failed open like an error from the engine
    // itself. An injected failure comes first, even without an engine.
    if (!engine_) Fail(ErrorNumber::NotAvailable, "Not available (no database engine)", "DatabaseEngine");
    inner = reading ? engine_->OpenForReading(path) : engine_->OpenDatabase(path);
  } catch (...) {
    recorder_.LogFailureAndRethrow(site, {}, argument);
  }
  recorder_.Log({"DatabaseEngine", member, 0, Direction::Call, {}, argument, false});
  return std::make_unique<RecordingDatabase>(recorder_, std::move(inner));
}

}  // namespace pressidor
