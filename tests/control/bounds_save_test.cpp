// Bounds and access levels on a real preset database that other panels and tools write too: a gauge loads only
// from one row of its own with bounds it can hold; the service dialog saves only what the technician changed,
// only where the row still holds what this page loaded, and nothing is in force that the file did not take.

#include <sys/stat.h>

#include <limits>
#include <optional>

#include "tests/control/page_fixture.h"

namespace pressidor {
namespace {

using testing_support::PageFixture;
using testing_support::PresetRow;
using testing_support::Row;

// Machine A's eight gauges, each 100 to 900 at level 1, gauge 2 (negative) -90 to -10.
std::vector<PresetRow> MachineA(double max = 900) {
  std::vector<PresetRow> rows;
  for (int i = 0; i < 8; ++i) rows.push_back(i == 1 ? Row("A", i, -90, -10, 1) : Row("A", i, 100, max, 1));
  return rows;
}

struct Dialog {
  std::optional<Value> min = {}, max = {}, pass = {};
};

struct BoundsSaveTest : PageFixture {
  // This panel's page at level 5 in service mode.
  Pressidor& Technician() {
    Set(names::kPasswort, Value::Integer(5));
    Pressidor& c = Create();
    ServiceMode(c);
    return c;
  }
  static void ServiceMode(Pressidor& c) {
    c.UserControl_Show();
    c.Fußzeile_TasteClick(4);
  }
  // The bounds dialog of the slot finished with the values given; the others stay as the page put them in.
  static void EditBounds(Pressidor& c, RecordingChild& dialog, int slot, const Dialog& d) {
    c.Sollwert_MouseDown(static_cast<std::int16_t>(slot));
    ASSERT_EQ(dialog.Property("Aktiv"), Value::Boolean(true)) << "slot " << slot;
    if (d.min) dialog.SetProperty("MinWert", *d.min);
    if (d.max) dialog.SetProperty("MaxWert", *d.max);
    if (d.pass) dialog.SetProperty("PassWert", *d.pass);
    c.IniEingabe_EingabeFertig();
  }
  void EditBounds(int slot, const Dialog& d) { EditBounds(*page, Child("IniEingabe"), slot, d); }
};

// A row the gauge cannot hold, or a second row for it, leaves the gauge not loaded (greyed even at level 5,
// no dialog) with one report naming the rows; the other gauges load.
TEST_F(BoundsSaveTest, AGaugeLoadsOnlyFromOneRowItCanHold) {
  struct Case {
    const char* name;
    const char* sql;
    int gauge;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"Max not finite", "UPDATE PRESET_DEFS SET Max = 1e999 WHERE id = 1", 1,
       "Preset row 1 of machine type 'A' (gauge 1): the bounds 100 to Inf are not finite"},
      {"Min not finite", "UPDATE PRESET_DEFS SET Min = -1e999 WHERE id = 3", 3, "are not finite"},
      {"Max far beyond the range", "UPDATE PRESET_DEFS SET Max = 1e308 WHERE id = 1", 1,
       "lie outside the gauge's range 0 to 1000"},
      {"Min above Max", "UPDATE PRESET_DEFS SET Min = 950 WHERE id = 4", 4, "the bounds 950 to 900 have Min above Max"},
      {"positive bounds on the negative gauge", "UPDATE PRESET_DEFS SET Min = 0, Max = 1000 WHERE id = 2", 2,
       "lie outside the gauge's range -100 to 0"},
      {"a second row for the gauge, its name in other letters",
       "INSERT INTO PRESET_DEFS (machine_type, var_name, offset_or_bitno, abs_max, abs_min, Max, Min, Pass) "
       "VALUES ('A', 'CH1.A_T_PRESSIDOR<.MA_DRUK_SOLL>', 0, 1000, 0, 900, 100, 0)",
       1, "Preset rows 1 and 9 of machine type 'A' are all for gauge 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseProject(MachineA());
    testing_support::ExecSql(DbPath(), c.sql);
    rec.reporters().Clear();
    Pressidor& here = Technician();
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(here.state().GaugeDefs[static_cast<std::size_t>(i)].Loaded, i + 1 != c.gauge) << i;
    ASSERT_EQ(ReportsOf("IniLesen").size(), 1u) << DumpReports();
    EXPECT_NE(ReportsOf("IniLesen")[0].description.find(c.says), std::string::npos) << DumpReports();
    const std::string field = "Sollwert(" + std::to_string(c.gauge) + ")";
    EXPECT_EQ(Prop(field, "Enabled"), Value::Boolean(false));
    here.Sollwert_MouseDown(static_cast<std::int16_t>(c.gauge));
    EXPECT_EQ(Prop("IniEingabe", "Aktiv"), Value::Boolean(false));
    page.reset();
  }
}

// A preset database the page cannot use is reported by what is wrong with it, once per load, and no gauge loads.
TEST_F(BoundsSaveTest, AnUnusableDatabaseIsReportedForWhatItIs) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<void(BoundsSaveTest&)> make;
    double number;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"a directory",
       [](BoundsSaveTest& t) {
         fs::remove(t.DbPath());
         fs::create_directory(t.DbPath());
       },
       3024, "Pressidor.mdb' is a directory"},
      {"a symlink out of the project",
       [](BoundsSaveTest& t) {
         fs::rename(t.DbPath(), t.project.parent_path() / (t.project.filename().string() + ".mdb"));
         fs::create_symlink(t.project.parent_path() / (t.project.filename().string() + ".mdb"), t.DbPath());
       },
       52,
       "The preset database 'Pressidor\\Pressidor.mdb' cannot be opened: Project file name "
       "'Pressidor\\Pressidor.mdb' leads outside the project directory"},
      {"no rows of the machine",
       [](BoundsSaveTest& t) { testing_support::ExecSql(t.DbPath(), "UPDATE PRESET_DEFS SET machine_type = 'B'"); },
       3021, "holds no rows of machine type 'A'"},
      {"a view in place of the table",
       [](BoundsSaveTest& t) {
         testing_support::ExecSql(t.DbPath(),
                                  "ALTER TABLE PRESET_DEFS RENAME TO t; CREATE VIEW PRESET_DEFS AS SELECT * FROM t");
       },
       3078, "PRESET_DEFS in the preset database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseProject(MachineA());
    c.make(*this);
    rec.reporters().Clear();
    Pressidor& here = Technician();
    const auto reports = ReportsOf("INI_Datenbank_Einlesen");
    ASSERT_EQ(reports.size(), 1u) << DumpReports();
    EXPECT_EQ(reports[0].number, c.number) << reports[0].description;
    EXPECT_NE(reports[0].description.find(c.says), std::string::npos) << reports[0].description;
    for (const PresetDef& d : here.state().GaugeDefs) EXPECT_FALSE(d.Loaded);
    page.reset();
    fs::remove(project.parent_path() / (project.filename().string() + ".mdb"));
  }
}

// Two technicians on two panels: the other one raises gauge 3 to level 5, this one then saves gauge 1. The
// raise stands. When this one then saves gauge 3 from what it loaded before the raise, nothing is stored, the
// page says so and shows what the file holds.
TEST_F(BoundsSaveTest, AnotherPanelsLevelChangeSurvivesABoundsSave) {
  UseProject(MachineA());
  Pressidor& here = Technician();
  auto other = StartFresh([](RecordingVariables&) {});
  ServiceMode(*other->page);
  EditBounds(*other->page, other->Child("IniEingabe"), 3, {.pass = Value::Integer(5)});
  ASSERT_EQ(DbRows()[2], "A 2 1000.0 0.0 900.0 100.0 5");

  rec.reporters().Clear();
  EditBounds(1, {.max = Value::Double(800)});
  EXPECT_TRUE(Reports().empty()) << DumpReports();
  std::vector<std::string> want = DbRows();
  EXPECT_EQ(want[0], "A 0 1000.0 0.0 800.0 100.0 1");
  EXPECT_EQ(want[2], "A 2 1000.0 0.0 900.0 100.0 5") << "the other panel's raise was undone";

  EditBounds(3, {.max = Value::Double(850)});
  EXPECT_EQ(DbRows(), want) << "written over the other panel's change";
  ASSERT_EQ(ReportsOf("INI_Datenbank_Schreiben").size(), 1u) << DumpReports();
  EXPECT_EQ(ReportsOf("INI_Datenbank_Schreiben")[0].number, 3197);
  // Loaded again: the raise is what this page now shows and works from.
  const PresetDef& gauge3 = here.state().GaugeDefs[2];
  EXPECT_TRUE(gauge3.Loaded);
  EXPECT_EQ(gauge3.Pass, 5);
  EXPECT_EQ(gauge3.Max, 900);
  EXPECT_EQ(Prop("Sollwert(3)", "UpperLimit"), Value::String(" 900"));
  EXPECT_EQ(Prop("Sollwert(1)", "UpperLimit"), Value::String(" 800"));

  EditBounds(3, {.max = Value::Double(850)});
  EXPECT_EQ(DbRows()[2], "A 2 1000.0 0.0 850.0 100.0 5");
}

// The database made anew under the page (as pressidor-presets create --replace leaves it): the keys the page
// loaded now name machine B's rows. The save is refused, B's rows stay as they are, and the page loads A's
// rows from the new file, where the next save goes.
TEST_F(BoundsSaveTest, AReplacedDatabaseIsRefusedAndLoadedAgain) {
  UseProject(MachineA());
  Pressidor& here = Technician();
  std::filesystem::remove(DbPath());
  std::vector<sqlite::PresetCells> cells;
  std::vector<PresetRow> rows;
  for (int i = 0; i < 8; ++i) rows.push_back(Row("B", i, 0, 1000, 0));
  for (const PresetRow& r : MachineA(700)) rows.push_back(r);
  for (const PresetRow& r : rows)
    cells.push_back({r.machine_type, r.var_name, r.offset_or_bitno, r.abs_max, r.abs_min, r.max, r.min, r.pass});
  sqlite::CreatePresetDatabaseFile(DbPath(), cells);
  const std::vector<std::string> replaced = DbRows();
  rec.reporters().Clear();

  EditBounds(1, {.min = Value::Double(150)});
  EXPECT_EQ(DbRows(), replaced);
  ASSERT_EQ(ReportsOf("INI_Datenbank_Schreiben").size(), 1u) << DumpReports();
  EXPECT_EQ(ReportsOf("INI_Datenbank_Schreiben")[0].number, 3197);
  EXPECT_EQ(here.state().GaugeDefs[0].Max, 700);
  EXPECT_EQ(here.state().GaugeDefs[0].Min, 100);

  EditBounds(1, {.min = Value::Double(150)});
  std::vector<std::string> want = replaced;
  want[8] = "A 0 1000.0 0.0 700.0 150.0 1";
  EXPECT_EQ(DbRows(), want);
}

// Whatever keeps the file from taking the save, the gauge's record and its field's bounds stay what the file
// holds; once the file takes saves again, the next one is stored.
TEST_F(BoundsSaveTest, AFailedSaveIsNotInForce) {
  struct Case {
    const char* name;
    std::function<void(BoundsSaveTest&)> fail, heal;
  };
  const std::vector<Case> cases = {
      {"read-only file", [](BoundsSaveTest& t) { ::chmod(t.DbPath().c_str(), 0444); },
       [](BoundsSaveTest& t) { ::chmod(t.DbPath().c_str(), 0644); }},
      {"commit refused", [](BoundsSaveTest& t) { t.rec.recorder().Fail("Database.CommitTrans"); },
       [](BoundsSaveTest& t) { t.rec.recorder().HealAll(); }},
      {"update refused", [](BoundsSaveTest& t) { t.rec.recorder().Fail("Recordset.Update"); },
       [](BoundsSaveTest& t) { t.rec.recorder().HealAll(); }},
      {"file gone", [](BoundsSaveTest& t) { std::filesystem::rename(t.DbPath(), t.DbPath() + ".away"); },
       [](BoundsSaveTest& t) { std::filesystem::rename(t.DbPath() + ".away", t.DbPath()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseProject(MachineA());
    Pressidor& here = Technician();
    const std::vector<std::string> stored = DbRows();
    c.fail(*this);
    rec.reporters().Clear();
    EditBounds(1, {.min = Value::Double(150), .max = Value::Double(850), .pass = Value::Integer(4)});
    c.heal(*this);
    EXPECT_EQ(DbRows(), stored);
    EXPECT_FALSE(ReportsOf("INI_Datenbank_Schreiben").empty()) << DumpReports();
    const PresetDef& gauge1 = here.state().GaugeDefs[0];
    EXPECT_EQ(gauge1.Min, 100);
    EXPECT_EQ(gauge1.Max, 900);
    EXPECT_EQ(gauge1.Pass, 1);
    EXPECT_EQ(module.service.Presets[0].Min, 100);
    EXPECT_EQ(Prop("Sollwert(1)", "LowerLimit"), Value::String(" 100"));
    EXPECT_EQ(Prop("Sollwert(1)", "UpperLimit"), Value::String(" 900"));

    EditBounds(1, {.min = Value::Double(150)});
    EXPECT_EQ(DbRows()[0], "A 0 1000.0 0.0 900.0 150.0 1");
    page.reset();
  }
}

// Bounds the gauge cannot hold would lock it at the next load: the dialog's finish takes none of its values
// and stores nothing, as for an access level outside 0 to 5.
TEST_F(BoundsSaveTest, TheDialogRefusesBoundsTheGaugeCannotHold) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    int slot;
    Dialog dialog;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"Min above Max", 1, {.min = Value::Double(600), .max = Value::Double(500)}, "have Min above Max"},
      {"Max beyond the range", 1, {.max = Value::Double(1500)}, "lie outside the gauge's range 0 to 1000"},
      {"Max not finite", 1, {.max = Value::Double(inf)}, "are not finite"},
      {"Min below the range", 3, {.min = Value::Double(-5)}, "lie outside the gauge's range 0 to 1000"},
      {"positive bounds on the negative gauge",
       2,
       {.min = Value::Double(0), .max = Value::Double(50)},
       "lie outside the gauge's range -100 to 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseProject(MachineA());
    Pressidor& here = Technician();
    const std::vector<std::string> stored = DbRows();
    const PresetDef before = here.state().GaugeDefs[static_cast<std::size_t>(c.slot - 1)];
    rec.reporters().Clear();
    EditBounds(c.slot, c.dialog);
    EXPECT_EQ(DbRows(), stored);
    const PresetDef& after = here.state().GaugeDefs[static_cast<std::size_t>(c.slot - 1)];
    EXPECT_EQ(after.Min, before.Min);
    EXPECT_EQ(after.Max, before.Max);
    ASSERT_EQ(Reports().size(), 1u) << DumpReports();
    EXPECT_EQ(Reports()[0].number, 380);
    EXPECT_EQ(Reports()[0].procedure, "IniEingabe_EingabeFertig");
    EXPECT_NE(Reports()[0].description.find(c.says), std::string::npos) << Reports()[0].description;
    EXPECT_EQ(Prop("IniEingabe", "Aktiv"), Value::Boolean(false));
    page.reset();
  }
}

}  // namespace
}  // namespace pressidor
