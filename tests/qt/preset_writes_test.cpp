// The watch on the preset database's write-backs: what it counts as committed and as failed.
#include "platform/qt/preset_writes.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/failure.h"

namespace pressidor::qt {
namespace {

// An engine whose named calls fail: "open", "presets", "begin", "update", "commit".
struct FakeEngine : DatabaseEngine {
  // Names of the calls that are to fail; empty lets them all succeed. The recordset and the
  // database look it up at each call, so a test may fill it after building the engine.
  std::set<std::string> failing;
  // Puts the call's name into the failure as its source, so that a test can tell which call threw.
  void Check(const std::string& call) const {
    if (failing.count(call)) throw Failure(3146, "ODBC--call failed", call);
  }
  struct Rows : Recordset {
    // Refers to the engine instead of copying it, so the engine must outlive each recordset and
    // database it hands out.
    const FakeEngine& e;
    explicit Rows(const FakeEngine& engine) : e(engine) {}
    bool EOF_() override { return true; }
    void MoveNext() override { e.Check("next"); }
    Value Field(const std::string&) override { return Value(); }
    Value Bookmark() override { return Value(); }
    void MoveToBookmark(const Value&) override { e.Check("bookmark"); }
    void Edit() override {}
    void SetField(const std::string&, const Value&) override {}
    void ExpectField(const std::string&, const Value&) override {}
    void Update() override { e.Check("update"); }
    void Close() override {}
  };
  struct Db : Database {
    const FakeEngine& e;
    explicit Db(const FakeEngine& engine) : e(engine) {}
    std::unique_ptr<Recordset> OpenPresets(const std::optional<std::string>&) override {
      e.Check("presets");
      return std::make_unique<Rows>(e);
    }
    void BeginTrans() override { e.Check("begin"); }
    void CommitTrans() override { e.Check("commit"); }
    void Rollback() override {}
    void Close() override {}
  };
  std::unique_ptr<Database> OpenDatabase(const std::string&) override {
    Check("open");
    return std::make_unique<Db>(*this);
  }
};

// One write-back as the storage routine runs it, each failure caught as its procedure does.
void WriteBack(DatabaseEngine& engine) {
  // Declared before the recordset, so it is destroyed after it.
  std::unique_ptr<Database> db;
  std::unique_ptr<Recordset> rows;
  // Swallows a Failure so that the next step still runs. With "update" failing, CommitTrans is
  // still called and succeeds: a commit alone does not prove that the row was stored. Other
  // exceptions pass through.
  auto step = [](auto&& call) {
    try {
      call();
    } catch (const Failure&) {
    }
  };
  step([&] { db = engine.OpenDatabase("Pressidor.mdb"); });
  // A failed open leaves the pointer null, and the write-back ends with one failure and no commit.
  if (!db) return;
  step([&] { rows = db->OpenPresets(std::nullopt); });
  if (!rows) return;
  step([&] { db->BeginTrans(); });
  step([&] { rows->Update(); });
  step([&] { db->CommitTrans(); });
}

TEST(PresetWritesTest, SavedOnlyWhenACommitWentThroughAndNothingFailed) {
  struct Case {
    const char* name;
    std::set<std::string> failing;
    bool saved;
  } cases[] = {
      {"all went through", {}, true},
      {"the file would not open", {"open"}, false},
      {"the table could not be read", {"presets"}, false},
      {"a row could not be stored", {"update"}, false},
      {"the commit failed", {"commit"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEngine engine;
    engine.failing = c.failing;
    PresetWrites watch(engine);
    // Taken before the write-back, since Saved judges by comparing two readings of the counts.
    const auto before = watch.Counts();
    WriteBack(watch);
    EXPECT_EQ(PresetWrites::Saved(before, watch.Counts()), c.saved);
  }
}

TEST(PresetWritesTest, FailuresPassThroughUnchanged) {
  FakeEngine engine;
  engine.failing = {"open"};
  PresetWrites watch(engine);
  try {
    watch.OpenDatabase("x");
    // Records the error without leaving the test, so the counts below are still checked.
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, 3146);
    EXPECT_EQ(f.source, "open");
  }
  EXPECT_EQ(watch.Counts().failures, 1);
  EXPECT_EQ(watch.Counts().commits, 0);
}

}  // namespace
}  // namespace pressidor::qt
