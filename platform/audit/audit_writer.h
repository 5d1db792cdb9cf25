#pragma once
// Stamps what the panel observes with the time, the panel and who is logged in, and appends it to the trail.
// A trail that cannot take an entry never fails the change it records, which has already happened: the
// failure goes to the sink, for the host to show and log.

#include <chrono>
#include <functional>
#include <string>

#include "platform/audit_trail.h"
#include "platform/failure.h"

namespace pressidor::audit {

using WallClock = std::function<std::chrono::system_clock::time_point()>;

// "2024-05-01T08:30:05.123Z".
std::string UtcTimestamp(std::chrono::system_clock::time_point t);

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

  const std::string& User() const { return user_; }
  int Level() const { return level_; }
  const std::string& Panel() const { return panel_; }
  const std::string& Machine() const { return machine_; }

 private:
  void Report(const Failure& f) noexcept;

  AuditTrail& trail_;
  std::string panel_;
  WallClock clock_;
  FailureSink sink_;
  std::string user_, machine_;
  int level_ = 0;
};

}  // namespace pressidor::audit
