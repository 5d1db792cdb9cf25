#pragma once
// The append-only record of who changed what at the panel.

#include <string>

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
  std::string detail;  // what else an auditor needs: the reason of a refusal, a discarded edit
};

inline constexpr const char* kAuditLogin = "login";
inline constexpr const char* kAuditLoginFailed = "login-failed";
inline constexpr const char* kAuditLogout = "logout";
inline constexpr const char* kAuditAutoLogout = "auto-logout";
inline constexpr const char* kAuditSetpoint = "setpoint";
// A setpoint change that was not made, or not confirmed where the page reads it (detail: why).
inline constexpr const char* kAuditSetpointConflict = "setpoint-conflict";
inline constexpr const char* kAuditSetpointRefused = "setpoint-refused";
inline constexpr const char* kAuditSetpointNotConfirmed = "setpoint-not-confirmed";
inline constexpr const char* kAuditBounds = "bounds";
inline constexpr const char* kAuditMachine = "machine";

class AuditTrail {
 public:
  virtual ~AuditTrail() = default;
  // Stores the entry whole after the last one; throws a Failure, having stored nothing, when it cannot.
  virtual void Append(const AuditEntry& entry) = 0;
};

}  // namespace pressidor
