/*
 * Reduces one minute's seconds to a least, middle and greatest value for each gauge series,
 * passing over gaps.
 */
#include "platform/history_store.h"

#include <algorithm>
#include <limits>

namespace pressidor {

HistoryMinute MinuteOf(std::int64_t minute, const std::vector<HistorySecond>& seconds) {
  HistoryMinute m;
  m.minute = minute;
  m.values.fill(kHistoryGap);
  for (int i = 0; i < kSecondValues; ++i) {
    // The values repeat as actual, setpoint, limit: i = 4 is gauge 2's setpoint, since 4 % 3 = 1,
    // and takes the last value instead of an average.
    const bool average = i % kHistorySeries == static_cast<int>(HistorySeries::Actual);
    double sum = 0;
    int count = 0;
    float low = std::numeric_limits<float>::infinity(), high = -low;
    float last = kHistoryGap;
    std::int64_t last_second = std::numeric_limits<std::int64_t>::min();
    for (const HistorySecond& s : seconds) {
      const float v = s.values[i];
      if (std::isnan(v)) continue;
      sum += v;
      ++count;
      low = std::min(low, v);
      high = std::max(high, v);
      // The seconds may be unsorted, so the time decides which value is the last.
      if (s.second > last_second) {
        last_second = s.second;
        last = v;
      }
    }
    // Without a value all three statistics stay the gap.
    if (count == 0) continue;
    m.values[i * kHistoryStats + static_cast<int>(HistoryStat::Min)] = low;
    m.values[i * kHistoryStats + static_cast<int>(HistoryStat::Middle)] =
        average ? static_cast<float>(sum / count) : last;
    m.values[i * kHistoryStats + static_cast<int>(HistoryStat::Max)] = high;
  }
  return m;
}

}  // namespace pressidor
