/*
 * Wraps the engine's databases and their recordsets so that calls which open, walk, edit or store
 * run through one helper that counts exceptions and rethrows them. All wrappers write to the
 * single tally inside PresetWrites, which must therefore outlive every database and recordset it
 * handed out. End-of-rows checks, field and bookmark reads, rollback and closing go straight
 * through uncounted.
 */
#include "platform/qt/preset_writes.h"

#include <utility>

#include "platform/failure.h"

namespace pressidor::qt {

namespace {

// Runs a call of the wrapped object, counting it when it throws.
template <class Call>
auto Counted(PresetWrites::Tally& tally, Call&& call) -> decltype(call()) {
  try {
    return call();
  } catch (const Failure& f) {
    ++tally.failures;
    // A conflict raises both counters: an Update that finds its row changed adds 1 to failures and
    // 1 to conflicts.
    if (f.number == kRowChangedSinceRead || f.number == kRowDeletedSinceRead) ++tally.conflicts;
    throw;
  } catch (...) {
    // Exceptions of other types carry no such number, so they count as failures but not as
    // conflicts.
    ++tally.failures;
    throw;
  }
}

class WatchedRecordset : public Recordset {
 public:
  WatchedRecordset(std::unique_ptr<Recordset> rows, PresetWrites::Tally& tally)
      : rows_(std::move(rows)), tally_(tally) {}
  bool EOF_() override { return rows_->EOF_(); }
  void MoveNext() override {
    Counted(tally_, [&] { rows_->MoveNext(); });
  }
  Value Field(const std::string& column) override { return rows_->Field(column); }
  Value Bookmark() override { return rows_->Bookmark(); }
  void MoveToBookmark(const Value& bookmark) override {
    Counted(tally_, [&] { rows_->MoveToBookmark(bookmark); });
  }
  void Edit() override {
    Counted(tally_, [&] { rows_->Edit(); });
  }
  void SetField(const std::string& column, const Value& value) override {
    Counted(tally_, [&] { rows_->SetField(column, value); });
  }
  void ExpectField(const std::string& column, const Value& value) override {
    Counted(tally_, [&] { rows_->ExpectField(column, value); });
  }
  void Update() override {
    Counted(tally_, [&] { rows_->Update(); });
  }
  void Close() override { rows_->Close(); }

 private:
  std::unique_ptr<Recordset> rows_;
  PresetWrites::Tally& tally_;
};

class WatchedDatabase : public Database {
 public:
  WatchedDatabase(std::unique_ptr<Database> db, PresetWrites::Tally& tally) : db_(std::move(db)), tally_(tally) {}
  std::unique_ptr<Recordset> OpenPresets(const std::optional<std::string>& machine_type) override {
    // If the open throws, it is counted and no wrapper is made.
    return std::make_unique<WatchedRecordset>(Counted(tally_, [&] { return db_->OpenPresets(machine_type); }), tally_);
  }
  std::int64_t CountPresets(const std::optional<std::string>& machine_type) override {
    return Counted(tally_, [&] { return db_->CountPresets(machine_type); });
  }
  void BeginTrans() override {
    Counted(tally_, [&] { db_->BeginTrans(); });
  }
  void CommitTrans() override {
    Counted(tally_, [&] { db_->CommitTrans(); });
    // Reached only when the commit returned; a throwing one raises failures instead, so Saved()
    // stays false.
    ++tally_.commits;
  }
  // Leaves the tally as it is: a write-back rolled back without a commit shows no new commit.
  void Rollback() override { db_->Rollback(); }
  void Close() override { db_->Close(); }

 private:
  std::unique_ptr<Database> db_;
  PresetWrites::Tally& tally_;
};

}  // namespace

std::unique_ptr<Database> PresetWrites::OpenDatabase(const std::string& path) {
  return std::make_unique<WatchedDatabase>(Counted(tally_, [&] { return engine_.OpenDatabase(path); }), tally_);
}

}  // namespace pressidor::qt
