// What a trend shows, before it is drawn: its span of time as it is panned, its figures, and the bounds band
// taken back through the bounds changes.

#include "host/trend.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pressidor::host {
namespace {

TEST(TrendWindow, PansBackAndNeverPastNow) {
  TrendWindow w;
  w.SetSpan(0);
  const std::int64_t now = 100000;
  EXPECT_EQ(w.Range(now), std::make_pair(now + 1 - 600, now + 1));
  w.Pan(300, now);
  EXPECT_FALSE(w.AtNow());
  EXPECT_EQ(w.Range(now + 50), std::make_pair(now + 1 - 900, now + 1 - 300));  // stays where it was panned to
  w.Pan(-1000, now + 50);                                                      // forward past now: back at now
  EXPECT_TRUE(w.AtNow());
  w.Pan(3600, now);
  w.SetSpan(4);  // a week, ending where it was
  EXPECT_EQ(w.Range(now).second, now + 1 - 3600);
  EXPECT_EQ(w.Length(), 7 * 24 * 3600);
  w.BackToNow();
  EXPECT_EQ(w.Range(now).second, now + 1);
  w.SetSpan(9);
  EXPECT_EQ(w.Span(), 4);
}

TEST(TrendWindow, IsReadAgainEverySecondOrEveryTenAtNowAndNeverWherePanned) {
  TrendWindow w;
  w.SetSpan(1);  // an hour of seconds
  EXPECT_TRUE(w.Due(1000, 1000));
  w.SetSpan(3);  // a day of minutes
  EXPECT_FALSE(w.Due(1009, 1000));
  EXPECT_TRUE(w.Due(1010, 1000));
  w.Pan(60, 1000);
  EXPECT_FALSE(w.Due(5000, 1000));
}

TEST(StatsOf, LeastAverageAndGreatestOfTheValuesThereAre) {
  GaugePoints g;
  g.actual = {10, NAN, 30, 20};
  g.low = {10, NAN, 5, 20};  // a minute's least and greatest lie beyond its average
  g.high = {10, NAN, 50, 20};
  const SpanStats s = StatsOf(g, 4);
  EXPECT_EQ(s.min, 5);
  EXPECT_EQ(s.max, 50);
  EXPECT_EQ(s.average, 20);
  EXPECT_EQ(StatsOf(g, 2).max, 10);  // only the points asked for
  GaugePoints gap;
  gap.actual = gap.low = gap.high = {NAN, NAN};
  EXPECT_FALSE(StatsOf(gap, 2).average);
}

GaugeChange Bounds(std::int64_t at, const char* old_value, const char* new_value, const char* outcome = kAuditDone) {
  GaugeChange c;
  c.kind = kAuditBounds;
  c.time = std::chrono::system_clock::time_point(std::chrono::seconds(at));
  c.old_value = old_value;
  c.new_value = new_value;
  c.outcome = outcome;
  return c;
}

TEST(BoundsOver, GoesBackThroughEachChangeThatWasMade) {
  GaugeChange setpoint;
  setpoint.kind = kAuditSetpoint;
  setpoint.outcome = kAuditDone;
  setpoint.time = std::chrono::system_clock::time_point(std::chrono::seconds(1500));
  const std::vector<GaugeChange> newest_first{
      Bounds(2000, "Max=900", "Max=950"),
      setpoint,
      Bounds(1800, "Min=100 Max=850", "Min=50 Max=900", kAuditRefused),  // not made: no step
      Bounds(1200, "Min=100 Max=800 Pass=2", "Min=100 Max=900 Pass=2"),
      Bounds(900, "Min=0 Max=700", "Min=100 Max=800"),  // before the span
  };
  const auto steps = BoundsOver(newest_first, 100, 950, 1000);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].from, 1000);
  EXPECT_EQ(steps[0].min, 100);
  EXPECT_EQ(steps[0].max, 800);
  EXPECT_EQ(steps[1].from, 1200);
  EXPECT_EQ(steps[1].max, 900);
  EXPECT_EQ(steps[2].from, 2000);
  EXPECT_EQ(steps[2].min, 100);
  EXPECT_EQ(steps[2].max, 950);
  const auto unknown_now = BoundsOver({}, std::nullopt, std::nullopt, 1000);
  ASSERT_EQ(unknown_now.size(), 1u);
  EXPECT_FALSE(unknown_now[0].min);
}

}  // namespace
}  // namespace pressidor::host
