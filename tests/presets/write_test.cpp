// Writing the held presets back into a real SQLite file.

#include <sqlite3.h>

#include <functional>

#include "platform/sqlite/preset_file.h"
#include "tests/presets/preset_fixture.h"

namespace pressidor::testing {
namespace {

class PresetWriteTest : public PresetTest {
 protected:
  // Machine A's three rows (keys 1 to 3) between rows of B.
  void SetUp() override {
    MakeDatabase({
        "'A', 'V1', 0, 1000, 0, 900, 100, 1",
        "'B', 'V1', 0, 1000, 0, 900, 100, 1",
        "'A', 'V1', 1, 1000, 0, 800, 200, 2",
        "'A', 'V2', 0, 0, -100, -10, -90, 3",
    });
    ASSERT_EQ(Load("A"), 3);
  }

  // New values for every held row: row k gets Max 10 k, Min k, Pass k, bounds -1000 / 1000 k, offset 10 + k.
  void ChangeAll() {
    for (int k = 1; k <= service_.PresetCount; ++k) {
      PresetDef& d = service_.Presets[static_cast<std::size_t>(k - 1)];
      d.Max = 10 * k + 0.5;
      d.Min = k;
      d.Pass = static_cast<std::int16_t>(k);
      d.AbsMin = -1000;
      d.AbsMax = 1000 * k;
      d.OffsetOrBitNo = static_cast<std::int16_t>(10 + k);
    }
  }
};

TEST_F(PresetWriteTest, StoresAllSixColumnsOfEveryHeldRowInItsOwnRow) {
  ChangeAll();
  service_.Presets[0].VarName = "renamed";  // never written
  // Another tool changed row 3 since the load; "alle" writes it back all the same.
  ExecSql(DbPath(), "UPDATE PRESET_DEFS SET Max = 1, offset_or_bitno = 2.5 WHERE id = 4");
  Store();
  EXPECT_TRUE(Reports().empty()) << ReportDump();
  EXPECT_EQ(DumpRows(DbPath()), (std::vector<std::string>{
                                    "1|A|V1|11|1000r|-1000r|10.5r|1r|1",
                                    "2|B|V1|0|1000r|0r|900r|100r|1",
                                    "3|A|V1|12|2000r|-1000r|20.5r|2r|2",
                                    "4|A|V2|13|3000r|-1000r|30.5r|3r|3",
                                }));
}

TEST_F(PresetWriteTest, AFilterWritesOnlyRowsOfThatNameInAnyLetterCase) {
  ChangeAll();
  const std::vector<std::string> before = DumpRows(DbPath());
  Store("v2");
  EXPECT_TRUE(Reports().empty()) << ReportDump();
  std::vector<std::string> expected = before;
  expected[3] = "4|A|V2|13|3000r|-1000r|30.5r|3r|3";
  EXPECT_EQ(DumpRows(DbPath()), expected);
}

TEST_F(PresetWriteTest, NothingHeldWritesNothing) {
  service_.PresetCount = 0;
  const std::string before = FileBytes(DbPath());
  Store();
  EXPECT_TRUE(Reports().empty()) << ReportDump();
  EXPECT_EQ(FileBytes(DbPath()), before);
}

// A row that cannot be found or stored is reported; its values go nowhere else and the others are stored.
TEST_F(PresetWriteTest, ARowThatFailsIsReportedAndTheOthersAreStored) {
  struct Case {
    const char* name;
    std::function<void(PresetTest&)> arrange;
    double number;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"row deleted since the load",
       [](PresetTest& t) { ExecSql(t.DbPath(), "DELETE FROM PRESET_DEFS WHERE id = 3"); },
       3167,
       {"1|A|V1|11|1000r|-1000r|10.5r|1r|1", "2|B|V1|0|1000r|0r|900r|100r|1", "4|A|V2|13|3000r|-1000r|30.5r|3r|3"}},
      {"deleted and its key not given again",
       [](PresetTest& t) {
         ExecSql(t.DbPath(), "DELETE FROM PRESET_DEFS WHERE id = 4");
         t.Insert("'C', 'W', 0, 0, 0, 0, 0, 0");
       },
       3167,
       {"1|A|V1|11|1000r|-1000r|10.5r|1r|1", "2|B|V1|0|1000r|0r|900r|100r|1", "3|A|V1|12|2000r|-1000r|20.5r|2r|2",
        "5|C|W|0|0r|0r|0r|0r|0"}},
      {"no bookmark",
       [](PresetTest& t) { t.service_.Presets[1].Bookmark = Value(); },
       3159,
       {"1|A|V1|11|1000r|-1000r|10.5r|1r|1", "2|B|V1|0|1000r|0r|900r|100r|1", "3|A|V1|1|1000r|0r|800r|200r|2",
        "4|A|V2|13|3000r|-1000r|30.5r|3r|3"}},
      {"the engine refuses the row",
       [](PresetTest& t) {
         // Row 3's new Max collides with a row of another machine under a unique index.
         t.Insert("'C', 'W', 0, 0, 0, 20.5, 0, 0", "9");
         ExecSql(t.DbPath(), "CREATE UNIQUE INDEX guard ON PRESET_DEFS (Max) WHERE id >= 3");
       },
       3146,
       {"1|A|V1|11|1000r|-1000r|10.5r|1r|1", "2|B|V1|0|1000r|0r|900r|100r|1", "3|A|V1|1|1000r|0r|800r|200r|2",
        "4|A|V2|13|3000r|-1000r|30.5r|3r|3", "9|C|W|0|0r|0r|20.5r|0r|0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(DbPath());
    SetUp();
    ChangeAll();
    c.arrange(*this);
    ClearReports();
    Store();
    ASSERT_EQ(Reports().size(), 1u) << ReportDump();
    EXPECT_EQ(Reports()[0].procedure, "INI_Datenbank_Schreiben");
    EXPECT_EQ(Reports()[0].number, c.number) << Reports()[0].description;
    EXPECT_EQ(DumpRows(DbPath()), c.expected);
  }
}

// A row with a field that failed to load holds an older row's value there (a Pass of 0 would open the gauge to
// every operator for good): it is not written back, and the other rows are.
TEST_F(PresetWriteTest, ARowNotReadWholeKeepsItsStoredValues) {
  ExecSql(DbPath(), "UPDATE PRESET_DEFS SET Pass = NULL WHERE id = 3");
  ASSERT_EQ(Load("A"), 3);
  ASSERT_FALSE(service_.Presets[1].Loaded);
  ChangeAll();
  ClearReports();
  Store();
  ASSERT_EQ(Reports().size(), 1u) << ReportDump();
  EXPECT_EQ(Reports()[0].procedure, "INI_Datenbank_Schreiben");
  EXPECT_NE(Reports()[0].description.find("Preset row 2 ('V1', element 12) was not read whole"), std::string::npos)
      << ReportDump();
  EXPECT_EQ(DumpRows(DbPath()), (std::vector<std::string>{
                                    "1|A|V1|11|1000r|-1000r|10.5r|1r|1",
                                    "2|B|V1|0|1000r|0r|900r|100r|1",
                                    "3|A|V1|1|1000r|0r|800r|200r|NULL",
                                    "4|A|V2|13|3000r|-1000r|30.5r|3r|3",
                                }));
}

// A failure that undoes the whole transaction must not let the later rows be stored one by one.
TEST_F(PresetWriteTest, AFailureThatUndoesTheTransactionLeavesTheFileAsBefore) {
  // A constraint of the file that rolls back the transaction when row 3's new Max meets another row's.
  ExecSql(DbPath(),
          "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, machine_type TEXT, var_name TEXT, "
          "offset_or_bitno INTEGER, abs_max REAL, abs_min REAL, Max REAL, Min REAL, Pass INTEGER, "
          "UNIQUE (Max, Min, machine_type) ON CONFLICT ROLLBACK);"
          "INSERT INTO t SELECT * FROM PRESET_DEFS; INSERT INTO t VALUES (9, 'A', 'W', 0, 0, 0, 20.5, 2, 0);"
          "DROP TABLE PRESET_DEFS; ALTER TABLE t RENAME TO PRESET_DEFS;");
  const std::vector<std::string> before = DumpRows(DbPath());
  ChangeAll();
  Store();
  EXPECT_EQ(DumpRows(DbPath()), before);
  ASSERT_GE(Reports().size(), 2u) << ReportDump();
  EXPECT_NE(ReportDump().find("undone by an earlier failure"), std::string::npos) << ReportDump();
}

TEST_F(PresetWriteTest, ACommitThatFailsIsReportedAndTheFileStaysAsItWas) {
  // A second panel in the middle of reading keeps its shared lock; our commit waits, then gives up.
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(DbPath().c_str(), &reader), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM PRESET_DEFS;", nullptr, nullptr, nullptr), SQLITE_OK);
  const std::vector<std::string> before = DumpRows(DbPath());
  ChangeAll();
  Store();
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);

  ASSERT_EQ(Reports().size(), 1u) << ReportDump();
  EXPECT_EQ(Reports()[0].number, 3260);
  EXPECT_NE(Reports()[0].description.find("Could not store the changes"), std::string::npos) << ReportDump();
  EXPECT_EQ(DumpRows(DbPath()), before);
  EXPECT_FALSE(std::filesystem::exists(DbPath() + "-journal"));
}

TEST_F(PresetWriteTest, BookmarksFindTheirRowsAfterTheFileWasRebuilt) {
  // VACUUM rewrites the whole file; the key keeps naming the same preset.
  ExecSql(DbPath(), "DELETE FROM PRESET_DEFS WHERE machine_type = 'B'; VACUUM;");
  ChangeAll();
  Store();
  EXPECT_TRUE(Reports().empty()) << ReportDump();
  EXPECT_EQ(DumpRows(DbPath()), (std::vector<std::string>{
                                    "1|A|V1|11|1000r|-1000r|10.5r|1r|1",
                                    "3|A|V1|12|2000r|-1000r|20.5r|2r|2",
                                    "4|A|V2|13|3000r|-1000r|30.5r|3r|3",
                                }));
}

}  // namespace
}  // namespace pressidor::testing
