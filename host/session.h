#pragma once
// Who is at the panel, and at which access level.
//
// Without a login the level is the project's default. A login checks the user's secret with the user
// directory; wrong secrets lock that name out for longer and longer (lockout.h), counted from the audit trail.
// A change of level is written to "Ch-1.intern<.passwort>" and builds a new page, which reads it; while an edit
// waits for accept or discard, login and logout are refused. Inactivity logs the user out, dropping a pending
// edit first. Every login, logout, auto-logout and failed login goes to the audit trail: a login is granted only
// once its intent is committed there, and a trail that cannot be read or written lets nobody in. A logout
// goes ahead also when its entry cannot be written, since it only takes a level away.
//
// A level that cannot be written leaves no page behind that still grants the old one: the page is withdrawn
// and the write tried again every tick until it is taken.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/page_host.h"
#include "platform/audit/audit_writer.h"
#include "platform/hmi_variables.h"
#include "platform/user_directory.h"

namespace pressidor::host {

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

enum class LoginOutcome {
  LoggedIn,
  WrongSecret,  // tries_left more before the lockout
  LockedOut,    // for locked_seconds more
  EditPending,
  Unavailable,  // the user directory or the audit trail cannot answer, or the level cannot be set: problem says why
};

struct LoginResult {
  LoginOutcome outcome = LoginOutcome::Unavailable;
  int tries_left = 0;
  int locked_seconds = 0;
  std::string problem;
};

enum class LogoutReason { Key, Inactivity, Leave };

// A login between its two steps: what Session::BeginLogin found, for the check of the secret.
struct PendingLogin {
  std::string name;
  std::optional<UserAccount> account;  // nullopt: no such user, which is checked like a wrong secret
  int wrong_tries = 0;                 // since the name's last login
};

// What the check of a secret found: whether it matched, or why it could not tell.
struct SecretAnswer {
  bool matches = false;
  std::optional<Failure> failure;
};

// Checks the secret against the directory: the costly step of a login (an Argon2id hash takes a good part of a
// second), which a host runs off its user-interface thread. The directory must take calls from that thread.
SecretAnswer CheckSecret(UserDirectory& users, const PendingLogin& login, const std::string& secret);

struct SessionSettings {
  int default_level = 0;
  std::chrono::minutes auto_logout{10};  // 0: never
  // Where a failure goes that no caller hears of (a level write tried again on a tick).
  std::function<void(const std::string&)> report;
};

class Session {
 public:
  // Everything must outlive the session.
  Session(UserDirectory& users, HmiVariables& variables, PageHost& page, audit::AuditWriter& audit,
          SessionSettings settings, SteadyClock clock = {});

  // Sets the default level and builds the first page; false when the level could not be set.
  bool Start();

  // The users to choose from; empty with *problem set when the directory cannot be read.
  std::vector<UserAccount> Users(std::string* problem);
  LoginResult Login(const std::string& name, const std::string& secret);
  // Login in two steps, for a host that checks the secret elsewhere: BeginLogin gives the answer when the login
  // cannot go on (an edit pending, the name locked, the trail or the directory cannot tell), else fills *pending
  // and gives nullopt; FinishLogin takes the check's answer on the host's thread.
  std::optional<LoginResult> BeginLogin(const std::string& name, PendingLogin* pending);
  LoginResult FinishLogin(const PendingLogin& pending, const SecretAnswer& answer);
  // Back to the default level; false when refused because an edit is pending (the key only).
  bool Logout(LogoutReason reason = LogoutReason::Key);

  // A touch or a key press.
  void Activity();
  // Once a second: the auto-logout, and a level write that has to be tried again.
  void Tick();
  // How long a logged-in user has left before the auto-logout, whole seconds rounded up; nullopt without a login
  // or an auto-logout.
  std::optional<std::chrono::seconds> UntilAutoLogout() const;

  bool LoggedIn() const { return !user_.empty(); }
  const std::string& User() const { return user_; }
  int Level() const { return level_; }
  // Seconds the user stays locked out; 0 when not, and when the trail cannot tell.
  int LockedSeconds(const std::string& name);

 private:
  bool ApplyLevel(int level);
  LoginResult Failed(const std::string& name, LoginResult result, const std::string& detail);

  UserDirectory& users_;
  HmiVariables& variables_;
  PageHost& page_;
  audit::AuditWriter& audit_;
  SessionSettings settings_;
  SteadyClock clock_;
  std::string user_;
  int level_ = 0;
  std::optional<int> unapplied_level_;  // a level the HMI has not taken yet
  std::chrono::steady_clock::time_point last_activity_;
};

}  // namespace pressidor::host
