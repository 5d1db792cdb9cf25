/*
 * Holds the time window as a span and an optional end, where an unset end_ follows now; Pan, Range
 * and Due all turn on that. StatsOf and BoundsOver keep no state and only reduce data the caller
 * has loaded. Times are whole seconds since 1970.
 */
#include "host/trend.h"

#include <algorithm>
#include <cmath>

namespace pressidor::host {

void TrendWindow::SetSpan(int index) { span_ = std::clamp(index, 0, static_cast<int>(kTrendSpanSeconds.size()) - 1); }

void TrendWindow::Pan(std::int64_t back, std::int64_t now) {
  // Following now counts as ending at now + 1, as in Range: with now at 1000, 60 back fixes the
  // end at 941, and 60 forward gives 1001, which follows now again.
  const std::int64_t end = end_.value_or(now + 1) - back;
  if (end > now)
    end_.reset();
  else
    end_ = end;
}

std::pair<std::int64_t, std::int64_t> TrendWindow::Range(std::int64_t now) const {
  // One second past now, so that the second just taken is in.
  const std::int64_t to = end_.value_or(now + 1);
  return {to - Length(), to};
}

bool TrendWindow::Due(std::int64_t now, std::int64_t loaded) const {
  // In seconds: a long span loaded at 1000 is due at 1010.
  constexpr std::int64_t kMinutesAgain = 10;
  if (end_) return false;
  return Length() <= kLongestSecondsSpan || now - loaded >= kMinutesAgain;
}

SpanStats StatsOf(const GaugePoints& g, std::size_t points) {
  SpanStats s;
  double sum = 0;
  std::size_t count = 0;
  for (std::size_t i = 0; i < std::min(points, g.actual.size()); ++i) {
    if (std::isnan(g.actual[i])) continue;
    s.min = std::min(s.min.value_or(g.low[i]), g.low[i]);
    s.max = std::max(s.max.value_or(g.high[i]), g.high[i]);
    sum += g.actual[i];
    ++count;
  }
  if (count) s.average = static_cast<float>(sum / static_cast<double>(count));
  return s;
}

std::vector<BoundsStep> BoundsOver(const std::vector<GaugeChange>& changes, std::optional<double> min_now,
                                   std::optional<double> max_now, std::int64_t from) {
  std::vector<BoundsStep> steps;
  // Walks back from the present bounds: a Max changed from 8 to 10 at 500, with from at 100, gives
  // 10 from 500 and 8 from 100.
  BoundsStep current{from, min_now, max_now};
  for (const GaugeChange& c : changes) {
    if (c.kind != kAuditBounds || c.outcome != kAuditDone) continue;
    const std::int64_t at = std::chrono::duration_cast<std::chrono::seconds>(c.time.time_since_epoch()).count();
    // Newest first, so the rest are older still.
    if (at <= from) break;
    current.from = at;
    steps.push_back(current);
    // A bound the change did not write stood before it as after.
    if (const auto m = BoundIn(c.old_value, "Min")) current.min = m;
    if (const auto m = BoundIn(c.old_value, "Max")) current.max = m;
  }
  current.from = from;
  steps.push_back(current);
  std::reverse(steps.begin(), steps.end());
  return steps;
}

}  // namespace pressidor::host
