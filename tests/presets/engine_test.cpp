// What the engine promises beyond the storage routines' own tests: the index carries a machine's load, an
// update stores only while the row holds what it expects, the file's own triggers and views never run, and a
// count gives the rows a walk would, on a file opened only to read.

#include <sqlite3.h>

#include "platform/sqlite/preset_file.h"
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
TEST_F(PresetEngineTest, ACountGivesTheRowsAWalkWouldOnAFileOpenedToRead) {
  MakeDatabase({"'A', 'v', 0, 1000, 0, 900, 100, 1", "'A', 'v', 1, 1000, 0, 900, 100, 1", "'a', 'v', 0, 1, 0, 1, 0, 0",
                "NULL, 'v', 0, 1, 0, 1, 0, 0", "'B', 'v', 0, 1, 0, 1, 0, 0"});
  sqlite::SqliteEngine engine;
  auto db = engine.OpenForReading(DbPath());
  for (const std::optional<std::string>& machine :
       {std::optional<std::string>(), std::optional<std::string>("A"), std::optional<std::string>("a"),
        std::optional<std::string>("B"), std::optional<std::string>("C")}) {
    SCOPED_TRACE(machine.value_or("all"));
    std::int64_t walked = 0;
    for (auto rows = db->OpenPresets(machine); !rows->EOF_(); rows->MoveNext()) ++walked;
    EXPECT_EQ(db->CountPresets(machine), walked);
  }
  EXPECT_EQ(db->CountPresets(std::nullopt), 5);
  auto row = db->OpenPresets(std::nullopt);
  row->Edit();
  row->SetField("Min", Value::Integer(7));
  EXPECT_THROW(row->Update(), Failure);  // only to read
  row->Close();
  db->Close();
  EXPECT_THROW(db->CountPresets(std::nullopt), Failure);
}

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

// The engine keeps a file's table layout only while the file stays the same: a table made again between two
// loads, at once, with its key and columns changed, is read as it is now.
TEST_F(PresetEngineTest, ATableMadeAgainBetweenLoadsIsReadAsItIsNow) {
  MakeDatabase({"'A', 'V', 0, 1000, 0, 900, 100, 1"});
  ASSERT_EQ(Load("A"), 1) << ReportDump();
  const std::string drop = "DROP TABLE PRESET_DEFS; ";
  const std::string columns =
      "machine_type TEXT, var_name TEXT, offset_or_bitno INTEGER, abs_max REAL, abs_min REAL, Max REAL, Min REAL, "
      "Pass INTEGER";
  const std::string row = "'A', 'V', 0, 1000, 0, 850, 150, 4";
  struct Case {
    const char* name;
    std::string sql;
    std::int64_t key;
  } cases[] = {
      {"a key of another name, the columns in another order",
       drop + "CREATE TABLE PRESET_DEFS (Pass INTEGER, Min REAL, nr INTEGER PRIMARY KEY, Max REAL, abs_min REAL, "
              "abs_max REAL, offset_or_bitno INTEGER, var_name TEXT, machine_type TEXT); "
              "INSERT INTO PRESET_DEFS VALUES (4, 150, 7, 850, 0, 1000, 0, 'V', 'A');",
       7},
      {"no key column: the rowid",
       drop + "CREATE TABLE PRESET_DEFS (" + columns + "); INSERT INTO PRESET_DEFS (rowid, " +
           "machine_type, var_name, offset_or_bitno, abs_max, abs_min, Max, Min, Pass) VALUES (9, " + row + ");",
       9},
      {"the panel's own table again",
       drop + sqlite::kPresetSchemaSql + "INSERT INTO PRESET_DEFS (id, " +
           "machine_type, var_name, offset_or_bitno, abs_max, abs_min, Max, Min, " + "Pass) VALUES (11, " + row + ");",
       11},
  };
  for (const Case& c : cases) {
    ExecSql(DbPath(), c.sql);
    ClearReports();
    ASSERT_EQ(Load("A"), 1) << c.name << "\n" << ReportDump();
    EXPECT_EQ(service_.Presets[0].Min, 150) << c.name;
    EXPECT_EQ(service_.Presets[0].Pass, 4) << c.name;
    EXPECT_EQ(sqlite::BookmarkKey(service_.Presets[0].Bookmark), c.key) << c.name;
  }
}

// In WAL mode the newest schema may lie in the log while the file's header still shows the old one.
TEST_F(PresetEngineTest, ATableMadeAgainInWalModeIsReadAsItIsNow) {
  MakeDatabase({"'A', 'V', 0, 1000, 0, 900, 100, 1"});
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(DbPath().c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr),
            SQLITE_OK);
  ASSERT_EQ(Load("A"), 1) << ReportDump();
  // The writer stays open, so nothing is moved from the log into the file.
  ASSERT_EQ(sqlite3_exec(writer,
                         "DROP TABLE PRESET_DEFS; CREATE TABLE PRESET_DEFS (nr INTEGER PRIMARY KEY, machine_type TEXT, "
                         "var_name TEXT, offset_or_bitno INTEGER, abs_max REAL, abs_min REAL, Max REAL, Min REAL, "
                         "Pass INTEGER); INSERT INTO PRESET_DEFS VALUES (5, 'A', 'V', 0, 1000, 0, 850, 150, 4)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(writer);
  ASSERT_EQ(Load("A"), 1) << ReportDump();
  EXPECT_EQ(service_.Presets[0].Min, 150);
  EXPECT_EQ(sqlite::BookmarkKey(service_.Presets[0].Bookmark), 5);
  sqlite3_close(writer);
}

// Row 1 as loaded (Min 100, Max 900, Pass 1); another writer may change it before the write-back, which
// expects what was loaded and raises Max to 950.
TEST_F(PresetEngineTest, AnUpdateStoresOnlyWhileTheRowHoldsWhatItExpects) {
  struct Case {
    const char* name;
    std::string meanwhile;  // SQL of another writer between the load and the write-back
    std::vector<std::pair<const char*, Value>> expected;
    bool stored;
  };
  const std::vector<Case> cases = {
      {"nobody else wrote",
       "",
       {{"Min", Value::Double(100)}, {"Max", Value::Double(900)}, {"Pass", Value::Integer(1)}},
       true},
      {"a whole number against the real stored", "", {{"Max", Value::Long(900)}}, true},
      {"a Null expected and held",
       "UPDATE PRESET_DEFS SET Min = NULL WHERE id = 1",
       {{"Min", Value::Null()}, {"Pass", Value::Integer(1)}},
       true},
      {"another panel raised Pass",
       "UPDATE PRESET_DEFS SET Pass = 5 WHERE id = 1",
       {{"Min", Value::Double(100)}, {"Max", Value::Double(900)}, {"Pass", Value::Integer(1)}},
       false},
      {"the key now names another machine's row",
       "UPDATE PRESET_DEFS SET machine_type = 'B' WHERE id = 1",
       {{"machine_type", Value::String("A")}, {"Pass", Value::Integer(1)}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(DbPath());
    MakeDatabase({"'A', 'V', 0, 1000, 0, 900, 100, 1", "'A', 'V', 1, 1000, 0, 800, 200, 2"});
    if (!c.meanwhile.empty()) ExecSql(DbPath(), c.meanwhile);
    const std::vector<std::string> before = DumpRows(DbPath());
    sqlite::SqliteEngine engine(50);
    std::unique_ptr<Database> db = engine.OpenDatabase(DbPath());
    std::unique_ptr<Recordset> rs = db->OpenPresets(std::nullopt);
    db->BeginTrans();
    rs->MoveToBookmark(sqlite::MakeBookmark(1));
    rs->Edit();
    for (const auto& [column, value] : c.expected) rs->ExpectField(column, value);
    rs->SetField("Max", Value::Double(950));
    try {
      rs->Update();
      EXPECT_TRUE(c.stored) << "stored over another writer's change";
    } catch (const Failure& f) {
      EXPECT_FALSE(c.stored) << f.description;
      EXPECT_EQ(f.number, kRowChangedSinceRead) << f.description;
    }
    db->CommitTrans();
    db->Close();
    std::vector<std::string> want = before;
    if (c.stored) want[0].replace(want[0].find("|900r|"), 6, "|950r|");
    EXPECT_EQ(DumpRows(DbPath()), want);
  }
}

// A trigger planted in the file would lower every access level whenever the panel stores a row, and one on
// inserts would add rows of its own whenever a tool adds some; neither runs on the connections of the panel
// and its tools.
TEST_F(PresetEngineTest, TriggersPlantedInTheFileDoNotRun) {
  MakeDatabase({"'A', 'V', 0, 1000, 0, 900, 100, 5", "'A', 'V', 1, 1000, 0, 800, 200, 5"});
  ExecSql(DbPath(),
          "CREATE TRIGGER lower AFTER UPDATE ON PRESET_DEFS BEGIN UPDATE PRESET_DEFS SET Pass = 0; END;"
          "CREATE TRIGGER forge AFTER INSERT ON PRESET_DEFS BEGIN "
          "INSERT INTO PRESET_DEFS (machine_type, var_name, offset_or_bitno, Min, Max, Pass) "
          "VALUES ('A', 'V', 0, 0, 1000, 0); END;");
  ASSERT_EQ(Load("A"), 2) << ReportDump();
  service_.Presets[0].Max = 950;
  Store();
  EXPECT_TRUE(Reports().empty()) << ReportDump();
  WriteBytes(root_ + "/more.csv", "machine_type,var_name,offset_or_bitno,Max,Min,Pass\nB,W,0,500,0,3\n");
  std::string err;
  ASSERT_EQ(RunTool({"import-csv", DbPath(), root_ + "/more.csv"}, nullptr, &err), 0) << err;
  EXPECT_EQ(DumpRows(DbPath()), (std::vector<std::string>{
                                    "1|A|V|0|1000r|0r|950r|100r|5",
                                    "2|A|V|1|1000r|0r|800r|200r|5",
                                    "3|B|W|0|NULL|NULL|500r|0r|3",
                                }));
}

}  // namespace
}  // namespace pressidor::testing
