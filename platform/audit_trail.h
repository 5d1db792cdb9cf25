#pragma once
// The append-only record of who changed what at the panel.
//
// A change is written twice: its intent, committed before the change is made (a change whose intent cannot
// be committed is not made), and then its outcome, which names the intent's entry. A crash between the two
// leaves the intent without an outcome: evidence that the change may have happened, never a silent change.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/failure.h"

namespace pressidor {

// One event. Texts are UTF-8; values are the texts as the panel showed or stored them.
struct AuditEntry {
  std::string time;     // UTC, ISO 8601 with milliseconds: "2024-05-01T08:30:05.123Z"
  std::string kind;     // one of the kAudit... names below
  std::string machine;  // the machine's designation; empty when the event concerns none
  int gauge = 0;        // 1 to 8; 0 when the event concerns no gauge
  std::string old_value, new_value;
  std::string user;  // empty when nobody is logged in
  int level = 0;     // the access level in force when the event happened
  std::string panel;
  std::string detail;       // what else an auditor needs: the reason of a refusal, a discarded edit
  std::string phase;        // kAuditIntent or one of the outcomes below for a change; empty for an event
  std::int64_t intent = 0;  // for an outcome: the number of its intent's entry; 0 otherwise
};

inline constexpr const char* kAuditLogin = "login";
inline constexpr const char* kAuditLoginFailed = "login-failed";
inline constexpr const char* kAuditLogout = "logout";
inline constexpr const char* kAuditAutoLogout = "auto-logout";
inline constexpr const char* kAuditSetpoint = "setpoint";
inline constexpr const char* kAuditBounds = "bounds";
inline constexpr const char* kAuditMachine = "machine";
// An alarm acknowledged at the panel: its intent, then its outcome.
inline constexpr const char* kAuditAlarmAck = "alarm-ack";
// The first entry of every trail: the project and the panel that began it.
inline constexpr const char* kAuditGenesis = "genesis";
inline constexpr const char* kAuditPanelStarted = "panel-started";
// A panel that found its trail broken at start and started all the same.
inline constexpr const char* kAuditTrailBroken = "trail-broken";
// A technician accepted a new trail in place of one that is gone.
inline constexpr const char* kAuditTrailAccepted = "trail-accepted";

inline constexpr const char* kAuditIntent = "intent";
inline constexpr const char* kAuditDone = "done";
inline constexpr const char* kAuditRefused = "refused";    // the change was not made
inline constexpr const char* kAuditConflict = "conflict";  // someone else changed it first: nothing was written
inline constexpr const char* kAuditNotConfirmed = "not confirmed";  // sent, but not seen to arrive: it may still

// Where an entry went: its number and its hash, which together anchor the trail up to it.
struct AuditHead {
  std::int64_t entries = 0;  // the entry's number, which is the count of entries up to it
  std::string hash;          // 64 hexadecimal digits
};

// Which entries AuditTrail::Entries gives: those that match every part set.
struct AuditQuery {
  std::string since, until;  // UTC in the stored form or a prefix of it: at or after since, before until
  std::string machine;       // the designation
  int gauge = 0;             // 1 to 8; 0: any
  std::string user;
  std::vector<std::string> kinds;  // empty: every kind
  std::int64_t before = 0;         // only entries numbered below it, to page back; 0: from the last
  int limit = 1000;                // at most this many, the newest
};

struct NumberedAuditEntry {
  std::int64_t number = 0;  // 1, 2, ... in the order of appending
  AuditEntry entry;
};

class AuditTrail {
 public:
  virtual ~AuditTrail() = default;
  // Stores the entry whole after the last one and gives where it went; throws a Failure, having stored
  // nothing, when it cannot, or when the entry is stored but its anchor outside the trail could not be kept.
  virtual AuditHead Append(const AuditEntry& entry) = 0;
  // The user's login-failed entries since that user's last login that took effect (its outcome done),
  // newest first, at most `limit` of them; throws a Failure when the trail cannot be read.
  virtual std::vector<AuditEntry> FailedLoginsSinceSuccess(const std::string& user, int limit) = 0;
  // The entries that match, newest first; throws a Failure when the trail cannot be read (438 for a trail that
  // gives no entries back).
  virtual std::vector<NumberedAuditEntry> Entries(const AuditQuery& query);
};

inline std::vector<NumberedAuditEntry> AuditTrail::Entries(const AuditQuery&) {
  throw Failure(ErrorNumber::ObjectDoesntSupportProperty, "This audit trail gives no entries back", "AuditTrail");
}

}  // namespace pressidor
