/*
 * Passes writes on to an HmiVariables service, keeping back those that bring readers nothing new
 * until a republish is due. Two maps keyed by variable name carry the state: the value last
 * written here, which reads answer from, and the value last published with its time, which a new
 * write is judged against. The settings choose for each name whether a write goes through the
 * service or through send_once.
 */
#include "apps/simulator/published_on_change.h"

#include <cmath>
#include <utility>

namespace pressidor {

namespace {

bool IsNumber(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Integer:
    case Value::Kind::Long:
    case Value::Kind::Single:
    case Value::Kind::Double:
    case Value::Kind::Byte: return true;
    default: return false;
  }
}

// Whether a reader of `before` would want to be told of `after`.
bool Moved(const Value& before, const Value& after, double deadband) {
  if (before.IsArray() != after.IsArray()) return true;
  if (after.IsArray()) {
    const auto &a = before.Elements(), &b = after.Elements();
    if (a.size() != b.size()) return true;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (Moved(a[i], b[i], deadband)) return true;
    return false;
  }
  // An Integer 5 that becomes a Double 5 counts as moved, whatever the deadband.
  if (before.kind() != after.kind()) return true;
  if (!IsNumber(after)) return !(before == after);
  const double x = ToDouble(before), y = ToDouble(after);
  return !(std::fabs(y - x) <= deadband);  // a value that is not finite is always news
}

}  // namespace

PublishedOnChange::PublishedOnChange(HmiVariables& service, Settings settings)
    : service_(service), settings_(std::move(settings)) {}

PublishedOnChange::PublishedOnChange(HmiVariables& service, std::function<double(const std::string&)> deadband)
    : service_(service) {
  settings_.way = [deadband = std::move(deadband)](const std::string& name) {
    Way way;
    way.deadband = deadband ? deadband(name) : 0;
    return way;
  };
}

Value PublishedOnChange::Read(const std::string& name) {
  if (auto it = held_.find(name); it != held_.end()) return it->second;
  return service_.Read(name);
}

void PublishedOnChange::Write(const std::string& name, const Value& value, std::int16_t& status) {
  // Held before anything can fail, so Read answers with the new value even when it is kept back or
  // refused.
  held_[name] = value;
  const Way way = settings_.way ? settings_.way(name) : Way{};
  const Clock::time_point now = settings_.clock();
  const auto last = published_.find(name);
  const bool due = last != published_.end() && way.republish > std::chrono::milliseconds::zero() &&
                   now - last->second.at >= way.republish;
  // Measured from the last published value, not the last written one, so slow drift still gets
  // out: with deadband 2 and 100 published, 101.5 is kept back and 103 goes.
  if (last != published_.end() && !due && !Moved(last->second.value, value, way.deadband)) {
    ++kept_back_;
    return;
  }
  // Counted as published only once it went: a refused write is passed on again next time.
  if (last != published_.end()) published_.erase(last);
  if (!way.once)
    service_.Write(name, value, status);
  else if (!settings_.send_once || !settings_.send_once(name, value))
    Fail(ErrorNumber::NotAvailable, "HMI variable '" + name + "' could not be sent");
  published_[name] = {value, now};
  ++published_count_;
}

WriteTicket PublishedOnChange::ChangeElements(const std::string& name, const std::vector<ElementChange>& changes) {
  held_.erase(name);
  // Without a published entry the next Write of this name goes out whatever its value.
  published_.erase(name);
  return service_.ChangeElements(name, changes);
}

WriteOutcome PublishedOnChange::Outcome(WriteTicket ticket) { return service_.Outcome(ticket); }

}  // namespace pressidor
