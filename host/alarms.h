#pragma once
// The gauges above their limit, and the limit events of this run, from the actual and limit arrays the page
// reads every second: a gauge is above its limit when its actual value exceeds it, as its dial shows in red.

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/value.h"

namespace pressidor::host {

using WallTime = std::chrono::system_clock::time_point;

struct ActiveAlarm {
  int gauge = 0;  // 1 to 8
  double value = 0, limit = 0;
  WallTime since;
};

// One time a gauge went above its limit: the highest value it reached and the limit when it went above.
struct LimitEvent {
  std::string machine;
  int gauge = 0;
  double value = 0, limit = 0;
  WallTime from;
  std::optional<WallTime> to;  // none while the gauge is still above
};

class AlarmWatch {
 public:
  static constexpr std::size_t kMaxEvents = 100;

  // One refresh: element i of each array is gauge i + 1. An element that is no number leaves its gauge as it
  // was; arrays that are no arrays change nothing, and neither do the arrays of the last update again.
  void Update(const std::string& machine, const Value& actual, const Value& limits, WallTime now);

  // By gauge number.
  std::vector<ActiveAlarm> Active() const;
  // The last kMaxEvents, oldest first.
  const std::deque<LimitEvent>& Events() const { return events_; }
  // The machine of the last update.
  const std::string& Machine() const { return machine_; }

 private:
  struct Gauge {
    bool above = false;
    std::size_t event = 0;  // the event's number since the start, while above
  };
  LimitEvent* EventNumbered(std::size_t number);

  std::string machine_;
  std::vector<Gauge> gauges_;
  std::vector<ActiveAlarm> active_;
  std::deque<LimitEvent> events_;
  std::size_t events_begun_ = 0;  // events ever begun
};

}  // namespace pressidor::host
