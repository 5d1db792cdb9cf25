/*
 * Stamps entries for the trail and converts the stamp's time to and from text. Entries pass
 * through Stamped, or copy an earlier stamp, and then the private Append, which reports a Failure
 * to the sink before passing it on. Write, WriteFor and Outcome turn that into false; Intend and
 * IntendFor throw, so a caller gets its Intent before making the change and hands it to Outcome
 * afterwards. User, level and machine stay in force until set again.
 */
#include "platform/audit/audit_writer.h"

#include <cstdio>
#include <ctime>

namespace pressidor::audit {

std::string UtcTimestamp(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
  // Rounds down also before 1970, so that millis stays within 0 to 999: -1 ms gives second -1 and
  // 999 millis, where plain division would give 0 and -1.
  const std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
  const int millis = static_cast<int>(ms - static_cast<long long>(seconds) * 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char buf[40];
  const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(buf + n, sizeof buf - n, ".%03dZ", millis);
  return buf;
}

std::optional<std::chrono::system_clock::time_point> ParseUtcTimestamp(const std::string& text) {
  std::tm utc{};
  int millis = 0, used = 0;
  // %n is not counted among the 7 and leaves used at 0 unless the final Z matched; comparing it
  // with the size refuses trailing text.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3dZ%n", &utc.tm_year, &utc.tm_mon, &utc.tm_mday, &utc.tm_hour,
                  &utc.tm_min, &utc.tm_sec, &millis, &used) != 7 ||
      used != static_cast<int>(text.size()))
    return std::nullopt;
  utc.tm_year -= 1900;
  utc.tm_mon -= 1;
  const std::time_t seconds = timegm(&utc);
  if (seconds == -1) return std::nullopt;
  return std::chrono::system_clock::from_time_t(seconds) + std::chrono::milliseconds(millis);
}

const char* OutcomeOf(const Failure& f) {
  // 3167: the row a write-back loaded was deleted since; 3197: someone changed it since.
  if (f.number == static_cast<std::int32_t>(ErrorNumber::WriteConflict) || f.number == 3167) return kAuditConflict;
  if (f.number == static_cast<std::int32_t>(ErrorNumber::WriteNotConfirmed)) return kAuditNotConfirmed;
  return kAuditRefused;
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

AuditEntry AuditWriter::Stamped(const std::string& user, AuditEntry entry) const {
  entry.time = UtcTimestamp(clock_());
  entry.panel = panel_;
  entry.user = user;
  // The level last given to SetUser, also when WriteFor names another user.
  entry.level = level_;
  if (entry.machine.empty()) entry.machine = machine_;
  return entry;
}

AuditHead AuditWriter::Append(const AuditEntry& entry) {
  try {
    return trail_.Append(entry);
  } catch (const Failure& f) {
    Report(f);
    throw;
  } catch (const std::exception& e) {
    // Wrapped because IntendFor catches only a Failure, and would otherwise pass the exception on
    // without saying that the change was refused.
    const Failure f(ErrorNumber::InternalError, e.what(), "AuditTrail");
    Report(f);
    throw f;
  }
}

bool AuditWriter::Write(AuditEntry entry) noexcept { return WriteFor(user_, std::move(entry)); }

bool AuditWriter::WriteFor(const std::string& user, AuditEntry entry) noexcept {
  try {
    Append(Stamped(user, std::move(entry)));
    return true;
  } catch (...) {
    return false;  // the sink has heard
  }
}

Intent AuditWriter::Intend(AuditEntry entry) { return IntendFor(user_, std::move(entry)); }

Intent AuditWriter::IntendFor(const std::string& user, AuditEntry entry) {
  Intent intent;
  intent.what = Stamped(user, std::move(entry));
  intent.what.phase = kAuditIntent;
  try {
    intent.entry = Append(intent.what).entries;
  } catch (const Failure& f) {
    throw Failure(f.number, "The change was refused: its audit entry could not be written: " + f.description, f.source);
  }
  return intent;
}

bool AuditWriter::Outcome(const Intent& intent, const char* phase, const std::string& detail) noexcept {
  try {
    // Keeps the user, level and machine of the intent, though SetUser may have run since; the time
    // is taken afresh. For an intent stored as entry 12, e.intent becomes 12, which ties the two
    // together.
    AuditEntry e = intent.what;
    e.time = UtcTimestamp(clock_());
    e.phase = phase;
    e.intent = intent.entry;
    e.detail = detail;
    Append(e);
    return true;
  } catch (...) {
    return false;  // the sink has heard
  }
}

void AuditWriter::Report(const Failure& f) noexcept {
  try {
    if (sink_) sink_(f);
  } catch (...) {
    // The sink is the last place a failure can go.
  }
}

}  // namespace pressidor::audit
