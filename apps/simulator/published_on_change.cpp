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
  if (before.kind() != after.kind()) return true;
  if (!IsNumber(after)) return !(before == after);
  const double x = ToDouble(before), y = ToDouble(after);
  return !(std::fabs(y - x) <= deadband);  // a value that is not finite is always news
}

}  // namespace

PublishedOnChange::PublishedOnChange(HmiVariables& service, std::function<double(const std::string&)> deadband)
    : service_(service), deadband_(std::move(deadband)) {}

Value PublishedOnChange::Read(const std::string& name) {
  if (auto it = held_.find(name); it != held_.end()) return it->second;
  return service_.Read(name);
}

void PublishedOnChange::Write(const std::string& name, const Value& value, std::int16_t& status) {
  held_[name] = value;
  const auto last = published_.find(name);
  if (last != published_.end() && !Moved(last->second, value, deadband_ ? deadband_(name) : 0)) {
    ++kept_back_;
    return;
  }
  // Counted as published only once the service took it: a refused write is passed on again next time.
  if (last != published_.end()) published_.erase(last);
  service_.Write(name, value, status);
  published_[name] = value;
  ++published_count_;
}

WriteTicket PublishedOnChange::ChangeElements(const std::string& name, const std::vector<ElementChange>& changes) {
  held_.erase(name);
  published_.erase(name);
  return service_.ChangeElements(name, changes);
}

WriteOutcome PublishedOnChange::Outcome(WriteTicket ticket) { return service_.Outcome(ticket); }

}  // namespace pressidor
