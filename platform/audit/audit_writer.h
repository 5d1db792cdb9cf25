#pragma once
// Stamps what the panel observes with the time, the panel and who is logged in, and appends it to the trail.
//
// A change is audited in two steps: Intend commits its intent before the change is made and throws when it
// cannot, so that the change is not made; Outcome then records how it ended. Every failure of the trail also
// goes to the sink, for the host to show and log.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/audit_trail.h"
#include "platform/failure.h"

namespace pressidor::audit {

using WallClock = std::function<std::chrono::system_clock::time_point()>;

// "2024-05-01T08:30:05.123Z".
std::string UtcTimestamp(std::chrono::system_clock::time_point t);
// The time of such a text; nullopt for any other text.
std::optional<std::chrono::system_clock::time_point> ParseUtcTimestamp(const std::string& text);

// How a write that failed ended for the trail: kAuditConflict, kAuditNotConfirmed or kAuditRefused.
const char* OutcomeOf(const Failure& f);

// A committed intent: the entry it went to and what it said.
struct Intent {
  std::int64_t entry = 0;
  AuditEntry what;
};

class AuditWriter {
 public:
  using FailureSink = std::function<void(const Failure&)>;

  // The trail must outlive the writer.
  AuditWriter(AuditTrail& trail, std::string panel, WallClock clock = {}, FailureSink sink = {});

  // Who the following entries are stamped with; empty user: nobody logged in.
  void SetUser(std::string user, int level);
  // The machine shown; stamped where an entry names none of its own.
  void SetMachine(std::string machine);
  void SetFailureSink(FailureSink sink) { sink_ = std::move(sink); }

  // Stamps time, panel, user, level and (when empty) machine, then appends; false when the trail refused it.
  bool Write(AuditEntry entry) noexcept;
  // The same for an entry about someone else than the user logged in (a failed login).
  bool WriteFor(const std::string& user, AuditEntry entry) noexcept;

  // Commits the entry as the intent of a change about to be made, stamped as Write does. Throws a Failure
  // saying the change is refused, with the trail's reason, when it cannot be committed.
  Intent Intend(AuditEntry entry);
  Intent IntendFor(const std::string& user, AuditEntry entry);
  // Appends how the intended change ended (kAuditDone, kAuditRefused, ...), with why; false when the trail
  // refused it.
  bool Outcome(const Intent& intent, const char* phase, const std::string& detail = "") noexcept;

  // The wall clock the entries are stamped with.
  std::chrono::system_clock::time_point Now() const { return clock_(); }
  AuditTrail& Trail() { return trail_; }
  const std::string& User() const { return user_; }
  int Level() const { return level_; }
  const std::string& Panel() const { return panel_; }
  const std::string& Machine() const { return machine_; }

 private:
  AuditEntry Stamped(const std::string& user, AuditEntry entry) const;
  // The trail's append; whatever it throws reaches the sink and comes out as a Failure.
  AuditHead Append(const AuditEntry& entry);
  void Report(const Failure& f) noexcept;

  AuditTrail& trail_;
  std::string panel_;
  WallClock clock_;
  FailureSink sink_;
  std::string user_, machine_;
  int level_ = 0;
};

}  // namespace pressidor::audit
