/*
 * Samples flow from the recording thread through a mutex-guarded queue to a worker thread, and
 * come back to the trend from the store and from memory. Record reads the arrays and passes each
 * machine's sample to Take, which adds it to that machine's memory and pending list; HandOver
 * moves the pending samples into the queue that Work empties into the store. The worker's reports
 * take the opposite way: they wait in the shared state until Deliver passes them on from the
 * recording thread. Query reads the store through a reader of its own and overlays what memory
 * holds. Stop must come before the join, since it hands over the last samples and lets the worker
 * leave its loop.
 */
#include "host/historian.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "host/machine_change.h"
#include "services/names.h"

namespace pressidor::host {

namespace {

constexpr const char* kSource = "History";
constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kDay = 24 * 3600;

using Batch = std::map<std::string, std::vector<HistorySecond>>;

// Rounds down for times before 1970 too, where % alone gives a negative remainder: Floor(125, 60)
// is 120, and Floor(-5, 60) is -60, not 0.
std::int64_t Floor(std::int64_t t, std::int64_t unit) { return t - ((t % unit) + unit) % unit; }

std::int64_t SecondOf(std::chrono::system_clock::time_point t) {
  return std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
}

std::string ClockText(std::int64_t second) {
  const std::time_t t = static_cast<std::time_t>(second);
  std::tm local{};
  // Both the worker and the recording thread format times, so the result goes into a local tm and
  // not into the buffer that localtime shares between threads.
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

bool AnyValue(const HistorySecond& s) {
  return std::any_of(s.values.begin(), s.values.end(), [](float v) { return !std::isnan(v); });
}

// One array's elements into the sample; a gap for what cannot be read or is no number.
void Fill(HmiVariables& variables, const std::string& name, HistorySeries series,
          std::array<float, kSecondValues>& values) {
  // Whatever cannot be read leaves its places in values untouched, so the caller has to fill them
  // with gaps first.
  Value array;
  try {
    array = variables.Read(name);
  } catch (const Failure&) {
    return;
  }
  if (!array.IsArray()) return;
  const auto& elements = array.Elements();
  for (int gauge = 1; gauge <= kHistoryGauges && gauge <= static_cast<int>(elements.size()); ++gauge) {
    // The try stands inside the loop so that one element that is no number costs its own gauge a
    // gap and not the gauges after it.
    try {
      values[SecondIndex(gauge, series)] = static_cast<float>(ToDouble(elements[gauge - 1]));
    } catch (const Failure&) {
    }
  }
}

void Put(GaugePoints& g, std::size_t i, float actual, float low, float high, float setpoint, float limit) {
  g.actual[i] = actual;
  g.low[i] = low;
  g.high[i] = high;
  g.setpoint[i] = setpoint;
  g.limit[i] = limit;
}

void PutSecond(Trend& t, std::size_t i, const HistorySecond& s, bool only_gaps) {
  for (int gauge = 1; gauge <= kHistoryGauges; ++gauge) {
    GaugePoints& g = t.gauges[gauge - 1];
    auto v = [&](HistorySeries series) { return s.values[SecondIndex(gauge, series)]; };
    // With only_gaps a gauge's point is left alone as soon as one of its three series has a value,
    // so a point never mixes two sources. Low and high need no test, as they are written together
    // with actual.
    if (only_gaps && !(std::isnan(g.actual[i]) && std::isnan(g.setpoint[i]) && std::isnan(g.limit[i]))) continue;
    const float a = v(HistorySeries::Actual);
    Put(g, i, a, a, a, v(HistorySeries::Setpoint), v(HistorySeries::Limit));
  }
}

void PutMinute(Trend& t, std::size_t i, const HistoryMinute& m, bool only_gaps) {
  for (int gauge = 1; gauge <= kHistoryGauges; ++gauge) {
    GaugePoints& g = t.gauges[gauge - 1];
    auto v = [&](HistorySeries series, HistoryStat stat) { return m.values[MinuteIndex(gauge, series, stat)]; };
    if (only_gaps && !(std::isnan(g.actual[i]) && std::isnan(g.setpoint[i]) && std::isnan(g.limit[i]))) continue;
    Put(g, i, v(HistorySeries::Actual, HistoryStat::Middle), v(HistorySeries::Actual, HistoryStat::Min),
        v(HistorySeries::Actual, HistoryStat::Max), v(HistorySeries::Setpoint, HistoryStat::Middle),
        v(HistorySeries::Limit, HistoryStat::Middle));
  }
}

}  // namespace

// What the recording thread and the worker share, guarded by m. The worker holds it by shared_ptr
// and touches no member of the Historian itself.
struct Historian::Shared {
  std::mutex m;
  std::condition_variable cv;
  std::deque<Batch> waiting;
  bool stop = false;
  bool busy = false;
  bool kept = true;
  std::string problem;
  bool dropping = false;  // batches are being dropped behind a slow store
  std::optional<std::int64_t> stored_up_to;
  std::vector<Failure> reports;

  // The caller must hold m. The text is queued and not reported here, because the worker may not
  // call the report function on its own thread.
  void Say(std::int32_t number, std::string text) { reports.emplace_back(number, std::move(text), kSource); }
};

void Historian::Work(const OpenStore& open, HistorySettings settings, std::chrono::minutes thin_every,
                     const std::shared_ptr<Shared>& shared) {
  Shared& s = *shared;
  std::unique_ptr<HistoryStore> store;
  std::optional<std::int64_t> floor, last_thin;
  bool behind_reported = false;
  // A failure turns the history to not kept and is reported once, until a batch is stored again.
  auto failed = [&](const Failure& f) {
    // Dropping the store makes ready() open it anew for the next batch. It also covers an open
    // that worked but whose LastSecond threw, which would otherwise pass for a store in order.
    store.reset();
    std::lock_guard lock(s.m);
    if (s.kept) s.Say(f.number, "The history is not kept: " + f.description);
    s.kept = false;
    s.problem = f.description;
    // A panel on its way out does not wait out the busy timeout once for every batch.
    if (s.stop) s.waiting.clear();
  };
  auto ready = [&] {
    if (store) return true;
    try {
      store = open(true);
      floor = store->LastSecond();
      return true;
    } catch (const Failure& f) {
      failed(f);
      return false;
    }
  };
  ready();
  std::unique_lock lock(s.m);
  s.busy = false;  // opened, or tried to
  s.cv.notify_all();
  while (true) {
    // Stop does not end the loop by itself: batches still waiting are dealt with first, and the
    // empty queue then ends it.
    s.cv.wait(lock, [&] { return s.stop || !s.waiting.empty(); });
    if (s.waiting.empty()) break;
    Batch batch = std::move(s.waiting.front());
    s.waiting.pop_front();
    s.busy = true;
    // The disk work runs without the lock, so HandOver, Kept and Query wait for a few assignments
    // at most and not for the store.
    lock.unlock();
    std::int64_t newest = 0;
    bool behind = false;
    for (auto& [machine, seconds] : batch) {
      // What lies at or before the store's last second at its opening would go in among older samples.
      const auto kept_end = std::remove_if(seconds.begin(), seconds.end(),
                                           [&](const HistorySecond& x) { return floor && x.second <= *floor; });
      behind = behind || kept_end != seconds.end();
      seconds.erase(kept_end, seconds.end());
      // Stays 0 when every sample of the batch was removed as too old; the batch is then neither
      // stored nor a reason to thin.
      for (const HistorySecond& x : seconds) newest = std::max(newest, x.second);
    }
    if (behind && !behind_reported) {
      behind_reported = true;
      std::lock_guard l(s.m);
      s.Say(static_cast<std::int32_t>(ErrorNumber::NotAvailable),
            "The clock is behind the history, which goes up to " + ClockText(*floor) + ": nothing earlier is recorded");
    }
    if (ready() && newest > 0) {
      try {
        store->Store(batch);
        std::lock_guard l(s.m);
        if (!s.kept) s.Say(0, "The history is kept again");
        s.kept = true;
        s.problem.clear();
        s.stored_up_to = std::max(s.stored_up_to.value_or(newest), newest);
      } catch (const Failure& f) {
        failed(f);
      }
    }
    // Counted in sample time, not in time passed: with thin_every at 10 minutes, a thinning at
    // second 6000 is followed by the next once a batch reaches 6600. The first batch stored thins
    // at once. last_thin moves after a success, so a failed thinning is tried again with the next
    // batch.
    if (store && newest > 0 && (!last_thin || newest - *last_thin >= thin_every.count() * kMinute)) {
      try {
        store->Thin(newest - std::chrono::duration_cast<std::chrono::seconds>(settings.raw_kept).count(),
                    newest - settings.minute_days * kDay);
        last_thin = newest;
      } catch (const Failure& f) {
        failed(f);
      }
    }
    lock.lock();
    s.busy = false;
    s.cv.notify_all();
  }
}

Historian::Historian(OpenStore open, HistorySettings settings, Clock clock, Report report, HistorianTimes times,
                     bool recording)
    : open_(std::move(open)),
      settings_(settings),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })),
      report_(std::move(report)),
      times_(times),
      shared_(std::make_shared<Shared>()) {
  if (!recording) return;
  // Set before the thread exists, so that a Flush right after construction waits for the opening
  // too.
  shared_->busy = true;  // until the store is opened
  worker_ = std::thread([open = open_, settings = settings_, every = times_.thin_every, shared = shared_] {
    Work(open, settings, every, shared);
  });
}

Historian::~Historian() {
  if (!worker_.joinable()) return;
  Stop();
  worker_.join();
}

void Historian::Stop() {
  if (!worker_.joinable() || stopped_) return;
  // Must run before stop is set: the worker may leave as soon as it sees stop with an empty queue,
  // and the last samples would stay behind.
  HandOver();
  stopped_ = true;
  {
    std::lock_guard lock(shared_->m);
    shared_->stop = true;
  }
  shared_->cv.notify_all();
}

std::vector<Historian::Machine> Historian::Machines(HmiVariables& variables) {
  std::string problem;
  std::vector<std::string> designations;
  for (const MachineChoice& m : ProjectMachines(variables, &problem))
    if (!m.designation.empty()) designations.push_back(m.designation);
  // A project that does not say how many machines it has still has the one it shows.
  if (designations.empty() && problem.size())
    if (const MachineChoice current = CurrentMachine(variables); !current.designation.empty())
      designations.push_back(current.designation);
  std::vector<Machine> out;
  // kept_[m] creates the machine's record when it is first seen. The pointer stays good because a
  // map's nodes do not move and nothing is erased from kept_.
  for (const std::string& m : designations)
    out.push_back({m, names::ActualArray(m), names::SetpointArray(m), names::LimitArray(m), &kept_[m]});
  return out;
}

void Historian::Record(HmiVariables& variables) {
  if (!worker_.joinable()) return;
  Deliver();
  const std::int64_t second = SecondOf(clock_());
  // The last condition is for a clock that went back: without it the list would not be read again
  // until the clock had caught up.
  if (!machines_read_ || second - *machines_read_ >= times_.machines_every.count() * kMinute ||
      second < *machines_read_) {
    // An empty answer does not replace machines already known, so a passing failure to read the
    // project does not interrupt the recording.
    if (auto machines = Machines(variables); !machines.empty() || machines_.empty()) machines_ = std::move(machines);
    machines_read_ = second;
  }
  for (const Machine& m : machines_) {
    std::array<float, kSecondValues> values;
    values.fill(kHistoryGap);
    Fill(variables, m.actual, HistorySeries::Actual, values);
    Fill(variables, m.setpoint, HistorySeries::Setpoint, values);
    Fill(variables, m.limit, HistorySeries::Limit, values);
    Take(*m.kept, second, values);
  }
}

void Historian::Take(const std::string& machine, std::int64_t second, const std::array<float, kSecondValues>& values) {
  Take(kept_[machine], second, values);
}

void Historian::Take(Recorded& kept, std::int64_t second, const std::array<float, kSecondValues>& values) {
  if (!worker_.joinable() || stopped_) return;
  std::optional<std::int64_t>& last = kept.last;
  if (last && second <= *last) {
    // Two ticks in one second are the timer's jitter; a second further back is the clock.
    if (second < *last && !went_back_) {
      went_back_ = true;
      report_(Failure(ErrorNumber::NotAvailable,
                      "The clock went back from " + ClockText(*last) + " to " + ClockText(second) +
                          ": the history records again after " + ClockText(*last),
                      kSource));
    }
    return;
  }
  last = second;
  // highest_ runs over all machines while last belongs to one. If A stands at 100 and the clock
  // falls to 50, a new machine B still records 50; this must not clear went_back_, or A would
  // report the same step back every second.
  if (!highest_ || second > *highest_) {
    highest_ = second;
    went_back_ = false;
  }
  HistorySecond sample;
  sample.second = second;
  sample.values = values;
  if (!AnyValue(sample)) return;
  auto& seen = kept.memory;
  // With 900 seconds of memory, a sample at 10000 drops those up to 9100 and leaves 9101 to 10000.
  // The sample just added is newer than the cut, so the deque cannot run empty here.
  seen.push_back(sample);
  while (seen.front().second <= second - times_.memory.count()) seen.pop_front();
  kept.pending.push_back(sample);
  if (!batch_begun_) batch_begun_ = second;
  if (second - *batch_begun_ >= times_.batch.count()) HandOver();
}

void Historian::HandOver() {
  batch_begun_.reset();
  Batch batch;
  for (auto& [machine, kept] : kept_)
    if (!kept.pending.empty()) batch[machine] = std::exchange(kept.pending, {});
  if (batch.empty()) return;
  {
    std::lock_guard lock(shared_->m);
    Shared& s = *shared_;
    // The batch has already left the pending lists, so returning here discards it for the store;
    // its samples remain in memory for the trend.
    if (static_cast<int>(s.waiting.size()) >= times_.max_waiting_batches) {
      if (!s.dropping)
        s.Say(static_cast<std::int32_t>(ErrorNumber::NotAvailable),
              "The history store is too slow: samples are dropped until it catches up");
      s.dropping = true;
      return;
    }
    s.dropping = false;
    s.waiting.push_back(std::move(batch));
  }
  shared_->cv.notify_all();
}

void Historian::Deliver() {
  std::vector<Failure> reports;
  {
    std::lock_guard lock(shared_->m);
    // Swapped out under the lock and reported after it, so that a report function may call Kept or
    // Problem without a deadlock.
    reports.swap(shared_->reports);
  }
  if (report_)
    for (const Failure& f : reports) report_(f);
}

void Historian::Flush() {
  if (!worker_.joinable()) return;
  HandOver();
  std::unique_lock lock(shared_->m);
  // An empty queue is not enough, as the worker takes a batch out before storing it; busy covers
  // that time.
  shared_->cv.wait(lock, [&] { return shared_->waiting.empty() && !shared_->busy; });
  lock.unlock();
  Deliver();
}

bool Historian::Kept() const {
  std::lock_guard lock(shared_->m);
  return shared_->kept;
}

std::string Historian::Problem() const {
  std::lock_guard lock(shared_->m);
  return shared_->problem;
}

// Uses kept_ and reader_ without a lock, so it belongs on the thread that records.
Trend Historian::Query(const std::string& machine, std::int64_t from, std::int64_t to) {
  Trend t;
  t.step = to - from <= kLongestSecondsSpan ? 1 : static_cast<int>(kMinute);
  t.from = Floor(from, t.step);
  // Rounded up so that a last, partial step gets a point: from 100 to 3800 is beyond an hour, so
  // the start becomes 60 and 3740 seconds make 63 points.
  t.points = to > t.from ? static_cast<std::size_t>((to - t.from + t.step - 1) / t.step) : 0;
  for (GaugePoints& g : t.gauges)
    for (auto* series : {&g.actual, &g.low, &g.high, &g.setpoint, &g.limit}) series->assign(t.points, kHistoryGap);
  const auto index = [&](std::int64_t second) -> std::optional<std::size_t> {
    if (second < t.from || second >= to) return std::nullopt;
    return static_cast<std::size_t>((second - t.from) / t.step);
  };
  std::optional<std::int64_t> stored_up_to;
  {
    std::lock_guard lock(shared_->m);
    // Taken before the store is read: a batch stored in between is then still counted as missing,
    // and its minutes come from memory. The other order could take a minute read in part for a
    // complete one.
    stored_up_to = shared_->stored_up_to;
  }
  try {
    if (!reader_) reader_ = open_(false);
    if (t.step == 1) {
      for (const HistorySecond& s : reader_->Seconds(machine, t.from, to))
        if (const auto i = index(s.second)) PutSecond(t, *i, s, false);
    } else {
      for (const HistoryMinute& m : reader_->Minutes(machine, t.from, to))
        if (const auto i = index(m.minute)) PutMinute(t, *i, m, false);
    }
  } catch (const Failure&) {
    // Not there yet, or not readable: what memory holds is the trend, and the next query tries again.
    reader_.reset();
  }
  const auto found = kept_.find(machine);
  if (found == kept_.end()) return t;
  const std::deque<HistorySecond>& seen = found->second.memory;
  if (t.step == 1) {
    for (const HistorySecond& s : seen)
      if (const auto i = index(s.second)) PutSecond(t, *i, s, true);
    return t;
  }
  // Minutes the store has only in part (the recording goes on in them) come whole from memory.
  const std::int64_t stored_minute = stored_up_to ? Floor(*stored_up_to, kMinute) : 0;
  std::vector<HistorySecond> minute;
  auto close = [&] {
    if (minute.empty()) return;
    const std::int64_t start = Floor(minute.front().second, kMinute);
    if (const auto i = index(start)) PutMinute(t, *i, MinuteOf(start, minute), start < stored_minute);
    minute.clear();
  };
  for (const HistorySecond& s : seen) {
    if (!minute.empty() && Floor(s.second, kMinute) != Floor(minute.front().second, kMinute)) close();
    minute.push_back(s);
  }
  // The loop closes a minute when the next one begins, so the last one, usually still running, is
  // closed here.
  close();
  return t;
}

}  // namespace pressidor::host
