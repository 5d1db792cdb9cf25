/*
 * Compares each gauge's value with its limit on every refresh and turns the crossings into two
 * records: the gauges above now and a bounded history of events. Update drives both; a gauge's
 * entry keeps the number of its open event, so later refreshes can raise the peak or close it.
 */
#include "host/alarms.h"

#include <algorithm>

namespace pressidor::host {

LimitEvent* AlarmWatch::EventNumbered(std::size_t number) {
  // The event may have been pushed out by a hundred newer ones.
  const std::size_t first = events_begun_ - events_.size();
  // Numbers count from the start and survive the dropping of old events: with 103 begun and 100
  // kept, first is 3, so number 5 sits at index 2 and number 2 gives nullptr.
  if (number < first || number >= events_begun_) return nullptr;
  return &events_[number - first];
}

void AlarmWatch::Update(const std::string& machine, const Value& actual, const Value& limits, WallTime now) {
  if (!actual.IsArray() || !limits.IsArray()) return;
  if (machine != machine_) {
    // Another machine's gauges: what was above belongs to the old one, whose events stay open, unseen to end.
    machine_ = machine;
    gauges_.clear();
    active_.clear();
  }
  const std::size_t n = std::min(actual.Elements().size(), limits.Elements().size());
  if (gauges_.size() < n) gauges_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    double value = 0, limit = 0;
    try {
      value = ToDouble(actual.Elements()[i]);
      limit = ToDouble(limits.Elements()[i]);
    } catch (const Failure&) {
      continue;
    }
    Gauge& g = gauges_[i];
    const int gauge = static_cast<int>(i) + 1;
    const auto active =
        std::find_if(active_.begin(), active_.end(), [&](const ActiveAlarm& a) { return a.gauge == gauge; });
    // Equal is not above: 5.0 against a limit of 5.0 ends an open event.
    if (value > limit) {
      if (!g.above) {
        g.above = true;
        // The number is taken and the event pushed together, since EventNumbered relies on
        // events_begun_ counting every push.
        g.event = events_begun_++;
        events_.push_back({machine, gauge, value, limit, now, std::nullopt});
        if (events_.size() > kMaxEvents) events_.pop_front();
        active_.push_back({gauge, value, limit, now});
      } else {
        if (LimitEvent* e = EventNumbered(g.event)) e->value = std::max(e->value, value);
        if (active != active_.end()) {
          active->value = value;
          // The active alarm follows the current limit, while the event keeps the one from the
          // crossing.
          active->limit = limit;
        }
      }
    } else if (g.above) {
      g.above = false;
      if (LimitEvent* e = EventNumbered(g.event)) e->to = now;
      if (active != active_.end()) active_.erase(active);
    }
  }
}

std::vector<ActiveAlarm> AlarmWatch::Active() const {
  std::vector<ActiveAlarm> out = active_;
  std::sort(out.begin(), out.end(), [](const ActiveAlarm& a, const ActiveAlarm& b) { return a.gauge < b.gauge; });
  return out;
}

}  // namespace pressidor::host
