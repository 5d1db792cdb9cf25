#pragma once
// What a gauge's shared alarm message says (docs/mqtt.md "Alarms"):
//
//   {"state": "active" | "cleared", "acked": false, "since": MS, "until": MS | null, "value": 650, "peak": 702,
//    "limit": 600, "by": "operator" | null, "acked_at": MS | null, "panel": "panel-1", "ts": MS}
//
// Times are milliseconds since 1970 (UTC). "since" is the activation, which names the event on every panel.
// An alarm cleared and acknowledged is back to normal: its last message says so, and is then deleted.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/alarm_log.h"

namespace pressidor::host {

// The message of the event; `ts_ms` is when it is sent.
std::string AlarmPayload(const AlarmEvent& event, std::int64_t ts_ms);

// The event a message describes, for the machine and gauge of its topic; nullopt with *problem saying what is
// wrong when it is not such a message, or contradicts itself (cleared before it was active, acknowledged by
// nobody).
std::optional<AlarmEvent> ParseAlarmPayload(const std::string& payload, const std::string& machine, int gauge,
                                            std::string* problem);

}  // namespace pressidor::host
