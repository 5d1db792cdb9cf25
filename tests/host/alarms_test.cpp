// The alarms of every machine on the recording platform, kept in a real SQLite file: the states with on-delay
// and hysteresis, what is no value, the machine change, a restart, acknowledgements in the audit trail, the
// list and the header.

#include "host/alarms.h"

#include <gtest/gtest.h>

#include <sstream>

#include "host/machine_change.h"
#include "tests/host/alarm_fixture.h"

namespace pressidor::host {
namespace {

using namespace std::chrono_literals;

// One step of a sequence: a value of the gauge followed by a tick a second later, or an action.
//   "950"    the actual value, then a tick          "x"       an element that is no number, then a tick
//   "gone"   the actual array cannot be read         "limit0"  the gauge's limit 0 from now on
//   "ack"    the operator acknowledges (no tick)     "wait"    a tick with nothing changed
struct SequenceCase {
  const char* name;
  int gauge;  // of machine A: gauge 3 has the limit 900 on 0 to 1000, gauge 2 -10 on -100 to 0
  // Ticks come a second apart, so 2000 takes three ticks above the limit in a row: the first
  // starts the delay, the third finds two seconds gone and activates.
  int on_delay_ms;
  // A percentage of the gauge's range, not of its limit: on 0 to 1000 one percent is 10, so limit
  // 900 clears below 890; on -100 to 0 it is 1, so limit -10 clears below -11.
  double hysteresis_percent;
  const char* steps;   // separated by blanks
  // A is active and waiting for an acknowledgement, K active and acknowledged, C cleared but still
  // waiting, N cleared and acknowledged; "-" means the gauge has had no event yet. A running
  // on-delay makes no event, so the code stays what it was.
  const char* states;  // the gauge's newest event after each step: - A K C N (see AlarmFixture::Code)
};

// Activation needs a value strictly above the limit for the whole on-delay; a value back below it
// or a missing value starts the delay over. In NoValueRestartsTheOnDelay the two 950s before the x
// count for nothing, and the third 950 after it activates. Once active, an alarm holds through the
// hysteresis band and through missing values. In
// AClearedAlarmThatReturnsIsANewEventAfterItsOnDelay the old event stays the newest, C, for two
// more ticks above the limit, until the new one appears as A.
const SequenceCase kSequences[] = {
    {"ASpikeShorterThanTheOnDelayIsNoAlarm", 3, 2000, 1, "950 950 800 950 950 800", "- - - - - -"},
    {"AboveForTheOnDelayActivates", 3, 2000, 1, "950 950 950 950", "- - A A"},
    {"AtTheLimitIsNotAbove", 3, 0, 1, "900 900", "- -"},
    {"WithoutOnDelayTheFirstTickActivates", 3, 0, 1, "901", "A"},
    {"HysteresisHoldsTheAlarmUntilBelowLimitLessOnePercent", 3, 0, 1, "950 895 890 889", "A A A C"},
    {"NoHysteresisClearsBelowTheLimit", 3, 0, 0, "950 900 899", "A A C"},
    {"ANegativeRangeTakesOnePercentOfItsHundred", 2, 0, 1, "-5 -10 -11 -12", "A A A C"},
    {"ClearedUnacknowledgedStaysUntilAcknowledged", 3, 0, 1, "950 100 100 ack 100", "A C C N N"},
    {"AcknowledgedWhileActiveIsNormalOnceCleared", 3, 0, 1, "950 ack 960 100", "A K K N"},
    {"AClearedAlarmThatReturnsIsANewEventAfterItsOnDelay", 3, 2000, 1, "950 950 950 100 950 950 950", "- - A C C C A"},
    {"NoValueNeitherActivatesNorClears", 3, 0, 1, "x 950 x x 100", "- A A A C"},
    {"AnArrayThatCannotBeReadIsNoValue", 3, 0, 1, "950 gone wait 100", "A A A C"},
    {"AZeroLimitIsNoAlarm", 3, 0, 1, "limit0 950 950", "- - -"},
    {"NoValueRestartsTheOnDelay", 3, 2000, 1, "950 950 x 950 950 950", "- - - - - A"},
};

// The fixture is already a googletest test class, so only the parameter interface is added;
// TestWithParam would bring in the Test base a second time.
class AlarmSequence : public AlarmFixture, public ::testing::WithParamInterface<SequenceCase> {};

// Plays one row of kSequences against a fresh set of alarms and compares the gauge's state after
// each step, so a wrong state in between is caught as well as a wrong end.
TEST_P(AlarmSequence, GivesItsStates) {
  const SequenceCase& c = GetParam();
  // The row's settings are in place before Make() builds the alarms under test.
  settings.on_delay = std::chrono::milliseconds(c.on_delay_ms);
  settings.hysteresis_percent = c.hysteresis_percent;
  Make();
  std::istringstream steps(c.steps), states(c.states);
  std::string step, expected;
  int n = 0;
  while (steps >> step) {
    // Stops the test if the states run out, since a failed read would leave the previous state in
    // expected and the comparison would go on with it.
    ASSERT_TRUE(states >> expected) << "a state for every step";
    // The running number tells apart steps with the same text, as in "950 950 950".
    SCOPED_TRACE("step " + std::to_string(++n) + " \"" + step + "\"");
    if (step == "ack") {
      // No tick follows, so the state checked below shows that an acknowledgement acts at once: A
      // turns to K, and C to N.
      EXPECT_EQ(alarms().Acknowledge("operator", 2, "A", c.gauge).outcome, AckOutcome::Done);
    } else if (step == "gone") {
      // The failure lasts beyond this step, until a value step heals it; in "950 gone wait 100"
      // both middle ticks run without a readable array and the alarm stays A.
      rec.recorder().Fail("read:" + names::ActualArray("A"), 3146);
      Tick();
    } else if (step == "limit0") {
      Limit("A", c.gauge, Value::Integer(0));
    } else if (step == "wait") {
      Tick();
    } else {
      // Ends an earlier "gone", otherwise the new value could not be read.
      rec.recorder().HealAll();
      // Any word not handled above must be a number: std::stod throws on anything else, which
      // fails the test.
      Actual("A", c.gauge, step == "x" ? Value::String("x") : Value::Double(std::stod(step)));
      Tick();
    }
    EXPECT_EQ(Code(alarms(), "A", c.gauge), expected);
  }
  // No other gauge of the plant has an alarm.
  for (const AlarmEvent& e : alarms().Shown()) EXPECT_EQ(e.gauge, c.gauge) << e.machine;
}

// The row names become part of the test names, so they must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Alarms, AlarmSequence, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlarmFixture, AnEventRecordsActivationClearingPeakAndAcknowledgement) {
  settings.on_delay = 2s;
  Make();
  Actual("A", 3, Value::Integer(950));
  for (int i = 0; i < 3; ++i) Tick();  // above since the first tick, two seconds later active
  // Read right after the third tick: the event's start is the moment the on-delay has run out, not
  // the first value above the limit two seconds earlier.
  const std::int64_t since = WallMs();
  Actual("A", 3, Value::Integer(990));
  Tick();
  Actual("A", 3, Value::Integer(960));
  Tick();
  Actual("A", 3, Value::Integer(100));
  Tick();
  const std::int64_t until = WallMs();
  // Moves the clock without a tick, so the acknowledgement time is five seconds after the clearing
  // and the two cannot be mistaken for each other.
  Advance(5s);
  ASSERT_EQ(alarms().Acknowledge("operator", 2, "A", 3).outcome, AckOutcome::Done);
  const auto e = Newest(alarms(), "A", 3);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->since_ms, since);
  EXPECT_EQ(e->until_ms, until);
  // The highest value while active, kept although 960 came after 990.
  EXPECT_EQ(e->peak, 990);
  EXPECT_EQ(e->limit, 900);
  EXPECT_EQ(e->acked_by, "operator");
  EXPECT_EQ(e->acked_at_ms, WallMs());
  EXPECT_EQ(e->panel, "panel-1");
}

// Machine B is never selected in this test, yet its gauge raises an alarm and counts in both
// totals.
TEST_F(AlarmFixture, EveryMachineIsWatchedWhateverThePageShows) {
  settings.on_delay = 0ms;
  Make();
  Actual("B", 7, Value::Integer(990));  // B's limit is 950
  Tick();
  EXPECT_EQ(Code(alarms(), "B", 7), "A");
  EXPECT_EQ(alarms().Unacknowledged(), 1);
  EXPECT_EQ(alarms().Active(), 1);
}

// The old list followed only the machine on screen: A, B and back to A left A's event open for good and
// opened a second one.
TEST_F(AlarmFixture, AMachineChangeAndBackIsStillTheSameEvent) {
  settings.on_delay = 0ms;
  Make();
  MachineChange machines{variables, pages, writer};
  pages.Rebuild();
  Actual("A", 3, Value::Integer(950));
  Tick();
  // Machine 2 is B and 1 is A. The tick after each change lets the alarms run with that machine
  // selected, while A's gauge 3 stays at 950 throughout.
  ASSERT_EQ(machines.Change(2, nullptr), MachineOutcome::Changed);
  Tick();
  ASSERT_EQ(machines.Change(1, nullptr), MachineOutcome::Changed);
  Tick();
  std::vector<AlarmEvent> of_a3;
  for (const AlarmEvent& e : alarms().Shown())
    if (e.machine == "A" && e.gauge == 3) of_a3.push_back(e);
  ASSERT_EQ(of_a3.size(), 1u);
  EXPECT_FALSE(of_a3[0].Cleared());
  // Clearing only now shows that the event is still followed after both changes, not merely left
  // in the list.
  Actual("A", 3, Value::Integer(100));
  Tick();
  EXPECT_TRUE(Newest(alarms(), "A", 3)->Cleared());
}

TEST_F(AlarmFixture, ARestartKeepsTheEventsAndTheStateOfEachAlarm) {
  settings.on_delay = 0ms;
  Make();
  Actual("A", 3, Value::Integer(950));
  Actual("B", 1, Value::Integer(800));  // limit 700
  Tick();
  Actual("B", 1, Value::Integer(100));
  Tick();  // B1 cleared, not acknowledged
  // Kept from before the restart, so the start time read back can be compared with the original.
  const auto a3 = Newest(alarms(), "A", 3), b1 = Newest(alarms(), "B", 1);
  ASSERT_TRUE(a3 && b1);
  Make();  // a panel started anew on the same file
  ASSERT_EQ(alarms().Shown().size(), 2u);
  // No tick has run since Make(), so these states come from the stored events and not from the
  // gauges' values.
  EXPECT_EQ(Code(alarms(), "A", 3), "A");
  EXPECT_EQ(Code(alarms(), "B", 1), "C");
  EXPECT_EQ(alarms().Unacknowledged(), 2);
  // Still above after the restart: the same event goes on, no second one.
  Actual("A", 3, Value::Integer(970));
  Tick();
  ASSERT_EQ(alarms().Shown().size(), 2u);
  EXPECT_EQ(Newest(alarms(), "A", 3)->since_ms, a3->since_ms);
  // The stored event goes on being updated: its peak rises from 950 to 970 while its start time
  // stays.
  EXPECT_EQ(Newest(alarms(), "A", 3)->peak, 970);
  ASSERT_EQ(alarms().Acknowledge("operator", 2, "B", 1).outcome, AckOutcome::Done);
  // A second restart shows that the acknowledgement was stored too: B1 was C after the first one
  // and is N now, with its user.
  Make();
  EXPECT_EQ(Code(alarms(), "B", 1), "N");
  EXPECT_EQ(Newest(alarms(), "B", 1)->acked_by, "operator");
  EXPECT_TRUE(alarms().HistoryKept()) << alarms().HistoryProblem();
}

TEST_F(AlarmFixture, AnAcknowledgementIsAuditedWithItsUserBeforeItTakesEffect) {
  settings.on_delay = 0ms;
  Make();
  Actual("A", 3, Value::Integer(950));
  Tick();
  writer.SetUser("operator", 2);
  ASSERT_EQ(alarms().Acknowledge("operator", 2, "A", 3).outcome, AckOutcome::Done);
  // One acknowledgement leaves two entries, the intent and the completion. The intent carries the
  // change from "active" to "acknowledged" together with the event's limit and peak.
  const auto intents = trail.EntriesOf(kAuditAlarmAck, kAuditIntent);
  const auto done = trail.EntriesOf(kAuditAlarmAck, kAuditDone);
  ASSERT_EQ(intents.size(), 1u);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(intents[0].user, "operator");
  EXPECT_EQ(intents[0].machine, "A");
  EXPECT_EQ(intents[0].gauge, 3);
  EXPECT_EQ(intents[0].old_value, "active");
  EXPECT_EQ(intents[0].new_value, "acknowledged");
  EXPECT_NE(intents[0].detail.find("limit 900, peak 950"), std::string::npos) << intents[0].detail;
  EXPECT_EQ(done[0].user, "operator");
  EXPECT_EQ(Code(alarms(), "A", 3), "K");
}

TEST_F(AlarmFixture, WhoMayNotAcknowledgeLeavesTheAlarmAsItIs) {
  settings.on_delay = 0ms;
  // The lowest level that may acknowledge: level 1 is refused, and level 2 is enough in the last
  // row and after the loop.
  settings.ack_level = 2;
  Make();
  Actual("A", 3, Value::Integer(950));
  Tick();
  const struct {
    const char* name;
    std::string user;
    int level;
    AckOutcome outcome;
    bool may;  // as the list offers it
    // Makes the trail's append fail for this row. The acknowledgement must then be refused,
    // although user and level would allow it.
    bool trail_down;
  } rows[] = {
      {"NobodyLoggedIn", "", 5, AckOutcome::NotLoggedIn, false, false},
      {"BelowTheAckLevel", "operator", 1, AckOutcome::LevelTooLow, false, false},
      {"TrailCannotTakeTheIntent", "operator", 2, AckOutcome::TrailRefused, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.trail_down) rec.recorder().Fail("AuditTrail.Append");
    EXPECT_EQ(alarms().Acknowledge(row.user, row.level, "A", 3).outcome, row.outcome);
    EXPECT_EQ(alarms().AcknowledgeAll(row.user, row.level).outcome, row.outcome);
    // Healed within the round, so that one row's failure reaches neither the next row nor the
    // acknowledgement after the loop, which has to succeed.
    rec.recorder().HealAll();
    EXPECT_EQ(alarms().MayAcknowledge(row.user, row.level), row.may);
    EXPECT_EQ(Code(alarms(), "A", 3), "A");
    EXPECT_TRUE(trail.EntriesOf(kAuditAlarmAck, kAuditDone).empty());
  }
  EXPECT_EQ(alarms().Acknowledge("operator", 2, "A", 3).outcome, AckOutcome::Done);
  // The gauge's alarm is already acknowledged, so a repeat is told apart from a success.
  EXPECT_EQ(alarms().Acknowledge("operator", 2, "A", 3).outcome, AckOutcome::NothingToAcknowledge);
}

TEST_F(AlarmFixture, AcknowledgingTheGaugeTakesItsEarlierClearedEventsAlong) {
  settings.on_delay = 0ms;
  Make();
  // Without an on-delay each 950 starts an event of its own: the first is cleared by the 100 and
  // still waits, the second is active.
  for (int v : {950, 100, 950}) {
    Actual("A", 3, Value::Integer(v));
    Tick();
  }
  ASSERT_EQ(alarms().Shown().size(), 2u);
  EXPECT_EQ(alarms().Unacknowledged(), 1);  // one alarm, the gauge's
  ASSERT_EQ(alarms().Acknowledge("operator", 2, "A", 3).outcome, AckOutcome::Done);
  for (const AlarmEvent& e : alarms().Shown()) EXPECT_EQ(e.acked_by, "operator");
  // Two events were acknowledged, but the audit has one entry for the gauge, not one for each
  // event.
  EXPECT_EQ(trail.EntriesOf(kAuditAlarmAck, kAuditDone).size(), 1u);
}

TEST_F(AlarmFixture, AcknowledgeAllAuditsEachAlarm) {
  settings.on_delay = 0ms;
  Make();
  Actual("A", 3, Value::Integer(950));
  Actual("B", 1, Value::Integer(800));
  Tick();
  Actual("B", 1, Value::Integer(100));
  Tick();
  const AckResult all = alarms().AcknowledgeAll("technician", 5);
  EXPECT_EQ(all.outcome, AckOutcome::Done);
  // A3 is active and B1 already cleared; both were waiting, so both count.
  EXPECT_EQ(all.acknowledged, 2);
  EXPECT_EQ(alarms().Unacknowledged(), 0);
  // Acknowledging does not end an alarm: A3 is still above its limit, while B1 had cleared before.
  EXPECT_EQ(alarms().Active(), 1);
  EXPECT_EQ(trail.EntriesOf(kAuditAlarmAck, kAuditDone).size(), 2u);
}

TEST_F(AlarmFixture, TheListShowsUnacknowledgedFirstNewestFirst) {
  settings.on_delay = 0ms;
  Make();
  Actual("A", 3, Value::Integer(950));  // first, acknowledged
  Tick();
  ASSERT_EQ(alarms().Acknowledge("operator", 2, "A", 3).outcome, AckOutcome::Done);
  Actual("A", 4, Value::Integer(950));  // second
  Tick();
  Actual("B", 1, Value::Integer(800));  // third, then acknowledged
  Tick();
  ASSERT_EQ(alarms().Acknowledge("operator", 2, "B", 1).outcome, AckOutcome::Done);
  Actual("B", 2, Value::Integer(950));  // fourth
  Tick();
  std::vector<std::string> order;
  for (const AlarmEvent& e : alarms().Shown()) order.push_back(e.machine + std::to_string(e.gauge));
  // The waiting ones lead, the fourth before the second; the acknowledged ones follow, the third
  // before the first. Sorting by time alone would put B1 ahead of A4.
  EXPECT_EQ(order, (std::vector<std::string>{"B2", "A4", "B1", "A3"}));
  // The header names the newest one waiting.
  const HeaderAlarm h = alarms().Header();
  ASSERT_EQ(h.kind, HeaderAlarm::Kind::Newest);
  EXPECT_EQ(h.newest.machine, "B");
  EXPECT_EQ(h.newest.gauge, 2);
  EXPECT_EQ(h.newest.value, 950);
}

TEST_F(AlarmFixture, TheListHoldsTheLast500AndEveryAlarmStillOpen) {
  settings.on_delay = 0ms;
  Make();
  Actual("B", 8, Value::Integer(99));  // open all along, limit 95
  Tick();
  // Each round leaves one finished event, activated, acknowledged and cleared, so 520 rounds push
  // more through the list than it holds.
  for (int i = 0; i < 520; ++i) {
    Actual("A", 3, Value::Integer(950));
    Tick();
    ASSERT_EQ(alarms().Acknowledge("operator", 2, "A", 3).outcome, AckOutcome::Done);
    Actual("A", 3, Value::Integer(100));
    Tick();
  }
  const auto shown = alarms().Shown();
  // The open alarm counts within the limit. B8 is the oldest event of all and would have dropped
  // out by age, yet it is kept and stands first because it is unacknowledged.
  ASSERT_EQ(shown.size(), Alarms::kShown);
  EXPECT_EQ(shown.front().machine, "B");  // waiting: first
  EXPECT_EQ(Code(alarms(), "B", 8), "A");
}

TEST_F(AlarmFixture, AFloodIsNamedOnceInsteadOfTheNewest) {
  settings.on_delay = 0ms;
  Make();
  // Eleven alarms within ten seconds.
  int n = 0;
  // Stops at eleven: all eight gauges of A and the first three of B, which then activate in the
  // same tick.
  for (const char* machine : {"A", "B"})
    for (int g = 1; g <= 8 && n < 11; ++g, ++n) Actual(machine, g, Value::Integer(999));
  Tick();
  ASSERT_EQ(alarms().Unacknowledged(), 11);
  HeaderAlarm h = alarms().Header();
  EXPECT_EQ(h.kind, HeaderAlarm::Kind::Flood);
  EXPECT_EQ(h.unacknowledged, 11);
  EXPECT_EQ(h.flood_since_ms, WallMs());
  Tick();
  EXPECT_EQ(alarms().Header().kind, HeaderAlarm::Kind::Flood);
  // The flood depends on how many alarms came within the ten seconds, not on how many wait: all
  // eleven are still unacknowledged when the header goes back to the newest.
  for (int i = 0; i < 10; ++i) Tick();  // ten quiet seconds
  EXPECT_EQ(alarms().Header().kind, HeaderAlarm::Kind::Newest);
}

// The boundary to the test above: eight on A and two on B make ten, and only more than ten count
// as a flood.
TEST_F(AlarmFixture, TenAlarmsAreNoFlood) {
  settings.on_delay = 0ms;
  Make();
  for (int g = 1; g <= 8; ++g) Actual("A", g, Value::Integer(999));
  for (int g = 1; g <= 2; ++g) Actual("B", g, Value::Integer(999));
  Tick();
  EXPECT_EQ(alarms().Header().kind, HeaderAlarm::Kind::Newest);
}

TEST_F(AlarmFixture, GaugesWithoutValueOrLimitAreListedNeverNormal) {
  settings.on_delay = 0ms;
  Make();
  Actual("A", 3, Value::Null());
  Limit("A", 5, Value::Integer(0));
  Limit("A", 6, Value::String("?"));
  rec.recorder().Fail("read:" + names::ActualArray("B"), 3146);
  Tick();
  const auto troubles = alarms().Troubles();
  // Gauges are grouped by machine and kind of trouble: A3 has no value, A5 with limit 0 and A6
  // with a text for a limit share one entry, and B's unreadable array puts all eight of its gauges
  // in another.
  ASSERT_EQ(troubles.size(), 3u);
  EXPECT_EQ(troubles[0].machine, "A");
  EXPECT_EQ(troubles[0].trouble, GaugeTrouble::NoValue);
  EXPECT_EQ(troubles[0].gauges, std::vector<int>{3});
  EXPECT_EQ(troubles[1].trouble, GaugeTrouble::LimitUnknown);
  EXPECT_EQ(troubles[1].gauges, (std::vector<int>{5, 6}));
  EXPECT_EQ(troubles[2].machine, "B");
  EXPECT_EQ(troubles[2].gauges, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  // Reported once, not every second.
  Tick();
  // The one report is about B's array that cannot be read; the missing value and limits on A
  // appear in the list only.
  EXPECT_EQ(reports.size(), 1u) << Reports();
  EXPECT_NE(reports[0].description.find("machine 'B'"), std::string::npos);
}

TEST_F(AlarmFixture, MachinesThatCannotBeCountedAreSaid) {
  // The count is unreadable before the alarms are even built, so they start without knowing which
  // machines to watch.
  rec.recorder().Fail("read:" + names::kMaschinenanzahl, 3146);
  Make();
  Tick();
  EXPECT_FALSE(alarms().MachinesProblem().empty());
  Tick();
  // The problem text stands as long as the read fails, but two failing ticks give a single report.
  EXPECT_EQ(reports.size(), 1u) << Reports();
  rec.recorder().HealAll();
  Tick();
  // The first tick that can read the count again takes the problem text away without a restart.
  EXPECT_EQ(alarms().MachinesProblem(), "");
}

}  // namespace
}  // namespace pressidor::host
