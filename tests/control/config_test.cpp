/*
 * Runs loading, saving and the service dialog for gauge bounds against a preset database that
 * UseProject sets up for the test, then compares the gauge records, the field and dialog
 * properties, the stored rows and the reports. The first group of tests mostly calls IniLesen and
 * IniSchreiben directly on a created page. The second goes through the page's events: key 4 turns
 * on service mode, a click on a slot fills the dialog, and IniEingabe_EingabeFertig takes its
 * values into the record and the file. Records and rows count from 0 while gauges and slots count
 * from 1, and key 6 moves slot 1 from gauge 1 to gauge 5.
 */
#include "tests/control/page_fixture.h"

namespace pressidor {
namespace {

using testing_support::PageFixture;
using testing_support::PresetRow;
using testing_support::Row;

struct ConfigTest : PageFixture {};

// The page works for machine type A, so a database with only a B row leaves every record at zero.
// This differs from a machine that has rows but lacks one for a single gauge: that gauge still
// gets its range defaults.
TEST_F(ConfigTest, MachineWithoutRowsChangesNothing) {
  UseProject({Row("B", 0, 1, 2, 3)});
  Pressidor& c = Create();
  c.IniLesen();
  for (const PresetDef& d : c.state().GaugeDefs) {
    EXPECT_EQ(0, d.AbsMax);  // not even the range defaults
    EXPECT_EQ(0, d.Pass);
  }
  EXPECT_EQ(0, module.service.PresetCount);
}

TEST_F(ConfigTest, LoadTakesRowsAndRangeDefaults) {
  std::vector<PresetRow> rows;
  // Each gauge gets bounds derived from its index, so a mix-up between gauges shows: gauge 8
  // (index 7) has Min 7, Max 107 and Pass 7 % 3 = 1. Gauge 2's 1 to 101 lies outside its negative
  // range, and only that range is checked for it below.
  for (int i = 0; i < 8; ++i)
    if (i != 5) rows.push_back(Row("A", i, i, 100 + i, i % 3, 5, 50));
  rows.push_back(Row("a", 5, 99, 99, 9));  // other letter case: another machine type
  UseProject(rows);
  Pressidor& c = Create();
  c.IniLesen();
  const auto& defs = c.state().GaugeDefs;
  EXPECT_DOUBLE_EQ(0, defs[0].AbsMin);
  EXPECT_DOUBLE_EQ(1000, defs[0].AbsMax);
  EXPECT_DOUBLE_EQ(-100, defs[1].AbsMin);  // gauge 2 is negative: never the database's 5 / 50
  EXPECT_DOUBLE_EQ(0, defs[1].AbsMax);
  EXPECT_DOUBLE_EQ(7, defs[7].Min);
  EXPECT_DOUBLE_EQ(107, defs[7].Max);
  EXPECT_EQ(1, defs[7].Pass);
  // The name is that of the machine's whole setpoint array, not of one gauge; the row's offset
  // tells the gauges apart.
  EXPECT_EQ(names::SetpointArray("A"), defs[7].VarName);
  // Gauge 6 has no row: keeps its old record, gets only its range defaults.
  EXPECT_DOUBLE_EQ(0, defs[5].Max);
  EXPECT_DOUBLE_EQ(1000, defs[5].AbsMax);
  EXPECT_TRUE(defs[5].Bookmark.IsEmpty());
}

// A save with nothing changed since the load writes nothing: not the range defaults into abs_min and abs_max,
// nor the bounds over another writer's.
TEST_F(ConfigTest, SaveWithNothingChangedWritesNothing) {
  std::vector<PresetRow> rows;
  // The stored 5 and 50 differ from the defaults 0 and 1000, so writing the defaults back would
  // change the rows. Gauge 2 gets -2 to -1 because positive bounds do not fit its range.
  for (int i = 0; i < 8; ++i) rows.push_back(i == 1 ? Row("A", i, -2, -1, 3, 5, 50) : Row("A", i, 1, 2, 3, 5, 50));
  rows.push_back(Row("B", 0, 7, 8, 9, 5, 50));
  UseProject(rows);
  Pressidor& c = Create();
  c.IniLesen();
  const auto before = DbRows();
  c.IniSchreiben();
  EXPECT_EQ(before, DbRows());
  EXPECT_TRUE(Reports().empty()) << DumpReports();
}

// Create alone loads no rows, so the records are still zero when IniSchreiben runs. It must not
// put those zeros over the stored 1, 2 and 3, yet it still sets the fields' limits from the
// records.
TEST_F(ConfigTest, SaveBeforeAnyLoadWritesNothingButSetsBounds) {
  UseProject({Row("A", 0, 1, 2, 3)});
  const auto before = DbRows();
  Pressidor& c = Create();
  c.IniSchreiben();
  EXPECT_EQ(before, DbRows());
  // Limits are text with a leading blank where a minus sign would stand: " 0" here, but "-40" for
  // a negative bound.
  EXPECT_EQ(Value::String(" 0"), Prop("Sollwert(1)", "LowerLimit"));
  EXPECT_EQ(Value::String(" 0"), Prop("Sollwert(1)", "UpperLimit"));
}

TEST_F(ConfigTest, SaveOnPageTwoSetsTheFieldsFromGaugesFiveToEight) {
  std::vector<PresetRow> rows;
  for (int i = 0; i < 8; ++i) rows.push_back(Row("A", i, -10.0 * i, 100.5 * i, 0));
  UseProject(rows);
  Pressidor& c = Create();
  c.UserControl_Show();
  c.Fußzeile_TasteClick(6);
  c.IniSchreiben();
  // Slot 1 now stands for gauge 5, index 4: -10.0 * 4 = -40 and 100.5 * 4 = 402. Slot 4 is gauge
  // 8, index 7: 100.5 * 7 = 703.5.
  EXPECT_EQ(Value::String("-40"), Prop("Sollwert(1)", "LowerLimit"));
  EXPECT_EQ(Value::String(" 402"), Prop("Sollwert(1)", "UpperLimit"));
  EXPECT_EQ(Value::String(" 703.5"), Prop("Sollwert(4)", "UpperLimit"));
}

TEST_F(ConfigTest, MissingDatabaseIsAnnouncedAndKeepsTheRecords) {
  UseProject({});
  std::filesystem::remove(DbPath());
  Pressidor& c = Create();
  c.IniLesen();
  ASSERT_EQ(1u, rec.messages().Texts().size());
  EXPECT_EQ("File '" + DbPath() + "' can not be loaded !", rec.messages().Texts()[0]);
  EXPECT_EQ(0, module.service.PresetCount);
  EXPECT_FALSE(ReportsOf("INI_Datenbank_Einlesen").empty()) << DumpReports();
}

// Service mode: a click edits the gauge's bounds and access level in the INI input.
struct BoundsTest : PageFixture {
  // Builds a new project and page on each call, so a test that loops must drop the old page at the
  // end of each pass. Bounds follow the index, for example 12 to 902 for gauge 3; gauge 5 alone
  // has Pass 6, above the level 5 set here.
  Pressidor& Serviced() {
    Set(names::kPasswort, Value::Integer(5));
    std::vector<PresetRow> rows;
    // Gauge 2 has the negative range.
    for (int i = 0; i < 8; ++i)
      rows.push_back(i == 1 ? Row("A", i, -90, -10, 1) : Row("A", i, 10 + i, 900 + i, i == 4 ? 6 : 1));
    UseProject(rows);
    Pressidor& c = Create();
    c.UserControl_Show();
    c.Fußzeile_TasteClick(4);
    // Reports from starting up are dropped, so the counts in the tests cover only what happens
    // after this call.
    rec.reporters().Clear();
    return c;
  }
};

TEST_F(BoundsTest, DialogGetsTheGaugeOfTheClickedSlot) {
  Pressidor& c = Serviced();
  ASSERT_TRUE(c.state().ServiceMode);
  c.Fußzeile_TasteClick(6);
  c.Sollwert_MouseDown(1);  // gauge 5: Pass 6 is above level 5, yet the service mode edits it
  EXPECT_EQ(1, c.state().EditSlot);
  EXPECT_EQ(Value::Boolean(true), Prop("IniEingabe", "Aktiv"));
  EXPECT_EQ(Value::Boolean(true), Prop("IniEingabe", "Visible"));
  // Gauge 5 has index 4, hence 10 + 4 = 14 and 900 + 4 = 904.
  EXPECT_EQ(Value::Double(14), Prop("IniEingabe", "MinWert"));
  EXPECT_EQ(Value::Double(904), Prop("IniEingabe", "MaxWert"));
  EXPECT_EQ(Value::Integer(6), Prop("IniEingabe", "PassWert"));
  EXPECT_EQ(Value::Double(0), Prop("IniEingabe", "AbsMinWert"));
  EXPECT_EQ(Value::Double(1000), Prop("IniEingabe", "AbsMaxWert"));
  EXPECT_EQ(Value::String("param_i1"), Prop("IniEingabe", "Variable1"));
  EXPECT_EQ(Value::String("param_i2"), Prop("IniEingabe", "Variable2"));
  EXPECT_EQ(Value::String("Sollwert(1)"), Prop("IniEingabe", "Zielfeld"));
  EXPECT_FLOAT_EQ(9600, ToSingle(Prop("IniEingabe", "Left")));
  EXPECT_FALSE(rec.recorder().CallsOf("IniEingabe", "SetFocus").empty());
  // Another click while it is open does nothing; a lost focus comes back.
  c.Sollwert_MouseDown(2);
  EXPECT_EQ(1, c.state().EditSlot);
  // Opening the dialog has already set the focus once; without clearing, that call would be
  // counted with the one from LostFocus.
  rec.recorder().ClearCalls();
  c.IniEingabe_LostFocus();
  EXPECT_EQ(1u, rec.recorder().CallsOf("IniEingabe", "SetFocus").size());
}

TEST_F(BoundsTest, NegativeGaugeGetsItsRange) {
  Pressidor& c = Serviced();
  c.Sollwert_MouseDown(2);
  EXPECT_EQ(Value::Double(-100), Prop("IniEingabe", "AbsMinWert"));
  EXPECT_EQ(Value::Double(0), Prop("IniEingabe", "AbsMaxWert"));
  EXPECT_FLOAT_EQ(9615 - 7530, ToSingle(Prop("IniEingabe", "Left")));
  EXPECT_EQ(kServiceGreen, c.state().KeyColours[3]);  // saved green by the lock
}

TEST_F(BoundsTest, FinishingStoresTheRecordAndRedrawsTheFields) {
  // The level is rounded to a whole number with halves going to the even neighbour, so 2.5 becomes
  // 2 and 3.5 becomes 4. No stored level here exceeds 5, so the field stays enabled for the
  // technician.
  const struct {
    const char* name;
    Value pass;
    std::int16_t stored;
    bool enabled_at_level_5;
  } rows[] = {{"HalfRoundsDownToEven", Value::Double(2.5), 2, true},
              {"HalfRoundsUpToEven", Value::Double(3.5), 4, true},
              {"HighestLevel", Value::Integer(5), 5, true},
              {"LevelZero", Value::Integer(0), 0, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Pressidor& c = Serviced();
    c.Sollwert_MouseDown(3);
    auto& dialog = Child("IniEingabe");
    dialog.SetProperty("MinWert", Value::Double(20.5));
    // A bound given as text is converted: "750" ends up as the number 750 in the record and the
    // row.
    dialog.SetProperty("MaxWert", Value::String("750"));
    dialog.SetProperty("PassWert", row.pass);
    c.IniEingabe_EingabeFertig();
    const PresetDef& d = c.state().GaugeDefs[2];
    EXPECT_DOUBLE_EQ(20.5, d.Min);
    EXPECT_DOUBLE_EQ(750, d.Max);
    EXPECT_EQ(row.stored, d.Pass);
    EXPECT_EQ(Value::Boolean(false), Prop("IniEingabe", "Aktiv"));
    EXPECT_EQ(Value::Boolean(false), Prop("IniEingabe", "Visible"));
    // The row text reads machine type, offset, abs_max, abs_min, Max, Min, Pass, so the upper
    // bound comes before the lower one.
    EXPECT_EQ("A 2 1000.0 0.0 750.0 20.5 " + std::to_string(row.stored), DbRows()[2]);
    EXPECT_EQ(Value::String(" 20.5"), Prop("Sollwert(3)", "LowerLimit"));
    EXPECT_EQ(Value::Boolean(row.enabled_at_level_5), Prop("Sollwert(3)", "Enabled"));
    EXPECT_EQ(Value::Boolean(true), Prop("Sollwert(1)", "Enabled"));
    EXPECT_EQ(Value::Boolean(true), Key(4, "TasteFreigabe"));
    EXPECT_TRUE(Reports().empty()) << DumpReports();
    page.reset();
  }
}

// A level beyond 5 would lock the gauge for everybody, service included: refused with 380, nothing of the three
// values taken or stored, and the dialog closes as after any entry.
TEST_F(BoundsTest, AnAccessLevelOutsideZeroToFiveIsRefused) {
  // The check has to hold for the rounded level: 5.5 rounds to 6 and is refused like a plain 6.
  // The others lie below 0 or above 5, up to the largest 16-bit value.
  for (const Value& pass :
       {Value::Integer(9), Value::Integer(6), Value::Double(5.5), Value::Integer(-1), Value::Integer(32767)}) {
    SCOPED_TRACE(pass.Debug());
    Pressidor& c = Serviced();
    const std::vector<std::string> stored = DbRows();
    c.Sollwert_MouseDown(3);
    auto& dialog = Child("IniEingabe");
    dialog.SetProperty("MinWert", Value::Double(20.5));
    dialog.SetProperty("MaxWert", Value::Double(750));
    dialog.SetProperty("PassWert", pass);
    c.IniEingabe_EingabeFertig();
    const PresetDef& d = c.state().GaugeDefs[2];
    EXPECT_DOUBLE_EQ(12, d.Min);
    EXPECT_DOUBLE_EQ(902, d.Max);
    EXPECT_EQ(1, d.Pass);
    EXPECT_EQ(stored, DbRows());
    ASSERT_EQ(1u, Reports().size()) << DumpReports();
    EXPECT_EQ(380, Reports()[0].number);
    EXPECT_EQ("IniEingabe_EingabeFertig", Reports()[0].procedure);
    // rfind with position 0 returns 0 only when the description starts with this text; more may
    // follow it.
    EXPECT_EQ(0u, Reports()[0].description.rfind("Invalid property value", 0)) << Reports()[0].description;
    EXPECT_EQ(Value::Boolean(false), Prop("IniEingabe", "Aktiv"));
    EXPECT_EQ(Value::Boolean(false), Prop("IniEingabe", "Visible"));
    EXPECT_EQ(Value::String(" 12"), Prop("Sollwert(3)", "LowerLimit"));
    EXPECT_EQ(Value::Boolean(true), Prop("Sollwert(3)", "Enabled"));
    EXPECT_EQ(Value::Boolean(true), Key(4, "TasteFreigabe"));
    page.reset();
  }
}

TEST_F(BoundsTest, AFinishWithoutAnOpenDialogTakesAndStoresNothing) {
  Pressidor& c = Serviced();
  const std::vector<std::string> before = DbRows();
  c.IniEingabe_EingabeFertig();  // no dialog was ever opened
  EXPECT_EQ(before, DbRows());
  c.Sollwert_MouseDown(1);
  // Only Min is changed; Max 900 and Pass 1 go back as the click put them in, which gives the row
  // expected below.
  Child("IniEingabe").SetProperty("MinWert", Value::Double(33));
  c.IniEingabe_EingabeFertig();
  const std::vector<std::string> stored = DbRows();
  EXPECT_EQ("A 0 1000.0 0.0 900.0 33.0 1", stored[0]);
  // The same finish again after paging would put gauge 1's values into gauge 5.
  c.Fußzeile_TasteClick(6);
  // This must be a copy: a reference would follow the record, and the comparison after the second
  // finish could not fail.
  const PresetDef gauge5 = c.state().GaugeDefs[4];
  c.IniEingabe_EingabeFertig();
  EXPECT_DOUBLE_EQ(gauge5.Min, c.state().GaugeDefs[4].Min);
  EXPECT_EQ(gauge5.Pass, c.state().GaugeDefs[4].Pass);
  EXPECT_EQ(stored, DbRows());
  EXPECT_TRUE(Reports().empty()) << DumpReports();
}

// A value that cannot be read is handled apart from one that is refused: Min keeps its loaded 10,
// while Max 800 and Pass 4 are still taken and stored, with a single report for the failed read.
TEST_F(BoundsTest, AFailedDialogValueLeavesThatFieldAndStoresTheRest) {
  Pressidor& c = Serviced();
  c.Sollwert_MouseDown(1);
  Child("IniEingabe").SetProperty("MaxWert", Value::Double(800));
  Child("IniEingabe").SetProperty("PassWert", Value::Integer(4));
  rec.recorder().Fail("IniEingabe.MinWert:get");
  c.IniEingabe_EingabeFertig();
  EXPECT_EQ("A 0 1000.0 0.0 800.0 10.0 4", DbRows()[0]);
  EXPECT_EQ(1u, Reports().size()) << DumpReports();
}

}  // namespace
}  // namespace pressidor
