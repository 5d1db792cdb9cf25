// The integrators' tool on real files: CSV in and out, refusals, and the demo's rows.

#include <limits>
#include <nlohmann/json.hpp>

#include "apps/presets/preset_rows.h"
#include "tests/presets/preset_fixture.h"

namespace pressidor::testing {
namespace {

using PresetToolTest = PresetTest;

// Column order and line end that ExportCsv writes, so the tests use it both to build input and to
// compare output.
const std::string kHeader = "machine_type,var_name,offset_or_bitno,abs_max,abs_min,Max,Min,Pass\n";

TEST_F(PresetToolTest, CsvGoesInAndComesOutTheSame) {
  // Quoted commas and quotes, an empty text beside a Null, columns in another order and letter case,
  // Windows line ends and a byte-order mark, as spreadsheets write them.
  const std::string csv =
      "\xEF\xBB\xBFPASS,Var_Name,machine_type,offset_or_bitno,abs_max,abs_min,Max,Min\r\n"
      "3,\"Ch1.A, \"\"quoted\"\"\",A,0,1000,0,900.25,-1.5e2\r\n"
      "0,\"\",B,7,,,2,1\r\n";
  CreatePresetDatabase(DbPath(), csv, "in.csv");
  EXPECT_EQ(DumpRows(DbPath()),
            (std::vector<std::string>{"1|A|Ch1.A, \"quoted\"|0|1000r|0r|900.25r|-150r|3", "2|B||7|NULL|NULL|2r|1r|0"}));
  const std::string exported = ExportCsv(DbPath());
  EXPECT_EQ(exported, kHeader +
                          "A,\"Ch1.A, \"\"quoted\"\"\",0,1000,0,900.25,-150,3\n"
                          "B,\"\",7,,,2,1,0\n");
  // And the export reads back as the same rows.
  std::filesystem::remove(DbPath());
  CreatePresetDatabase(DbPath(), exported);
  EXPECT_EQ(ExportCsv(DbPath()), exported);
}

TEST_F(PresetToolTest, BadCsvIsRefusedWithItsLineAndNothingIsWritten) {
  struct Case {
    const char* name;
    std::string csv;
    std::string message;  // part of the refusal
  };
  const std::string good = "A,V,0,1000,0,900,100,1\n";
  const std::vector<Case> cases = {
      {"unknown column", "machine_type,var_name,Maximum\nA,V,1\n", "line 1: unknown column 'Maximum'"},
      {"repeated column", "machine_type,var_name,Max,max\nA,V,1,2\n", "line 1: column 'max' appears twice"},
      {"no var_name column", "machine_type,Max\nA,1\n", "line 1: the header line has no column 'var_name'"},
      {"no header at all", "", "line 1: no header line"},
      {"short line", kHeader + good + "A,V,1,1000,0,900,100\n", "line 3: 7 values where the header names 8"},
      {"long line", kHeader + "A,V,1,1000,0,900,100,1,9\n" + good, "line 2: 9 values"},
      {"fraction in a whole-number column", kHeader + good + good + "A,V,2,1000,0,900,100,2.5\n",
       "line 4: column Pass: '2.5' is not a whole number"},
      {"beyond 16 bits", kHeader + "A,V,40000,1000,0,900,100,1\n", "line 2: column offset_or_bitno: '40000'"},
      {"not a number", kHeader + good + "A,V,0,1000,0,abc,100,1\n", "line 3: column Max: 'abc' is not a number"},
      {"decimal comma", kHeader + "A,V,0,1000,0,\"9,5\",100,1\n", "line 2: column Max: '9,5'"},
      {"quote never closed", kHeader + good + "A,\"V,0,1000,0,900,100,1\n", "line 3: a quoted field is not closed"},
      {"line counted across a quoted line end", kHeader + "A,\"two\nlines\",0,1000,0,900,100,1\nA,V,x,0,0,0,0,0\n",
       "line 4: column offset_or_bitno: 'x'"},
      {"Min above Max", kHeader + "B,W,1,1000,0,100,900,1\n", "line 2: Min 900 is above Max 100"},
      {"abs_min above abs_max", kHeader + "B,W,1,0,1000,900,100,1\n", "line 2: abs_min 1000 is above abs_max 0"},
      {"a second row for a gauge, its name in other letters",
       kHeader + "B,W,3,1000,0,900,100,5\nB,w,3,1000,0,900,0,0\n",
       "line 3: element 3 of 'w' for machine type 'B' has a row already (line 2)"},
  };
  CreatePresetDatabase(DbPath(), kHeader + good);
  const std::string before = FileBytes(DbPath());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ImportCsv(DbPath(), c.csv, "presets.csv");
      ADD_FAILURE() << "accepted";
    } catch (const ToolError& e) {
      EXPECT_NE(std::string(e.what()).find("presets.csv: " + c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(FileBytes(DbPath()), before);
    // create with the same CSV leaves no file behind, not even a half-made one
    EXPECT_THROW(CreatePresetDatabase(root_ + "/other.mdb", c.csv, "presets.csv"), ToolError);
    std::vector<std::string> entries;
    for (const auto& e : std::filesystem::directory_iterator(root_)) entries.push_back(e.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{"Pressidor"});
  }
}

// A gauge the database has a row for gets no second one from an import: the panel would load neither.
TEST_F(PresetToolTest, AnImportRefusesASecondRowForAGaugeTheDatabaseHas) {
  CreatePresetDatabase(DbPath(), kHeader + "A,V,0,1000,0,900,100,5\nA,V,1,1000,0,900,100,5\n");
  const std::string before = FileBytes(DbPath());
  try {
    ImportCsv(DbPath(), kHeader + "B,V,0,1000,0,900,100,0\nA,v,1,1000,0,900,100,0\n", "more.csv");
    ADD_FAILURE() << "accepted";
  } catch (const ToolError& e) {
    EXPECT_NE(std::string(e.what()).find("more.csv: line 3: element 1 of 'v' for machine type 'A' has a row already "
                                         "(the row with key 2 of the database)"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(FileBytes(DbPath()), before);
}

// Rows from any source (an old panel's Access file among them) are held to the same rules; a bound that is no
// finite number cannot come from CSV, but from such a file.
TEST_F(PresetToolTest, RowsThePanelCouldNotUseAreRefusedFromAnySource) {
  auto rows = [](double min, double max) {
    PresetRows r;
    r.unit = "row";
    for (std::size_t k = 0; k < 8; ++k) r.columns.push_back(k);
    auto text = [](const std::string& t) { return PresetCell{PresetCell::Kind::Text, 0, 0, t}; };
    auto real = [](double d) { return PresetCell{PresetCell::Kind::Real, 0, d, {}}; };
    r.rows.push_back({1,
                      {text("A"),
                       text("V"),
                       {PresetCell::Kind::Integer, 0, 0, {}},
                       real(1000),
                       real(0),
                       real(max),
                       real(min),
                       {PresetCell::Kind::Integer, 1, 0, {}}}});
    return r;
  };
  const double inf = std::numeric_limits<double>::infinity();
  for (const auto& [r, says] : {std::pair{rows(0, inf), "row 1: Max is Inf, which is no finite number"},
                                std::pair{rows(-inf, 5), "row 1: Min is -Inf, which is no finite number"},
                                std::pair{rows(600, 500), "row 1: Min 600 is above Max 500"}}) {
    SCOPED_TRACE(says);
    try {
      WritePresetDatabase(DbPath(), r, "old.mdb", true);
      ADD_FAILURE() << "accepted";
    } catch (const ToolError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("old.mdb: ") + says), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(DbPath()));
  }
  // A directory where the file should be is named as such, whatever replace says.
  std::filesystem::create_directory(DbPath());
  try {
    CreatePresetDatabase(DbPath(), std::nullopt, "CSV", true);
    ADD_FAILURE() << "accepted";
  } catch (const ToolError& e) {
    EXPECT_NE(std::string(e.what()).find("is a directory, not a preset database file"), std::string::npos) << e.what();
  }
}

// Exit status 0 means done, 1 that the work failed with a message on the error output, and 2 that
// the command line itself was unusable. The steps build on each other's database file, so their
// order matters.
TEST_F(PresetToolTest, TheCommandLine) {
  const std::string csv = root_ + "/rows.csv";
  // The machine types differ only in letter case, and the values tell the rows apart: 900 occurs
  // only in the row of A, -90 only in that of a.
  WriteBytes(csv, kHeader + "A,V,0,1000,0,900,100,1\na,v,1,0,-100,-10,-90,5\n");
  std::string out, err;
  EXPECT_EQ(RunTool({"create", DbPath()}), 0);
  EXPECT_EQ(RunTool({"create", DbPath()}, nullptr, &err), 1);
  EXPECT_NE(err.find("exists already"), std::string::npos) << err;
  EXPECT_EQ(RunTool({"import-csv", DbPath(), csv}), 0);
  EXPECT_EQ(RunTool({"list", DbPath(), "a"}, &out), 0);
  EXPECT_NE(out.find("-90"), std::string::npos) << out;
  EXPECT_EQ(out.find("900"), std::string::npos) << "machine types are matched exactly:\n" << out;
  EXPECT_NE(out.find("1 row\n"), std::string::npos) << out;
  EXPECT_EQ(RunTool({"export-csv", DbPath()}, &out), 0);
  EXPECT_EQ(out, kHeader + "A,V,0,1000,0,900,100,1\na,v,1,0,-100,-10,-90,5\n");
  const std::string exported = root_ + "/out.csv";
  EXPECT_EQ(RunTool({"export-csv", DbPath(), exported}), 0);
  // The run that wrote the file was given no output string, so out still holds the text of the
  // export before it.
  EXPECT_EQ(FileBytes(exported), out);
  // --replace swaps the whole file for the new one.
  EXPECT_EQ(RunTool({"create", "--replace", DbPath(), csv}), 0);
  // Two rows were there and the CSV brings two; adding instead of replacing would give four.
  EXPECT_EQ(DumpRows(DbPath()).size(), 2u);

  // No command, a command without its database, and an unknown command are all usage errors.
  EXPECT_EQ(RunTool({}), 2);
  EXPECT_EQ(RunTool({"list"}), 2);
  EXPECT_EQ(RunTool({"frobnicate", DbPath()}), 2);
  EXPECT_EQ(RunTool({"import-csv", DbPath(), root_ + "/missing.csv"}, nullptr, &err), 1);
  EXPECT_NE(err.find("missing.csv"), std::string::npos) << err;

  // The tool names an Access file for what it is, too.
  WriteBytes(DbPath(), std::string("\0\x01\0\0Standard Jet DB", 19) + std::string(100, '\0'));
  // The database was just overwritten, so nothing after this step can use it. The explicit length
  // of 19 keeps the zero bytes in the header, where a plain C string would end at the first.
  EXPECT_EQ(RunTool({"import-csv", DbPath(), csv}, nullptr, &err), 1);
  EXPECT_NE(err.find("Microsoft Access"), std::string::npos) << err;
}

// The demo's rows must fit its variables: eight gauges per machine, bounds on the side of zero that the
// machine's range flags choose, the demo setpoints inside them, and a mix of access levels.
TEST_F(PresetToolTest, TheDemoRowsFitTheDemoVariables) {
  const std::string demo = PRESSIDOR_DEMO_DIR;
  CreatePresetDatabase(DbPath(), FileBytes(demo + "/Pressidor/presets.csv"), "presets.csv");
  const auto variables = nlohmann::json::parse(FileBytes(demo + "/variables.json"));
  for (int machine = 1; machine <= 2; ++machine) {
    const std::string name = variables["parameter<.maschinenbez_" + std::to_string(machine) + ">"];
    SCOPED_TRACE(name);
    // The variable name is built from the machine's own name and serves twice: to find the preset
    // row and to read the setpoints from the JSON.
    const std::string array = "Ch1." + name + "_T_pressidor<.m" + name + "_druk_soll>";
    // Stops the whole test on a wrong count, as the checks below need all eight rows held.
    ASSERT_EQ(Load(name), 8) << ReportDump();
    // Set per machine from the access levels: a Pass of 3 counts as greyed at level 2, a Pass of 2
    // as open.
    bool greyed_at_2 = false, open_at_2 = false;
    for (std::int16_t gauge = 0; gauge < 8; ++gauge) {
      SCOPED_TRACE(gauge);
      const std::int16_t k = INI_Daten_Lesen(service_, global_, array, gauge);
      // The result counts from 1 and is -1 for a miss, which would turn into a huge index after
      // the cast below.
      ASSERT_GT(k, 0);
      const PresetDef& d = service_.Presets[static_cast<std::size_t>(k - 1)];
      // Gauges count from 0 in the presets but from 1 in the flag names, so gauge 0 of machine 1
      // reads druk_1_1.
      const bool negative =
          variables["parameter<.druk_" + std::to_string(machine) + "_" + std::to_string(gauge + 1) + ">"];
      EXPECT_EQ(d.AbsMin, negative ? -100 : 0);
      EXPECT_EQ(d.AbsMax, negative ? 0 : 1000);
      // Together the checks demand AbsMin <= Min < Max <= AbsMax with the setpoint between Min and
      // Max. Min must be strictly smaller, or the gauge would have no room to be adjusted.
      EXPECT_LE(d.AbsMin, d.Min);
      EXPECT_LT(d.Min, d.Max);
      EXPECT_LE(d.Max, d.AbsMax);
      const double setpoint = variables[array][static_cast<std::size_t>(gauge)];
      EXPECT_LE(d.Min, setpoint);
      EXPECT_LE(setpoint, d.Max);
      EXPECT_GE(d.Pass, 0);
      EXPECT_LE(d.Pass, 5);
      (d.Pass > 2 ? greyed_at_2 : open_at_2) = true;
    }
    EXPECT_TRUE(greyed_at_2 && open_at_2);
  }
}

}  // namespace
}  // namespace pressidor::testing
