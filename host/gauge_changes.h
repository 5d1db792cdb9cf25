#pragma once
// A gauge's story from the audit trail: every change of its setpoint, bounds or access level, each intent with
// how it ended, as the trend marks them and the list beside it shows them.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "host/host_settings.h"
#include "platform/audit_trail.h"

namespace pressidor::host {

struct GaugeChange {
  std::int64_t entry = 0;  // the intent's number in the trail
  std::chrono::system_clock::time_point time;
  std::string kind;           // kAuditSetpoint or kAuditBounds
  bool access_level = false;  // a bounds change that changed the level needed (Pass)
  std::string user;           // "" when nobody was logged in or names are not shown
  bool name_hidden = false;   // someone was logged in, whose name is not shown
  int level = 0;              // the level in force
  std::string panel;
  std::string old_value, new_value;  // as the trail holds them: "450", "Min=0 Max=800 Pass=3"
  // kAuditDone, kAuditRefused, kAuditConflict, kAuditNotConfirmed; "" while none is in the trail (the change
  // may still be on its way, or the panel stopped between)
  std::string outcome;
  std::string detail;  // the outcome's reason
};

// Whether the trend names who made a change, for someone at that level: as the project says, and at level 5
// always (the technician, who reads the whole trail).
bool NamesShown(const HistorySettings& settings, int level);

// The gauge's changes whose intent lies in [since, until), newest first, at most `limit`; names only where
// shown. Throws the trail's Failure when it cannot be read.
std::vector<GaugeChange> GaugeChanges(AuditTrail& trail, const std::string& machine, int gauge,
                                      std::chrono::system_clock::time_point since,
                                      std::chrono::system_clock::time_point until, int limit, bool names_shown);

// A bound as a bounds entry holds it ("Min=0 Max=800 Pass=3", "Max"): nullopt where it is not there.
std::optional<double> BoundIn(const std::string& value, const std::string& name);

// What the whole trail's list shows of an entry with names shown or not: its user or "".
std::string ShownUser(const AuditEntry& entry, bool names_shown);

}  // namespace pressidor::host
