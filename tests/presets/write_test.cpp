// Writing the held presets back into a real SQLite file: only what changed, only where the row still holds what
// was loaded, all or nothing.

#include <sqlite3.h>

#include <functional>

#include "platform/sqlite/preset_file.h"
#include "tests/presets/preset_fixture.h"

namespace pressidor::testing {
namespace {

class PresetWriteTest : public PresetTest {
 protected:
  // Machine A's three rows (keys 1, 3 and 4) beside a row of B.
  void SetUp() override {
    MakeDatabase({
        "'A', 'V1', 0, 1000, 0, 900, 100, 1",
        "'B', 'V1', 0, 1000, 0, 900, 100, 1",
        "'A', 'V1', 1, 1000, 0, 800, 200, 2",
        "'A', 'V2', 0, 0, -100, -10, -90, 3",
    });
    ASSERT_EQ(Load("A"), 3);
  }

  PresetDef& Held(int k) { return service_.Presets[static_cast<std::size_t>(k - 1)]; }

  // New bounds and levels for every held row: row k gets Max 10 k + 0.5, Min k, Pass k. The absolute range,
  // the element and the name change too, and are never written.
  void ChangeAll() {
    for (int k = 1; k <= service_.PresetCount; ++k) {
      PresetDef& d = Held(k);
      d.Max = 10 * k + 0.5;
      d.Min = k;
      d.Pass = static_cast<std::int16_t>(k);
      d.AbsMin = -1000;
      d.AbsMax = 1000 * k;
      d.OffsetOrBitNo = static_cast<std::int16_t>(10 + k);
      d.VarName = "renamed";
    }
  }

  WriteBack Store(const std::string& filter = "alle") {
    return INI_Datenbank_Schreiben(service_, global_, kDatabaseName, filter);
  }

  const std::vector<std::string> kLoaded = {
      "1|A|V1|0|1000r|0r|900r|100r|1",
      "2|B|V1|0|1000r|0r|900r|100r|1",
      "3|A|V1|1|1000r|0r|800r|200r|2",
      "4|A|V2|0|0r|-100r|-10r|-90r|3",
  };
};

TEST_F(PresetWriteTest, StoresOnlyTheChangedColumnsOfTheChangedRows) {
  Held(1).Max = 950;
  Held(3).Pass = 5;
  Held(3).AbsMin = -5;  // not the technician's to change: never written
  EXPECT_EQ(Store(), WriteBack::Stored);
  EXPECT_TRUE(Reports().empty()) << ReportDump();
  EXPECT_EQ(DumpRows(DbPath()), (std::vector<std::string>{
                                    "1|A|V1|0|1000r|0r|950r|100r|1",
                                    "2|B|V1|0|1000r|0r|900r|100r|1",
                                    "3|A|V1|1|1000r|0r|800r|200r|2",
                                    "4|A|V2|0|0r|-100r|-10r|-90r|5",
                                }));
  // The rows now hold what was written, and the next change is expected against that.
  Held(1).Max = 960;
  EXPECT_EQ(Store(), WriteBack::Stored);
  EXPECT_TRUE(Reports().empty()) << ReportDump();
  EXPECT_EQ(DumpRows(DbPath())[0], "1|A|V1|0|1000r|0r|960r|100r|1");
}

TEST_F(PresetWriteTest, AFilterWritesOnlyRowsOfThatNameInAnyLetterCase) {
  ChangeAll();
  Held(3).VarName = "V2";
  EXPECT_EQ(Store("v2"), WriteBack::Stored);
  EXPECT_TRUE(Reports().empty()) << ReportDump();
  std::vector<std::string> expected = kLoaded;
  expected[3] = "4|A|V2|0|0r|-100r|30.5r|3r|3";
  EXPECT_EQ(DumpRows(DbPath()), expected);
}

TEST_F(PresetWriteTest, NothingHeldWritesNothing) {
  service_.PresetCount = 0;
  const std::string before = FileBytes(DbPath());
  EXPECT_EQ(Store(), WriteBack::Stored);
  EXPECT_TRUE(Reports().empty()) << ReportDump();
  EXPECT_EQ(FileBytes(DbPath()), before);
}

// Another panel or tool wrote between our load and our write-back. What it changed in a row we did not change
// stands beside ours; where it changed, removed or replaced a row we changed, nothing of ours is stored.
TEST_F(PresetWriteTest, AnotherWritersChangeIsNeverWrittenOver) {
  struct Case {
    const char* name;
    std::function<void(PresetWriteTest&)> meanwhile;
    WriteBack result;
    double number;  // of the one report; 0 for none
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"another row's Pass raised",
       [](PresetWriteTest& t) { ExecSql(t.DbPath(), "UPDATE PRESET_DEFS SET Pass = 5 WHERE id = 3"); },
       WriteBack::Stored,
       0,
       {"1|A|V1|0|1000r|0r|950r|100r|1", "2|B|V1|0|1000r|0r|900r|100r|1", "3|A|V1|1|1000r|0r|800r|200r|5",
        "4|A|V2|0|0r|-100r|-10r|-90r|3"}},
      {"the same row's Pass raised",
       [](PresetWriteTest& t) { ExecSql(t.DbPath(), "UPDATE PRESET_DEFS SET Pass = 5 WHERE id = 1"); },
       WriteBack::ChangedElsewhere,
       3197,
       {"1|A|V1|0|1000r|0r|900r|100r|5", "2|B|V1|0|1000r|0r|900r|100r|1", "3|A|V1|1|1000r|0r|800r|200r|2",
        "4|A|V2|0|0r|-100r|-10r|-90r|3"}},
      {"the row deleted",
       [](PresetWriteTest& t) { ExecSql(t.DbPath(), "DELETE FROM PRESET_DEFS WHERE id = 1"); },
       WriteBack::ChangedElsewhere,
       3167,
       {"2|B|V1|0|1000r|0r|900r|100r|1", "3|A|V1|1|1000r|0r|800r|200r|2", "4|A|V2|0|0r|-100r|-10r|-90r|3"}},
      {"the row given to another machine",
       [](PresetWriteTest& t) { ExecSql(t.DbPath(), "UPDATE PRESET_DEFS SET machine_type = 'C' WHERE id = 1"); },
       WriteBack::ChangedElsewhere,
       3197,
       {"1|C|V1|0|1000r|0r|900r|100r|1", "2|B|V1|0|1000r|0r|900r|100r|1", "3|A|V1|1|1000r|0r|800r|200r|2",
        "4|A|V2|0|0r|-100r|-10r|-90r|3"}},
      {"the database made anew, key 1 now machine B's",
       [](PresetWriteTest& t) {
         WriteBytes(t.root_ + "/other.csv",
                    "machine_type,var_name,offset_or_bitno,abs_max,abs_min,Max,Min,Pass\nB,V1,0,1000,0,500,0,0\n");
         ASSERT_EQ(RunTool({"create", "--replace", t.DbPath(), t.root_ + "/other.csv"}), 0);
       },
       WriteBack::ChangedElsewhere,
       3197,
       {"1|B|V1|0|1000r|0r|500r|0r|0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(DbPath());
    SetUp();
    Held(1).Max = 950;
    c.meanwhile(*this);
    ClearReports();
    EXPECT_EQ(Store(), c.result);
    if (c.number == 0) {
      EXPECT_TRUE(Reports().empty()) << ReportDump();
    } else {
      ASSERT_EQ(Reports().size(), 1u) << ReportDump();
      EXPECT_EQ(Reports()[0].procedure, "INI_Datenbank_Schreiben");
      EXPECT_EQ(Reports()[0].number, c.number) << Reports()[0].description;
      EXPECT_NE(Reports()[0].description.find("nothing of the write-back is stored"), std::string::npos)
          << Reports()[0].description;
    }
    EXPECT_EQ(DumpRows(DbPath()), c.expected);
  }
}

// A row that cannot be found or stored is reported, and the rows changed with it are not stored either: a
// write-back is taken whole or not at all.
TEST_F(PresetWriteTest, ARowThatFailsStoresNothing) {
  struct Case {
    const char* name;
    std::function<void(PresetTest&)> arrange;
    double number;
    std::vector<std::string> extra;  // rows the case added
  };
  const std::vector<Case> cases = {
      {"no bookmark", [](PresetTest& t) { t.service_.Presets[1].Bookmark = Value(); }, 3159, {}},
      {"the engine refuses the row",
       [](PresetTest& t) {
         // Row 3's new Max collides with a row of another machine under a unique index.
         t.Insert("'C', 'W', 0, 0, 0, 20.5, 0, 0", "9");
         ExecSql(t.DbPath(), "CREATE UNIQUE INDEX guard ON PRESET_DEFS (Max) WHERE id >= 3");
       },
       3146,
       {"9|C|W|0|0r|0r|20.5r|0r|0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(DbPath());
    SetUp();
    ChangeAll();
    c.arrange(*this);
    ClearReports();
    EXPECT_EQ(Store(), WriteBack::NotStored);
    ASSERT_EQ(Reports().size(), 1u) << ReportDump();
    EXPECT_EQ(Reports()[0].procedure, "INI_Datenbank_Schreiben");
    EXPECT_EQ(Reports()[0].number, c.number) << Reports()[0].description;
    std::vector<std::string> expected = kLoaded;
    expected.insert(expected.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(DumpRows(DbPath()), expected);
  }
}

// A row with a field that failed to load holds an older row's value there (a Pass of 0 would open the gauge to
// every operator for good): it is not written back, and the other rows are.
TEST_F(PresetWriteTest, ARowNotReadWholeKeepsItsStoredValues) {
  ExecSql(DbPath(), "UPDATE PRESET_DEFS SET Pass = NULL WHERE id = 3");
  ASSERT_EQ(Load("A"), 3);
  ASSERT_FALSE(Held(2).Loaded);
  ChangeAll();
  ClearReports();
  EXPECT_EQ(Store(), WriteBack::Stored);
  ASSERT_EQ(Reports().size(), 1u) << ReportDump();
  EXPECT_EQ(Reports()[0].procedure, "INI_Datenbank_Schreiben");
  EXPECT_NE(Reports()[0].description.find("Preset row 2 ('renamed', element 12) was not read whole"), std::string::npos)
      << ReportDump();
  EXPECT_EQ(DumpRows(DbPath()), (std::vector<std::string>{
                                    "1|A|V1|0|1000r|0r|10.5r|1r|1",
                                    "2|B|V1|0|1000r|0r|900r|100r|1",
                                    "3|A|V1|1|1000r|0r|800r|200r|NULL",
                                    "4|A|V2|0|0r|-100r|30.5r|3r|3",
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
  EXPECT_EQ(Store(), WriteBack::NotStored);
  EXPECT_EQ(DumpRows(DbPath()), before);
  ASSERT_GE(Reports().size(), 1u) << ReportDump();
}

TEST_F(PresetWriteTest, ACommitThatFailsIsReportedAndTheFileStaysAsItWas) {
  // A second panel in the middle of reading keeps its shared lock; our commit waits, then gives up.
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(DbPath().c_str(), &reader), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM PRESET_DEFS;", nullptr, nullptr, nullptr), SQLITE_OK);
  const std::vector<std::string> before = DumpRows(DbPath());
  ChangeAll();
  EXPECT_EQ(Store(), WriteBack::NotStored);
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
  EXPECT_EQ(Store(), WriteBack::Stored);
  EXPECT_TRUE(Reports().empty()) << ReportDump();
  EXPECT_EQ(DumpRows(DbPath()), (std::vector<std::string>{
                                    "1|A|V1|0|1000r|0r|10.5r|1r|1",
                                    "3|A|V1|1|1000r|0r|20.5r|2r|2",
                                    "4|A|V2|0|0r|-100r|30.5r|3r|3",
                                }));
}

}  // namespace
}  // namespace pressidor::testing
