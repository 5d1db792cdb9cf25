// A gauge's changes read back from a real audit trail file, as the trend marks them.

#include "host/gauge_changes.h"

#include <gtest/gtest.h>

#include "platform/audit/audit_writer.h"
#include "platform/sqlite/sqlite_audit_trail.h"
#include "tests/files/temp_dir.h"

namespace pressidor::host {
namespace {

using namespace std::chrono_literals;

// Writes a fixed history of changes through an AuditWriter into a real SQLite trail in a temporary
// folder, then reads it back with GaugeChanges. The constructor plays the whole sequence before
// each test, moving `now` by hand, so every entry has a known offset from t0, the last at 251 s.
// The writer reads `now` through its lambda, so the clock must be moved before the call whose time
// it should set. The writer uses the trail and the trail's file lies in `dir`, so these members
// must stay declared in this order.
struct GaugeChangesTest : ::testing::Test {
  testing::TempDir dir;
  sqlite::SqliteAuditTrail trail{dir / "audit.db"};
  std::chrono::system_clock::time_point t0 = std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} + 8h, now = t0;
  audit::AuditWriter writer{trail, "panel-1", [this] { return now; }};

  // Writes only the intent. The returned handle ties a later Outcome to it, so the caller can
  // delay the outcome, give several or leave it out.
  audit::Intent Change(const char* kind, const char* machine, int gauge, const char* old_value, const char* new_value) {
    AuditEntry e;
    e.kind = kind;
    e.machine = machine;
    e.gauge = gauge;
    e.old_value = old_value;
    e.new_value = new_value;
    return writer.Intend(e);
  }

  GaugeChangesTest() {
    writer.SetUser("operator", 2);
    auto a = Change(kAuditSetpoint, "A", 3, "450", "500");  // t0
    now += 1s;
    writer.Outcome(a, kAuditDone);
    now += 1min;
    writer.SetUser("technician", 5);
    auto b = Change(kAuditBounds, "A", 3, "Min=0 Max=800 Pass=2", "Min=0 Max=900 Pass=4");  // t0 + 61 s
    writer.Outcome(b, kAuditDone);
    // This and the change on machine B carry the same time as the bounds change above, so only the
    // gauge and machine filters can keep them out of the results.
    auto other_gauge = Change(kAuditSetpoint, "A", 4, "1", "2");
    writer.Outcome(other_gauge, kAuditDone);
    auto other_machine = Change(kAuditSetpoint, "B", 3, "1", "2");
    writer.Outcome(other_machine, kAuditDone);
    now += 1min;
    writer.SetUser("operator", 2);
    auto c = Change(kAuditSetpoint, "A", 3, "500", "520");  // t0 + 121 s: not confirmed, then done
    writer.Outcome(c, kAuditNotConfirmed, "no answer in 5 s");
    now += 10s;
    auto d = Change(kAuditSetpoint, "A", 3, "520", "999");  // t0 + 131 s: refused
    writer.Outcome(d, kAuditRefused, "the HMI refused it");
    now += 1min;
    // The second outcome for c comes at 191 s, after d has been opened and refused, so outcomes
    // must be matched by intent and not by their position in the trail.
    writer.Outcome(c, kAuditDone);
    writer.SetUser("", 0);
    now += 1min;
    Change(kAuditBounds, "A", 3, "Max=900", "Max=950");  // t0 + 251 s: no outcome (the panel stopped between)
    // A login is no change of the gauge.
    AuditEntry login;
    login.kind = kAuditLogin;
    login.machine = "A";
    writer.Write(login);
  }
};

TEST_F(GaugeChangesTest, EachIntentWithItsLastOutcomeNewestFirst) {
  const auto changes = GaugeChanges(trail, "A", 3, t0, now + 1s, 100, true);
  ASSERT_EQ(changes.size(), 5u);
  const struct {
    const char* kind;
    const char* user;
    int level;
    const char* old_value;
    const char* new_value;
    const char* outcome;
    // True only where the bounds change touches Pass, as from 2 to 4 at 61 s; the newest row is a
    // bounds change too, but moves only Max.
    bool access_level;
    std::chrono::seconds at;
  } expected[] = {
      {kAuditBounds, "", 0, "Max=900", "Max=950", "", false, 251s},
      {kAuditSetpoint, "operator", 2, "520", "999", kAuditRefused, false, 131s},
      {kAuditSetpoint, "operator", 2, "500", "520", kAuditDone, false, 121s},
      {kAuditBounds, "technician", 5, "Min=0 Max=800 Pass=2", "Min=0 Max=900 Pass=4", kAuditDone, true, 61s},
      {kAuditSetpoint, "operator", 2, "450", "500", kAuditDone, false, 0s},
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    const GaugeChange& c = changes[i];
    EXPECT_EQ(c.kind, expected[i].kind);
    EXPECT_EQ(c.user, expected[i].user);
    EXPECT_EQ(c.level, expected[i].level);
    EXPECT_EQ(c.old_value, expected[i].old_value);
    EXPECT_EQ(c.new_value, expected[i].new_value);
    EXPECT_EQ(c.outcome, expected[i].outcome);
    EXPECT_EQ(c.access_level, expected[i].access_level);
    // The time is that of the intent: the change at 121 s keeps it although its last outcome came
    // at 191 s.
    EXPECT_EQ(c.time, t0 + expected[i].at);
    EXPECT_EQ(c.panel, "panel-1");
    EXPECT_FALSE(c.name_hidden);
  }
  EXPECT_EQ(changes[1].detail, "the HMI refused it");
}

TEST_F(GaugeChangesTest, OnlyThoseInTheSpanAndAtMostTheLimit) {
  // The outcome of the change at 121 s came after the span's end; it is still found.
  const auto span = GaugeChanges(trail, "A", 3, t0 + 60s, t0 + 130s, 100, true);
  // The span leaves out the change at 0 s and the refused one at 131 s, one second past its end.
  ASSERT_EQ(span.size(), 2u);
  EXPECT_EQ(span[0].new_value, "520");
  EXPECT_EQ(span[0].outcome, kAuditDone);
  EXPECT_EQ(span[1].new_value, "Min=0 Max=900 Pass=4");
  const auto newest = GaugeChanges(trail, "A", 3, t0, now + 1s, 2, true);
  ASSERT_EQ(newest.size(), 2u);
  // The limit cuts off the oldest: of five changes, those at 251 s and 131 s remain.
  EXPECT_EQ(newest[1].new_value, "999");
}

TEST_F(GaugeChangesTest, NamesHiddenBelowTheTechnicianWhenTheProjectSaysSo) {
  HistorySettings hide;
  hide.show_names = false;
  EXPECT_FALSE(NamesShown(hide, 0));
  EXPECT_FALSE(NamesShown(hide, 4));
  EXPECT_TRUE(NamesShown(hide, 5));
  EXPECT_TRUE(NamesShown(HistorySettings{}, 0));
  const auto changes = GaugeChanges(trail, "A", 3, t0, now + 1s, 100, NamesShown(hide, 0));
  ASSERT_EQ(changes.size(), 5u);
  for (const GaugeChange& c : changes) {
    EXPECT_EQ(c.user, "");
    // An empty user alone is ambiguous, so the flag tells a withheld name from a change made with
    // nobody logged in.
    EXPECT_EQ(c.name_hidden, c.level > 0);  // nobody was logged in at the newest
    EXPECT_NE(c.panel, "");                 // the level and the panel are shown all the same
  }
}

TEST(BoundIn, ReadsTheBoundsAsTheTrailWritesThem) {
  EXPECT_EQ(BoundIn("Min=0 Max=800 Pass=3", "Max"), 800);
  EXPECT_EQ(BoundIn("Min=-12.5 Max=800", "Min"), -12.5);
  EXPECT_EQ(BoundIn("Max=800", "Min"), std::nullopt);
  // A value that is no number gives nullopt like a missing key, so neither can be taken for a
  // bound of 0.
  EXPECT_EQ(BoundIn("Min=? Max=800", "Min"), std::nullopt);
  // The key must match as a whole word; a plain substring search would find XMax first and give 5.
  EXPECT_EQ(BoundIn("XMax=5 Max=6", "Max"), 6);
}

}  // namespace
}  // namespace pressidor::host
