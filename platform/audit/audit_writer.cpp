/*
 * Turns an observed event into a complete trail entry. Write supplies the current user and hands
 * over to WriteFor, which stamps the entry, appends it and turns a failure into a false return and
 * a call of the sink. User, level and machine come from the last SetUser and SetMachine, so these
 * must be called before the entries they are to mark.
 */
#include "platform/audit/audit_writer.h"

#include <cstdio>
#include <ctime>

namespace pressidor::audit {

std::string UtcTimestamp(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
  // Rounds down for times before 1970 too, which keeps the milliseconds within 0 to 999: -1 ms
  // becomes second -1 and 999 ms, where plain division would give second 0 and -1 ms.
  const std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
  const int millis = static_cast<int>(ms - static_cast<long long>(seconds) * 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char buf[40];
  const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(buf + n, sizeof buf - n, ".%03dZ", millis);
  return buf;
}

AuditWriter::AuditWriter(AuditTrail& trail, std::string panel, WallClock clock, FailureSink sink)
    : trail_(trail),
      panel_(std::move(panel)),
      clock_(clock ? std::move(clock) : WallClock([] { return std::chrono::system_clock::now(); })),
      sink_(std::move(sink)) {}

void AuditWriter::SetUser(std::string user, int level) {
  user_ = std::move(user);
  level_ = level;
}

void AuditWriter::SetMachine(std::string machine) { machine_ = std::move(machine); }

bool AuditWriter::Write(AuditEntry entry) noexcept { return WriteFor(user_, std::move(entry)); }

bool AuditWriter::WriteFor(const std::string& user, AuditEntry entry) noexcept {
  try {
    entry.time = UtcTimestamp(clock_());
    entry.panel = panel_;
    entry.user = user;
    // The level is the one last set by SetUser, even when the entry names another user.
    entry.level = level_;
    if (entry.machine.empty()) entry.machine = machine_;
    trail_.Append(entry);
    return true;
  } catch (const Failure& f) {
    Report(f);
  } catch (const std::exception& e) {
    Report(Failure(ErrorNumber::InternalError, e.what(), "AuditTrail"));
  }
  return false;
}

void AuditWriter::Report(const Failure& f) noexcept {
  try {
    if (sink_) sink_(f);
  } catch (...) {
    // The sink is the last place a failure can go.
  }
}

}  // namespace pressidor::audit
