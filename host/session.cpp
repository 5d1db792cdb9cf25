/*
 * Keeps who is logged in and at which access level, and brings the variables, the audit trail and
 * the page into line with it. Start, Login and Logout go through ApplyLevel, and the page is
 * rebuilt only after the level was written, since it reads the level at start-up. A write that
 * fails withdraws the page and leaves a level in unapplied_level_, which Tick writes again until
 * it is taken. Start comes first, as the constructor writes nothing.
 */
#include "host/session.h"

#include "platform/failure.h"
#include "services/names.h"

namespace pressidor::host {

namespace {

// Rounds up, so a lock with 0.2 s left shows 1 and not 0; a time already past gives 0.
int SecondsLeft(std::chrono::steady_clock::duration d) {
  const auto s = std::chrono::ceil<std::chrono::seconds>(d).count();
  return s > 0 ? static_cast<int>(s) : 0;
}

}  // namespace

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

int Session::LockedSeconds(const std::string& name) const {
  const auto it = tries_.find(name);
  if (it == tries_.end() || !it->second.locked_until) return 0;
  return SecondsLeft(*it->second.locked_until - clock_());
}

// Records the try under the name that was typed, not under the user now logged in, and hands the
// result through.
LoginResult Session::Failed(const std::string& name, LoginResult result, const std::string& detail) {
  AuditEntry e;
  e.kind = kAuditLoginFailed;
  e.detail = detail;
  audit_.WriteFor(name, std::move(e));
  return result;
}

LoginResult Session::Login(const std::string& name, const std::string& secret) {
  Activity();
  if (page_.EditPending()) return {LoginOutcome::EditPending, 0, 0, ""};

  // Unknown names get an entry too, so they count and lock like real ones; only the audit detail
  // tells them apart.
  Tries& tries = tries_[name];
  if (tries.locked_until && clock_() >= *tries.locked_until) tries = {};
  // While locked the secret is not checked, and the try does not lengthen the lock.
  if (tries.locked_until) {
    const int left = SecondsLeft(*tries.locked_until - clock_());
    return Failed(name, {LoginOutcome::LockedOut, 0, left, ""}, "locked out for " + DecimalText(left) + " s more");
  }

  // A directory that cannot answer is a "no", never a way in; it is no wrong try of the user's either.
  std::optional<UserAccount> account;
  bool matches = false;
  try {
    for (const UserAccount& u : users_.Users())
      if (u.name == name) account = u;
    matches = account && users_.CheckSecret(name, secret);
  } catch (const Failure& f) {
    return Failed(name, {LoginOutcome::Unavailable, 0, 0, f.description}, "the users cannot be read: " + f.description);
  }

  if (!matches) {
    if (++tries.wrong >= kMaxWrongTries) {
      tries.wrong = 0;
      tries.locked_until = clock_() + kLockout;
      return Failed(name, {LoginOutcome::LockedOut, 0, SecondsLeft(kLockout), ""},
                    std::string(account ? "wrong secret" : "no such user") + "; locked out for " +
                        DecimalText(kLockout.count()) + " s");
    }
    return Failed(name, {LoginOutcome::WrongSecret, kMaxWrongTries - tries.wrong, 0, ""},
                  account ? "wrong secret" : "no such user");
  }
  tries = {};

  const int before = level_;
  if (!ApplyLevel(account->level)) {
    // The level in force is still the old one; the next tick writes that again.
    unapplied_level_ = before;
    return Failed(name, {LoginOutcome::Unavailable, 0, 0, "the access level could not be set"},
                  "the access level " + DecimalText(account->level) + " could not be set");
  }
  // The old user's logout is written before SetUser names the new one.
  if (LoggedIn()) {
    AuditEntry out;
    out.kind = kAuditLogout;
    out.detail = "another user logged in";
    audit_.Write(std::move(out));
  }
  user_ = name;
  level_ = account->level;
  audit_.SetUser(user_, level_);
  AuditEntry in;
  in.kind = kAuditLogin;
  in.old_value = DecimalText(before);
  in.new_value = DecimalText(level_);
  audit_.Write(std::move(in));
  page_.Rebuild();
  return {LoginOutcome::LoggedIn, 0, 0, ""};
}

bool Session::Logout(LogoutReason reason) {
  if (!LoggedIn()) return true;
  if (reason == LogoutReason::Key && page_.EditPending()) return false;
  AuditEntry e;
  e.kind = reason == LogoutReason::Inactivity ? kAuditAutoLogout : kAuditLogout;
  // Only the key can be refused over a pending edit; inactivity and leaving drop the edit and log
  // out regardless.
  if (reason != LogoutReason::Key && page_.EditPending()) {
    page_.DiscardPendingEdit();
    e.detail = "the pending setpoint edit was discarded";
  }
  if (reason == LogoutReason::Leave) e.detail += std::string(e.detail.empty() ? "" : "; ") + "the panel was left";
  const int before = level_;
  const bool applied = ApplyLevel(settings_.default_level);
  if (!applied) e.detail += std::string(e.detail.empty() ? "" : "; ") + "the default level could not be set yet";
  e.old_value = DecimalText(before);
  e.new_value = DecimalText(settings_.default_level);
  audit_.Write(std::move(e));
  // The user goes even if the level could not be written. The entry above is written first, while
  // audit_ still has the name.
  user_.clear();
  level_ = settings_.default_level;
  audit_.SetUser("", level_);
  // After a failed write the page stays withdrawn until a retry in Tick succeeds.
  if (applied && reason != LogoutReason::Leave) page_.Rebuild();
  return true;
}

void Session::Activity() { last_activity_ = clock_(); }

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
