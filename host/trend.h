#pragma once
// What a gauge's trend shows, free of drawing: the span of time (one of five, panned back or at now), the
// least, average and greatest actual value in it, and the bounds in force over it from the changes in the trail.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/gauge_changes.h"
#include "host/historian.h"

namespace pressidor::host {

// 10 minutes, an hour, a shift of 8 hours, a day and a week.
inline constexpr std::array<std::int64_t, 5> kTrendSpanSeconds{600, 3600, 8 * 3600, 24 * 3600, 7 * 24 * 3600};

class TrendWindow {
 public:
  // The span, an index into kTrendSpanSeconds (bounded); its end stays where it is.
  void SetSpan(int index);
  int Span() const { return span_; }
  std::int64_t Length() const { return kTrendSpanSeconds[static_cast<std::size_t>(span_)]; }
  // Moves the span back in time by that many seconds (forward for fewer than none), never past now.
  void Pan(std::int64_t back, std::int64_t now);
  void BackToNow() { end_.reset(); }
  bool AtNow() const { return !end_; }
  // The span [from, to) in seconds since 1970: ending at now, or where it was panned to.
  std::pair<std::int64_t, std::int64_t> Range(std::int64_t now) const;
  // Whether a view of it read at `loaded` is to be read again now: at now, a span of seconds every second, one of
  // minutes every ten; never where it was panned to.
  bool Due(std::int64_t now, std::int64_t loaded) const;

 private:
  int span_ = 1;
  std::optional<std::int64_t> end_;
};

struct SpanStats {
  std::optional<float> min, average, max;  // none without a value in the span
};

// Of the gauge's actual values in the trend's first `points` points: least and greatest of each point's, the
// average of its averages.
SpanStats StatsOf(const GaugePoints& gauge, std::size_t points);

// The bounds from `from` on: each stands until the next.
struct BoundsStep {
  std::int64_t from = 0;
  std::optional<double> min, max;
};

// The bounds in force over the span from `from`: those of now, and before each bounds change that was made (the
// changes newest first, as GaugeChanges gives them) what it changed from.
std::vector<BoundsStep> BoundsOver(const std::vector<GaugeChange>& changes, std::optional<double> min_now,
                                   std::optional<double> max_now, std::int64_t from);

}  // namespace pressidor::host
