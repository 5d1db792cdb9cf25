// Loading one machine type's presets from a real SQLite file.

#include "platform/sqlite/preset_file.h"
#include "tests/presets/preset_fixture.h"

namespace pressidor::testing {
namespace {

using PresetLoadTest = PresetTest;

// The rows go in with keys 20, 12, 5 and 30; only 5 and 20 belong to A, so the load must return
// two elements, key 5 first. Nearly every column holds a different number, so two columns swapped
// while reading would show up in the checks below.
TEST_F(PresetLoadTest, TakesTheMachineRowsInKeyOrderWithEveryField) {
  MakeDatabase();
  // Keys given out of insertion order: the load follows the key, not the order rows were added.
  Insert("'A', '" + kVarA + "', 1, 1000, 0, 800.5, 200, 3", "20");
  // Key 12 lies between A's two keys: a load that let this row through would put it in element 1,
  // where key 20 is expected.
  Insert("'B', '" + kVarA + "', 0, 1000, 0, 1, 1, 1", "12");
  Insert("'A', '" + kVarA + "', 0, 950, 5, 900, 100, 0", "5");
  Insert("NULL, '" + kVarA + "', 0, 1, 1, 1, 1, 1", "30");

  ASSERT_EQ(Load("A"), 2) << ReportDump();
  EXPECT_EQ(service_.PresetCount, 2);
  EXPECT_TRUE(Reports().empty()) << ReportDump();

  const PresetDef& first = service_.Presets[0];
  EXPECT_EQ(sqlite::BookmarkKey(first.Bookmark), 5);
  EXPECT_EQ(first.VarName, kVarA);
  EXPECT_EQ(first.OffsetOrBitNo, 0);
  EXPECT_EQ(first.AbsMax, 950);
  EXPECT_EQ(first.AbsMin, 5);
  EXPECT_EQ(first.Max, 900);
  EXPECT_EQ(first.Min, 100);
  EXPECT_EQ(first.Pass, 0);
  const PresetDef& second = service_.Presets[1];
  EXPECT_EQ(sqlite::BookmarkKey(second.Bookmark), 20);
  EXPECT_EQ(second.OffsetOrBitNo, 1);
  EXPECT_EQ(second.Max, 800.5);
  EXPECT_EQ(second.Pass, 3);
}

// No ids are given, so the rows get keys 1 to 8 in the order listed, and each case names its
// expected rows by key.
TEST_F(PresetLoadTest, MatchesMachineTypeAndFilterExactly) {
  MakeDatabase({
      "'A', 'V1', 0, 0, 0, 0, 0, 0",    // key 1
      "'a', 'V1', 0, 0, 0, 0, 0, 0",    // key 2
      "'A ', 'V1', 0, 0, 0, 0, 0, 0",   // key 3
      "'A', 'v1', 1, 0, 0, 0, 0, 0",    // key 4
      "'A', 'Alle', 2, 0, 0, 0, 0, 0",  // key 5
      "'', 'V1', 0, 0, 0, 0, 0, 0",     // key 6
      "NULL, 'V1', 0, 0, 0, 0, 0, 0",   // key 7
      "'A', NULL, 3, 0, 0, 0, 0, 0",    // key 8
  });
  struct Case {
    const char* name;
    std::string machine, filter;
    std::vector<std::int64_t> keys;
  };
  // Only the lower-case "alle" switches the var_name filter off, and then even the row with a Null
  // name (key 8) is taken. Any other text is compared exactly, letter case included.
  const std::vector<Case> cases = {
      {"all rows of A", "A", "alle", {1, 4, 5, 8}},
      {"letter case of the machine counts", "a", "alle", {2}},
      {"no trimming of the machine", "A ", "alle", {3}},
      {"an empty machine type is not Null", "", "alle", {6}},
      {"Alle is a var_name, not the all-filter", "A", "Alle", {5}},
      {"var_name exactly", "A", "V1", {1}},
      {"var_name in other case", "A", "v1", {4}},
      {"unknown machine", "C", "alle", {}},
  };
  // Every case loads into the same service without a reset, so elements of earlier cases may still
  // stand behind the count. The count is therefore asserted before any element is compared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int16_t n = Load(c.machine, c.filter);
    ASSERT_EQ(n, static_cast<std::int16_t>(c.keys.size()));
    ASSERT_EQ(service_.PresetCount, n);
    for (std::size_t k = 0; k < c.keys.size(); ++k)
      EXPECT_EQ(sqlite::BookmarkKey(service_.Presets[k].Bookmark), c.keys[k]);
  }
}

// No row of the machine leaves every gauge without bounds: said once, naming the machine type.
TEST_F(PresetLoadTest, AMachineWithoutRowsGivesZeroAndLeavesOlderElements) {
  MakeDatabase({"'A', 'V1', 4, 0, 0, 10, 1, 2"});
  ASSERT_EQ(Load("A"), 1);
  EXPECT_EQ(Load("B"), 0);
  EXPECT_EQ(service_.PresetCount, 0);
  EXPECT_EQ(service_.Presets[0].OffsetOrBitNo, 4);  // still there, only hidden by the count
  // The log is not cleared between the two loads, so a single entry also proves that the load of A
  // reported nothing.
  ASSERT_EQ(Reports().size(), 1u) << ReportDump();
  EXPECT_EQ(Reports()[0].number, 3021);
  EXPECT_NE(Reports()[0].description.find("holds no rows of machine type 'B'"), std::string::npos) << ReportDump();
}

// One row whose one column holds a value of another type; the other columns are ordinary.
TEST_F(PresetLoadTest, ColumnValuesOfAnyStoredTypeFailOnlyTheirOwnField) {
  struct Case {
    const char* column;
    const char* stored;     // SQL literal
    double expected;        // the field afterwards; the old content when the field fails
    double failure_number;  // 0: no report
  };
  // 77 is what each numeric field holds before the load, so an expected 77 means the field was
  // left alone. Halves round to the even neighbour (2.5 gives 2, 3.5 gives 4, -2.5 gives -2), and
  // 32768 is the first value too large for a 16-bit field.
  const std::vector<Case> cases = {
      {"offset_or_bitno", "2.5", 2, 0},  // halves to the even neighbour
      {"offset_or_bitno", "3.5", 4, 0},
      {"offset_or_bitno", "-0.5", 0, 0},
      {"offset_or_bitno", "'6'", 6, 0},  // a number written as text
      {"offset_or_bitno", "'x7'", 77, 13},
      {"offset_or_bitno", "NULL", 77, 94},
      {"offset_or_bitno", "40000", 77, 6},
      {"offset_or_bitno", "X'07'", 77, 13},
      {"Pass", "-2.5", -2, 0},
      {"Pass", "32768", 77, 6},
      {"Pass", "NULL", 77, 94},
      {"abs_max", "'abc'", 77, 13},
      {"abs_min", "NULL", 77, 94},
      {"Max", "'12.25'", 12.25, 0},
      {"Min", "X'00'", 77, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " = " + c.stored);
    std::filesystem::remove(DbPath());
    MakeDatabase({"'A', 'V', 1, 1000, -100, 900, 100, 3"});
    // The literal is spliced in as SQL, not bound as text, so NULL and X'07' reach the column with
    // their own stored types. No WHERE is needed, as the table has one row.
    ExecSql(DbPath(), "UPDATE PRESET_DEFS SET " + std::string(c.column) + " = " + c.stored);
    // A reference to the element itself, so the checks after the load see what it wrote there.
    PresetDef& d = service_.Presets[0];
    d = PresetDef{};
    d.OffsetOrBitNo = d.Pass = 77;
    d.AbsMax = d.AbsMin = d.Max = d.Min = 77;
    // Starting from true, a case with a bad column passes only if the load itself clears the flag.
    d.Loaded = true;  // as an earlier load left it
    ClearReports();

    // A row with an unreadable field still counts as loaded; only its flag and the report tell of
    // the failure.
    ASSERT_EQ(Load("A"), 1);
    const std::string col = c.column;
    const double got = col == "offset_or_bitno" ? d.OffsetOrBitNo
                       : col == "Pass"          ? d.Pass
                       : col == "abs_max"       ? d.AbsMax
                       : col == "abs_min"       ? d.AbsMin
                       : col == "Max"           ? d.Max
                                                : d.Min;
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(d.Loaded, c.failure_number == 0);
    if (c.failure_number == 0) {
      EXPECT_TRUE(Reports().empty()) << ReportDump();
    } else {
      ASSERT_EQ(Reports().size(), 1u) << ReportDump();
      EXPECT_EQ(Reports()[0].number, c.failure_number);
      EXPECT_EQ(Reports()[0].procedure, "INI_Datenbank_Einlesen");
      EXPECT_NE(Reports()[0].description.find(c.column), std::string::npos) << Reports()[0].description;
    }
    // The rest of the row is read all the same.
    EXPECT_EQ(d.VarName, "V");
    // Max and Pass are checked here only when they are not the column under test, since their own
    // cases expect other values, such as 12.25 or -2.
    if (col != "Max") {
      EXPECT_EQ(d.Max, 900);
    }
    if (col != "Pass") {
      EXPECT_EQ(d.Pass, 3);
    }
  }
}

// Text follows the same rule as the numbers: a Null leaves the old content, clears the flag and is
// reported once, while the columns after it are still read.
TEST_F(PresetLoadTest, ANullVarNameKeepsTheOldNameAndReadsTheRest) {
  MakeDatabase({"'A', NULL, 5, 1000, 0, 900, 100, 3"});
  service_.Presets[0].VarName = "older";
  ASSERT_EQ(Load("A"), 1);
  EXPECT_EQ(service_.Presets[0].VarName, "older");
  EXPECT_EQ(service_.Presets[0].OffsetOrBitNo, 5);
  EXPECT_FALSE(service_.Presets[0].Loaded);
  ASSERT_EQ(Reports().size(), 1u) << ReportDump();
  EXPECT_EQ(Reports()[0].number, 94);
}

TEST_F(PresetLoadTest, MoreThan350RowsKeepsTheFirst350AndReportsOnce) {
  MakeDatabase();
  std::string sql = "BEGIN;";
  // Two rows more than fit. Each offset equals its place among A's rows, so element 349 must show
  // 349.
  for (int i = 0; i < 352; ++i) {
    sql +=
        "INSERT INTO PRESET_DEFS (machine_type, var_name, offset_or_bitno, abs_max, abs_min, Max, Min, Pass) "
        "VALUES ('A', 'V', " +
        std::to_string(i) + ", 0, 0, 0, 0, 0);";
    // Rows of B fall between those of A, 51 in all, so the limit has to count the machine's rows
    // and not the table's: A's 350th row has key 400.
    if (i % 7 == 0) sql += "INSERT INTO PRESET_DEFS (machine_type) VALUES ('B');";
  }
  ExecSql(DbPath(), sql + "COMMIT;");

  EXPECT_EQ(Load("A"), 350);
  EXPECT_EQ(service_.PresetCount, 350);
  EXPECT_EQ(service_.Presets[0].OffsetOrBitNo, 0);
  EXPECT_EQ(service_.Presets[349].OffsetOrBitNo, 349);
  ASSERT_EQ(Reports().size(), 1u) << ReportDump();
  EXPECT_EQ(Reports()[0].number, 9);
  EXPECT_EQ(Reports()[0].procedure, "INI_Datenbank_Einlesen");
  EXPECT_NE(Reports()[0].description.find("350"), std::string::npos);
}

TEST_F(PresetLoadTest, TwoRowsForOneGaugeAreBothLoadedAndTheLaterIsFound) {
  MakeDatabase({"'A', 'V', 3, 0, 0, 10, 0, 1", "'A', 'V', 3, 0, 0, 20, 0, 2"});
  ASSERT_EQ(Load("A"), 2);
  // The lookup ignores letter case, finding "V" by "v", and returns a position counted from 1,
  // hence the k - 1 below. Of two rows for the same gauge the later wins, here the one with Max
  // 20.
  const std::int16_t k = INI_Daten_Lesen(service_, global_, "v", 3);
  ASSERT_EQ(k, 2);
  EXPECT_EQ(service_.Presets[k - 1].Max, 20);
}

// Without an integer key column the bookmark carries SQLite's rowid, and the write-back must find
// its row again by it. The additional column must not disturb either direction.
TEST_F(PresetLoadTest, ATableWithoutIntegerKeyUsesTheRowid) {
  ExecSql(DbPath(),
          "CREATE TABLE PRESET_DEFS (machine_type TEXT, var_name TEXT, offset_or_bitno, abs_max, abs_min, "
          "Max, Min, Pass, extra TEXT);"
          "INSERT INTO PRESET_DEFS VALUES ('A', 'V', 0, 0, 0, 1, 0, 0, 'x');"
          "INSERT INTO PRESET_DEFS VALUES ('A', 'V', 1, 0, 0, 2, 0, 0, 'y');",
          true);
  ASSERT_EQ(Load("A"), 2) << ReportDump();
  EXPECT_EQ(sqlite::BookmarkKey(service_.Presets[1].Bookmark), 2);
  service_.Presets[1].Max = 42;
  Store();
  EXPECT_TRUE(Reports().empty()) << ReportDump();
  // Loading again replaces the values in memory, so the 42 below comes from the file, and the 1
  // shows that the neighbouring row was not touched.
  ASSERT_EQ(Load("A"), 2);
  EXPECT_EQ(service_.Presets[0].Max, 1);
  EXPECT_EQ(service_.Presets[1].Max, 42);
}

}  // namespace
}  // namespace pressidor::testing
