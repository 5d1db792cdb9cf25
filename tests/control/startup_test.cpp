/*
 * Brings the page up against a recording platform and checks what start-up read, wrote, placed and
 * reported. Variables and planned failures are set first, because Create() runs start-up at once;
 * the tests then look at the page's State, the children's properties, the recorded calls and the
 * reports. Tables that need several start-ups take a separate platform for each row from
 * StartFresh, so neither calls nor settings carry over. The last test needs no page and checks the
 * design coordinates themselves.
 */
#include <algorithm>

#include "control/design_layout.h"
#include "tests/control/page_fixture.h"

namespace pressidor {
namespace {

using testing_support::PageFixture;

// The variable names start-up reads, in order.
std::vector<std::string> ReadNames(const Recorder& r) {
  // Writes to the variables, such as the one that stores the component name, are filtered out, so
  // a position in the result counts reads alone.
  std::vector<std::string> out;
  for (const CallRecord& c : r.Calls())
    if (c.object == "HmiVariables" && c.direction == Direction::Get) out.push_back(c.member);
  return out;
}

struct StartupTest : PageFixture {};

// The site finds the children by the names failures carry: only a name exactly as the component gives it.
TEST_F(StartupTest, ChildrenAreFoundByTheirFullNameOnly) {
  Pressidor& c = Create();
  // The rows with no match include near misses that a lenient number conversion would accept: "01"
  // and "+1" both convert to 1, yet must not find Tacho(1). Case, a trailing space and an index on
  // a single child count as differences too.
  const struct {
    const char* name;
    const char* found;  // the child's own name, nullptr for none
  } rows[] = {
      {"Tacho(1)", "Tacho(1)"},
      {"Tacho(4)", "Tacho(4)"},
      {"Sollwert(2)", "Sollwert(2)"},
      {"BeschriftungGrenzwert(3)", "BeschriftungGrenzwert(3)"},
      {"Beschriftung(3)", "Beschriftung(3)"},
      {"Fußzeile", "Fußzeile"},
      {"Header", "Header"},
      {"Tacho(0)", nullptr},
      {"Tacho(5)", nullptr},
      {"Tacho(01)", nullptr},
      {"Tacho(+1)", nullptr},
      {"Tacho()", nullptr},
      {"Tacho(1", nullptr},
      {"Tacho1)", nullptr},
      {"Tacho", nullptr},
      {"tacho(1)", nullptr},
      {"Tachos(1)", nullptr},
      {"Tacho(1) ", nullptr},
      {"Fußzeile(1)", nullptr},
      {"", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    pressidor::Child* child = c.children().Find(row.name);
    if (!row.found) {
      EXPECT_EQ(child, nullptr);
      // Leaves the row here, since the checks below dereference the child and compare its name
      // with a found that is nullptr.
      continue;
    }
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Name(), row.found);
  }
}

TEST_F(StartupTest, NamesTheMachinesVariablesByItsNumber) {
  const struct {
    const char* name;
    Value machine;
    const char* designation_name;
    const char* first_flag;
    const char* last_flag;
    std::int16_t current;
  } rows[] = {
      {"TwoDigits", Value::Integer(12), "parameter<.maschinenbez_12>", "parameter<.druk_12_1>", "parameter<.druk_12_8>",
       12},
      {"Negative", Value::Integer(-3), "parameter<.maschinenbez_-3>", "parameter<.druk_-3_1>", "parameter<.druk_-3_8>",
       -3},
      {"HalfRoundsToEven", Value::Double(2.5), "parameter<.maschinenbez_2>", "parameter<.druk_2_1>",
       "parameter<.druk_2_8>", 2},
      // A machine number that does not convert leaves 0 and the names are built with DecimalText(0).
      {"NoNumber", Value::String("Presse"), "parameter<.maschinenbez_0>", "parameter<.druk_0_1>",
       "parameter<.druk_0_8>", 0},
      {"Null", Value::Null(), "parameter<.maschinenbez_0>", "parameter<.druk_0_1>", "parameter<.druk_0_8>", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The lambda fills in the variables before the page starts; setting the machine number
    // afterwards would come too late for the names built from it.
    auto fresh = StartFresh([&](RecordingVariables& v) { v.Set(names::kAktuelleMaschine, row.machine); });
    const Pressidor& c = *fresh->page;
    const auto read = ReadNames(fresh->rec.recorder());
    // Ten reads are the machine number at 0, the designation at 1 and the eight flags at 2 to 9.
    // The assertion stops the test before read[9] could run past the end of a shorter list.
    ASSERT_GE(read.size(), 10u);
    EXPECT_EQ(names::kAktuelleMaschine, read[0]);
    EXPECT_EQ(row.designation_name, read[1]);
    EXPECT_EQ(row.first_flag, read[2]);
    EXPECT_EQ(row.last_flag, read[9]);
    EXPECT_EQ(row.current, c.state().CurrentMachine);
  }
}

TEST_F(StartupTest, ReadsDesignationFlagsAndLevel) {
  Set(names::NegativeRangeFlag(1, 3), Value::Integer(7));  // a non-zero number sets the flag
  Set(names::NegativeRangeFlag(1, 4), Value());            // unset clears it
  Set(names::NegativeRangeFlag(1, 5), Value::Null());      // fails its own step only
  Set(names::NegativeRangeFlag(1, 6), Value::String("True"));
  rec.variables().Remove(names::NegativeRangeFlag(1, 7));  // unknown name: fails its own step
  Pressidor& c = Create();
  const State& st = c.state();
  EXPECT_EQ("A", st.MachineName);
  EXPECT_EQ(2, st.PasswordLevel);
  // Flag n lands in element n - 1. Flag 2 is true from the fixture's own setting, 3 from the
  // number 7 and 6 from the text "True"; 4 is cleared by the unset value. Flags 5 and 7 fail and
  // stay false, which accounts for the two reports expected below.
  EXPECT_EQ((std::array<bool, 8>{false, true, true, false, false, true, false, false}), st.NegativeRange);
  EXPECT_TRUE(st.EntryPermitted);
  EXPECT_EQ("Pressidor", st.ComponentName);
  EXPECT_EQ(Value::String("Pressidor"), Var(names::kOcxName));
  EXPECT_EQ(2u, Reports().size()) << DumpReports();
  for (const auto& r : Reports()) EXPECT_EQ("UserControl_Initialize", r.procedure);
}

TEST_F(StartupTest, IdleStateAfterStartUp) {
  Pressidor& c = Create();
  const State& st = c.state();
  EXPECT_EQ(0, st.PageOffset);
  EXPECT_FALSE(st.ValuesChanged || st.ServiceMode || st.ConfirmPending);
  EXPECT_TRUE(std::all_of(st.KeyColours.begin(), st.KeyColours.end(), [](Colour k) { return k == kPageGrey; }));
  for (const char* dialog : {"Eingabemaske", "IniEingabe"}) {
    EXPECT_EQ(Value::Boolean(false), Prop(dialog, "Aktiv")) << dialog;
    EXPECT_EQ(Value::Boolean(false), Prop(dialog, "Visible")) << dialog;
  }
  // Aktiv is cleared before the dialog is hidden.
  const auto calls = rec.recorder().CallsOf("Eingabemaske");
  // Holds the writes alone, so a read of the dialog in between cannot shift the positions compared
  // below.
  std::vector<std::string> order;
  for (const auto& call : calls)
    if (call.direction == Direction::Put) order.push_back(call.member);
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ("Aktiv", order[0]);
  EXPECT_EQ("Visible", order[1]);
  EXPECT_TRUE(Reports().empty()) << DumpReports();
}

TEST_F(StartupTest, ComponentNameIsTheLibraryFileName) {
  // The directory and the extension are both dropped: "/opt/panel/Druck2.so" gives "Druck2". The
  // path has to be set before Create(), which derives the name.
  rec.container().SetComponentFilePath("/opt/panel/Druck2.so");
  Pressidor& c = Create();
  EXPECT_EQ("Druck2", c.state().ComponentName);
  EXPECT_EQ(Value::String("Druck2"), Var(names::kOcxName));
}

TEST_F(StartupTest, EntryPermittedFailureLeavesItFalse) {
  rec.recorder().Fail("ProjectService.QueryEntryPermitted");
  Pressidor& c = Create();
  EXPECT_FALSE(c.state().EntryPermitted);
  ASSERT_EQ(1u, Reports().size()) << DumpReports();
  EXPECT_EQ("UserControl_Initialize", Reports()[0].procedure);
}

// Size, geometry and fonts of a few children by the panel's width class.
TEST_F(StartupTest, ScalesToTheWidthClass) {
  // Expected positions and heights are the 1280 values times the factor of the width class, cut
  // down to a multiple of 15. For Tacho(1) at 1024, 4155 * 0.75 = 3116.25 becomes 3105, not the
  // nearer 3120. Widths without a class of their own, here 1600 and 640, get the 1280 layout.
  const struct {
    const char* name;
    int aufloesung;
    float width, height;
    float feld1_left, tacho1_height, tacho2_left;
    const char* caption_class;
    double field_font;
    const char* text;
  } rows[] = {
      {"At1280", 1280, 19200, 15360, 9360, 4155, 10995, "LSU18", 16, "1280"},
      {"WiderIs1280", 1600, 19200, 15360, 9360, 4155, 10995, "LSU18", 16, "1280"},
      {"NarrowerIs1280", 640, 19200, 15360, 9360, 4155, 10995, "LSU18", 16, "1280"},
      {"At1024", 1024, 15360, 11520, 7485, 3105, 8790, "LSU13", 11, "1024"},
      {"At800", 800, 12000, 9000, 5850, 2430, 6870, "LSU10", 10, "800"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto fresh = StartFresh([&](RecordingVariables& v) {
      v.Set(names::kAufloesung, Value::Integer(static_cast<std::int16_t>(row.aufloesung)));
    });
    // Hides the fixture's rec on purpose of scope: the checks below must look at this row's
    // platform, not at the fixture's, on which no page was started.
    RecordingPlatform& rec = fresh->rec;
    const Module& module = fresh->module;
    EXPECT_FLOAT_EQ(row.width, rec.container().CurrentWidth());
    EXPECT_FLOAT_EQ(row.height, rec.container().CurrentHeight());
    EXPECT_EQ(row.text, module.global.ResolutionText);
    EXPECT_FLOAT_EQ(row.feld1_left, ToSingle(rec.child("Feld(1)")->Property("Left")));
    EXPECT_FLOAT_EQ(row.tacho1_height, ToSingle(rec.child("Tacho(1)")->Property("Height")));
    EXPECT_FLOAT_EQ(row.tacho2_left, ToSingle(rec.child("Tacho(2)")->Property("Left")));
    EXPECT_EQ(Value::String(row.caption_class), rec.child("Beschriftung(1)")->Property("FontClass"));
    EXPECT_EQ(row.field_font, ToDouble(rec.child("Sollwert(1)")->Property("FontSize")));
  }
}

TEST_F(StartupTest, FactorsByWidthClass) {
  const struct {
    const char* name;
    int aufloesung;
    float fx, fy;
  } rows[] = {{"At1280", 1280, 1.0f, 1.0f}, {"At1024", 1024, 0.8f, 0.75f}, {"At800", 800, 0.625f, 0.5859375f}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto fresh = StartFresh([&](RecordingVariables& v) {
      v.Set(names::kAufloesung, Value::Integer(static_cast<std::int16_t>(row.aufloesung)));
    });
    EXPECT_FLOAT_EQ(row.fx, fresh->module.global.FactorX);
    EXPECT_FLOAT_EQ(row.fy, fresh->module.global.FactorY);
  }
}

TEST_F(StartupTest, ArabicLayoutMirrorsLabelsButKeepsLimitLabels) {
  // Must precede Create(), since the alignment is changed while start-up places the children.
  Set(names::kArabisch, Value::Boolean(true));
  rec.factory();  // children start with Alignment 0
  Create();
  EXPECT_EQ(Value::Integer(3), Prop("Beschriftung(1)", "Alignment"));
  EXPECT_EQ(Value::Integer(3), Prop("Einheit(4)", "Alignment"));
  EXPECT_EQ(Value::Integer(3), Prop("Überschrift", "Alignment"));
  EXPECT_EQ(Value::Integer(0), Prop("BeschriftungGrenzwert(2)", "Alignment"));
}

TEST_F(StartupTest, AlignmentIsReadEvenWithoutArabicLayout) {
  // Fails reads of the property, not writes. A failed condition does not skip its branch:
  // execution goes on with the statement inside, which is why one alignment test can report twice.
  rec.recorder().Fail("Beschriftung(1).Alignment:get");
  Create();
  // The test fails and its guarded assignment reads the alignment again: two reports, nothing else placed wrong.
  ASSERT_EQ(2u, Reports().size()) << DumpReports();
  for (const auto& r : Reports()) EXPECT_EQ("PosObjekt", r.procedure);
  EXPECT_EQ(Value::String("LSU18"), Prop("Beschriftung(1)", "FontClass"));
}

TEST_F(StartupTest, FrameLinesJoinTheDivider) {
  Create();
  // The 9360 in both sums is the Left of Feld(1) at 1280, so moving that line in the design
  // changes both expectations.
  EXPECT_FLOAT_EQ(9270, ToSingle(Prop("Feld(2)", "Width")));  // 9360 - 120 + 30
  EXPECT_FLOAT_EQ(9465, ToSingle(Prop("Feld(3)", "Left")));   // 9360 + 135 - 30
}

TEST_F(StartupTest, OneFailingStatementIsReportedOnceAndTheRestRuns) {
  rec.recorder().Fail("Tacho(2).Height:put");
  // A width other than 1280 is needed here: at 1280 the placed height equals the designed 4155,
  // and the failed write could not be told from a successful one.
  Set(names::kAufloesung, Value::Integer(1024));
  Create();
  ASSERT_EQ(1u, Reports().size()) << DumpReports();
  EXPECT_EQ("PosObjekt", Reports()[0].procedure);
  EXPECT_EQ("Tacho(2)", Reports()[0].source);
  // The failed property stays as designed; the others of that child and the next children are placed.
  EXPECT_FLOAT_EQ(4155, ToSingle(Prop("Tacho(2)", "Height")));
  // Left is still scaled from 10995 to 8790, so a failure costs one property and not the whole
  // child.
  EXPECT_FLOAT_EQ(8790, ToSingle(Prop("Tacho(2)", "Left")));
  EXPECT_FLOAT_EQ(3105, ToSingle(Prop("Tacho(3)", "Height")));
  EXPECT_FLOAT_EQ(15360, rec.container().CurrentWidth());
}

TEST_F(StartupTest, MissingChildFailsOnlyItsOwnSteps) {
  rec.recorder().Fail("Header.Create");
  Pressidor& c = Create();
  // The absent header must cost a single report, and the idle key colour checked below must hold
  // all the same.
  ASSERT_EQ(1u, Reports().size()) << DumpReports();
  EXPECT_EQ(424, Reports()[0].number);
  EXPECT_EQ("UserControl_Initialize", Reports()[0].procedure);
  EXPECT_EQ(kPageGrey, c.state().KeyColours[10]);
}

TEST_F(StartupTest, FirstReportAcrossTwoInstancesAndAfterShutDown) {
  Set(names::kPasswort, Value::String("x"));  // each start-up reports once
  Pressidor& first = Create();
  // Shares the module with the first page, and with it the error reporter and the report count.
  // That is why the second page's report is not marked as first and carries the same reporter.
  Pressidor second(module, rec.container(), rec.factory());
  second.UserControl_Initialize();
  ASSERT_EQ(2u, Reports().size());
  EXPECT_TRUE(Reports()[0].first);
  EXPECT_FALSE(Reports()[1].first);
  EXPECT_EQ(Reports()[0].reporter, Reports()[1].reporter);
  // Shutting down one page closes the shared reporter and resets the count even though the other
  // page still exists. The next report, from the second page, therefore counts as first again and
  // opens a new reporter.
  first.UserControl_Terminate();
  EXPECT_EQ(1, rec.reporters().Closed());
  EXPECT_EQ(0, module.global.errors.ReportCount());
  second.UserControl_Initialize();
  ASSERT_EQ(3u, Reports().size());
  EXPECT_TRUE(Reports()[2].first);
  EXPECT_NE(Reports()[0].reporter, Reports()[2].reporter);
  // Shut-down without a reporter closes nothing.
  second.UserControl_Terminate();
  second.UserControl_Terminate();
  EXPECT_EQ(2, rec.reporters().Closed());
}

TEST_F(StartupTest, ResizeSnapsBackToTheComputedSize) {
  Set(names::kAufloesung, Value::Integer(800));
  Pressidor& c = Create();
  rec.container().SetSize(5000, 4000);
  // The event is raised by hand after the size was changed; its handler must put back 12000 by
  // 9000, the size of the 800 class, instead of accepting 5000 by 4000.
  c.Raise(EventKind::UserControl_Resize);
  EXPECT_FLOAT_EQ(12000, rec.container().CurrentWidth());
  EXPECT_FLOAT_EQ(9000, rec.container().CurrentHeight());
}

TEST(DesignLayout, SlotsFillThePageBetweenHeadingAndFooter) {
  const auto& rows = DesignLayout();
  EXPECT_EQ(29u, rows.size());  // thirty elements with the timer, which the container owns
  // Both point into the layout that rows refers to and stay null if the element is absent, which
  // the assertion after the loop catches before they are dereferenced.
  const ChildDesign* footer = nullptr;
  const ChildDesign* heading = nullptr;
  for (const auto& d : rows) {
    if (d.kind == ChildKind::Fußzeile) footer = &d;
    if (d.kind == ChildKind::Überschrift) heading = &d;
  }
  ASSERT_TRUE(footer && heading);
  // 15360 is the page height at 1280, so the footer ends exactly at the lower edge.
  EXPECT_EQ(15360, footer->top + footer->height);
  for (const auto& d : rows) {
    // Elements with index 0, among them heading and footer, and the Feld lines are exempt. The
    // numbered rest must lie wholly between heading and footer; touching either edge is allowed.
    if (d.index == 0 || d.kind == ChildKind::Feld) continue;
    EXPECT_GE(d.top, heading->top + heading->height) << d.FullName();
    EXPECT_LE(d.top + d.height, footer->top) << d.FullName();
  }
}

}  // namespace
}  // namespace pressidor
