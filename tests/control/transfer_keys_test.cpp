#include <array>
#include <functional>

#include "control/page_keys.h"
#include "tests/control/page_fixture.h"

namespace pressidor {
namespace {

using testing_support::Numbers;
using testing_support::PageFixture;
using testing_support::Row;

struct TransferTest : PageFixture {
  // Gauges 1 to 8 need the levels in pass; -1 leaves the gauge without a row.
  Pressidor& Shown(int level = 2, std::array<int, 8> pass = {}) {
    Set(names::kPasswort, Value::Integer(static_cast<std::int16_t>(level)));
    std::vector<testing_support::PresetRow> rows;
    for (int i = 0; i < 8; ++i)
      if (pass[static_cast<std::size_t>(i)] >= 0)
        rows.push_back(Row("A", i, i == 1 ? -100 : 0, i == 1 ? 0 : 1000, pass[static_cast<std::size_t>(i)]));
    UseProject(rows, "[Footer]\r\nF3=Standard\\F_login\r\nF10=Standard\\F_Save_1280.gif\r\n[Machine1]\r\nF10=TRUE\r\n");
    Pressidor& c = Create();
    c.UserControl_Show();
    rec.reporters().Clear();
    return c;
  }
  // The operator edits slot k to v in the input mask.
  void Edit(Pressidor& c, int k, double v) {
    c.Sollwert_MouseDown(static_cast<std::int16_t>(k));
    Child("Sollwert(" + std::to_string(k) + ")").SetProperty("Value", Value::Double(v));
    c.Eingabemaske_EingabeAenderung();
    c.Eingabemaske_Eingabefertig();
  }
};

TEST_F(TransferTest, AcceptWritesThePageAndSignalsTheChange) {
  Pressidor& c = Shown();
  c.Fußzeile_TasteClick(6);
  Edit(c, 2, 666);
  c.Fußzeile_TasteClick(10);
  // Slot 2 with PageOffset 4 is the sixth element. The other seven elements go back as they were
  // read.
  EXPECT_EQ(Numbers({10, -20, 30, 40, 50, 666, 70, 80}), Var(names::SetpointArray("A")));
  EXPECT_EQ(Value::Integer(1), Var(names::ChangeSignal("A")));
  EXPECT_FALSE(c.state().ValuesChanged || c.state().ConfirmPending);
  EXPECT_EQ(Value::Integer(10666), Prop("Tacho(2)", "SollMarke"));
  // While an edit is pending, keys 10 and 11 carry other pictures. Here they must be back to
  // saving and leaving.
  EXPECT_EQ(Value::String("Standard\\F_Save_1280.gif"), Key(10, "TasteBild"));
  EXPECT_EQ(Value::String("Standard\\F_Exit_1280.gif"), Key(11, "TasteBild"));
  EXPECT_EQ(Value::Boolean(true), Key(10, "TasteFreigabe"));  // in use on this machine
  EXPECT_EQ(Value::Integer(1110), Key(10, "TasteTextNr"));
  EXPECT_EQ(Value::Integer(1111), Key(11, "TasteTextNr"));
  EXPECT_TRUE(Reports().empty()) << DumpReports();
}

TEST_F(TransferTest, AcceptWithoutChangeOnlyClearsPending) {
  Pressidor& c = Shown();
  // Start-up writes variables too, so the calls recorded until now have to go before the search
  // for writes.
  rec.recorder().ClearCalls();
  c.Fußzeile_TasteClick(10);
  for (const auto& call : rec.recorder().CallsOf("HmiVariables")) EXPECT_NE(Direction::Put, call.direction);
  EXPECT_EQ(Value::Integer(0), Var(names::ChangeSignal("A")));
}

TEST_F(TransferTest, DiscardReloadsTheFields) {
  Pressidor& c = Shown();
  Edit(c, 1, 555);
  c.Fußzeile_TasteClick(11);
  // The old 10 is read back from the array, which the edit had not touched yet.
  EXPECT_EQ(Value::Double(10), Prop("Sollwert(1)", "Value"));
  EXPECT_FALSE(c.state().ValuesChanged || c.state().ConfirmPending);
  EXPECT_EQ(Numbers({10, -20, 30, 40, 50, 60, 70, 80}), Var(names::SetpointArray("A")));
  rec.recorder().ClearCalls();
  c.Fußzeile_TasteClick(11);  // its exit role: nothing in the component
  EXPECT_TRUE(rec.recorder().Calls().empty()) << rec.recorder().Dump();
}

// When the setpoint array cannot be read, nothing is written, no change is signalled, and the edit stays
// pending with keys 10 and 11 armed.
TEST_F(TransferTest, UnreadableSetpointArrayKeepsTheEdit) {
  // An empty text in "fail" means that no access is made to fail, and an Empty value in "stored"
  // that the variable keeps its content. Each row therefore breaks the array in one way only.
  const struct {
    const char* name;
    const char* fail;
    Value stored;  // what the variable holds while it "cannot be read"
  } rows[] = {
      {"ReadFails", "read:", Value()},
      {"Null", "", Value::Null()},
      {"NoArray", "", Value::String("kaputt")},
      {"WriteFails", "write:", Value()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Pressidor& c = Shown();
    const Value before = Var(names::SetpointArray("A"));
    Edit(c, 1, 555);
    // Broken after the edit, since showing the page has to read the same array first.
    if (*row.fail) rec.recorder().Fail(row.fail + names::SetpointArray("A"));
    if (!row.stored.IsEmpty()) Set(names::SetpointArray("A"), row.stored);
    c.Fußzeile_TasteClick(10);
    EXPECT_EQ(Value::Integer(0), Var(names::ChangeSignal("A")));
    EXPECT_EQ(Value::Double(555), Prop("Sollwert(1)", "Value"));
    EXPECT_TRUE(c.state().ValuesChanged);
    // Both flags have to survive. Without them a second press of key 10 would have nothing to
    // write, and the operator's 555 would be lost.
    EXPECT_TRUE(c.state().ConfirmPending);
    EXPECT_EQ(Value::Boolean(true), Key(10, "TasteFreigabe"));
    EXPECT_EQ(Value::Boolean(true), Key(11, "TasteFreigabe"));
    EXPECT_EQ(Value::String("Standard\\OK.wmf"), Key(10, "TasteBild"));
    EXPECT_EQ(Value::Boolean(false), Key(6, "TasteFreigabe"));  // the rest stays locked
    EXPECT_FALSE(ReportsOf("WerteSchreiben").empty());
    // Healed: accepting again writes and signals.
    rec.recorder().HealAll();
    Set(names::SetpointArray("A"), before);
    c.Fußzeile_TasteClick(10);
    EXPECT_EQ(Value::Double(555), Var(names::SetpointArray("A")).At(0));
    EXPECT_EQ(Value::Integer(1), Var(names::ChangeSignal("A")));
    Set(names::ChangeSignal("A"), Value::Integer(0));
    Set(names::SetpointArray("A"), before);
    // The variables outlive the page, so signal and setpoints were put back above. The page goes
    // last, which lets the next row create its own.
    page.reset();
  }
}

// Key 10 takes into the array just read only what was changed on the page, on a gauge the operator may edit;
// every other element keeps what the HMI holds now, and its field shows that.
TEST_F(TransferTest, AcceptWritesOnlyWhatWasChangedHere) {
  struct Case {
    const char* name;
    std::function<void(TransferTest&, Pressidor&)> act;  // after the page was shown at level 2
    std::vector<double> written;
  };
  // The cases change the array after the edit, so the new value arrives between showing the page
  // and accepting. A field counts as changed when it differs from what the page last showed: 10
  // typed over 10 is no change, and the 11 stored meanwhile stays.
  const std::vector<Case> cases = {
      {"the HMI changed another gauge meanwhile",
       [](TransferTest& t, Pressidor& c) {
         t.Edit(c, 2, 666);
         t.Set(names::SetpointArray("A"), Numbers({10, -20, 35, 40, 50, 60, 70, 80}));
       },
       {10, 666, 35, 40, 50, 60, 70, 80}},
      {"the HMI changed the edited gauge to what the operator typed",
       [](TransferTest& t, Pressidor& c) {
         t.Edit(c, 1, 15);
         t.Set(names::SetpointArray("A"), Numbers({15, -20, 30, 40, 50, 60, 70, 80}));
       },
       {15, -20, 30, 40, 50, 60, 70, 80}},
      {"a value typed back to what was shown is no change",
       [](TransferTest& t, Pressidor& c) {
         t.Edit(c, 1, 10);
         t.Set(names::SetpointArray("A"), Numbers({11, -20, 30, 40, 50, 60, 70, 80}));
       },
       {11, -20, 30, 40, 50, 60, 70, 80}},
      {"a field above the operator's level",
       [](TransferTest& t, Pressidor& c) {
         t.Edit(c, 1, 12);
         // Sets the field directly, without click or mask, so it differs from the shown value
         // although the operator may not edit this gauge.
         t.Child("Sollwert(4)").SetProperty("Value", Value::Double(999));  // gauge 4 needs level 3
       },
       {12, -20, 30, 40, 50, 60, 70, 80}},
      {"a field of a gauge without a preset row",
       [](TransferTest& t, Pressidor& c) {
         t.Edit(c, 1, 12);
         t.Child("Sollwert(3)").SetProperty("Value", Value::Double(999));
       },
       {12, -20, 30, 40, 50, 60, 70, 80}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The case before has written both variables, so they start again from known values.
    Set(names::SetpointArray("A"), Numbers({10, -20, 30, 40, 50, 60, 70, 80}));
    Set(names::ChangeSignal("A"), Value::Integer(0));
    // At level 2 gauge 3 has no preset row and gauge 4 asks for level 3, so neither may be
    // written, whatever their fields hold.
    Pressidor& c = Shown(2, {0, 0, -1, 3, 0, 0, 0, 0});
    k.act(*this, c);
    c.Fußzeile_TasteClick(10);
    EXPECT_EQ(Numbers(k.written), Var(names::SetpointArray("A")));
    // The signal is raised even when the typed value equals what the array already held.
    EXPECT_EQ(Value::Integer(1), Var(names::ChangeSignal("A")));
    for (int slot = 1; slot <= 4; ++slot) {
      const Value shown = Var(names::SetpointArray("A")).At(slot - 1);
      EXPECT_EQ(ToDouble(shown), ToDouble(Prop("Sollwert(" + std::to_string(slot) + ")", "Value"))) << slot;
      // ShownSetpoints is what the next accept compares the fields with, so it has to follow the
      // array together with the field.
      EXPECT_EQ(ToDouble(shown), ToDouble(c.state().ShownSetpoints[static_cast<std::size_t>(slot - 1)])) << slot;
    }
    EXPECT_TRUE(Reports().empty()) << DumpReports();
    page.reset();
  }
}

// What a successful accept wrote is what the page shows from then on: a later accept does not take it again
// over a newer value of the HMI.
TEST_F(TransferTest, AnAcceptedValueIsNotWrittenAgainByTheNext) {
  Pressidor& c = Shown();
  Edit(c, 3, 666);
  c.Fußzeile_TasteClick(10);
  // Slot 3 now shows 666 while the array holds 777. If the page still remembered the first 30 as
  // shown, 666 would look like a new edit and the next accept would write it over 777.
  Set(names::SetpointArray("A"), Numbers({10, -20, 777, 40, 50, 60, 70, 80}));
  Edit(c, 1, 11);
  c.Fußzeile_TasteClick(10);
  EXPECT_EQ(Numbers({11, -20, 777, 40, 50, 60, 70, 80}), Var(names::SetpointArray("A")));
  EXPECT_EQ(Value::Double(777), Prop("Sollwert(3)", "Value"));
  EXPECT_EQ(Value::Integer(10777), Prop("Tacho(3)", "SollMarke"));
}

// An array shorter than the page needs is not written in part: nothing goes out and the edit stays pending.
TEST_F(TransferTest, AShortSetpointArrayIsNotWrittenAndTheEditStaysPending) {
  // Page 1 needs 4 elements and page 2 needs 8. On page 2 the edited slot 1 is element 5, which a
  // list of seven does contain, and still nothing may be written.
  const struct {
    const char* name;
    int page;
    std::vector<double> stored;
  } rows[] = {{"ThreeOnPage1", 1, {10, -20, 30}}, {"SevenOnPage2", 2, {10, -20, 30, 40, 50, 60, 70}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Pressidor& c = Shown();
    if (row.page == 2) c.Fußzeile_TasteClick(6);
    Edit(c, 1, 555);
    Set(names::SetpointArray("A"), Numbers(row.stored));
    rec.recorder().ClearCalls();
    c.Fußzeile_TasteClick(10);
    EXPECT_EQ(Numbers(row.stored), Var(names::SetpointArray("A")));
    for (const auto& call : rec.recorder().CallsOf("HmiVariables")) EXPECT_NE(Direction::Put, call.direction);
    EXPECT_EQ(Value::Double(555), Prop("Sollwert(1)", "Value"));
    EXPECT_TRUE(c.state().ValuesChanged);
    EXPECT_TRUE(c.state().ConfirmPending);
    EXPECT_EQ(Value::String("Standard\\OK.wmf"), Key(10, "TasteBild"));
    EXPECT_EQ(Value::Boolean(true), Key(11, "TasteFreigabe"));
    ASSERT_EQ(1u, ReportsOf("WerteSchreiben").size()) << DumpReports();
    // Number 9 is the error for a subscript out of range. The text has to name both counts, for
    // example "has 3 elements, the page needs 4".
    EXPECT_EQ(9, ReportsOf("WerteSchreiben")[0].number);
    EXPECT_NE(
        ReportsOf("WerteSchreiben")[0].description.find("has " + std::to_string(row.stored.size()) +
                                                        " elements, the page needs " + std::to_string(4 * row.page)),
        std::string::npos)
        << DumpReports();
    page.reset();
  }
}

// A host's WerteSchreiben with no edit pending that reaches nothing leaves the page as usual: keys 10 and 11
// are not armed for an edit that does not exist. With nothing changed nothing is written, so only a failed read
// is reported.
TEST_F(TransferTest, AFailedWriteWithNothingPendingLeavesThePageAsUsual) {
  for (const char* fail : {"read:", "write:"}) {
    SCOPED_TRACE(fail);
    const bool reported = std::string(fail) == "read:";
    Pressidor& c = Shown();
    rec.recorder().Fail(fail + names::SetpointArray("A"));
    c.WerteSchreiben();
    EXPECT_FALSE(c.state().ValuesChanged);
    EXPECT_FALSE(c.state().ConfirmPending);
    EXPECT_EQ(Value::String("Standard\\F_Save_1280.gif"), Key(10, "TasteBild"));
    EXPECT_EQ(Value::String("Standard\\F_Exit_1280.gif"), Key(11, "TasteBild"));
    EXPECT_EQ(Value::Integer(1110), Key(10, "TasteTextNr"));
    EXPECT_EQ(Value::Boolean(true), Key(6, "TasteFreigabe"));  // the footer is unlocked
    EXPECT_EQ(Value::Boolean(true), Prop("Sollwert(1)", "Enabled"));
    EXPECT_EQ(ReportsOf("WerteSchreiben").empty(), !reported) << DumpReports();
    rec.recorder().HealAll();
    page.reset();
  }
}

TEST_F(TransferTest, DiscardStillWorksAfterAFailedAccept) {
  Pressidor& c = Shown();
  Edit(c, 1, 555);
  rec.recorder().Fail("read:" + names::SetpointArray("A"));
  c.Fußzeile_TasteClick(10);
  // Discarding reads the setpoints again, so the array has to be readable by now.
  rec.recorder().HealAll();
  c.Fußzeile_TasteClick(11);
  EXPECT_EQ(Value::Double(10), Prop("Sollwert(1)", "Value"));
  EXPECT_FALSE(c.state().ValuesChanged || c.state().ConfirmPending);
  EXPECT_EQ(Value::Integer(0), Var(names::ChangeSignal("A")));
}

TEST_F(TransferTest, ChangeSignalFailureIsReportedAfterTheSetpoints) {
  Pressidor& c = Shown();
  Edit(c, 1, 555);
  rec.recorder().Fail("write:" + names::ChangeSignal("A"));
  c.Fußzeile_TasteClick(10);
  // The setpoints are written before the signal, so a failing signal does not take them back. The
  // report names the key's handler and not WerteSchreiben.
  EXPECT_EQ(Value::Double(555), Var(names::SetpointArray("A")).At(0));
  ASSERT_EQ(1u, Reports().size()) << DumpReports();
  EXPECT_EQ("Fußzeile_TasteClick", Reports()[0].procedure);
}

// Another writer changed the gauge the operator edited since the page showed it: nothing is written, the edit
// stays pending with the value that stands now beside it, and accepting again (having seen it) writes over it.
TEST_F(TransferTest, AGaugeChangedElsewhereMeanwhileIsAConflictAndNothingIsWritten) {
  Pressidor& c = Shown();
  Edit(c, 2, 666);
  Edit(c, 3, 333);
  Set(names::SetpointArray("A"), Numbers({10, 450, 30, 40, 50, 60, 70, 80}));  // another panel's accept
  c.Fußzeile_TasteClick(10);
  EXPECT_EQ(Numbers({10, 450, 30, 40, 50, 60, 70, 80}), Var(names::SetpointArray("A")));  // 333 neither
  EXPECT_EQ(Value::Integer(0), Var(names::ChangeSignal("A")));
  EXPECT_EQ(WriteState::Conflict, c.state().Write.Outcome);
  EXPECT_EQ(Value::Double(450), c.state().Write.ConflictNow[1]);
  EXPECT_TRUE(c.state().Write.ConflictNow[2].IsEmpty());
  EXPECT_EQ(Value::Double(666), Prop("Sollwert(2)", "Value"));
  EXPECT_TRUE(c.state().ValuesChanged && c.state().ConfirmPending);
  EXPECT_EQ(Value::Boolean(true), Key(10, "TasteFreigabe"));
  EXPECT_EQ(Value::Boolean(true), Key(11, "TasteFreigabe"));

  c.Fußzeile_TasteClick(10);
  EXPECT_EQ(Numbers({10, 666, 333, 40, 50, 60, 70, 80}), Var(names::SetpointArray("A")));
  EXPECT_EQ(Value::Integer(1), Var(names::ChangeSignal("A")));
  EXPECT_EQ(WriteState::Done, c.state().Write.Outcome);
  EXPECT_TRUE(c.state().Write.ConflictNow[1].IsEmpty());
  EXPECT_FALSE(c.state().ValuesChanged || c.state().ConfirmPending);
  EXPECT_TRUE(Reports().empty()) << DumpReports();
}

// While no edit is pending the refresh shows what the HMI holds in the fields and markers; while one is, the
// edited field keeps the operator's value and a change made elsewhere stands beside it, and the other fields
// still follow.
TEST_F(TransferTest, TheRefreshShowsSetpointsOthersWrote) {
  Pressidor& c = Shown();
  Set(names::SetpointArray("A"), Numbers({10, -20, 35, 40, 50, 60, 70, 80}));
  c.Timer_Timer();
  EXPECT_EQ(Value::Double(35), Prop("Sollwert(3)", "Value"));
  EXPECT_EQ(Value::Integer(10035), Prop("Tacho(3)", "SollMarke"));
  EXPECT_EQ(Value::Double(35), c.state().ShownSetpoints[2]);

  Edit(c, 1, 555);
  Set(names::SetpointArray("A"), Numbers({11, -20, 36, 40, 50, 60, 70, 80}));
  c.Timer_Timer();
  EXPECT_EQ(Value::Double(555), Prop("Sollwert(1)", "Value"));
  EXPECT_EQ(Value::Double(11), c.state().ChangedElsewhere[0]);
  EXPECT_EQ(Value::Double(36), Prop("Sollwert(3)", "Value"));
  EXPECT_TRUE(c.state().ChangedElsewhere[2].IsEmpty());
  EXPECT_TRUE(c.state().ValuesChanged);

  c.Fußzeile_TasteClick(10);  // against 10, which it no longer holds
  EXPECT_EQ(WriteState::Conflict, c.state().Write.Outcome);
  EXPECT_EQ(Numbers({11, -20, 36, 40, 50, 60, 70, 80}), Var(names::SetpointArray("A")));
  c.Fußzeile_TasteClick(11);
  EXPECT_EQ(Value::Double(11), Prop("Sollwert(1)", "Value"));
  EXPECT_TRUE(c.state().ChangedElsewhere[0].IsEmpty());
  EXPECT_EQ(WriteState::None, c.state().Write.Outcome);

  // The mask open on a field is an edit too, before anything is typed.
  c.Sollwert_MouseDown(4);
  Set(names::SetpointArray("A"), Numbers({11, -20, 36, 44, 50, 60, 70, 80}));
  c.Timer_Timer();
  EXPECT_EQ(Value::Double(40), Prop("Sollwert(4)", "Value"));
  EXPECT_EQ(Value::Double(44), c.state().ChangedElsewhere[3]);
  EXPECT_TRUE(Reports().empty()) << DumpReports();
}

// An answer that comes later: while the change is on its way neither key nor field acts and the refresh leaves
// the fields; the answer ends the edit and signals the change, from whichever procedure sees it.
TEST_F(TransferTest, AnAcceptAnsweredLaterLocksTheKeysUntilItsAnswer) {
  Pressidor& c = Shown();
  rec.variables().HoldChanges(true);
  Edit(c, 2, 666);
  c.Fußzeile_TasteClick(10);
  EXPECT_EQ(WriteState::Sending, c.state().Write.Outcome);
  EXPECT_EQ(Value::Boolean(false), Key(10, "TasteFreigabe"));
  EXPECT_EQ(Value::Boolean(false), Key(11, "TasteFreigabe"));
  EXPECT_TRUE(c.state().ValuesChanged);  // a host still finds the edit pending
  c.Sollwert_MouseDown(1);
  EXPECT_EQ(Value::Boolean(false), Prop("Eingabemaske", "Aktiv"));
  c.Fußzeile_TasteClick(10);
  c.Fußzeile_TasteClick(11);
  Set(names::SetpointArray("A"), Numbers({10, -20, 31, 40, 50, 60, 70, 80}));
  c.Timer_Timer();
  c.Variablen_Quittung();
  EXPECT_EQ(Value::Double(666), Prop("Sollwert(2)", "Value"));
  EXPECT_EQ(Value::Double(30), Prop("Sollwert(3)", "Value"));
  EXPECT_EQ(Value::Integer(0), Var(names::ChangeSignal("A")));

  rec.variables().AnswerHeld();
  c.Variablen_Quittung();
  EXPECT_EQ(WriteState::Done, c.state().Write.Outcome);
  EXPECT_EQ(Numbers({10, 666, 31, 40, 50, 60, 70, 80}), Var(names::SetpointArray("A")));
  EXPECT_EQ(Value::Double(31), Prop("Sollwert(3)", "Value"));
  EXPECT_EQ(Value::Integer(1), Var(names::ChangeSignal("A")));
  EXPECT_FALSE(c.state().ValuesChanged || c.state().ConfirmPending);
  EXPECT_EQ(Value::String("Standard\\F_Save_1280.gif"), Key(10, "TasteBild"));
  EXPECT_TRUE(Reports().empty()) << DumpReports();
}

// No confirmation in time: the edit stays pending with a report and armed keys; the change is still watched, and
// when it shows after all the pending edit ends (if the fields still hold it). A discarded edit is not brought
// back by a late arrival, but the page still tells that it arrived, and the refresh shows it.
TEST_F(TransferTest, AChangeNotConfirmedStaysPendingUntilItArrives) {
  for (const bool discard : {false, true}) {
    SCOPED_TRACE(discard ? "discarded meanwhile" : "still pending");
    Pressidor& c = Shown();
    rec.variables().HoldChanges(true);
    Edit(c, 1, 555);
    c.Fußzeile_TasteClick(10);
    rec.variables().ExpireHeld();
    c.Timer_Timer();
    EXPECT_EQ(WriteState::NotConfirmed, c.state().Write.Outcome);
    EXPECT_TRUE(c.state().ValuesChanged && c.state().ConfirmPending);
    EXPECT_EQ(Value::Boolean(true), Key(10, "TasteFreigabe"));
    EXPECT_EQ(Value::Boolean(true), Key(11, "TasteFreigabe"));
    ASSERT_EQ(1u, ReportsOf("Timer_Timer").size()) << DumpReports();
    EXPECT_NE(ReportsOf("Timer_Timer")[0].description.find("not confirmed"), std::string::npos);
    c.Timer_Timer();
    EXPECT_EQ(1u, Reports().size()) << DumpReports();  // said once
    if (discard) c.Fußzeile_TasteClick(11);

    rec.variables().AnswerHeld();
    c.Variablen_Quittung();
    EXPECT_EQ(Value::Double(555), Var(names::SetpointArray("A")).At(0));
    if (discard) {
      EXPECT_EQ(WriteState::ArrivedLate, c.state().Write.Outcome);
      EXPECT_EQ(Value::Integer(0), Var(names::ChangeSignal("A")));
      c.Timer_Timer();
      EXPECT_EQ(Value::Double(555), Prop("Sollwert(1)", "Value"));
    } else {
      EXPECT_EQ(WriteState::ArrivedLate, c.state().Write.Outcome);
      EXPECT_FALSE(c.state().ValuesChanged || c.state().ConfirmPending);
      EXPECT_EQ(Value::Integer(1), Var(names::ChangeSignal("A")));
    }
    EXPECT_EQ(0u, c.state().Write.Ticket);
    rec.variables().HoldChanges(false);
    Set(names::ChangeSignal("A"), Value::Integer(0));
    Set(names::SetpointArray("A"), Numbers({10, -20, 30, 40, 50, 60, 70, 80}));
    rec.reporters().Clear();
    page.reset();
  }
}

TEST_F(TransferTest, ReadTakesLimitsHalvesToEven) {
  Pressidor& c = Shown();
  // Limits become 16-bit numbers with halves going to the even neighbour: 2.5 gives 2, 3.5 gives 4
  // and -0.5 gives 0. 40000 does not fit, so slot 4 keeps the 900 read during Show.
  Set(names::LimitArray("A"), Numbers({2.5, 3.5, -0.5, 40000, 0, 0, 0, 0}));
  c.WerteLesen();
  EXPECT_EQ(2, c.state().SlotLimits[0]);
  EXPECT_EQ(4, c.state().SlotLimits[1]);
  EXPECT_EQ(0, c.state().SlotLimits[2]);
  EXPECT_EQ(900, c.state().SlotLimits[3]);  // out of range: kept
  EXPECT_EQ(1u, Reports().size()) << DumpReports();
}

TEST_F(TransferTest, KeyTextNumbersOfMachineTwo) {
  Set(names::kAktuelleMaschine, Value::Integer(2));
  Set(names::Maschinenbez(2), Value::String("A"));
  // The flag names contain the machine number, so those of machine 2 have to exist before start-up
  // reads them.
  for (int i = 1; i <= 8; ++i) Set(names::NegativeRangeFlag(2, i), Value::Boolean(false));
  Pressidor& c = Shown();
  c.WerteLesen();
  // 1000 + 100 * 2 + 10 = 1210, the same rule by which machine 1 gets 1110.
  EXPECT_EQ(Value::Integer(1210), Key(10, "TasteTextNr"));
  EXPECT_EQ(Value::Integer(1211), Key(11, "TasteTextNr"));
}

TEST_F(TransferTest, ServiceKey) {
  const struct {
    const char* name;
    int level;
    bool on;
  } rows[] = {{"BelowTheHighestLevel", 4, false}, {"AtTheHighestLevel", 5, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Pressidor& c = Shown(row.level);
    c.Fußzeile_TasteClick(4);
    EXPECT_EQ(row.on, c.state().ServiceMode);
    if (row.on) {
      EXPECT_EQ(Value::Long(kServiceGreen), Key(4, "TasteFarbe"));
      // A second press switches the mode off again and takes the green away.
      c.Fußzeile_TasteClick(4);
      EXPECT_FALSE(c.state().ServiceMode);
      EXPECT_EQ(Value::Long(kPageGrey), Key(4, "TasteFarbe"));
    }
    page.reset();
  }
}

TEST_F(TransferTest, ServiceKeyIgnoredWhileBusy) {
  Pressidor& c = Shown(5);
  // Level 5 would permit the service mode, so a refusal here can only come from the open mask.
  // Next the finished edit is pending and blocks the key as well, and after the accept with key 10
  // it works.
  c.Sollwert_MouseDown(1);  // mask open
  c.Fußzeile_TasteClick(4);
  EXPECT_FALSE(c.state().ServiceMode);
  Child("Sollwert(1)").SetProperty("Value", Value::Double(5));
  c.Eingabemaske_EingabeAenderung();
  c.Eingabemaske_Eingabefertig();  // change pending
  c.Fußzeile_TasteClick(4);
  EXPECT_FALSE(c.state().ServiceMode);
  c.Fußzeile_TasteClick(10);
  c.Fußzeile_TasteClick(4);
  EXPECT_TRUE(c.state().ServiceMode);
}

TEST_F(TransferTest, OtherKeysDoNothing) {
  Pressidor& c = Shown();
  // Keys 1, 2, 3, 7, 8 and 9 exist in the footer but have no action in this handler, and 0, 12 and
  // -1 lie outside its range of 1 to 11. None of them may cause even a read on the platform.
  for (std::int16_t key : {1, 2, 3, 7, 8, 9, 0, 12, -1}) {
    rec.recorder().ClearCalls();
    c.Fußzeile_TasteClick(key);
    EXPECT_TRUE(rec.recorder().Calls().empty()) << key;
  }
}

// The site and the host decide from page_keys.h which presses are the host's; the page must act on none of those
// and on each of the others (accept with nothing pending is the page's, and does nothing).
TEST_F(TransferTest, ThePageActsOnExactlyTheKeysItDoesNotLeaveToTheHost) {
  for (const bool pending : {false, true}) {
    for (std::int16_t key = 1; key <= kFooterKeys; ++key) {
      SCOPED_TRACE("key " + std::to_string(key) + (pending ? " with a change pending" : ""));
      Pressidor& c = Shown();
      if (pending) Edit(c, 1, 123);
      rec.recorder().ClearCalls();
      c.Fußzeile_TasteClick(key);
      if (LeftToHost(key, pending)) {
        EXPECT_TRUE(rec.recorder().Calls().empty()) << rec.recorder().Dump();
      } else if (pending || key != 10) {
        EXPECT_FALSE(rec.recorder().Calls().empty());
      }
    }
  }
}

}  // namespace
}  // namespace pressidor
