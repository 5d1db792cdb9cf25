// The historian on real history files: what it records of every machine from the variables, gaps for what
// cannot be read, seconds and minutes kept for as long as the settings say while a test clock runs through
// days and years, a clock that goes back, and files it cannot use.

#include "host/historian.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <set>

#include "platform/memory/memory_variables.h"
#include "platform/sqlite/sqlite_history.h"
#include "services/names.h"
#include "tests/control/page_fixture.h"
#include "tests/files/temp_dir.h"
#include "tests/support/exec_sql.h"
#include "tests/support/small_disk.h"

namespace pressidor::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::Numbers;
using Mode = sqlite::SqliteHistory::Mode;

constexpr std::int64_t kDay = 24 * 3600;

// The variables, of which a name may fail as a value without a fresh source does.
class StaleableVariables : public HmiVariables {
 public:
  explicit StaleableVariables(MemoryVariables& store) : store_(store) {}
  Value Read(const std::string& name) override {
    if (stale.count(name)) throw Failure(3146, "HMI variable '" + name + "' has no fresh value", "MQTT");
    return store_.Read(name);
  }
  void Write(const std::string& name, const Value& value, std::int16_t& status) override {
    store_.Write(name, value, status);
  }
  std::set<std::string> stale;

 private:
  MemoryVariables& store_;
};

struct HistorianTest : ::testing::Test {
  testing::TempDir dir;
  fs::path path = dir.path() / "Pressidor" / "history.db";
  std::chrono::system_clock::time_point now = std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} + 8h;
  std::vector<Failure> reports;
  MemoryVariables store;
  StaleableVariables variables{store};

  HistorianTest() {
    fs::create_directories(path.parent_path());
    store.Define(names::kMaschinenanzahl, Value::Integer(2));
    store.Define(names::Maschinenbez(1), Value::String("A"));
    store.Define(names::Maschinenbez(2), Value::String("B"));
    for (const char* m : {"A", "B"}) {
      store.Define(names::ActualArray(m), Numbers({100, 200, 300, 400, 500, 600, 700, 800}));
      store.Define(names::SetpointArray(m), Numbers({110, 210, 310, 410, 510, 610, 710, 810}));
      store.Define(names::LimitArray(m), Numbers({900, 900, 900, 900, 950, 950, 950, 950}));
    }
  }

  std::int64_t Now() const { return std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count(); }

  Historian::OpenStore Opener(fs::path file) {
    return [file](bool writing) {
      return std::make_unique<sqlite::SqliteHistory>(file.string(), writing ? Mode::Write : Mode::Read);
    };
  }

  // The test's clock runs faster than any store: batches may wait as long as they need, except where a test
  // says otherwise.
  static HistorianTimes Patient() {
    HistorianTimes t;
    t.max_waiting_batches = 1 << 20;
    return t;
  }

  std::unique_ptr<Historian> Make(HistorySettings settings = {}, HistorianTimes times = Patient()) {
    return std::make_unique<Historian>(
        Opener(path), settings, [this] { return now; }, [this](const Failure& f) { reports.push_back(f); }, times);
  }

  // A second of recording: the sample, then the clock moves on.
  void Run(Historian& h, int seconds) {
    for (int i = 0; i < seconds; ++i) {
      h.Record(variables);
      now += 1s;
    }
  }

  void SetElement(const std::string& name, int gauge, Value value) {
    std::vector<Value> elements = store.Get(name)->Elements();
    elements[gauge - 1] = std::move(value);
    store.Define(name, Value::Array(std::move(elements)));
  }
  void SetActual(const char* machine, int gauge, double value) {
    SetElement(names::ActualArray(machine), gauge, Value::Double(value));
  }

  std::vector<HistorySecond> Stored(const std::string& machine, std::int64_t from, std::int64_t to) {
    return sqlite::SqliteHistory(path.string(), Mode::Read).Seconds(machine, from, to);
  }
  std::vector<HistoryMinute> StoredMinutes(const std::string& machine, std::int64_t from, std::int64_t to) {
    return sqlite::SqliteHistory(path.string(), Mode::Read).Minutes(machine, from, to);
  }

  // Every minute with seconds stored is stored, made of exactly those seconds.
  void ExpectMinutesMadeOfTheirSeconds(const std::string& machine, std::int64_t from, std::int64_t to) {
    std::map<std::int64_t, std::vector<HistorySecond>> seconds;
    for (const HistorySecond& s : Stored(machine, from, to)) seconds[s.second - s.second % 60].push_back(s);
    std::map<std::int64_t, HistoryMinute> minutes;
    for (const HistoryMinute& m : StoredMinutes(machine, from, to)) minutes[m.minute] = m;
    ASSERT_FALSE(seconds.empty());
    EXPECT_EQ(minutes.size(), seconds.size());
    for (const auto& [start, of_it] : seconds) {
      SCOPED_TRACE(machine + " minute " + std::to_string((start - from) / 60));
      const auto stored = minutes.find(start);
      ASSERT_NE(stored, minutes.end());
      const HistoryMinute made = MinuteOf(start, of_it);
      for (int i = 0; i < kMinuteValues; ++i) {
        if (std::isnan(made.values[i]) && std::isnan(stored->second.values[i])) continue;
        ASSERT_EQ(stored->second.values[i], made.values[i]) << "value " << i;
      }
    }
  }

  bool Said(const std::string& part) const {
    return std::any_of(reports.begin(), reports.end(),
                       [&](const Failure& f) { return f.description.find(part) != std::string::npos; });
  }
};

float At(const HistorySecond& s, int gauge, HistorySeries series) { return s.values[SecondIndex(gauge, series)]; }

TEST_F(HistorianTest, EveryMachineIsRecordedEverySecondWithAGapForWhatCannotBeRead) {
  const std::int64_t t0 = Now();
  {
    auto h = Make();
    Run(*h, 10);
    // Gauge 3 of A is no number for a while; B's setpoints go stale.
    SetElement(names::ActualArray("A"), 3, Value::String("x"));
    variables.stale.insert(names::SetpointArray("B"));
    Run(*h, 10);
    SetActual("A", 3, 333);
    variables.stale.clear();
    Run(*h, 10);
  }  // written out when the historian ends
  EXPECT_TRUE(reports.empty()) << reports.front().description;
  const auto a = Stored("A", t0, t0 + 30), b = Stored("B", t0, t0 + 30);
  ASSERT_EQ(a.size(), 30u);
  ASSERT_EQ(b.size(), 30u);
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a[i].second, t0 + i);
    EXPECT_EQ(At(a[i], 1, HistorySeries::Actual), 100);
    EXPECT_EQ(At(a[i], 8, HistorySeries::Limit), 950);
    const bool gap = i >= 10 && i < 20;
    EXPECT_EQ(std::isnan(At(a[i], 3, HistorySeries::Actual)), gap);
    if (i >= 20) {
      EXPECT_EQ(At(a[i], 3, HistorySeries::Actual), 333);
    }
    EXPECT_EQ(std::isnan(At(b[i], 2, HistorySeries::Setpoint)), gap);
    EXPECT_EQ(At(b[i], 2, HistorySeries::Actual), 200);  // the other arrays of B were fresh
  }
}

TEST_F(HistorianTest, AMachineWithNothingFreshLeavesAGapAndNoRow) {
  const std::int64_t t0 = Now();
  auto h = Make();
  for (const char* m : {"B"})
    for (const auto& name : {names::ActualArray(m), names::SetpointArray(m), names::LimitArray(m)})
      variables.stale.insert(name);
  Run(*h, 70);
  h->Flush();
  EXPECT_TRUE(Stored("B", t0, t0 + 70).empty());
  EXPECT_TRUE(StoredMinutes("B", t0 - 60, t0 + 70).empty());
  EXPECT_EQ(Stored("A", t0, t0 + 70).size(), 70u);
  const Trend trend = h->Query("B", t0, t0 + 70);
  EXPECT_TRUE(
      std::all_of(trend.gauges[0].actual.begin(), trend.gauges[0].actual.end(), [](float v) { return std::isnan(v); }));
}

TEST_F(HistorianTest, MinutesHoldTheLeastTheAverageAndTheGreatestAndTheSetpointAtTheirEnd) {
  now = std::chrono::floor<std::chrono::minutes>(now);
  const std::int64_t t0 = Now();
  auto h = Make();
  for (int i = 0; i < 60; ++i) {
    SetActual("A", 1, 100 + i);  // 100 ... 159
    if (i == 30) SetElement(names::SetpointArray("A"), 1, Value::Double(150));
    Run(*h, 1);
  }
  Run(*h, 5);
  h->Flush();
  const auto minutes = StoredMinutes("A", t0, t0 + 60);
  ASSERT_EQ(minutes.size(), 1u);
  const HistoryMinute& m = minutes[0];
  auto v = [&](HistorySeries s, HistoryStat stat) { return m.values[MinuteIndex(1, s, stat)]; };
  EXPECT_EQ(v(HistorySeries::Actual, HistoryStat::Min), 100);
  EXPECT_FLOAT_EQ(v(HistorySeries::Actual, HistoryStat::Middle), 129.5);
  EXPECT_EQ(v(HistorySeries::Actual, HistoryStat::Max), 159);
  EXPECT_EQ(v(HistorySeries::Setpoint, HistoryStat::Min), 110);
  EXPECT_EQ(v(HistorySeries::Setpoint, HistoryStat::Middle), 150);
  EXPECT_EQ(v(HistorySeries::Setpoint, HistoryStat::Max), 150);
  // Beyond an hour the trend shows minutes, the running one from memory.
  const Trend trend = h->Query("A", t0 - 3600, t0 + 120);
  EXPECT_EQ(trend.step, 60);
  const std::size_t i = static_cast<std::size_t>((t0 - trend.from) / 60);
  EXPECT_EQ(trend.gauges[0].low[i], 100);
  EXPECT_EQ(trend.gauges[0].high[i], 159);
  EXPECT_EQ(trend.gauges[0].setpoint[i], 150);
  EXPECT_EQ(trend.gauges[0].actual[i + 1], 159);  // the five seconds of the next minute, not yet stored whole
}

TEST_F(HistorianTest, SecondsAreKeptTheirHoursAndMinutesTheirDaysAsTheClockRunsOn) {
  HistorySettings settings;
  settings.raw_kept = 48h;
  settings.minute_days = 400;
  HistorianTimes times = Patient();
  times.thin_every = 10min;
  auto h = Make(settings, times);
  // A few minutes of recording at each moment, the clock running on between them.
  auto record_at = [&](std::int64_t offset) {
    now = std::chrono::system_clock::time_point(std::chrono::seconds(offset));
    Run(*h, 180);
    h->Flush();
  };
  const std::int64_t day0 = (Now() / kDay) * kDay;
  record_at(day0);
  record_at(day0 + 47 * 3600);
  EXPECT_EQ(Stored("A", day0, day0 + 180).size(), 180u) << "47 h old";
  record_at(day0 + 48 * 3600 + 600);
  EXPECT_TRUE(Stored("A", day0, day0 + 180).empty()) << "48 h old";
  EXPECT_EQ(StoredMinutes("A", day0, day0 + 180).size(), 3u) << "their minutes stay";
  EXPECT_EQ(Stored("A", day0 + 47 * 3600, day0 + 47 * 3600 + 180).size(), 180u);
  record_at(day0 + 399 * kDay);
  EXPECT_EQ(StoredMinutes("A", day0, day0 + 180).size(), 3u) << "399 days old";
  record_at(day0 + 400 * kDay + 2 * 3600);
  EXPECT_TRUE(StoredMinutes("A", day0, day0 + 180).empty()) << "400 days old";
  EXPECT_EQ(StoredMinutes("A", day0 + 399 * kDay, day0 + 399 * kDay + 180).size(), 3u);
  EXPECT_EQ(Stored("A", day0 + 400 * kDay + 2 * 3600, day0 + 400 * kDay + 2 * 3600 + 180).size(), 180u);
  EXPECT_TRUE(reports.empty()) << reports.front().description;
}

// Fifty hours at every second, in batches of a minute: the file keeps 48 h of seconds, every minute, and its
// size stays that of 48 h.
TEST_F(HistorianTest, FiftyHoursAtEverySecondKeepFortyEightOfThem) {
  store.Define(names::kMaschinenanzahl, Value::Integer(1));
  HistorianTimes times = Patient();
  times.batch = 60s;
  times.thin_every = 60min;
  auto h = Make({}, times);
  now = std::chrono::floor<std::chrono::hours>(now);
  const std::int64_t t0 = Now();
  std::uintmax_t size_at_48 = 0;
  for (int hour = 0; hour < 50; ++hour) {
    for (int s = 0; s < 3600; ++s) {
      SetActual("A", 1, (hour * 3600 + s) % 1000);
      Run(*h, 1);
    }
    if (hour == 48) {
      h->Flush();
      size_at_48 = fs::file_size(path) + fs::file_size(path.string() + "-wal");
    }
  }
  h->Flush();
  const std::int64_t end = Now();
  sqlite::SqliteHistory read(path.string(), Mode::Read);
  const auto first = read.Extent("A").first_second;
  ASSERT_TRUE(first);
  EXPECT_GE(*first, end - 48 * 3600 - 3600);  // thinned every hour
  EXPECT_LE(*first, end - 48 * 3600);
  EXPECT_EQ(read.Seconds("A", end - 48 * 3600, end).size(), 48u * 3600);
  EXPECT_EQ(read.Minutes("A", t0, end).size(), 50u * 60);
  const auto last = read.Seconds("A", end - 1, end);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(At(last[0], 1, HistorySeries::Actual), (50 * 3600 - 1) % 1000);
  EXPECT_LE(fs::file_size(path), size_at_48 + size_at_48 / 10);
}

TEST_F(HistorianTest, AClockThatGoesBackReordersAndOverwritesNothing) {
  const std::int64_t t0 = Now();
  auto h = Make();
  Run(*h, 100);
  now -= 50s;  // back to t0 + 50
  SetActual("A", 1, 999);
  Run(*h, 80);  // t0 + 50 ... t0 + 129: recorded again only after t0 + 99
  h->Flush();
  const auto a = Stored("A", t0, t0 + 200);
  ASSERT_EQ(a.size(), 130u);
  for (const HistorySecond& s : a) {
    SCOPED_TRACE(s.second - t0);
    EXPECT_EQ(At(s, 1, HistorySeries::Actual), s.second < t0 + 100 ? 100 : 999);
    EXPECT_EQ(s.second, t0 + (&s - a.data()));  // in order, each once
  }
  EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                          [](const Failure& f) { return f.description.find("clock went back") != std::string::npos; }),
            1);
}

TEST_F(HistorianTest, APanelStartedWithItsClockBehindTheFileRecordsNothingBeforeTheFileEnds) {
  const std::int64_t t0 = Now();
  {
    auto h = Make();
    Run(*h, 100);
  }
  now -= 3600s;  // the next start's clock is an hour behind
  SetActual("A", 1, 999);
  {
    auto h = Make();
    Run(*h, 30);
    h->Flush();
    // What it recorded is still there to see, from memory.
    const Trend trend = h->Query("A", Now() - 60, Now());
    EXPECT_EQ(trend.gauges[0].actual[trend.points - 1], 999);
  }
  const auto a = Stored("A", t0 - 3600, t0 + 200);
  ASSERT_EQ(a.size(), 100u);
  EXPECT_EQ(a.front().second, t0);
  EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](const HistorySecond& s) { return s.values[0] == 100; }));
  EXPECT_TRUE(Said("The clock is behind the history"));
}

TEST_F(HistorianTest, TwoTicksInOneSecondKeepTheFirst) {
  const std::int64_t t0 = Now();
  auto h = Make();
  h->Record(variables);
  SetActual("A", 1, 555);
  now += 400ms;
  h->Record(variables);
  h->Flush();
  const auto a = Stored("A", t0, t0 + 2);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(At(a[0], 1, HistorySeries::Actual), 100);
  EXPECT_TRUE(reports.empty());
}

TEST_F(HistorianTest, AMissingFileIsMadeInItsFolder) {
  ASSERT_FALSE(fs::exists(path));
  auto h = Make();
  Run(*h, 6);
  h->Flush();
  EXPECT_TRUE(h->Kept());
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(Stored("A", Now() - 6, Now()).size(), 6u);
}

// What the trend shows of a history it cannot keep: the last ten minutes and more, from memory.
void ExpectMemoryHoldsTheLastMinutes(Historian& h, std::int64_t now) {
  const Trend trend = h.Query("A", now - 600, now);
  ASSERT_EQ(trend.points, 600u);
  for (std::size_t i = 0; i < trend.points; ++i) ASSERT_EQ(trend.gauges[0].actual[i], 100) << i;
}

TEST_F(HistorianTest, ADamagedFileIsLeftAsItIsAndTheTrendShowsMemory) {
  const std::string garbage(10000, 'x');
  { std::ofstream(path, std::ios::binary) << garbage; }
  auto h = Make();
  Run(*h, 700);
  h->Flush();
  EXPECT_FALSE(h->Kept());
  EXPECT_NE(h->Problem().find("damaged"), std::string::npos) << h->Problem();
  ExpectMemoryHoldsTheLastMinutes(*h, Now());
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
  EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                          [](const Failure& f) { return f.description.find("not kept") != std::string::npos; }),
            1);
}

TEST_F(HistorianTest, AnotherProgramsDatabaseIsNoHistory) {
  testing_support::ExecSql(path.string(), "CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('mine')", true);
  auto h = Make();
  Run(*h, 6);
  h->Flush();
  EXPECT_FALSE(h->Kept());
  EXPECT_NE(h->Problem().find("no history"), std::string::npos) << h->Problem();
}

TEST_F(HistorianTest, AReadOnlyFolderKeepsNoHistoryAndMemoryTheTrend) {
  testing_support::SmallDisk disk;
  const fs::path folder = dir.path() / "disk";
  if (const std::string why = disk.Mount(folder, 1024 * 1024); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = disk.MakeReadOnly(); !why.empty()) GTEST_SKIP() << why;
  path = folder / "history.db";
  auto h = Make();
  Run(*h, 700);
  h->Flush();
  EXPECT_FALSE(h->Kept());
  EXPECT_FALSE(fs::exists(path));
  ExpectMemoryHoldsTheLastMinutes(*h, Now());
}

TEST_F(HistorianTest, AFullDiskDropsBatchesWithOneReportAndRecordsAgainOnceThereIsRoom) {
  testing_support::SmallDisk disk;
  const fs::path folder = dir.path() / "disk";
  if (const std::string why = disk.Mount(folder, 256 * 1024); !why.empty()) GTEST_SKIP() << why;
  path = folder / "history.db";
  auto h = Make();
  Run(*h, 10);
  h->Flush();
  ASSERT_TRUE(h->Kept());
  const fs::path filler = folder / "filler";
  {
    std::ofstream out(filler, std::ios::binary);
    const std::string block(4096, 'f');
    while (out.write(block.data(), block.size())) {
    }
  }
  // Changing values fill pages the file does not have yet.
  int i = 0;
  for (; i < 600 && h->Kept(); ++i) {
    SetActual("A", 1, i * 7 % 1000);
    SetActual("B", 2, i * 13 % 1000);
    Run(*h, 5);
    h->Flush();
  }
  ASSERT_FALSE(h->Kept());
  Run(*h, 600);
  h->Flush();
  const Trend trend = h->Query("A", Now() - 600, Now());
  EXPECT_EQ(trend.gauges[0].actual[trend.points - 1], (i - 1) * 7 % 1000);
  EXPECT_FALSE(std::isnan(trend.gauges[0].actual[trend.points - 600]));
  fs::remove(filler);
  Run(*h, 10);
  h->Flush();
  EXPECT_TRUE(h->Kept());
  EXPECT_EQ(Stored("A", Now() - 5, Now()).size(), 5u);
  EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                          [](const Failure& f) { return f.description.find("not kept") != std::string::npos; }),
            1);
  EXPECT_TRUE(Said("kept again"));
}

// The store beneath, held up at its first batch until the test lets it go.
class HeldStore : public HistoryStore {
 public:
  HeldStore(std::unique_ptr<HistoryStore> store, std::promise<void>& entered, std::shared_future<void> go)
      : store_(std::move(store)), entered_(entered), go_(std::move(go)) {}
  void Store(const std::map<std::string, std::vector<HistorySecond>>& seconds) override {
    if (!held_) {
      held_ = true;
      entered_.set_value();
      go_.wait();
    }
    store_->Store(seconds);
  }
  void Thin(std::int64_t a, std::int64_t b) override { store_->Thin(a, b); }
  std::optional<std::int64_t> LastSecond() override { return store_->LastSecond(); }
  std::vector<std::string> Machines() override { return store_->Machines(); }
  std::vector<HistorySecond> Seconds(const std::string& m, std::int64_t a, std::int64_t b) override {
    return store_->Seconds(m, a, b);
  }
  std::vector<HistoryMinute> Minutes(const std::string& m, std::int64_t a, std::int64_t b) override {
    return store_->Minutes(m, a, b);
  }
  HistoryExtent Extent(const std::string& m) override { return store_->Extent(m); }

 private:
  std::unique_ptr<HistoryStore> store_;
  std::promise<void>& entered_;
  std::shared_future<void> go_;
  bool held_ = false;
};

TEST_F(HistorianTest, ASlowStoreNeverHoldsTheRecordingUpAndWhatCannotWaitIsDroppedWithOneReport) {
  std::promise<void> entered, go;
  const std::shared_future<void> going = go.get_future().share();
  HistorianTimes times;
  times.batch = 5s;
  times.max_waiting_batches = 2;
  const auto plain = Opener(path);
  Historian h(
      [&](bool writing) -> std::unique_ptr<HistoryStore> {
        if (!writing) return plain(false);
        return std::make_unique<HeldStore>(plain(true), entered, going);
      },
      {}, [this] { return now; }, [this](const Failure& f) { reports.push_back(f); }, times);
  const std::int64_t t0 = Now();
  Run(h, 6);  // the first batch goes to the store, which holds it
  entered.get_future().wait();
  Run(h, 60);           // two batches wait, the rest are dropped, and not one Record waited
  h.Record(variables);  // hands over the reports
  EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                          [](const Failure& f) { return f.description.find("too slow") != std::string::npos; }),
            1);
  go.set_value();
  h.Flush();
  Run(h, 10);
  h.Flush();
  EXPECT_TRUE(h.Kept());
  const auto a = Stored("A", t0, Now());
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.front().second, t0);
  EXPECT_LT(a.size(), 77u);               // some were dropped
  EXPECT_EQ(a.back().second, Now() - 1);  // and the recording went on
  // The trend still has every second of memory.
  const Trend trend = h.Query("A", t0, Now());
  EXPECT_TRUE(std::none_of(trend.gauges[0].actual.begin(), trend.gauges[0].actual.end(),
                           [](float v) { return std::isnan(v); }));
}

// A panel on its way out with batches waiting while another program holds the file's write lock: the store
// waits out its busy timeout once, not once for every batch.
TEST_F(HistorianTest, APanelOnItsWayOutTriesALockedFileOnceNotForEveryBatchWaiting) {
  std::promise<void> entered, go;
  const std::shared_future<void> going = go.get_future().share();
  const auto plain = Opener(path);
  std::atomic<int> opened = 0;
  Historian h(
      [&](bool writing) -> std::unique_ptr<HistoryStore> {
        if (!writing) return plain(false);
        if (opened++ > 0) return plain(true);
        return std::make_unique<HeldStore>(plain(true), entered, going);
      },
      {}, [this] { return now; }, [this](const Failure& f) { reports.push_back(f); }, Patient());
  const std::int64_t t0 = Now();
  Run(h, 6);
  entered.get_future().wait();
  Run(h, 20);  // more batches wait behind the held one
  h.Stop();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  go.set_value();
  h.Flush();
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_FALSE(h.Kept());
  EXPECT_EQ(opened, 1);  // the batches that waited were not each opened and tried again
  EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                          [](const Failure& f) { return f.description.find("not kept") != std::string::npos; }),
            1);
  EXPECT_TRUE(Stored("A", t0, Now()).empty());
  Run(h, 10);  // nothing more is recorded once it is stopped
  h.Flush();
  EXPECT_EQ(opened, 1);
}

// However the recording of a minute ends before the minute does, the minute is stored, made of every second
// stored in it.
TEST_F(HistorianTest, AMinuteIsStoredWholeHoweverItsRecordingEndsWithinIt) {
  struct Case {
    const char* what;
    bool ends;  // the historian ends; else B goes stale and A records on
  };
  for (const Case& c : {Case{"the panel ends", true}, Case{"a machine goes stale", false}}) {
    SCOPED_TRACE(c.what);
    fs::remove(path);
    fs::remove(path.string() + "-wal");
    variables.stale.clear();
    now = std::chrono::floor<std::chrono::minutes>(now) + 2min;
    const std::int64_t t0 = Now();
    auto h = Make();
    for (int i = 0; i < 41; ++i) {
      SetActual("A", 1, 100 + i);
      SetActual("B", 2, 200 - i);
      Run(*h, 1);
    }
    if (c.ends) {
      h.reset();
      ExpectMinutesMadeOfTheirSeconds("A", t0, t0 + 60);
    } else {
      for (const auto& name : {names::ActualArray("B"), names::SetpointArray("B"), names::LimitArray("B")})
        variables.stale.insert(name);
      Run(*h, 60);
      h->Flush();
    }
    ExpectMinutesMadeOfTheirSeconds("B", t0, t0 + 60);
  }
}

// A panel killed within a minute made nothing of it yet; the next panel to record into the file makes it.
TEST_F(HistorianTest, AMinuteAPanelWasKilledWithinIsMadeByTheNextPanelToRecord) {
  const std::int64_t t0 = Now();
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    ::close(go[1]);
    ::execl(PRESSIDOR_HISTORY_WRITER, PRESSIDOR_HISTORY_WRITER, path.c_str(), std::to_string(t0).c_str(), "30",
            "12345678", std::to_string(ready[1]).c_str(), std::to_string(go[0]).c_str(), "hold",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ready[1]);
  ::close(go[0]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);  // the file is open
  ::close(go[1]);
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);  // all is stored
  EXPECT_EQ(byte, 1);
  ::close(ready[0]);
  ::kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(Stored("A", t0, t0 + 60).size(), 30u);
  now += 90s;
  auto h = Make();
  Run(*h, 5);
  h->Flush();
  ExpectMinutesMadeOfTheirSeconds("A", t0, t0 + 60);
}

// Two panels recording the same machine into one file at the same moments, each seeing other gauges: every
// second ends up with every gauge, none lost to the other's write.
TEST_F(HistorianTest, TwoPanelsInTwoProcessesFillEachOthersGapsAndLoseNothing) {
  const std::int64_t t0 = Now();
  const int seconds = 400;
  // Both open the file, say so on `ready`, and begin together once `go` closes.
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  auto start = [&](const char* gauges) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      ::execl(PRESSIDOR_HISTORY_WRITER, PRESSIDOR_HISTORY_WRITER, path.c_str(), std::to_string(t0).c_str(),
              std::to_string(seconds).c_str(), gauges, std::to_string(ready[1]).c_str(), std::to_string(go[0]).c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
  };
  const pid_t a = start("1234"), b = start("5678");
  ::close(ready[1]);
  ::close(go[0]);
  char byte = 0;
  for (int i = 0; i < 2; ++i) ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(go[1]);
  ::close(ready[0]);
  for (const pid_t pid : {a, b}) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  const auto stored = Stored("A", t0, t0 + seconds);
  ASSERT_EQ(stored.size(), static_cast<std::size_t>(seconds));
  for (const HistorySecond& s : stored)
    for (int gauge = 1; gauge <= 8; ++gauge)
      ASSERT_EQ(At(s, gauge, HistorySeries::Actual), gauge * 100 + (s.second - t0) % 50)
          << "second " << s.second - t0 << " gauge " << gauge;
  const auto minutes = StoredMinutes("A", t0, t0 + seconds);
  ASSERT_FALSE(minutes.empty());
  for (const HistoryMinute& m : minutes)
    for (int gauge = 1; gauge <= 8; ++gauge)
      EXPECT_FALSE(std::isnan(m.values[MinuteIndex(gauge, HistorySeries::Actual, HistoryStat::Max)]));
  ExpectMinutesMadeOfTheirSeconds("A", t0, t0 + seconds);
}

}  // namespace
}  // namespace pressidor::host
