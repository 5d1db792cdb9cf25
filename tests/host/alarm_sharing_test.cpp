// Panels that share their alarms on one board (as on a broker's retained topics): they agree on each event,
// an acknowledgement on one holds on all, a panel that starts late has the plant's alarms at once, and a
// message that is not a sound alarm message changes nothing.

#include <gtest/gtest.h>

#include "host/alarm_message.h"
#include "tests/host/alarm_fixture.h"

namespace pressidor::host {
namespace {

using namespace std::chrono_literals;

struct AlarmSharing : AlarmFixture {
  Panel one, two;
  void SetUp() override {
    settings.on_delay = 2s;
    one = MakePanel("panel-1", true, LogPath());
    two = MakePanel("panel-2", true, project / "Pressidor" / "alarms-2.db");
  }
  void TickBoth() { Tick({one.alarms.get(), two.alarms.get()}); }
  // A few ticks with nothing new: the messages of the last go round.
  void Settle() {
    for (int i = 0; i < 3; ++i) TickBoth();
  }
};

TEST_F(AlarmSharing, ThePanelsAgreeOnTheFirstActivation) {
  settings.on_delay = 3s;
  Panel slow = MakePanel("panel-3", true, project / "Pressidor" / "alarms-3.db");
  Actual("A", 3, Value::Integer(950));
  for (int i = 0; i < 5; ++i) Tick({one.alarms.get(), slow.alarms.get()});
  const auto first = Newest(*one.alarms, "A", 3), adopted = Newest(*slow.alarms, "A", 3);
  ASSERT_TRUE(first && adopted);
  EXPECT_EQ(adopted->since_ms, first->since_ms);
  EXPECT_EQ(adopted->panel, "panel-1");
  EXPECT_EQ(slow->Shown().size(), 1u);
}

// Each panel activated on its own while they could not reach each other; once they can, both take the
// earlier activation, and the later one's record is folded into it in the file.
TEST_F(AlarmSharing, ActivationsMadeApartBecomeOneEvent) {
  two.exchange->SetConnected(false);
  Actual("A", 3, Value::Integer(950));
  for (int i = 0; i < 3; ++i) Tick({one.alarms.get()});
  Tick({one.alarms.get(), two.alarms.get()});
  TickBoth();
  TickBoth();  // panel 2 activates a few seconds later
  ASSERT_LT(Newest(*one.alarms, "A", 3)->since_ms, Newest(*two.alarms, "A", 3)->since_ms);
  two.exchange->SetConnected(true);
  Settle();
  EXPECT_EQ(Newest(*two.alarms, "A", 3)->since_ms, Newest(*one.alarms, "A", 3)->since_ms);
  EXPECT_EQ(two->Shown().size(), 1u);
  sqlite::SqliteAlarmLog file((project / "Pressidor" / "alarms-2.db").string());
  const auto stored = file.Load(10);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].since_ms, Newest(*one.alarms, "A", 3)->since_ms);
}

TEST_F(AlarmSharing, AnAcknowledgementOnOnePanelHoldsOnAll) {
  Actual("A", 3, Value::Integer(950));
  Settle();
  ASSERT_EQ(Code(*one.alarms, "A", 3), "A");
  ASSERT_EQ(two->Acknowledge("operator", 2, "A", 3).outcome, AckOutcome::Done);
  TickBoth();
  EXPECT_EQ(Code(*one.alarms, "A", 3), "K");
  EXPECT_EQ(Newest(*one.alarms, "A", 3)->acked_by, "operator");
  EXPECT_EQ(one->Unacknowledged(), 0);
  EXPECT_EQ(trail.EntriesOf(kAuditAlarmAck, kAuditDone).size(), 1u);  // audited where it was given
  // Cleared: back to normal everywhere, and its message goes.
  Actual("A", 3, Value::Integer(100));
  Settle();
  EXPECT_EQ(Code(*one.alarms, "A", 3), "N");
  EXPECT_EQ(Code(*two.alarms, "A", 3), "N");
  EXPECT_TRUE(board.Retained().empty());
}

TEST_F(AlarmSharing, AnAlarmClearedWithoutAcknowledgementWaitsOnEveryPanel) {
  Actual("A", 3, Value::Integer(950));
  Settle();
  Actual("A", 3, Value::Integer(100));
  Settle();
  EXPECT_EQ(Code(*one.alarms, "A", 3), "C");
  EXPECT_EQ(Code(*two.alarms, "A", 3), "C");
  ASSERT_EQ(board.Retained().size(), 1u);
  ASSERT_EQ(one->Acknowledge("technician", 5, "A", 3).outcome, AckOutcome::Done);
  Settle();
  EXPECT_EQ(Code(*two.alarms, "A", 3), "N");
  EXPECT_EQ(Newest(*two.alarms, "A", 3)->acked_by, "technician");
  EXPECT_TRUE(board.Retained().empty());
}

TEST_F(AlarmSharing, APanelThatStartsLateHasThePlantsAlarmsAtOnce) {
  Actual("A", 3, Value::Integer(950));
  Actual("B", 1, Value::Integer(800));
  Settle();
  ASSERT_EQ(one->Acknowledge("operator", 2, "B", 1).outcome, AckOutcome::Done);
  Settle();
  // Its values not there yet: what it shows comes from the other panels.
  rec.recorder().Fail("read:" + names::ActualArray("A"), 3146);
  rec.recorder().Fail("read:" + names::ActualArray("B"), 3146);
  Panel late = MakePanel("panel-3", true, project / "Pressidor" / "alarms-3.db");
  late->Tick();
  EXPECT_EQ(Code(*late.alarms, "A", 3), "A");
  EXPECT_EQ(Code(*late.alarms, "B", 1), "K");
  EXPECT_EQ(Newest(*late.alarms, "A", 3)->since_ms, Newest(*one.alarms, "A", 3)->since_ms);
  EXPECT_EQ(late->Unacknowledged(), 1);
}

TEST_F(AlarmSharing, NothingIsSharedBeforeThePanelHasHeardTheOthers) {
  two.exchange->SetConnected(false);
  Actual("A", 3, Value::Integer(950));
  for (int i = 0; i < 4; ++i) Tick({two.alarms.get()});
  ASSERT_EQ(Code(*two.alarms, "A", 3), "A");
  EXPECT_TRUE(two.exchange->Published().empty());
  two.exchange->SetConnected(true);
  Tick({two.alarms.get()});
  EXPECT_EQ(two.exchange->Published().size(), 1u);
}

// A message on an alarm topic that is not a sound one from this plant is ignored with one report, and the
// panel's own alarm stands, shared again in its place.
TEST_F(AlarmSharing, ABadAlarmMessageIsIgnoredWithOneReport) {
  Actual("A", 3, Value::Integer(950));
  Settle();
  ASSERT_EQ(Code(*one.alarms, "A", 3), "A");
  const AlarmEvent active = *Newest(*one.alarms, "A", 3);
  AlarmEvent by_stranger = active;
  by_stranger.acked_by = "mallory";
  by_stranger.acked_at_ms = active.since_ms + 10;
  AlarmEvent cleared_early = active;
  cleared_early.until_ms = active.since_ms - 5000;
  const std::string topic = BoardTopic("A", 3);
  const struct {
    const char* name;
    AlarmNote note;
    const char* says;
  } rows[] = {
      {"NotJson", {topic, "A", 3, "{\"state\": "}, "not JSON"},
      {"NoObject", {topic, "A", 3, "[1, 2]"}, "no JSON object"},
      {"NoState", {topic, "A", 3, R"({"acked": false, "since": 5})"}, "\"state\""},
      {"ClearedBeforeItWasActive", {topic, "A", 3, AlarmPayload(cleared_early, 0)}, "lies before"},
      {"AcknowledgedByAStranger", {topic, "A", 3, AlarmPayload(by_stranger, 0)}, "'mallory'"},
      {"AnUnknownMachine", {BoardTopic("Z", 3), "Z", 3, AlarmPayload(active, 0)}, "no machine 'Z'"},
      {"NoGauge", {"alarm/A/9", "A", 0, AlarmPayload(active, 0)}, "names no machine and gauge"},
      {"NoMachine", {"alarm/%zz/3", std::nullopt, 3, AlarmPayload(active, 0)}, "names no machine and gauge"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    reports.clear();
    board.Post(row.note);
    Settle();
    ASSERT_EQ(reports.size(), 2u) << Reports();  // one for each panel
    EXPECT_NE(reports[0].description.find(row.says), std::string::npos) << reports[0].description;
    EXPECT_NE(reports[0].description.find(row.note.topic), std::string::npos) << reports[0].description;
    EXPECT_EQ(Code(*one.alarms, "A", 3), "A");
    EXPECT_EQ(Code(*two.alarms, "A", 3), "A");
    const auto retained = board.Retained();
    ASSERT_EQ(retained.count({"A", 3}), 1u);
    std::string problem;
    const auto shared = ParseAlarmPayload(retained.at({"A", 3}), "A", 3, &problem);
    ASSERT_TRUE(shared) << problem;
    EXPECT_FALSE(shared->Acknowledged());
    EXPECT_FALSE(shared->Cleared());
  }
}

// A deleted message is what a panel sends for an alarm back to normal; while a panel still holds it active,
// it shares it again instead of taking the deletion.
TEST_F(AlarmSharing, ADeletionNeverClearsAnActiveAlarm) {
  Actual("A", 3, Value::Integer(950));
  Settle();
  board.Post({BoardTopic("A", 3), "A", 3, ""});
  Settle();
  EXPECT_EQ(Code(*one.alarms, "A", 3), "A");
  EXPECT_EQ(board.Retained().count({"A", 3}), 1u);
  EXPECT_TRUE(reports.empty()) << Reports();
}

}  // namespace
}  // namespace pressidor::host
