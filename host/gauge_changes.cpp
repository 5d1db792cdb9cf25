#include "host/gauge_changes.h"

#include <charconv>
#include <map>

#include "platform/audit/audit_writer.h"

namespace pressidor::host {

namespace {

// An outcome may follow its intent by up to ten minutes (a change not confirmed at once is watched that long).
constexpr auto kOutcomeLag = std::chrono::minutes(11);

}  // namespace

bool NamesShown(const HistorySettings& settings, int level) { return settings.show_names || level >= 5; }

std::string ShownUser(const AuditEntry& entry, bool names_shown) { return names_shown ? entry.user : ""; }

std::optional<double> BoundIn(const std::string& value, const std::string& name) {
  const std::string key = name + "=";
  for (std::size_t at = value.find(key); at != std::string::npos; at = value.find(key, at + 1)) {
    if (at > 0 && value[at - 1] != ' ') continue;
    const char* begin = value.data() + at + key.size();
    const char* end = value.data() + value.size();
    double v = 0;
    const auto [stop, ec] = std::from_chars(begin, end, v);
    if (ec == std::errc() && (stop == end || *stop == ' ')) return v;
    return std::nullopt;
  }
  return std::nullopt;
}

std::vector<GaugeChange> GaugeChanges(AuditTrail& trail, const std::string& machine, int gauge,
                                      std::chrono::system_clock::time_point since,
                                      std::chrono::system_clock::time_point until, int limit, bool names_shown) {
  AuditQuery q;
  q.machine = machine;
  q.gauge = gauge;
  q.kinds = {kAuditSetpoint, kAuditBounds};
  q.since = audit::UtcTimestamp(since);
  q.until = audit::UtcTimestamp(until + kOutcomeLag);
  // Each intent comes with an outcome or two (not confirmed, then done).
  q.limit = limit * 3;
  const std::vector<NumberedAuditEntry> entries = trail.Entries(q);
  // Newest first: the first outcome met of an intent is its last word.
  std::map<std::int64_t, const AuditEntry*> outcomes;
  for (const NumberedAuditEntry& e : entries)
    if (e.entry.intent > 0 && !outcomes.count(e.entry.intent)) outcomes[e.entry.intent] = &e.entry;
  const std::string until_text = audit::UtcTimestamp(until);
  std::vector<GaugeChange> out;
  for (const NumberedAuditEntry& e : entries) {
    const AuditEntry& a = e.entry;
    // An entry without a phase was written before changes had two steps, once the change was made.
    const bool intent = a.phase == kAuditIntent || a.phase.empty();
    if (!intent || a.time >= until_text) continue;
    if (static_cast<int>(out.size()) >= limit) break;
    GaugeChange c;
    c.entry = e.number;
    c.time = audit::ParseUtcTimestamp(a.time).value_or(std::chrono::system_clock::time_point{});
    c.kind = a.kind;
    c.access_level = a.kind == kAuditBounds && BoundIn(a.old_value, "Pass") != BoundIn(a.new_value, "Pass");
    c.user = ShownUser(a, names_shown);
    c.name_hidden = !names_shown && !a.user.empty();
    c.level = a.level;
    c.panel = a.panel;
    c.old_value = a.old_value;
    c.new_value = a.new_value;
    if (a.phase.empty()) {
      c.outcome = kAuditDone;
    } else if (const auto found = outcomes.find(e.number); found != outcomes.end()) {
      c.outcome = found->second->phase;
      c.detail = found->second->detail;
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace pressidor::host
