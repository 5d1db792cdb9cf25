// What the engine promises beyond the storage routines' own tests: the index carries a machine's load.

#include <sqlite3.h>

#include "platform/sqlite/preset_query.h"
#include "tests/presets/preset_fixture.h"

namespace pressidor::testing {
namespace {

using PresetEngineTest = PresetTest;

// The load must cost in proportion to the machine's rows: the plan searches the index, delivering key order
// without a sort, and never scans the table.
TEST_F(PresetEngineTest, AMachineIsLoadedThroughItsIndexInKeyOrder) {
  MakeDatabase();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
  const sqlite::TableInfo table = sqlite::ReadTableInfo(db, DbPath(), 50);
  for (bool one_row : {false, true}) {
    sqlite3_stmt* st = nullptr;
    const std::string sql = "EXPLAIN QUERY PLAN " + sqlite::SelectSql(table, true, one_row);
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    std::string plan;
    while (sqlite3_step(st) == SQLITE_ROW)
      plan += reinterpret_cast<const char*>(sqlite3_column_text(st, 3)) + std::string("\n");
    sqlite3_finalize(st);
    if (one_row) {
      EXPECT_NE(plan.find("SEARCH PRESET_DEFS USING"), std::string::npos) << plan;
    } else {
      EXPECT_NE(plan.find("USING INDEX PRESET_DEFS_machine_type (machine_type=?"), std::string::npos) << plan;
    }
    EXPECT_EQ(plan.find("SCAN"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
  }
  sqlite3_close(db);
}

// Whatever its caller does after the engine reported damage, the engine commits nothing into that file.
TEST_F(PresetEngineTest, NoCommitAfterTheEngineMetADamagedPage) {
  MakeDatabase({"'A', 'V', 0, 1000, 0, 900, 100, 1"});
  for (int k = 0; k < 10; ++k)
    Insert("'B', '" + std::string(3000, 'x') + "', " + DecimalText(k) + ", 1000, 0, 900, 100, 1");
  DamageLastTablePage(DbPath());
  const std::string damaged = FileBytes(DbPath());

  sqlite::SqliteEngine engine(50);
  std::unique_ptr<Database> db = engine.OpenDatabase(DbPath());
  std::unique_ptr<Recordset> rs = db->OpenPresets(std::nullopt);
  const Value first = rs->Bookmark();
  try {
    while (!rs->EOF_()) rs->MoveNext();
    FAIL() << "the walk read past the damaged page";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, 3343) << f.description;
  }
  db->BeginTrans();
  rs->MoveToBookmark(first);
  rs->Edit();
  rs->SetField("Max", Value::Double(1));
  rs->Update();
  try {
    db->CommitTrans();
    FAIL() << "committed into a damaged file";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, 3343);
    EXPECT_NE(f.description.find("nothing of the write-back is stored"), std::string::npos) << f.description;
  }
  db->Rollback();
  rs->Close();
  db->Close();
  EXPECT_EQ(FileBytes(DbPath()), damaged);
}

}  // namespace
}  // namespace pressidor::testing
