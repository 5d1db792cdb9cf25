// Migration from the old panels' Access files, on the small Jet 4 files that tests/presets/access/ makes.

#include "apps/presets/access_import.h"

#include <cstdlib>

#include "tests/presets/preset_fixture.h"

namespace pressidor::testing {
namespace {

const std::string kAccessDir = PRESSIDOR_ACCESS_DIR;

class AccessImportTest : public PresetTest {
 protected:
  std::string NewPath() const { return root_ + "/new.sqlite"; }
};

TEST_F(AccessImportTest, GivesTheSameRowsAsItsCsvInTheSameOrder) {
  std::vector<std::string> notes;
  EXPECT_EQ(ImportAccessPresets(kAccessDir + "/presets.mdb", NewPath(), false, &notes), 18);
  EXPECT_EQ(notes, (std::vector<std::string>{"left out the columns the panel does not use: ID, Bemerkung"}));

  CreatePresetDatabase(DbPath(), FileBytes(kAccessDir + "/presets.csv"), "presets.csv");
  // The export writes every number with all the digits it needs, so equal text is equal bits; the dump
  // adds each value's stored type, so a Null, an integer and a real are told apart.
  EXPECT_EQ(ExportCsv(NewPath()), ExportCsv(DbPath()));
  EXPECT_EQ(DumpRows(NewPath()), DumpRows(DbPath()));

  const std::string csv = ExportCsv(NewPath());
  for (const char* row : {"A,Ch1.A_T_pressidor<.mA_druk_soll>,3,1000,0,500,50,3\n",  // rows stay in file order
                          "A,Ch1.A_T_pressidor<.mA_druk_soll>,4,1000,0,0.1,1e-07,4\n",
                          "A,Ch1.A_T_pressidor<.mA_druk_soll>,7,0,-100,-10,-90,\n",  // Null Pass
                          "Presse Ü,Ch1.Ü_T_pressidor<.mÜ_druk_soll>,0,1e+300,-1e+300,123456789.0123,-0.000123,32767\n",
                          ",,-32768,,,,,-1\n"})
    EXPECT_NE(csv.find(row), std::string::npos) << row << "\n" << csv;
  EXPECT_LT(csv.find(",3,1000,0,500"), csv.find(",0,1000,0,900")) << csv;
}

TEST_F(AccessImportTest, RefusesFilesItCannotTakeWholeAndWritesNothing) {
  const std::string damaged = root_ + "/damaged.mdb";
  {
    // The third row of the first data page points past the page's end: mdbtools would pass over it.
    std::string bytes = FileBytes(kAccessDir + "/presets.mdb");
    bytes[5 * 4096 + 14 + 2 * 2] = '\xff';
    bytes[5 * 4096 + 14 + 2 * 2 + 1] = '\x1f';
    WriteBytes(damaged, bytes);
  }
  const std::string truncated = root_ + "/truncated.mdb";
  WriteBytes(truncated, FileBytes(kAccessDir + "/presets.mdb").substr(0, 4096));
  CreatePresetDatabase(DbPath(), std::nullopt);

  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> message;  // parts of the refusal
  };
  const std::vector<Case> cases = {
      {"no table PRESET_DEFS", kAccessDir + "/other-table.mdb", {"has no table PRESET_DEFS", "its tables: PRESET_OLD"}},
      {"a column missing",
       kAccessDir + "/missing-column.mdb",
       {"has no column Pass",
        "it has: ID, machine_type, var_name, offset_or_bitno, Min, Max, abs_min, abs_max, "
        "Bemerkung"}},
      {"a text where a number belongs", kAccessDir + "/text-bounds.mdb", {"column Max", "of type Text"}},
      {"a row that cannot be read", damaged, {"holds 18 rows but only", "Compact and Repair"}},
      {"only the first page", truncated, {"cannot read the table list"}},
      {"an SQLite preset database", DbPath(), {"is not a Microsoft Access database"}},
      {"no such file", root_ + "/missing.mdb", {"Could not find the Access file"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    EXPECT_EQ(RunTool({"import-mdb", c.file, NewPath()}, nullptr, &err), 1);
    for (const std::string& part : c.message) EXPECT_NE(err.find(part), std::string::npos) << err;
    EXPECT_NE(err.find(c.file), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(NewPath()));
  }
}

TEST_F(AccessImportTest, KeepsAnExistingFileUnlessToldToReplaceIt) {
  CreatePresetDatabase(NewPath(), std::nullopt);
  std::string err;
  EXPECT_EQ(RunTool({"import-mdb", kAccessDir + "/presets.mdb", NewPath()}, nullptr, &err), 1);
  EXPECT_NE(err.find("exists already"), std::string::npos) << err;
  EXPECT_TRUE(DumpRows(NewPath()).empty());

  EXPECT_EQ(RunTool({"import-mdb", "--replace", kAccessDir + "/presets.mdb", NewPath()}, nullptr, &err), 0);
  EXPECT_NE(err.find("18 rows"), std::string::npos) << err;
  EXPECT_EQ(DumpRows(NewPath()).size(), 18u);

  EXPECT_EQ(RunTool({"import-mdb", kAccessDir + "/presets.mdb"}), 2);
}

// The committed files are what the generator beside them makes, so either can be trusted for the other.
TEST_F(AccessImportTest, TheGeneratorMakesTheCommittedFiles) {
  const std::string command = "python3 '" + kAccessDir + "/make_access_files.py' '" + root_ + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const char* name : {"presets.mdb", "other-table.mdb", "missing-column.mdb", "text-bounds.mdb"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(FileBytes(root_ + "/" + name) == FileBytes(kAccessDir + "/" + name));
  }
}

}  // namespace
}  // namespace pressidor::testing
