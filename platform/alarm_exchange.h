#pragma once
// How the panels of a plant share their alarms: one retained message per gauge alarm that every panel reads
// and writes, so that an acknowledgement on one panel holds on all, and a panel that starts late finds the
// plant's alarms at once. What a message says is the host's (host/alarm_message.h); this carries it.

#include <optional>
#include <string>
#include <vector>

namespace pressidor {

// One message on a gauge's alarm, as it came.
struct AlarmNote {
  std::string topic;                   // where it came, for a report
  std::optional<std::string> machine;  // none when the topic names no machine
  int gauge = 0;                       // 0 when the topic names no gauge 1 to 8
  std::string payload;                 // empty: the alarm's message was deleted
};

struct AlarmInbox {
  std::vector<AlarmNote> notes;
  // Every retained message of the current connection is among the notes taken so far: until then a panel
  // that shares what it holds could overwrite what another panel learnt while this one was away.
  bool synced = false;
};

class AlarmExchange {
 public:
  virtual ~AlarmExchange() = default;
  // Sends the payload as the gauge's retained message, an empty one deleting it; returns without waiting for
  // it to arrive. Throws a Failure when it cannot be sent (not connected, refused).
  virtual void Publish(const std::string& machine, int gauge, const std::string& payload) = 0;
  // The messages that came since the last call, oldest first, this panel's own among them as they came back;
  // after every new connection the retained ones of the whole plant first. Never fails.
  virtual AlarmInbox Take() = 0;
  // How this panel is named in its messages.
  virtual std::string Publisher() = 0;
};

}  // namespace pressidor
