#include "host/lockout.h"

#include <string>

#include "platform/audit/audit_writer.h"

namespace pressidor::host {

std::chrono::seconds LockoutAfter(int wrong_tries) {
  const int lock = wrong_tries / kTriesBeforeLockout;
  constexpr int kLast = static_cast<int>(std::size(kLockouts)) - 1;
  return kLockouts[lock <= 1 ? 0 : (lock - 1 > kLast ? kLast : lock - 1)];
}

namespace {

bool Counts(const AuditEntry& e) { return e.detail.rfind(kWrongSecret, 0) == 0 || e.detail.rfind(kNoSuchUser, 0) == 0; }

}  // namespace

LockState LockStateOf(const std::vector<AuditEntry>& failures, std::chrono::system_clock::time_point now) {
  std::vector<const AuditEntry*> counted;  // newest first
  for (const AuditEntry& e : failures)
    if (Counts(e)) counted.push_back(&e);
  LockState s;
  s.wrong_tries = static_cast<int>(counted.size());
  const int locks = s.wrong_tries / kTriesBeforeLockout;
  if (locks == 0) return s;
  // The lock began with the latest try that made the count a multiple of five; a count cut short at the limit
  // cannot tell which that was, and takes the newest, the longest wait.
  const std::size_t began =
      s.wrong_tries >= kCountedTries ? 0 : static_cast<std::size_t>(s.wrong_tries % kTriesBeforeLockout);
  const auto at = audit::ParseUtcTimestamp(counted[began]->time).value_or(now);
  const auto left = at + LockoutAfter(locks * kTriesBeforeLockout) - now;
  const auto seconds = std::chrono::ceil<std::chrono::seconds>(left).count();
  s.locked_seconds = seconds > 0 ? static_cast<int>(seconds) : 0;
  return s;
}

}  // namespace pressidor::host
