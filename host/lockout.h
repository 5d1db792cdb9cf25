#pragma once
// How long a name stays locked after wrong secrets, counted from the audit trail: the count holds across
// restarts and for every panel that shares the project's trail. Every fifth wrong try in a row locks the name,
// and each lock lasts longer than the one before; a login that takes effect starts the count afresh.

#include <chrono>
#include <vector>

#include "platform/audit_trail.h"

namespace pressidor::host {

inline constexpr int kTriesBeforeLockout = 5;
// The first lock, the second, and every one after them.
inline constexpr std::chrono::seconds kLockouts[] = {std::chrono::seconds(60), std::chrono::minutes(5),
                                                     std::chrono::minutes(30)};
// More wrong tries than this since the last success are all counted as this many.
inline constexpr int kCountedTries = 1000;

// How long the lock lasts that the n-th wrong try in a row (n a multiple of five) begins.
std::chrono::seconds LockoutAfter(int wrong_tries);

// The detail of a login-failed entry for a try that was checked and wrong; only these count.
inline constexpr const char* kWrongSecret = "wrong secret";
inline constexpr const char* kNoSuchUser = "no such user";

struct LockState {
  int wrong_tries = 0;     // checked wrong tries since the last success
  int locked_seconds = 0;  // 0: not locked now
};

// The state from a name's login-failed entries since its last success, newest first, at `now`. An entry whose
// time cannot be read counts as made now.
LockState LockStateOf(const std::vector<AuditEntry>& failures_newest_first, std::chrono::system_clock::time_point now);

}  // namespace pressidor::host
