#include "host/session.h"

#include <algorithm>

#include "host/lockout.h"
#include "platform/failure.h"
#include "services/names.h"

namespace pressidor::host {

// The initializers of level_ and last_activity_ read settings_ and clock_, so the class must
// declare those two first. An empty clock falls back to the steady clock.
Session::Session(UserDirectory& users, HmiVariables& variables, PageHost& page, audit::AuditWriter& audit,
                 SessionSettings settings, SteadyClock clock)
    : users_(users),
      variables_(variables),
      page_(page),
      audit_(audit),
      settings_(std::move(settings)),
      clock_(clock ? std::move(clock) : SteadyClock([] { return std::chrono::steady_clock::now(); })),
      level_(settings_.default_level),
      last_activity_(clock_()) {}

// Leaves level_ alone; the caller sets it, and rebuilds the page after a success.
bool Session::ApplyLevel(int level) {
  try {
    std::int16_t status = 0;
    variables_.Write(names::kPasswort, Value::Integer(static_cast<std::int16_t>(level)), status);
    unapplied_level_.reset();
    return true;
  } catch (const Failure& f) {
    // The page still showing may grant more than the level now in force: it goes until the write is taken.
    unapplied_level_ = level;
    page_.Withdraw();
    if (settings_.report)
      settings_.report("the access level " + DecimalText(level) + " could not be set: " + f.description);
    return false;
  }
}

bool Session::Start() {
  audit_.SetUser("", level_);
  if (!ApplyLevel(level_)) return false;
  page_.Rebuild();
  return true;
}

std::vector<UserAccount> Session::Users(std::string* problem) {
  try {
    return users_.Users();
  } catch (const Failure& f) {
    if (problem) *problem = f.description;
    return {};
  }
}

int Session::LockedSeconds(const std::string& name) {
  try {
    return LockStateOf(audit_.Trail().FailedLoginsSinceSuccess(name, kCountedTries), audit_.Now()).locked_seconds;
  } catch (const Failure&) {
    return 0;
  }
}

LoginResult Session::Failed(const std::string& name, LoginResult result, const std::string& detail) {
  AuditEntry e;
  e.kind = kAuditLoginFailed;
  e.detail = detail;
  // A wrong try that is not in the trail would not count towards the lockout: without its entry, nobody gets
  // told that the secret was wrong.
  if (!audit_.WriteFor(name, std::move(e)) && result.outcome != LoginOutcome::Unavailable)
    return {LoginOutcome::Unavailable, 0, 0, "the audit trail cannot take the entry"};
  return result;
}

SecretAnswer CheckSecret(UserDirectory& users, const PendingLogin& login, const std::string& secret) {
  SecretAnswer answer;
  try {
    answer.matches = login.account && users.CheckSecret(login.name, secret);
  } catch (const Failure& f) {
    answer.failure = f;
  }
  return answer;
}

LoginResult Session::Login(const std::string& name, const std::string& secret) {
  PendingLogin pending;
  if (auto early = BeginLogin(name, &pending)) return *early;
  return FinishLogin(pending, CheckSecret(users_, pending, secret));
}

std::optional<LoginResult> Session::BeginLogin(const std::string& name, PendingLogin* pending) {
  Activity();
  if (page_.EditPending()) return LoginResult{LoginOutcome::EditPending, 0, 0, ""};

  // The wrong tries come from the trail, so that neither a restart nor another panel starts them afresh; a
  // trail that cannot tell lets nobody in.
  LockState lock;
  try {
    lock = LockStateOf(audit_.Trail().FailedLoginsSinceSuccess(name, kCountedTries), audit_.Now());
  } catch (const Failure& f) {
    return Failed(name, {LoginOutcome::Unavailable, 0, 0, f.description},
                  "the audit trail cannot be read: " + f.description);
  }
  if (lock.locked_seconds > 0)
    return Failed(name, {LoginOutcome::LockedOut, 0, lock.locked_seconds, ""},
                  "locked out for " + DecimalText(lock.locked_seconds) + " s more");

  // A directory that cannot answer is a "no", never a way in; it is no wrong try of the user's either.
  pending->name = name;
  pending->wrong_tries = lock.wrong_tries;
  try {
    for (const UserAccount& u : users_.Users())
      if (u.name == name) pending->account = u;
  } catch (const Failure& f) {
    return Failed(name, {LoginOutcome::Unavailable, 0, 0, f.description}, "the users cannot be read: " + f.description);
  }
  return std::nullopt;
}

LoginResult Session::FinishLogin(const PendingLogin& pending, const SecretAnswer& answer) {
  const std::string& name = pending.name;
  // The screen went on while the secret was checked: an edit begun meanwhile still waits.
  if (page_.EditPending()) return {LoginOutcome::EditPending, 0, 0, ""};
  if (answer.failure)
    return Failed(name, {LoginOutcome::Unavailable, 0, 0, answer.failure->description},
                  "the users cannot be read: " + answer.failure->description);
  const std::optional<UserAccount>& account = pending.account;
  if (!answer.matches) {
    const int wrong = pending.wrong_tries + 1;
    const std::string why = account ? kWrongSecret : kNoSuchUser;
    if (wrong % kTriesBeforeLockout == 0) {
      const auto seconds = static_cast<int>(LockoutAfter(wrong).count());
      return Failed(name, {LoginOutcome::LockedOut, 0, seconds, ""},
                    why + "; locked out for " + DecimalText(seconds) + " s");
    }
    return Failed(name, {LoginOutcome::WrongSecret, kTriesBeforeLockout - wrong % kTriesBeforeLockout, 0, ""}, why);
  }

  const int before = level_;
  AuditEntry in;
  in.kind = kAuditLogin;
  in.old_value = DecimalText(before);
  in.new_value = DecimalText(account->level);
  audit::Intent intent;
  try {
    intent = audit_.IntendFor(name, std::move(in));
  } catch (const Failure& f) {
    return {LoginOutcome::Unavailable, 0, 0, f.description};
  }
  if (!ApplyLevel(account->level)) {
    // The level in force is still the old one; the next tick writes that again.
    unapplied_level_ = before;
    audit_.Outcome(intent, kAuditRefused, "the access level " + DecimalText(account->level) + " could not be set");
    return {LoginOutcome::Unavailable, 0, 0, "the access level could not be set"};
  }
  if (LoggedIn()) {
    AuditEntry out;
    out.kind = kAuditLogout;
    out.detail = "another user logged in";
    out.old_value = DecimalText(before);
    out.new_value = DecimalText(account->level);
    audit_.Write(std::move(out));
  }
  user_ = name;
  level_ = account->level;
  audit_.Outcome(intent, kAuditDone);
  audit_.SetUser(user_, level_);
  page_.Rebuild();
  return {LoginOutcome::LoggedIn, 0, 0, ""};
}

bool Session::Logout(LogoutReason reason) {
  if (!LoggedIn()) return true;
  if (reason == LogoutReason::Key && page_.EditPending()) return false;
  AuditEntry e;
  e.kind = reason == LogoutReason::Inactivity ? kAuditAutoLogout : kAuditLogout;
  const int before = level_;
  e.old_value = DecimalText(before);
  e.new_value = DecimalText(settings_.default_level);
  if (reason == LogoutReason::Leave) e.detail = "the panel was left";
  // It takes a level away, so it goes ahead also when the trail cannot take its intent (the sink has heard).
  std::optional<audit::Intent> intent;
  try {
    intent = audit_.Intend(e);
  } catch (const Failure&) {
  }
  std::string outcome;
  if (reason != LogoutReason::Key && page_.EditPending()) {
    page_.DiscardPendingEdit();
    outcome = "the pending setpoint edit was discarded";
  }
  const bool applied = ApplyLevel(settings_.default_level);
  if (!applied) outcome += std::string(outcome.empty() ? "" : "; ") + "the default level could not be set yet";
  if (intent) audit_.Outcome(*intent, kAuditDone, outcome);
  user_.clear();
  level_ = settings_.default_level;
  audit_.SetUser("", level_);
  if (applied && reason != LogoutReason::Leave) page_.Rebuild();
  return true;
}

void Session::Activity() { last_activity_ = clock_(); }

std::optional<std::chrono::seconds> Session::UntilAutoLogout() const {
  if (!LoggedIn() || settings_.auto_logout.count() <= 0) return std::nullopt;
  const auto left = settings_.auto_logout - (clock_() - last_activity_);
  return std::max(std::chrono::seconds(0), std::chrono::ceil<std::chrono::seconds>(left));
}

void Session::Tick() {
  // A level still to be written goes first; the inactivity check waits for a later tick.
  if (unapplied_level_) {
    const int level = *unapplied_level_;
    if (ApplyLevel(level)) page_.Rebuild();
    return;
  }
  if (LoggedIn() && settings_.auto_logout.count() > 0 && clock_() - last_activity_ >= settings_.auto_logout)
    Logout(LogoutReason::Inactivity);
}

}  // namespace pressidor::host
