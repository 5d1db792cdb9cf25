#pragma once
// The alarms of every gauge of every machine of the project, as plants know them.
//
// Each gauge has one alarm. It activates once the actual value has stayed above its limit for the on-delay,
// and clears once the value falls below the limit less the hysteresis; it is acknowledged by name, active or
// cleared, and back to normal once it is both cleared and acknowledged. A value that cannot be read (stale,
// missing, no number) or a limit that is missing, zero or unreadable is no alarm, but never normal either: the
// gauge is shown as "no value" or "limit unknown", and an alarm already active stays as it is until the value
// is back.
//
// Once a second (after the page's own refresh) every machine's actual and limit arrays are read through the
// variable service, every change is kept in the alarm log, and, with an exchange, shared with the other panels
// of the plant. The panels agree on each event by merging what each knows of it: the first activation wins
// (the others adopt its time, which names the event everywhere), the first clearing and the first
// acknowledgement stand, and nothing one panel learnt is undone by another. Every merge only ever moves an
// event forward (active, cleared, acknowledged), so the panels end up alike whatever order the messages take.
//
// An acknowledgement needs a logged-in user at or above the project's ack_level; its intent is committed to the
// audit trail first, and without the trail nothing is acknowledged. It acknowledges the gauge's alarm: its
// current event and any earlier one that was cleared without being acknowledged.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host_settings.h"
#include "platform/alarm_exchange.h"
#include "platform/alarm_log.h"
#include "platform/audit/audit_writer.h"
#include "platform/failure.h"
#include "platform/hmi_variables.h"
#include "platform/user_directory.h"

namespace pressidor::host {

enum class AlarmState {
  Active,        // active, not acknowledged
  Acknowledged,  // active and acknowledged
  Cleared,       // cleared, not acknowledged
  Normal,        // cleared and acknowledged
};
AlarmState StateOf(const AlarmEvent& e);

// Whether two records of a gauge's alarm are one event: their times active overlap.
bool SameEvent(const AlarmEvent& a, const AlarmEvent& b);
// One event from two records of it: the earlier activation, clearing and acknowledgement, the higher peak;
// value and limit are a's.
AlarmEvent Merged(const AlarmEvent& a, const AlarmEvent& b);

// Why a gauge's alarm is not evaluated.
enum class GaugeTrouble { NoValue, LimitUnknown };

struct TroubleRow {
  std::string machine;
  GaugeTrouble trouble = GaugeTrouble::NoValue;
  std::vector<int> gauges;  // ascending
};

// What the header shows.
struct HeaderAlarm {
  enum class Kind { None, Newest, Flood };
  Kind kind = Kind::None;
  AlarmEvent newest;                // Newest: the newest unacknowledged alarm, with the gauge's last value
  int unacknowledged = 0;           // Flood: how many are waiting
  std::int64_t flood_since_ms = 0;  // Flood: the first activation of the flood
};

enum class AckOutcome { Done, NotLoggedIn, LevelTooLow, NothingToAcknowledge, TrailRefused };
struct AckResult {
  AckOutcome outcome = AckOutcome::NothingToAcknowledge;
  int acknowledged = 0;  // alarms acknowledged
  std::string problem;   // TrailRefused: the trail's reason
};

struct AlarmParts {
  HmiVariables& variables;
  audit::AuditWriter& audit;
  UserDirectory& users;
  AlarmLog* log = nullptr;            // none: a run that changes nothing keeps nothing, and needs to say nothing of it
  AlarmExchange* exchange = nullptr;  // none: the alarms are this panel's alone
  std::function<void(const Failure&)> report;                    // for the error log; each cause once, not every second
  std::function<std::chrono::system_clock::time_point()> clock;  // empty: the system clock
};

class Alarms {
 public:
  static constexpr std::size_t kShown = 500;               // events in the list
  static constexpr int kFloodAlarms = 10;                  // more activations than these ...
  static constexpr std::chrono::seconds kFloodWindow{10};  // ... within this are a flood

  // Everything in the parts must outlive the alarms.
  Alarms(AlarmParts parts, AlarmSettings settings);
  ~Alarms();
  Alarms(const Alarms&) = delete;
  Alarms& operator=(const Alarms&) = delete;

  // Takes up the events the log kept; once, before the first tick. A log that cannot be read is tried again.
  void Start();
  // Once a second: the messages of the other panels, the arrays of every machine, the log, the exchange.
  void Tick();

  bool MayAcknowledge(const std::string& user, int level) const;
  // Acknowledges the gauge's alarm for the user logged in at that level (empty: nobody).
  AckResult Acknowledge(const std::string& user, int level, const std::string& machine, int gauge);
  // Every alarm waiting for an acknowledgement, each audited on its own; stops at the first the trail refuses.
  AckResult AcknowledgeAll(const std::string& user, int level);

  // The list: the events not acknowledged first, then the rest, each newest first; at most kShown.
  std::vector<AlarmEvent> Shown() const;
  // The gauges whose alarm cannot be evaluated, by machine in the project's order.
  std::vector<TroubleRow> Troubles() const;
  // Why the project's machines cannot be read; "" when they can.
  const std::string& MachinesProblem() const;
  int Unacknowledged() const;  // alarms waiting for an acknowledgement
  int Active() const;          // alarms active, acknowledged or not
  HeaderAlarm Header() const;
  // Whether every change so far is in the log (or nothing is meant to be kept); if not, why.
  bool HistoryKept() const;
  const std::string& HistoryProblem() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> p_;
};

}  // namespace pressidor::host
