#pragma once
// The panel's history of every machine's gauges: each second's actual value, setpoint and limit of the eight
// gauges, and each minute's minimum, middle and maximum of them. A value that was stale or could not be read
// is a gap (NaN), never a number.

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pressidor {

inline constexpr int kHistoryGauges = 8;
// What is kept of a gauge: its actual value, setpoint and limit, in this order.
enum class HistorySeries { Actual = 0, Setpoint = 1, Limit = 2 };
inline constexpr int kHistorySeries = 3;
// Of a minute: its least value, its middle (the actual value's average, the setpoint's and the limit's value at
// the minute's end, as steps are drawn) and its greatest, in this order.
enum class HistoryStat { Min = 0, Middle = 1, Max = 2 };
inline constexpr int kHistoryStats = 3;
inline constexpr int kSecondValues = kHistoryGauges * kHistorySeries;
inline constexpr int kMinuteValues = kSecondValues * kHistoryStats;

inline constexpr float kHistoryGap = NAN;

inline constexpr int SecondIndex(int gauge, HistorySeries s) {  // gauge 1 to 8
  return (gauge - 1) * kHistorySeries + static_cast<int>(s);
}
inline constexpr int MinuteIndex(int gauge, HistorySeries s, HistoryStat stat) {
  return SecondIndex(gauge, s) * kHistoryStats + static_cast<int>(stat);
}

// Times are whole seconds since 1970 (UTC).
struct HistorySecond {
  std::int64_t second = 0;
  std::array<float, kSecondValues> values{};  // by SecondIndex
};

struct HistoryMinute {
  std::int64_t minute = 0;                    // its first second, a multiple of 60
  std::array<float, kMinuteValues> values{};  // by MinuteIndex
};

// The minute of the seconds given (any of them, in any order); a gap where none of them holds a value.
HistoryMinute MinuteOf(std::int64_t minute, const std::vector<HistorySecond>& seconds);

// The first and last second (minute) with a value; nullopt for none.
struct HistoryExtent {
  std::optional<std::int64_t> first_second, last_second, first_minute, last_minute;
};

class HistoryStore {
 public:
  virtual ~HistoryStore() = default;
  // Stores each machine's seconds where the store holds no value for them yet (a value stored before stays, a gap
  // may be filled), in one transaction; throws a Failure, having stored nothing, when it cannot. The minutes they
  // fall in are made anew from all the seconds stored of them once the batches reach each minute's last second
  // (a minute still running is made then, or when the store closes).
  virtual void Store(const std::map<std::string, std::vector<HistorySecond>>& seconds) = 0;
  // Removes the seconds before seconds_before, each minute of them kept (made from them where none was), and the
  // minutes before minutes_before; throws a Failure, having removed nothing, when it cannot.
  virtual void Thin(std::int64_t seconds_before, std::int64_t minutes_before) = 0;
  // The latest second stored of any machine; nullopt for none. Throws a Failure when it cannot be read.
  virtual std::optional<std::int64_t> LastSecond() = 0;
  // The machines with anything stored, by name. Throws a Failure when it cannot be read.
  virtual std::vector<std::string> Machines() = 0;
  // One machine's seconds (or minutes) stored in [from, to), oldest first, only those with a value. Throws a
  // Failure when they cannot be read.
  virtual std::vector<HistorySecond> Seconds(const std::string& machine, std::int64_t from, std::int64_t to) = 0;
  virtual std::vector<HistoryMinute> Minutes(const std::string& machine, std::int64_t from, std::int64_t to) = 0;
  // What a machine's seconds and minutes still kept span. Throws a Failure when it cannot be read.
  virtual HistoryExtent Extent(const std::string& machine) = 0;
};

}  // namespace pressidor
