// Files that are no usable preset database: each is reported with a description naming the file, loads
// nothing and is written to not at all.

#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>

#include "tests/presets/preset_fixture.h"

namespace pressidor::testing {
namespace {

// Each test starts from the same state: SetUp loads two rows of machine A from a good file,
// changes them only in memory, and keeps the file's bytes in good_. The test then breaks, removes
// or locks the file at DbPath(), calls Store() and Load(), and judges them by the collected
// reports and by the bytes on disk. Where both calls are tried on an unusable file, the order
// matters, because a failing Load sets PresetCount to 0 and with it drops the rows a write-back
// would need. ClearReports() between the calls ties each report to the call that made it.
class PresetBadFileTest : public PresetTest {
 protected:
  // A good file, loaded so the held rows have real bookmarks to write back.
  void SetUp() override {
    MakeDatabase({"'A', '" + kVarA + "', 0, 1000, 0, 900, 100, 1", "'A', '" + kVarA + "', 1, 1000, 0, 800, 50, 2"});
    ASSERT_EQ(Load("A"), 2);
    // 555 differs from both stored values, 900 and 800, so a write-back that got through would
    // change the file's bytes. good_ is taken from the file, which still holds 900 and 800.
    for (int k = 0; k < 2; ++k) service_.Presets[static_cast<std::size_t>(k)].Max = 555;
    good_ = FileBytes(DbPath());
  }
  std::string good_;
};

struct BadFile {
  const char* name;
  // Turns the good file already lying at path into the bad one; good carries the same bytes for
  // cases that build on them.
  std::function<void(const std::string& path, const std::string& good)> make;
  std::vector<std::string> in_description;  // besides the path
  // Expected in the report of the write-back and of the load alike; 0 would skip both checks.
  double number;
};

// Puts the engine's name at byte 4, behind four leading bytes, and pads with zeros. The explicit
// length 4 is needed because the literal begins with a NUL, at which a plain C string would end.
std::string AccessHeader(const char* engine) {
  std::string bytes("\0\x01\0\0", 4);
  bytes += engine;
  bytes += std::string(2048, '\0');
  return bytes;
}

TEST_F(PresetBadFileTest, IsReportedAndLoadsAndWritesNothing) {
  const std::vector<BadFile> cases = {
      {"empty file", [](const std::string& p, const std::string&) { WriteBytes(p, ""); }, {"empty"}, 3343},
      {"damaged file",
       [](const std::string& p, const std::string&) { WriteBytes(p, std::string(4096, '\x5a')); },
       {"damaged or not an SQLite database"},
       3343},
      {"damaged schema",
       [](const std::string& p, const std::string& good) {
         std::string bytes = good;
         // The first 100 bytes are SQLite's file header and stay intact, so the file still passes
         // for a database; the schema's page behind them is what gets overwritten.
         for (std::size_t i = 100; i < 4096 && i < bytes.size(); ++i) bytes[i] = '\x7f';
         WriteBytes(p, bytes);
       },
       {"damaged"},
       3343},
      {"Access (Jet) database",
       [](const std::string& p, const std::string&) { WriteBytes(p, AccessHeader("Standard Jet DB")); },
       {"Microsoft Access", "Standard Jet DB", "pressidor-presets import-mdb OLD.mdb"},
       3343},
      {"Access (ACE) database",
       [](const std::string& p, const std::string&) { WriteBytes(p, AccessHeader("Standard ACE DB")); },
       {"Microsoft Access", "Standard ACE DB"},
       3343},
      {"no table",
       [](const std::string& p, const std::string&) {
         // The good file has to go first, or its PRESET_DEFS would still be there beside the new
         // table.
         std::filesystem::remove(p);
         ExecSql(p, "CREATE TABLE other (x)", true);
       },
       {"no table PRESET_DEFS"},
       3078},
      {"a view in place of the table",
       [](const std::string& p, const std::string&) {
         // The view returns the same rows under the same name, so a plain SELECT would succeed;
         // only a look at the object's type tells the two apart.
         ExecSql(p, "ALTER TABLE PRESET_DEFS RENAME TO t; CREATE VIEW PRESET_DEFS AS SELECT * FROM t");
       },
       {"PRESET_DEFS", "is a view, not a table"},
       3078},
      {"table without a column",
       [](const std::string& p, const std::string&) { ExecSql(p, "ALTER TABLE PRESET_DEFS DROP COLUMN Pass"); },
       {"no column 'Pass'"},
       3265},
      {"read-only file",
       [](const std::string& p, const std::string&) { ::chmod(p.c_str(), 0444); },
       {"read-only"},
       3051},
      {"a directory",
       [](const std::string& p, const std::string&) {
         std::filesystem::remove(p);
         std::filesystem::create_directory(p);
       },
       {"is a directory"},
       3024},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all rather than remove, so that whatever a case left at the path, a directory
    // included, makes way for a fresh copy of the good file.
    std::filesystem::remove_all(DbPath());
    WriteBytes(DbPath(), good_);
    c.make(DbPath(), good_);
    // Taken after make, since the write-back must preserve the bad file as it is, not the good
    // one. A directory has no bytes to compare and gets an empty string.
    const std::string before = std::filesystem::is_regular_file(DbPath()) ? FileBytes(DbPath()) : "";
    // The previous case ended with a failed Load that set this to 0; the two held rows must count
    // again for Store to have something to write.
    service_.PresetCount = 2;
    ClearReports();

    Store();
    ASSERT_EQ(Reports().size(), 1u) << ReportDump();
    EXPECT_EQ(Reports()[0].procedure, "INI_Datenbank_Schreiben");
    // False for the directory case, which therefore skips the byte comparison and the check for
    // the path.
    if (std::filesystem::is_regular_file(DbPath())) {
      EXPECT_EQ(FileBytes(DbPath()), before) << "the file was written to";
      EXPECT_NE(Reports()[0].description.find(DbPath()), std::string::npos) << Reports()[0].description;
    }
    for (const std::string& s : c.in_description)
      EXPECT_NE(Reports()[0].description.find(s), std::string::npos) << Reports()[0].description;
    if (c.number != 0) {
      EXPECT_EQ(Reports()[0].number, c.number);
    }

    ClearReports();
    EXPECT_EQ(Load("A"), 0);
    EXPECT_EQ(service_.PresetCount, 0);
    ASSERT_EQ(Reports().size(), 1u) << ReportDump();
    EXPECT_EQ(Reports()[0].procedure, "INI_Datenbank_Einlesen");
    if (c.number != 0) {
      EXPECT_EQ(Reports()[0].number, c.number);
    }
    ::chmod(DbPath().c_str(), 0644);
  }
}

TEST_F(PresetBadFileTest, AMissingFileIsAnnouncedAndReported) {
  std::filesystem::remove(DbPath());
  messages_.texts.clear();
  EXPECT_EQ(Load("A"), 0);
  EXPECT_EQ(service_.PresetCount, 0);
  // Runs with PresetCount at 0 after the failed load, and must still announce and report the
  // missing file. That gives the same message twice, once for each call.
  Store();
  const std::string message = "File '" + DbPath() + "' can not be loaded !";
  EXPECT_EQ(messages_.texts, (std::vector<std::string>{message, message}));
  ASSERT_EQ(Reports().size(), 2u) << ReportDump();
  EXPECT_EQ(Reports()[0].procedure, "INI_Datenbank_Einlesen");
  EXPECT_EQ(Reports()[1].procedure, "INI_Datenbank_Schreiben");
  EXPECT_EQ(Reports()[0].number, 3024);
  EXPECT_FALSE(std::filesystem::exists(DbPath())) << "opening must not create the file";
}

// The file was damaged after the load, behind the machine's own rows: the write-back's walk meets the damaged
// page, and nothing is stored into the file, though the rows it would change still read.
TEST_F(PresetBadFileTest, ADamagedPageMetOnTheWayLeavesTheFileByteForByteAsItWas) {
  // Ten rows of more than 3000 bytes each come to some 30,000 bytes, so the table spreads over
  // several pages and its last one lies well behind A's two short rows.
  for (int k = 0; k < 10; ++k)
    Insert("'B', '" + std::string(3000, 'x') + "', " + DecimalText(k) + ", 1000, 0, 900, 100, 1");
  ASSERT_EQ(Load("A"), 2);
  // The load just before brought back the stored values, so the change is made again.
  for (int k = 0; k < 2; ++k) service_.Presets[static_cast<std::size_t>(k)].Max = 555;
  DamageLastTablePage(DbPath());
  const std::string damaged = FileBytes(DbPath());
  ClearReports();

  Store();
  EXPECT_EQ(FileBytes(DbPath()), damaged) << "the damaged file was written to";
  // Two reports from one Store: the first carries the database's own error, the second says what
  // that meant for the write-back.
  ASSERT_EQ(Reports().size(), 2u) << ReportDump();
  EXPECT_EQ(Reports()[0].number, 3343);
  EXPECT_NE(Reports()[0].description.find("malformed"), std::string::npos) << ReportDump();
  EXPECT_NE(Reports()[1].description.find("nothing is written back"), std::string::npos) << ReportDump();
  EXPECT_EQ(Reports()[1].procedure, "INI_Datenbank_Schreiben");

  ClearReports();
  // A's rows still load from their undamaged page, and Max is the file's 900, not the 555 that was
  // held.
  EXPECT_EQ(Load("A"), 2);
  EXPECT_EQ(service_.Presets[0].Max, 900);
}

// Another panel holds the file: one writing (exclusive lock) blocks both, one about to write (reserved lock)
// blocks only our write-back.
TEST_F(PresetBadFileTest, ALockedDatabaseIsReportedAfterAShortWait) {
  struct Case {
    const char* lock;
    bool load_works;
  };
  for (const Case& c : {Case{"BEGIN EXCLUSIVE", false}, Case{"BEGIN IMMEDIATE", true}}) {
    SCOPED_TRACE(c.lock);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
    // Both statements take their lock at once, without a write, so the other connection holds the
    // file without changing it.
    ASSERT_EQ(sqlite3_exec(other, c.lock, nullptr, nullptr, nullptr), SQLITE_OK);
    ClearReports();

    Store();
    ASSERT_EQ(Reports().size(), 1u) << ReportDump();
    EXPECT_EQ(Reports()[0].number, 3260);
    EXPECT_NE(Reports()[0].description.find("locked"), std::string::npos) << Reports()[0].description;
    ClearReports();
    // A reserved lock still admits readers, so under BEGIN IMMEDIATE both rows load without a
    // report; under BEGIN EXCLUSIVE the load gets 0 rows and one report.
    EXPECT_EQ(Load("A"), c.load_works ? 2 : 0);
    EXPECT_EQ(Reports().size(), c.load_works ? 0u : 1u) << ReportDump();

    // Releases the lock, which the next round needs before it can take its own.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(FileBytes(DbPath()), good_);
  }
}

}  // namespace
}  // namespace pressidor::testing
