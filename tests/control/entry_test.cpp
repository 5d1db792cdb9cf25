/*
 * Calls the component's mouse and footer-key handlers directly and checks which dialog opens: the
 * mask for a setpoint or the one for its bounds. Shown() writes the presets, starts the component
 * and empties the logs; a test then reads the outcome from the recorded child controls, the footer
 * keys and state(). Failures are injected by name through rec.recorder(). A state test that fails
 * lets its guarded branch run, so the access level has to hold without it. A reference to the
 * component is valid only until page is reset or replaced.
 */
#include <sys/stat.h>

#include "tests/control/page_fixture.h"

namespace pressidor {
namespace {

using testing_support::PageFixture;
using testing_support::Row;

// Machine "A" at level 2: gauges 1 to 8 need levels 0, 3, 1, 2, 0, 3, 2, 5.
struct EntryTest : PageFixture {
  // Starts the component with eight presets and page 1 showing. The access level is not touched
  // here, so a test that wants another one than the fixture's 2 must set it before this call.
  Pressidor& Shown(int aufloesung = 1280) {
    Set(names::kAufloesung, Value::Integer(static_cast<std::int16_t>(aufloesung)));
    // Index i is gauge i + 1. Gauge 3, for example, has i = 2: bounds 20 to 502 and level 1, so it
    // is open at level 2, while gauge 2 with level 3 is closed.
    const int pass[8] = {0, 3, 1, 2, 0, 3, 2, 5};
    std::vector<testing_support::PresetRow> rows;
    // Gauge 2 has the negative range.
    for (int i = 0; i < 8; ++i)
      rows.push_back(i == 1 ? Row("A", i, -90, -10, pass[i]) : Row("A", i, 10.0 * i, 500 + i, pass[i]));
    UseProject(rows);
    Pressidor& c = Create();
    c.UserControl_Show();
    // Emptied after the start so that the counts in the tests cover nothing but the handlers they
    // call.
    rec.reporters().Clear();
    rec.messages().Clear();
    return c;
  }
  bool MaskOpen() { return ToBool(Prop("Eingabemaske", "Aktiv")); }
  bool IniOpen() { return ToBool(Prop("IniEingabe", "Aktiv")); }
};

// The project's permission outranks everything else: gauge 1 needs level 0, the user has level 5
// and service mode is on, yet each of the three clicks ends in the same message and neither dialog
// opens.
TEST_F(EntryTest, RefusedEverywhereWhenEntryIsNotPermitted) {
  rec.factory().SetText("15000", "Eingabe gesperrt");
  Set(names::kPasswort, Value::Integer(5));
  UseProject({Row("A", 0, 0, 100, 0)});
  // Written after UseProject, which deletes and rebuilds the folder, and before Create, so that
  // the component starts with the permission withdrawn. The temporary stream closes the file at
  // the end of the statement.
  std::ofstream(project / "project.json") << R"({"entry_permitted": false})";
  Pressidor& c = Create();
  c.UserControl_Show();
  rec.messages().Clear();
  c.Fußzeile_TasteClick(4);
  ASSERT_FALSE(c.state().EntryPermitted);
  ASSERT_TRUE(c.state().ServiceMode);
  c.Sollwert_MouseDown(1);
  c.Einheit_MouseDown(1);
  c.BeschriftungGrenzwert_MouseDown(1);
  EXPECT_EQ(3u, rec.messages().Texts().size());
  for (const auto& t : rec.messages().Texts()) EXPECT_EQ("Eingabe gesperrt", t);
  EXPECT_FALSE(MaskOpen());
  EXPECT_FALSE(IniOpen());
}

// When the refusal's text cannot be fetched, the click gives one report and no message, rather
// than an empty one.
TEST_F(EntryTest, NoTextNoMessage) {
  Shown();
  // Detaching the project folder lets the permission be set by hand on the next line. The
  // component from Shown() has already started, so a second one is started on the same platform to
  // pick it up.
  rec.project().SetBackend(nullptr);
  rec.project().SetEntryPermitted(false);
  Pressidor c2(module, rec.container(), rec.factory());
  c2.UserControl_Initialize();
  rec.recorder().Fail("VWLanguage.TextByKey");
  c2.Sollwert_MouseDown(1);
  EXPECT_TRUE(rec.messages().Texts().empty());
  EXPECT_EQ(1u, ReportsOf("Sollwert_MouseDown").size());
}

// The mask must not cover the field being edited. For slots 1 and 3 its left edge is at 9600, for
// slots 2 and 4 its right edge is at 9615. At 1024 everything shrinks by 1024 / 1280 = 0.8: the
// width 4200 becomes 3360, and slot 2 gives 7692 - 3360 = 4332.
TEST_F(EntryTest, MaskOpensOverTheOppositeColumn) {
  const struct {
    const char* name;
    int aufloesung;
    int slot;
    float left;
  } rows[] = {
      {"BottomLeftAt1024", 1024, 3, 7680},       // 9600 × 0.8
      {"TopRightAt1024", 1024, 2, 7692 - 3360},  // right edge at 9615 × 0.8; the mask is 3360 wide there
      {"TopLeftAt1280", 1280, 1, 9600},
      {"BottomRightAt1280", 1280, 4, 9615 - 4200},
  };
  Set(names::kPasswort, Value::Integer(5));  // every slot may be edited
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Pressidor& c = Shown(row.aufloesung);
    c.Sollwert_MouseDown(static_cast<std::int16_t>(row.slot));
    EXPECT_TRUE(MaskOpen());
    EXPECT_FLOAT_EQ(row.left, ToSingle(Prop("Eingabemaske", "Left")));
    EXPECT_EQ(Value::String("Sollwert(" + std::to_string(row.slot) + ")"), Prop("Eingabemaske", "Zielfeld"));
    EXPECT_EQ(Value::Boolean(true), Prop("Eingabemaske", "Visible"));
    // While the mask is open all four fields and all eleven footer keys are locked, so neither
    // another entry nor a page change can start beneath it.
    for (int k = 1; k <= 4; ++k)
      EXPECT_EQ(Value::Boolean(false), Prop("Sollwert(" + std::to_string(k) + ")", "Enabled"));
    for (int i = 1; i <= 11; ++i) EXPECT_EQ(Value::Boolean(false), Key(i, "TasteFreigabe")) << i;
    // Create() builds the new component before the old one is released, so without this reset two
    // of them would share the platform for a moment in the next round.
    page.reset();
  }
}

// An open dialog of either kind blocks a new entry: the click on slot 3 must not move the target
// away from slot 1.
TEST_F(EntryTest, SecondClickAndClickWhileIniOpenDoNothing) {
  Pressidor& c = Shown();
  c.Sollwert_MouseDown(1);
  ASSERT_TRUE(MaskOpen());
  c.Sollwert_MouseDown(3);
  EXPECT_EQ(Value::String("Sollwert(1)"), Prop("Eingabemaske", "Zielfeld"));
  // The mask has to be closed first; otherwise it alone would explain why the next click does
  // nothing, and the flag of the other dialog would go untested.
  c.Eingabemaske_Eingabefertig();
  Child("IniEingabe").SetProperty("Aktiv", Value::Boolean(true));
  c.Sollwert_MouseDown(1);
  EXPECT_FALSE(MaskOpen());
}

// A gauge is open when its level is not above the user's. At level 2 the needs 0, 3, 2, 5 give
// open, closed, open, closed; gauge 7 shows that an equal level is enough. Both labels follow the
// field in colour and in what a click does.
TEST_F(EntryTest, FieldsGreyedByAccessLevel) {
  Pressidor& c = Shown();
  c.Fußzeile_TasteClick(6);  // page 2: gauges 5 to 8 need 0, 3, 2, 5
  const bool enabled[4] = {true, false, true, false};
  for (int k = 1; k <= 4; ++k) {
    const std::string n = std::to_string(k);
    EXPECT_EQ(Value::Boolean(enabled[k - 1]), Prop("Sollwert(" + n + ")", "Enabled")) << k;
    const Value colour = Value::Long(enabled[k - 1] ? kBlack : kShadeGrey);
    EXPECT_EQ(colour, Prop("Sollwert(" + n + ")", "ForeColor")) << k;
    EXPECT_EQ(colour, Prop("Einheit(" + n + ")", "TextColor")) << k;
    EXPECT_EQ(colour, Prop("BeschriftungGrenzwert(" + n + ")", "TextColor")) << k;
  }
  c.Einheit_MouseDown(2);
  c.BeschriftungGrenzwert_MouseDown(2);
  EXPECT_FALSE(MaskOpen());
  c.BeschriftungGrenzwert_MouseDown(1);
  EXPECT_TRUE(MaskOpen());
}

// A gauge whose preset did not come whole from the database has no access level to protect it: it is greyed
// and its mask stays closed at every level, the bounds dialog included; the other gauges are not touched.
TEST_F(EntryTest, AGaugeWithoutAWholePresetIsClosedAtEveryLevel) {
  // Each case spoils the database after UseProject has written it and before Create reads it.
  // Gauge 1 is the row with offset 0, since offsets count from zero.
  struct Case {
    const char* name;
    std::function<void(EntryTest&)> arrange;
    bool all;  // every gauge is affected, else only gauge 1
  };
  // Turns a statement into an arrange step. The inner lambda keeps the bare pointer, which holds
  // because string literals are passed in.
  auto set_gauge_1 = [](const char* sql) { return [sql](EntryTest& t) { testing_support::ExecSql(t.DbPath(), sql); }; };
  const std::vector<Case> cases = {
      {"database missing", [](EntryTest& t) { std::filesystem::remove(t.DbPath()); }, true},
      {"database read-only", [](EntryTest& t) { ::chmod(t.DbPath().c_str(), 0444); }, true},
      {"database damaged",
       [](EntryTest& t) { std::ofstream(t.DbPath(), std::ios::binary | std::ios::trunc) << std::string(4096, 'Z'); },
       true},
      {"no row for gauge 1", set_gauge_1("DELETE FROM PRESET_DEFS WHERE offset_or_bitno = 0"), false},
      {"Pass NULL", set_gauge_1("UPDATE PRESET_DEFS SET Pass = NULL WHERE offset_or_bitno = 0"), false},
      {"Pass a text", set_gauge_1("UPDATE PRESET_DEFS SET Pass = 'x' WHERE offset_or_bitno = 0"), false},
      {"Pass out of range", set_gauge_1("UPDATE PRESET_DEFS SET Pass = 40000 WHERE offset_or_bitno = 0"), false},
      {"Min NULL", set_gauge_1("UPDATE PRESET_DEFS SET Min = NULL WHERE offset_or_bitno = 0"), false},
  };
  for (const Case& c : cases) {
    // Level 5 is included because it opens every intact gauge: a gauge still closed there is
    // closed for want of its preset, not for its level.
    for (std::int16_t level = 0; level <= 5; ++level) {
      SCOPED_TRACE(std::string(c.name) + " at level " + std::to_string(level));
      Set(names::kPasswort, Value::Integer(level));
      std::vector<testing_support::PresetRow> rows;
      // Every row asks for level 0, so the level can never be what closes a gauge here.
      for (int i = 0; i < 8; ++i) rows.push_back(i == 1 ? Row("A", i, -90, -10, 0) : Row("A", i, 10.0 * i, 500 + i, 0));
      UseProject(rows);
      c.arrange(*this);
      Pressidor& page = Create();
      page.UserControl_Show();
      for (int k = 1; k <= 4; ++k) {
        // Slots 2 to 4 stay open in the single-row cases, which shows that one bad row does not
        // spoil the others.
        const bool closed = c.all || k == 1;
        const std::string n = std::to_string(k);
        EXPECT_EQ(Value::Boolean(!closed), Prop("Sollwert(" + n + ")", "Enabled")) << k;
        EXPECT_EQ(Value::Long(closed ? kShadeGrey : kBlack), Prop("Einheit(" + n + ")", "TextColor")) << k;
        EXPECT_EQ(closed, !page.state().GaugeDefs[static_cast<std::size_t>(k - 1)].Loaded) << k;
      }
      page.Sollwert_MouseDown(1);
      page.Einheit_MouseDown(1);
      page.BeschriftungGrenzwert_MouseDown(1);
      EXPECT_FALSE(MaskOpen());
      // In service mode a click on a field leads to the bounds dialog instead of the mask, so that
      // way is tried too. The second press of key 4 leaves the mode again, or the click on gauge 2
      // below would not reach the mask.
      if (level == 5) {
        page.Fußzeile_TasteClick(4);
        ASSERT_TRUE(page.state().ServiceMode);
        page.Sollwert_MouseDown(1);
        EXPECT_FALSE(IniOpen());
        page.Fußzeile_TasteClick(4);
      }
      if (!c.all) {
        page.Sollwert_MouseDown(2);
        EXPECT_TRUE(MaskOpen());
      }
      ::chmod(DbPath().c_str(), 0644);
      // The local reference hides the member of the same name, hence this->. It dangles from here
      // on.
      this->page.reset();
    }
  }
}

// Access levels hold on every path, whatever the tests of the dialogs' and fields' states give.
TEST_F(EntryTest, AccessLevelHoldsWhenStateTestsFail) {
  // A text in fail names the read that is made to fail, and an empty one injects nothing. Level 2
  // applies throughout: gauge 3 needs 1 and opens although the mask's flag is unreadable, gauge 2
  // needs 3 and stays closed under the same failure.
  const struct {
    const char* name;
    const char* fail;
    const char* what;
    int slot;
    bool opens;
  } rows[] = {
      {"LabelOfAGaugeAboveTheLevel", "Sollwert(2).Enabled:get", "label", 2, false},  // gauge 2 needs level 3
      {"LabelOfAGaugeWithinTheLevel", "Sollwert(1).Enabled:get", "label", 1, true},  // gauge 1 needs level 0
      {"FieldAboveTheLevelMaskUnknown", "Eingabemaske.Aktiv:get", "field", 2, false},
      {"FieldWithinTheLevelMaskUnknown", "Eingabemaske.Aktiv:get", "field", 3, true},
      {"FieldAboveTheLevelDialogUnknown", "IniEingabe.Aktiv:get", "field", 2, false},
      {"GreyedFieldItself", "", "field", 2, false},  // a click on a greyed field itself
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Pressidor& c = Shown();
    // Armed only after Shown(), so that the start itself runs undisturbed.
    if (*row.fail) rec.recorder().Fail(row.fail);
    const auto slot = static_cast<std::int16_t>(row.slot);
    if (std::string(row.what) == "label")
      c.Einheit_MouseDown(slot);
    else
      c.Sollwert_MouseDown(slot);
    rec.recorder().HealAll();
    EXPECT_EQ(row.opens, MaskOpen());
    page.reset();
  }
}

// A state test reads every flag it names: a failing later read fails the test, is reported, and the guarded
// steps run even when an earlier flag alone would have decided it.
TEST_F(EntryTest, EveryFlagOfAStateTestIsRead) {
  Pressidor& c = Shown();
  c.Sollwert_MouseDown(1);  // the mask is open
  // The open mask alone would refuse the click. The second flag cannot be read, so the whole test
  // fails, the branch runs and the target moves from slot 1 to slot 3.
  rec.recorder().Fail("IniEingabe.Aktiv:get");
  c.Sollwert_MouseDown(3);
  EXPECT_EQ(Value::String("Sollwert(3)"), Prop("Eingabemaske", "Zielfeld"));
  EXPECT_EQ(1u, ReportsOf("Sollwert_MouseDown").size()) << DumpReports();
  rec.recorder().HealAll();
  rec.reporters().Clear();
  rec.recorder().Fail("Sollwert(1).Enabled:get");
  // Emptied here so that the single read of the flag counted below can only come from this click.
  rec.recorder().ClearCalls();
  c.Einheit_MouseDown(1);  // mask still open, yet passed on: the field's own test then ignores it
  EXPECT_EQ(1u, ReportsOf("Einheit_MouseDown").size()) << DumpReports();
  EXPECT_EQ(1u, rec.recorder().CallsOf("IniEingabe", "Aktiv").size());  // read by the field's click
  EXPECT_EQ(Value::String("Sollwert(3)"), Prop("Eingabemaske", "Zielfeld"));
}

// The active bounds dialog would normally block key 4. The failed read of the other flag overrides
// that, which it could not do if the test stopped at the first flag that decides.
TEST_F(EntryTest, ServiceKeyReadsBothDialogFlags) {
  Set(names::kPasswort, Value::Integer(5));
  Pressidor& c = Shown();
  Child("IniEingabe").SetProperty("Aktiv", Value::Boolean(true));
  rec.recorder().Fail("Eingabemaske.Aktiv:get");
  c.Fußzeile_TasteClick(4);
  EXPECT_TRUE(c.state().ServiceMode);  // the failed test runs its branch
  EXPECT_EQ(1u, ReportsOf("Fußzeile_TasteClick").size()) << DumpReports();
}

TEST_F(EntryTest, BoundsDialogOnlyInServiceModeAtLevelFive) {
  Pressidor& c = Shown();
  Child("IniEingabe").SetProperty("Aktiv", Value::Boolean(false));
  c.Fußzeile_TasteClick(4);  // level 2: no service mode
  EXPECT_FALSE(c.state().ServiceMode);
  // The unreadable flag lets the click through its state test; even then, without service mode, it
  // must not lead to the bounds dialog.
  rec.recorder().Fail("Eingabemaske.Aktiv:get");
  c.Sollwert_MouseDown(1);
  EXPECT_FALSE(IniOpen());
  // A finished event of a dialog nobody opened changes no bounds.
  Child("IniEingabe").SetProperty("MinWert", Value::Double(-5));
  rec.recorder().HealAll();
  c.Eingabemaske_Eingabefertig();
  c.IniEingabe_EingabeFertig();
  // Gauge 1 keeps the lower bound 10.0 * 0 = 0 from its row; the -5 offered by the dialog is
  // dropped.
  EXPECT_DOUBLE_EQ(0, c.state().GaugeDefs[0].Min);
}

// The change event sets both flags while the mask is still open; the footer follows at the end of
// the entry, when keys 10 and 11 become confirm and discard and the other nine stay locked until
// the user decides.
TEST_F(EntryTest, ChangeArmsAcceptAndDiscard) {
  Pressidor& c = Shown();
  c.Sollwert_MouseDown(1);
  Child("Sollwert(1)").SetProperty("Value", Value::Double(77));
  c.Eingabemaske_EingabeAenderung();
  EXPECT_TRUE(c.state().ValuesChanged);
  EXPECT_TRUE(c.state().ConfirmPending);
  c.Eingabemaske_Eingabefertig();
  EXPECT_FALSE(MaskOpen());
  EXPECT_EQ(Value::Boolean(false), Prop("Eingabemaske", "Visible"));
  EXPECT_EQ(Value::String("Standard\\OK.wmf"), Key(10, "TasteBild"));
  EXPECT_EQ(Value::String("Standard\\ESC.wmf"), Key(11, "TasteBild"));
  EXPECT_EQ(Value::Integer(10000), Key(10, "TasteTextNr"));
  EXPECT_EQ(Value::Integer(10000), Key(11, "TasteTextNr"));
  for (int i = 1; i <= 11; ++i) EXPECT_EQ(Value::Boolean(i >= 10), Key(i, "TasteFreigabe")) << i;
}

// The mask reports its change just before the end of the entry, as the keypad's Enter does: the end arms keys 10
// and 11, once; a later entry that changes nothing arms them again, since opening the mask locked them.
TEST_F(EntryTest, AnEntryArmsTheConfirmKeysOnce) {
  Pressidor& c = Shown();
  // Counts the calls on the three members that arming touches: two keys times three members make
  // 6. Twelve would mean that the change and the end had each armed them.
  const auto footer_calls = [&] {
    std::size_t n = 0;
    for (const char* member : {"TasteBild", "TasteTextNr", "TasteFreigabe"})
      n += rec.recorder().CallsOf("Fußzeile", member).size();
    return n;
  };
  c.Sollwert_MouseDown(1);
  rec.recorder().ClearCalls();
  Child("Sollwert(1)").SetProperty("Value", Value::Double(77));
  c.Eingabemaske_EingabeAenderung();
  c.Eingabemaske_Eingabefertig();
  EXPECT_EQ(footer_calls(), 6u) << rec.recorder().Dump();

  // No change event follows this time. The pending confirmation from the first entry is what makes
  // the end arm the two keys again instead of unlocking the normal footer.
  c.Sollwert_MouseDown(3);
  EXPECT_EQ(Value::Boolean(false), Key(10, "TasteFreigabe"));
  rec.recorder().ClearCalls();
  c.Eingabemaske_Eingabefertig();
  EXPECT_EQ(footer_calls(), 6u) << rec.recorder().Dump();
  for (int i = 1; i <= 11; ++i) EXPECT_EQ(Value::Boolean(i >= 10), Key(i, "TasteFreigabe")) << i;
  EXPECT_TRUE(c.state().ConfirmPending);
}

// With nothing changed the normal footer returns: paging and exit are enabled, and key 10 stays
// off because no ini file gives it a function.
TEST_F(EntryTest, FinishingWithoutChangeUnlocksTheFooter) {
  Pressidor& c = Shown();
  c.Sollwert_MouseDown(1);
  c.Eingabemaske_Eingabefertig();
  EXPECT_EQ(Value::Boolean(true), Key(6, "TasteFreigabe"));
  EXPECT_EQ(Value::Boolean(true), Key(11, "TasteFreigabe"));
  EXPECT_EQ(Value::Boolean(false), Key(10, "TasteFreigabe"));
}

TEST_F(EntryTest, GreenFieldKeptOnlyWithMitGruen) {
  const struct {
    const char* name;
    Colour before;
    bool mit_gruen;
    Colour after;
  } rows[] = {
      {"GreenKeptWithMitGruen", kFieldGreen, true, kFieldGreen},
      {"GreenBlackWithout", kFieldGreen, false, kBlack},
      {"RedBlackWithMitGruen", 0x0000FF, true, kBlack},
      {"RedBlackWithout", 0x0000FF, false, kBlack},
  };
  Pressidor& c = Shown();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Set anew for each row, because the call under test repaints the field. Gauge 1 is within the
    // level, so black is its normal colour and green the one that mit_gruen can preserve.
    Child("Sollwert(1)").SetProperty("ForeColor", Value::Long(row.before));
    c.EingabeDarstellen(row.mit_gruen);
    EXPECT_EQ(Value::Long(row.after), Prop("Sollwert(1)", "ForeColor"));
  }
}

}  // namespace
}  // namespace pressidor
