// Logins, logouts and the auto-logout on real page instances: each change of level is written, makes a new
// page and is audited; wrong secrets lock a user out; nothing that fails lets a level stand that is not in force.

#include "host/session.h"

#include <gtest/gtest.h>

#include "host/lockout.h"
#include "tests/host/host_fixture.h"

namespace pressidor::host {
namespace {

using namespace std::chrono_literals;

// Takes a Session through logins, logouts and idle time on the fixture's recording users,
// variables, pages and trail. Time stands still until a test calls Advance, and an idle logout or
// a repeated level write happens when the test then calls Tick. Start builds the first page, and
// each login or logout that takes effect builds another, so the build count shows which steps went
// through. Level reads the HMI variable and PageLevel the page's own state, because the two must
// agree.
struct SessionTest : HostFixture {
  // Default level 0, auto-logout after ten minutes and no report callback. The clock lambda reads
  // steady at each call, so Advance takes effect at once.
  Session session{users, variables, pages, writer, SessionSettings{0, 10min, {}}, [this] { return steady; }};

  int Level() { return ToInt16(Var(names::kPasswort)); }
  bool FieldEnabled(int slot) { return ToBool(Prop("Sollwert(" + std::to_string(slot) + ")", "Enabled")); }
};

TEST_F(SessionTest, StartsAtTheDefaultLevel) {
  ASSERT_TRUE(session.Start());
  // The fixture left 5 in this variable, so a 0 here shows that Start wrote the default over it.
  EXPECT_EQ(Level(), 0);
  EXPECT_EQ(PageLevel(), 0);
  EXPECT_EQ(pages.builds, 1);
  EXPECT_FALSE(session.LoggedIn());
  EXPECT_TRUE(trail.Entries().empty());
}

TEST_F(SessionTest, ALoginAtLevel5MakesANewPageWithTheServiceKey) {
  session.Start();
  EXPECT_EQ(Key(4, "TasteFreigabe"), Value::Boolean(false));
  const LoginResult r = session.Login("technician", "5555");
  ASSERT_EQ(r.outcome, LoginOutcome::LoggedIn);
  EXPECT_EQ(Level(), 5);
  EXPECT_EQ(pages.builds, 2);
  EXPECT_EQ(PageLevel(), 5);
  EXPECT_EQ(Key(4, "TasteFreigabe"), Value::Boolean(true));
  Page().Fußzeile_TasteClick(4);
  EXPECT_TRUE(Page().state().ServiceMode);

  // The intent, committed before the level was set, and its outcome; both at the level in force before.
  ASSERT_EQ(trail.Entries().size(), 2u);
  for (const AuditEntry& e : trail.Entries()) {
    EXPECT_EQ(e.kind, "login");
    EXPECT_EQ(e.user, "technician");
    EXPECT_EQ(e.level, 0);
    EXPECT_EQ(e.old_value, "0");
    EXPECT_EQ(e.new_value, "5");
    EXPECT_EQ(e.panel, "panel-1");
    EXPECT_EQ(e.time, "2024-05-01T08:00:00.000Z");
  }
  EXPECT_EQ(trail.Entries()[0].phase, "intent");
  EXPECT_EQ(trail.Entries()[1].phase, "done");
  EXPECT_EQ(trail.Entries()[1].intent, 1);
}

// A login is granted only once its intent is in the trail; a trail that cannot tell the wrong tries lets
// nobody in either.
TEST_F(SessionTest, ATrailThatFailsLetsNobodyIn) {
  session.Start();
  for (const char* member : {"AuditTrail.Append", "AuditTrail.FailedLoginsSinceSuccess"}) {
    SCOPED_TRACE(member);
    rec.recorder().Fail(member);
    const LoginResult r = session.Login("technician", "5555");
    EXPECT_EQ(r.outcome, LoginOutcome::Unavailable);
    EXPECT_FALSE(r.problem.empty());
    EXPECT_FALSE(session.LoggedIn());
    EXPECT_EQ(Level(), 0);
    EXPECT_EQ(pages.builds, 1);
    // Nor is a wrong secret told as such when its try cannot be counted.
    EXPECT_EQ(session.Login("technician", "0000").outcome, LoginOutcome::Unavailable);
    rec.recorder().HealAll();
  }
  EXPECT_TRUE(trail.EntriesOf("login").empty());
  EXPECT_EQ(session.Login("technician", "5555").outcome, LoginOutcome::LoggedIn);
}

TEST_F(SessionTest, ALogoutGoesBackToTheDefaultWithTheFieldsGreyed) {
  session.Start();
  session.Login("technician", "5555");
  EXPECT_TRUE(FieldEnabled(3));  // gauge 3 needs level 3
  ASSERT_TRUE(session.Logout());
  EXPECT_EQ(Level(), 0);
  EXPECT_EQ(pages.builds, 3);
  EXPECT_EQ(PageLevel(), 0);
  EXPECT_TRUE(FieldEnabled(1));  // gauges 1 and 2 need no level
  EXPECT_FALSE(FieldEnabled(3));
  EXPECT_EQ(Prop("Sollwert(3)", "ForeColor"), Value::Long(kShadeGrey));
  const auto out = trail.EntriesOf("logout", "done");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(trail.EntriesOf("logout", "intent").size(), 1u);
  EXPECT_EQ(out[0].user, "technician");
  EXPECT_EQ(out[0].old_value, "5");
  EXPECT_EQ(out[0].new_value, "0");
  EXPECT_FALSE(session.LoggedIn());
}

// Five wrong secrets in a row lock that user for a minute; the right one does not open the lock early.
TEST_F(SessionTest, FiveWrongSecretsLockTheUserForAMinute) {
  session.Start();
  // The first four wrong tries count down 4, 3, 2, 1; the fifth, below, locks instead of reporting
  // 0 left.
  for (int tries_left = 4; tries_left >= 1; --tries_left) {
    const LoginResult r = session.Login("technician", "0000");
    EXPECT_EQ(r.outcome, LoginOutcome::WrongSecret);
    EXPECT_EQ(r.tries_left, tries_left);
  }
  LoginResult r = session.Login("technician", "1111");
  EXPECT_EQ(r.outcome, LoginOutcome::LockedOut);
  EXPECT_EQ(r.locked_seconds, 60);
  // 59 of the 60 seconds are over, so 1 is left. The try made now does not lengthen the lock,
  // which ends after one second more.
  Advance(59s);
  r = session.Login("technician", "5555");
  EXPECT_EQ(r.outcome, LoginOutcome::LockedOut);
  EXPECT_EQ(r.locked_seconds, 1);
  EXPECT_EQ(Level(), 0);
  EXPECT_EQ(pages.builds, 1);
  // Another user is not locked by it.
  EXPECT_EQ(session.LockedSeconds("operator"), 0);
  Advance(1s);
  EXPECT_EQ(session.LockedSeconds("technician"), 0);
  EXPECT_EQ(session.Login("technician", "5555").outcome, LoginOutcome::LoggedIn);
  EXPECT_EQ(Level(), 5);

  const auto failed = trail.EntriesOf("login-failed");
  // Four tries in the loop, the fifth that set the lock, and the one refused while it held.
  ASSERT_EQ(failed.size(), 6u);
  for (const AuditEntry& e : failed) {
    EXPECT_EQ(e.user, "technician");
    EXPECT_EQ(e.level, 0);
  }
  EXPECT_EQ(failed[0].detail, "wrong secret");
  EXPECT_EQ(failed[4].detail, "wrong secret; locked out for 60 s");
  EXPECT_EQ(failed[5].detail, "locked out for 1 s more");
  // The right secret was entered twice, once refused and once taken, and may show up neither in
  // the trail nor in the recorded calls.
  for (const AuditEntry& e : trail.Entries()) EXPECT_EQ(e.detail.find("5555"), std::string::npos);
  for (const CallRecord& c : rec.recorder().Calls())
    EXPECT_EQ(c.Debug().find("5555"), std::string::npos) << "a secret in the call log: " << c.Debug();
}

// The count comes from the trail: a new session (a restart, another panel) holds the same lock, each lock lasts
// longer than the one before, and only a login that took effect starts the count afresh.
TEST_F(SessionTest, TheLockoutLengthensAndHoldsForANewSession) {
  session.Start();
  const auto five_wrong = [&](Session& s) {
    LoginResult r;
    for (int i = 0; i < 5; ++i) r = s.Login("technician", "0000");
    return r;
  };
  EXPECT_EQ(five_wrong(session).locked_seconds, 60);
  Advance(60s);
  LoginResult r = five_wrong(session);
  EXPECT_EQ(r.outcome, LoginOutcome::LockedOut);
  EXPECT_EQ(r.locked_seconds, 300);
  Session restarted{users, variables, pages, writer, SessionSettings{0, 10min, {}}, [this] { return steady; }};
  restarted.Start();
  EXPECT_EQ(restarted.LockedSeconds("technician"), 300);
  EXPECT_EQ(restarted.Login("technician", "5555").outcome, LoginOutcome::LockedOut);
  Advance(300s);
  EXPECT_EQ(five_wrong(restarted).locked_seconds, 1800);
  Advance(1800s);
  EXPECT_EQ(five_wrong(restarted).locked_seconds, 1800);
  Advance(1800s);
  EXPECT_EQ(restarted.Login("technician", "5555").outcome, LoginOutcome::LoggedIn);
  restarted.Logout();
  EXPECT_EQ(restarted.Login("technician", "0000").tries_left, 4);
  EXPECT_EQ(restarted.LockedSeconds("operator"), 0);
}

TEST(Lockout, TheLockBeganWithTheTryThatMadeTheCount) {
  const auto at = [](const char* time, const char* detail) {
    AuditEntry e;
    e.time = time;
    e.detail = detail;
    return e;
  };
  const auto now = *audit::ParseUtcTimestamp("2024-05-01T08:01:40.000Z");
  // Newest first: six checked tries, the fifth at 08:00:30; the refused try during the lock does not count.
  std::vector<AuditEntry> tries = {at("2024-05-01T08:01:35.000Z", "wrong secret"),
                                   at("2024-05-01T08:00:40.000Z", "locked out for 50 s more"),
                                   at("2024-05-01T08:00:30.000Z", "no such user; locked out for 60 s"),
                                   at("2024-05-01T08:00:20.000Z", "wrong secret"),
                                   at("2024-05-01T08:00:10.000Z", "wrong secret"),
                                   at("2024-05-01T08:00:05.000Z", "wrong secret"),
                                   at("2024-05-01T08:00:00.000Z", "wrong secret")};
  const LockState s = LockStateOf(tries, now);
  EXPECT_EQ(s.wrong_tries, 6);
  EXPECT_EQ(s.locked_seconds, 0);  // the lock of 60 s from 08:00:30 is over
  tries.erase(tries.begin());
  EXPECT_EQ(LockStateOf(tries, now - std::chrono::seconds(40)).locked_seconds, 30);
  EXPECT_EQ(LockoutAfter(5), std::chrono::seconds(60));
  EXPECT_EQ(LockoutAfter(10), std::chrono::seconds(300));
  EXPECT_EQ(LockoutAfter(15), std::chrono::seconds(1800));
  EXPECT_EQ(LockoutAfter(500), std::chrono::seconds(1800));
}

TEST_F(SessionTest, AFailedDirectoryIsANoButNoWrongTry) {
  session.Start();
  rec.recorder().Fail("UserDirectory.CheckSecret");
  // Six tries are one more than the five that lock a user. If these counted as wrong, the last
  // would return LockedOut, and so would the login after HealAll, as no time passes.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(session.Login("technician", "5555").outcome, LoginOutcome::Unavailable);
  EXPECT_EQ(Level(), 0);
  EXPECT_FALSE(session.LoggedIn());
  EXPECT_EQ(trail.EntriesOf("login-failed").size(), 6u);
  rec.recorder().HealAll();
  EXPECT_EQ(session.Login("technician", "5555").outcome, LoginOutcome::LoggedIn);
}

TEST_F(SessionTest, AnUnknownUserIsAWrongTry) {
  session.Start();
  const LoginResult r = session.Login("intruder", "5555");
  EXPECT_EQ(r.outcome, LoginOutcome::WrongSecret);
  // The caller gets the same outcome as for a wrong secret; only the trail says that the user does
  // not exist.
  EXPECT_EQ(trail.EntriesOf("login-failed").at(0).detail, "no such user");
}

TEST_F(SessionTest, LoginAndLogoutWaitForAPendingEdit) {
  session.Start();
  session.Login("operator", "2222");
  Edit(1, 500);
  ASSERT_TRUE(pages.EditPending());
  EXPECT_EQ(session.Login("technician", "5555").outcome, LoginOutcome::EditPending);
  EXPECT_FALSE(session.Logout());
  EXPECT_EQ(Level(), 2);
  // Start and the operator's login; neither refused call built a page.
  EXPECT_EQ(pages.builds, 2);
  EXPECT_TRUE(pages.EditPending());  // still there to accept or discard
}

// Ten minutes without a touch log the user out; a pending edit is discarded as key 11 would, and audited so.
TEST_F(SessionTest, AnAutoLogoutDiscardsThePendingEdit) {
  session.Start();
  session.Login("operator", "2222");
  Advance(9min);
  session.Activity();
  Advance(9min);
  session.Tick();
  ASSERT_TRUE(session.LoggedIn());
  Edit(1, 500);
  Advance(10min);
  session.Tick();
  EXPECT_FALSE(session.LoggedIn());
  EXPECT_EQ(pages.discards, 1);
  EXPECT_EQ(Level(), 0);
  EXPECT_EQ(PageLevel(), 0);
  EXPECT_FALSE(pages.EditPending());
  EXPECT_EQ(Var(names::SetpointArray("A")), testing_support::Numbers({10, -20, 30, 40, 50, 60, 70, 80}));
  EXPECT_TRUE(trail.EntriesOf("setpoint").empty());
  const auto out = trail.EntriesOf("auto-logout", "done");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].user, "operator");
  EXPECT_EQ(out[0].detail, "the pending setpoint edit was discarded");
  EXPECT_EQ(out[0].time, "2024-05-01T08:28:00.000Z");
}

TEST_F(SessionTest, NoAutoLogoutWhenSwitchedOff) {
  // Zero minutes switches the auto-logout off; it does not mean an immediate logout.
  Session never{users, variables, pages, writer, SessionSettings{0, 0min, {}}, [this] { return steady; }};
  never.Start();
  never.Login("operator", "2222");
  Advance(24h);
  never.Tick();
  EXPECT_TRUE(never.LoggedIn());
}

// A level that the HMI does not take leaves no page behind that still grants more; the write is tried again.
TEST_F(SessionTest, ALevelNotTakenWithdrawsThePageUntilItIs) {
  std::vector<std::string> reported;
  Session s{users,
            variables,
            pages,
            writer,
            SessionSettings{0, 10min, [&](const std::string& r) { reported.push_back(r); }},
            [this] { return steady; }};
  s.Start();
  s.Login("technician", "5555");
  rec.recorder().Fail("write:" + names::kPasswort);
  ASSERT_TRUE(s.Logout());
  EXPECT_EQ(pages.page(), nullptr);
  EXPECT_EQ(pages.withdrawals, 1);
  EXPECT_EQ(reported.size(), 1u);
  EXPECT_EQ(trail.EntriesOf("logout", "done").at(0).detail, "the default level could not be set yet");
  s.Tick();
  EXPECT_EQ(pages.page(), nullptr);
  rec.recorder().HealAll();
  s.Tick();
  ASSERT_NE(pages.page(), nullptr);
  EXPECT_EQ(Level(), 0);
  EXPECT_EQ(PageLevel(), 0);
}

TEST_F(SessionTest, ALoginWhoseLevelIsNotTakenFails) {
  session.Start();
  rec.recorder().FailNth("write:" + names::kPasswort, 1);
  const LoginResult r = session.Login("technician", "5555");
  EXPECT_EQ(r.outcome, LoginOutcome::Unavailable);
  EXPECT_FALSE(session.LoggedIn());
  EXPECT_EQ(pages.page(), nullptr);
  EXPECT_TRUE(trail.EntriesOf("login", "done").empty());
  EXPECT_EQ(trail.EntriesOf("login", "refused").at(0).detail, "the access level 5 could not be set");
  session.Tick();
  EXPECT_EQ(Level(), 0);
  EXPECT_EQ(PageLevel(), 0);
}

TEST_F(SessionTest, LeavingLogsOutWithoutANewPage) {
  session.Start();
  session.Login("operator", "2222");
  ASSERT_TRUE(session.Logout(LogoutReason::Leave));
  EXPECT_EQ(pages.builds, 2);
  EXPECT_EQ(trail.EntriesOf("logout", "intent").at(0).detail, "the panel was left");
}

}  // namespace
}  // namespace pressidor::host
