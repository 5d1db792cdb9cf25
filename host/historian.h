#pragma once
// The panel's historian: once a second every machine's actual values, setpoints and limits, read through the
// variable service the page reads, kept in memory for the last minutes and written to the history store in a
// batch every few seconds on a thread of its own, so that the screen never waits for the disk. A batch the
// store cannot take, or one that would wait behind too many others, is dropped with one report; the trend then
// says the history is not kept and shows what memory holds. A value that could not be read (stale, unknown,
// no number) is a gap.
//
// Seconds only ever go forward: a clock that went back records nothing until it passes the last second
// recorded (in this run, or in the store at its opening), so that no sample is reordered or overwritten.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/host_settings.h"
#include "platform/failure.h"
#include "platform/history_store.h"
#include "platform/hmi_variables.h"

namespace pressidor::host {

struct HistorianTimes {
  std::chrono::seconds batch{5};           // how often the samples go to the store
  std::chrono::seconds memory{15 * 60};    // how much of every machine stays in memory
  std::chrono::minutes thin_every{10};     // how often old data is thinned
  int max_waiting_batches = 6;             // batches that may wait for a slow store before new ones are dropped
  std::chrono::minutes machines_every{1};  // how often the project's machines are read again
};

// One gauge's points from a start, `step` seconds apart; NaN where there is none. For steps of one second the
// least and greatest are the actual value itself.
struct GaugePoints {
  std::vector<float> actual, low, high, setpoint, limit;
};

// The longest span a trend shows by the second, in seconds; beyond it, by the minute: an hour of seconds is already
// more points than a screen has pixels across.
inline constexpr std::int64_t kLongestSecondsSpan = 3600;

struct Trend {
  std::int64_t from = 0;  // the first point's second (seconds since 1970, UTC)
  int step = 1;           // seconds from one point to the next: 1, or 60 beyond an hour
  std::size_t points = 0;
  std::vector<GaugePoints> gauges = std::vector<GaugePoints>(kHistoryGauges);  // by gauge - 1
};

class Historian {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  // Opens the store, for writing (the historian's thread) or for reading (the trend's); throws a Failure.
  using OpenStore = std::function<std::unique_ptr<HistoryStore>(bool for_writing)>;
  using Report = std::function<void(const Failure&)>;

  // The store is opened at once on the historian's thread. Reports reach `report` on the thread that records.
  // One that does not record (a run that changes nothing) only reads, and has no thread.
  Historian(OpenStore open, HistorySettings settings, Clock clock, Report report, HistorianTimes times = {},
            bool recording = true);
  // Writes what is recorded and not yet stored, then ends its thread.
  ~Historian();
  Historian(const Historian&) = delete;
  Historian& operator=(const Historian&) = delete;

  // One sample of every machine of the project at the clock's second: machines 1 to "parameter<.maschinenanzahl>"
  // by designation, read again every few minutes. Never fails and never waits for the store.
  void Record(HmiVariables& variables);
  // One sample of one machine (element i of each array is gauge i + 1); what Record does for each.
  void Take(const std::string& machine, std::int64_t second, const std::array<float, kSecondValues>& values);

  // The points of the machine's gauges from `from` to `to` (seconds since 1970): each second for an hour or
  // less, else each minute; from the store, and from memory for what it has not stored or cannot give.
  Trend Query(const std::string& machine, std::int64_t from, std::int64_t to);

  // Whether the store takes the samples: false from a failure until a batch is stored again; true for a
  // historian that does not record.
  bool Kept() const;
  // Why not, for a person; "" while kept.
  std::string Problem() const;
  // Hands what is recorded to the store and waits until the historian's thread has dealt with it (tests).
  void Flush();
  // Records nothing more and hands what is recorded to the historian's thread, which ends once it has dealt
  // with it; the destructor waits for that. A store that fails from then on is not tried again for each batch.
  void Stop();
  const HistorySettings& Settings() const { return settings_; }

 private:
  struct Shared;
  // The historian's own thread: opens the store, stores every batch handed over, thins as data ages.
  static void Work(const OpenStore& open, HistorySettings settings, std::chrono::minutes thin_every,
                   const std::shared_ptr<Shared>& shared);
  void HandOver();
  void Deliver();
  // What the recording keeps of a machine: its last second taken, the last minutes, what is not handed over yet.
  struct Recorded {
    std::optional<std::int64_t> last;
    std::deque<HistorySecond> memory;
    std::vector<HistorySecond> pending;
  };
  // A machine's designation and the names of its three arrays, made once.
  struct Machine {
    std::string designation, actual, setpoint, limit;
    Recorded* kept = nullptr;
  };
  void Take(Recorded& kept, std::int64_t second, const std::array<float, kSecondValues>& values);
  std::vector<Machine> Machines(HmiVariables& variables);

  OpenStore open_;
  HistorySettings settings_;
  Clock clock_;
  Report report_;
  HistorianTimes times_;
  std::shared_ptr<Shared> shared_;
  std::thread worker_;

  // The recording thread's own.
  std::map<std::string, Recorded> kept_;  // by designation; its nodes stay where they are
  std::optional<std::int64_t> highest_, batch_begun_;
  bool went_back_ = false;
  bool stopped_ = false;
  std::vector<Machine> machines_;
  std::optional<std::int64_t> machines_read_;
  std::unique_ptr<HistoryStore> reader_;
};

}  // namespace pressidor::host
