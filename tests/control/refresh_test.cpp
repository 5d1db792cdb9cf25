#include "tests/control/page_fixture.h"

namespace pressidor {
namespace {

using testing_support::Numbers;
using testing_support::PageFixture;

struct RefreshTest : PageFixture {
  Pressidor& Shown() {
    UseProject(testing_support::PlainRows("A"));
    Pressidor& c = Create();
    c.UserControl_Show();
    rec.reporters().Clear();
    return c;
  }
};

TEST_F(RefreshTest, SetpointMarkerRule) {
  const struct {
    const char* name;
    Value v;
    bool negative;
    Value want;  // Empty: the dial keeps what it had; Null: the marker shows as unavailable
  } rows[] = {
      {"ZeroOnNegativeScaleHasNoMarker", Value::Integer(0), true, Value::Integer(-100)},
      {"ZeroOnPositiveScale", Value::Integer(0), false, Value::Integer(10000)},
      {"NegativeOnNegativeScale", Value::Integer(-5), true, Value::Integer(-5)},
      {"NegativeOnPositiveScale", Value::Integer(-5), false, Value::Integer(-5)},
      {"HalfRoundsToEven", Value::Double(250.5), false, Value::Integer(10250)},  // after adding 10000
      {"NegativeHalfRoundsToEven", Value::Double(-2.5), false, Value::Integer(-2)},
      {"NumberText", Value::String("40"), false, Value::Integer(10040)},
      {"CodeBeyond16Bits", Value::Integer(22768), false, Value()},  // 32768 does not fit: the step fails
      // A text has no place on either scale: the marker is unavailable and the scale stays.
      {"TextHasNoMarker", Value::String("x"), false, Value::Null()},
      {"TextHasNoMarkerOnTheNegativeScale", Value::String("x"), true, Value::Null()},
      {"NullHasNoMarker", Value::Null(), false, Value::Null()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The HMI holds the value too: with no edit pending the refresh takes the field from it.
    auto fresh = StartFresh([&](RecordingVariables& v) {
      v.Set(names::NegativeRangeFlag(1, 1), Value::Boolean(row.negative));
      Value setpoints = v.Values().at(names::SetpointArray("A"));
      setpoints.At(0) = row.v;
      v.Set(names::SetpointArray("A"), setpoints);
    });
    fresh->Child("Tacho(1)").SetProperty("SollMarke", Value::Integer(7));
    fresh->Child("Sollwert(1)").SetProperty("Value", row.v);
    fresh->page->Timer_Timer();
    EXPECT_EQ(row.want.IsEmpty() ? Value::Integer(7) : row.want, fresh->Child("Tacho(1)").Property("SollMarke"));
  }
}

TEST_F(RefreshTest, TickShowsTheVisiblePage) {
  Pressidor& c = Shown();
  // The dials take whole numbers, halves going to the even neighbour: 2.5 is shown as 2 and 3.5 as
  // 4. The fifth element, 55, must not appear before the change to page 2.
  Set(names::ActualArray("A"), Numbers({2.5, 3.5, 1, 2, 55, 66, 77, 88}));
  c.Timer_Timer();
  EXPECT_EQ(Value::Integer(2), Prop("Tacho(1)", "Istwert"));
  EXPECT_EQ(Value::Integer(4), Prop("Tacho(2)", "Istwert"));
  EXPECT_EQ(Value::Integer(900), Prop("Tacho(1)", "Grenzwert"));
  EXPECT_EQ(Value::Integer(-20), Prop("Tacho(2)", "SollMarke"));  // gauge 2 is negative, setpoint below 0
  c.Fußzeile_TasteClick(6);
  c.Timer_Timer();
  EXPECT_EQ(Value::Integer(55), Prop("Tacho(1)", "Istwert"));
  EXPECT_EQ(Value::Integer(950), Prop("Tacho(1)", "Grenzwert"));
  EXPECT_EQ(Value::Integer(10050), Prop("Tacho(1)", "SollMarke"));
  EXPECT_TRUE(ReportsOf("Timer_Timer").empty()) << DumpReports();
}

// Each failed read is reported once, naming its array, and not again by every slot that needed it; the dials
// keep their values, which their age then shows as stale.
TEST_F(RefreshTest, AFailedReadIsReportedOnceNamingItsArray) {
  Pressidor& c = Shown();
  c.Timer_Timer();
  rec.recorder().Fail("read:" + names::ActualArray("A"));
  rec.recorder().Fail("read:" + names::LimitArray("A"));
  c.Timer_Timer();
  ASSERT_EQ(2u, Reports().size()) << DumpReports();
  EXPECT_NE(Reports()[0].description.find(names::ActualArray("A")), std::string::npos) << DumpReports();
  EXPECT_NE(Reports()[1].description.find(names::LimitArray("A")), std::string::npos) << DumpReports();
  for (const auto& r : Reports()) EXPECT_EQ("Timer_Timer", r.procedure);
  // The dials show no value for what could not be read, not the last one as if it were live.
  EXPECT_EQ(Value::Null(), Prop("Tacho(1)", "Istwert"));
  EXPECT_EQ(Value::Null(), Prop("Tacho(1)", "Grenzwert"));
}

// An element that is no 16-bit number is no value: that dial shows it as unavailable (Null on the recording
// child) with one report naming the array and the gauge; the other dials and the other values are as usual.
TEST_F(RefreshTest, AnElementThatIsNoNumberShowsAsUnavailable) {
  const struct {
    const char* name;
    std::string array;
    Value element;  // gauge 1's
    const char* member;
    int number;
  } rows[] = {
      {"TextActual", names::ActualArray("A"), Value::String("abc"), "Istwert", 13},
      {"NullActual", names::ActualArray("A"), Value::Null(), "Istwert", 94},
      {"ActualBeyond16Bits", names::ActualArray("A"), Value::Long(40000), "Istwert", 6},
      {"TextLimit", names::LimitArray("A"), Value::String("abc"), "Grenzwert", 13},
  };
  Pressidor& c = Shown();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Value array = rec.variables().Values().at(row.array);
    array.At(0) = row.element;
    Set(row.array, array);
    rec.reporters().Clear();
    c.Timer_Timer();
    EXPECT_EQ(Value::Null(), Prop("Tacho(1)", row.member));
    EXPECT_EQ(Value::Integer(10010), Prop("Tacho(1)", "SollMarke"));  // the scale stays positive
    EXPECT_EQ(Value::Integer(-50), Prop("Tacho(2)", "Istwert"));
    ASSERT_EQ(1u, Reports().size()) << DumpReports();
    EXPECT_EQ(row.number, Reports()[0].number);
    EXPECT_NE(Reports()[0].description.find("of '" + row.array + "', gauge 1"), std::string::npos) << DumpReports();
    // The next number is shown again.
    array.At(0) = Value::Integer(300);
    Set(row.array, array);
    c.Timer_Timer();
    EXPECT_EQ(Value::Integer(300), Prop("Tacho(1)", row.member));
  }
}

TEST_F(RefreshTest, TickBeforeShowStillReadsWithAnEmptyName) {
  // An empty designation leaves nothing in front of the dot in the array names, and the tick asks
  // for those names regardless.
  Set(names::Maschinenbez(1), Value::String(""));
  Pressidor& c = Create();
  c.Timer_Timer();
  const auto calls = rec.recorder().CallsOf("HmiVariables");
  // The last two variable accesses are those of the tick, actual values first and limits second.
  EXPECT_EQ("Ch1._T_pressidor<.m_druk_ist>", calls[calls.size() - 2].member);
  EXPECT_EQ("Ch1._T_pressidor<.m_druk_grenz>", calls.back().member);
}

TEST_F(RefreshTest, PageChangeBuildsCaptionsBoundsAndPagingKeys) {
  Pressidor& c = Shown();
  c.Fußzeile_TasteClick(6);
  EXPECT_EQ(4, c.state().PageOffset);
  // The caption number is 10 + PageOffset + slot: 10 + 4 + 1 = 15.
  EXPECT_EQ(Value::String("@Pressidor.A.15"), Prop("Beschriftung(1)", "TextKey"));
  EXPECT_EQ(Value::String("@Pressidor.A.18"), Prop("Beschriftung(4)", "TextKey"));
  // The paging pictures are composed with a small "standard", unlike the pictures set by Show, and
  // the comparison is exact.
  EXPECT_EQ(Value::String("standard\\F_PageUp_1280.gif"), Key(5, "TasteBild"));
  EXPECT_EQ(Value::String("standard\\empty_1280.gif"), Key(6, "TasteBild"));
  EXPECT_EQ(Value::Boolean(true), Key(5, "TasteFreigabe"));
  EXPECT_EQ(Value::Boolean(false), Key(6, "TasteFreigabe"));
  EXPECT_EQ(Value::Double(50), Prop("Sollwert(1)", "Value"));
  EXPECT_EQ(Value::Integer(950), Prop("Tacho(1)", "Grenzwert"));
  // There is no third page, so paging down again must leave the offset at 4 and not go to 8.
  c.Fußzeile_TasteClick(6);  // page 2 again
  EXPECT_EQ(4, c.state().PageOffset);
  c.Fußzeile_TasteClick(5);
  EXPECT_EQ(Value::String("@Pressidor.A.11"), Prop("Beschriftung(1)", "TextKey"));
  EXPECT_EQ(Value::String("standard\\empty_1280.gif"), Key(5, "TasteBild"));
  EXPECT_EQ(Value::String("standard\\F_PageDown_1280.gif"), Key(6, "TasteBild"));
  EXPECT_EQ(Value::Boolean(false), Key(5, "TasteFreigabe"));
  EXPECT_EQ(Value::Boolean(true), Key(6, "TasteFreigabe"));
}

TEST_F(RefreshTest, BoundsAreSetTwiceInOrder) {
  Pressidor& c = Shown();
  rec.recorder().ClearCalls();
  c.SeiteWechseln();
  std::vector<std::string> got;
  for (const auto& call : rec.recorder().CallsOf("Sollwert(1)"))
    if (call.member == "LowerLimit" || call.member == "UpperLimit")
      got.push_back(call.member + "=" + ToStr(call.value));
  // Both passes write the lower bound before the upper one. Without preset rows the bounds are 0,
  // and ToStr puts a blank in front of a number that is not negative.
  EXPECT_EQ((std::vector<std::string>{"LowerLimit= 0", "UpperLimit= 0", "LowerLimit= 0", "UpperLimit= 0"}), got);
}

TEST_F(RefreshTest, FailingBoundAssignmentGoesOnWithTheNext) {
  Pressidor& c = Shown();
  // Just the first of the two LowerLimit assignments fails. Of the four bound assignments three
  // succeed, among them the second LowerLimit.
  rec.recorder().FailNth("Sollwert(3).LowerLimit", 1);
  rec.recorder().ClearCalls();
  c.SeiteWechseln();
  int limits = 0;
  for (const auto& call : rec.recorder().CallsOf("Sollwert(3)"))
    limits += (call.member == "LowerLimit" || call.member == "UpperLimit") && !call.failed;
  EXPECT_EQ(3, limits);
  ASSERT_EQ(1u, Reports().size()) << DumpReports();
  EXPECT_EQ("SeiteWechseln", Reports()[0].procedure);
}

}  // namespace
}  // namespace pressidor
