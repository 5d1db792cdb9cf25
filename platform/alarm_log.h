#pragma once
// Where the panel keeps its alarm events across restarts.
//
// An event is one time a gauge's alarm was active: from its activation until it was cleared and acknowledged.
// It is named by its machine, gauge and activation time, which every panel of a plant agrees on, so that
// panels keeping one file, and a panel writing the same event again, never make two of one event. A write
// merges with what the file holds instead of replacing it: the earlier clearing, the higher peak and the
// earlier acknowledgement stand, so nothing another writer stored is lost.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pressidor {

struct AlarmEvent {
  std::string machine;                   // the machine's designation
  int gauge = 0;                         // 1 to 8
  std::int64_t since_ms = 0;             // activation, milliseconds since 1970 (UTC)
  std::optional<std::int64_t> until_ms;  // cleared; none while active
  double value = 0;                      // the last actual value seen
  double peak = 0;                       // the highest actual value while active
  double limit = 0;                      // the limit it was above
  std::string acked_by;                  // who acknowledged it; empty while nobody did
  std::optional<std::int64_t> acked_at_ms;
  std::string panel;  // the panel that activated it

  bool Cleared() const { return until_ms.has_value(); }
  bool Acknowledged() const { return acked_at_ms.has_value(); }
  // Cleared and acknowledged: nothing about it needs anyone any more.
  bool Closed() const { return Cleared() && Acknowledged(); }
};

class AlarmLog {
 public:
  virtual ~AlarmLog() = default;
  // Stores the event in one transaction, merged with the stored one of the same name; `former_since` names a
  // stored event that turned out to be this one (another panel activated it first), which is merged in and
  // removed. Throws a Failure, having stored nothing, when the file cannot take it.
  virtual void Keep(const AlarmEvent& event, std::optional<std::int64_t> former_since = std::nullopt) = 0;
  // Acknowledges, in one transaction, every stored event of the gauge activated at or before `up_to_since_ms`
  // that nobody acknowledged yet. Throws a Failure, having stored nothing, when the file cannot take it.
  virtual void Acknowledge(const std::string& machine, int gauge, std::int64_t up_to_since_ms, const std::string& by,
                           std::int64_t at_ms) = 0;
  // The newest `count` events, and the newest event of every gauge that is not closed, newest first. Throws a
  // Failure when the file cannot be read.
  virtual std::vector<AlarmEvent> Load(std::size_t count) = 0;
};

}  // namespace pressidor
