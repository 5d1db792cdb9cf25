// The history's costs, by hand from a Release build (build/bench/history/bench_history):
//
// - BM_TickRecordingTenMachines: the panel's tick on a demo of ten machines with all of them recorded after it,
//   beside the same tick without; the ratio less one is what recording adds to the tick.
// - BM_OpenTrend/24h and /7d: a gauge's trend opened and drawn, from a history of eight days and an audit trail
//   of 100,000 entries, beside a bare SQLite read of the same blocks drawn as one line.
// - BM_StoreBatch/2 and /10: what the historian's thread does every five seconds, one batch of the simulator's
//   values of 2 (the demo) or 10 machines stored into a history file, and the time it takes a second (`us_per_second`).
// - BM_MachineYear: the history file of one machine after a year at every second (the simulator's noisy values,
//   and whole numbers as a gateway of integers gives them), its size in MiB; PRESSIDOR_HISTORY_DAYS shortens it.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zlib.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "apps/panel/panel.h"
#include "apps/panel/trend/trend_dialog.h"
#include "apps/simulator/machine_simulator.h"
#include "bench/qt_main.h"
#include "bench/side_by_side.h"
#include "host/historian.h"
#include "platform/audit/audit_writer.h"
#include "platform/memory/memory_variables.h"
#include "platform/qt/text_catalogue.h"
#include "platform/sqlite/sqlite_audit_trail.h"
#include "platform/sqlite/sqlite_history.h"
#include "services/names.h"

namespace pressidor {
namespace {

namespace fs = std::filesystem;
using bench::SideBySide;

// 2024-05-01T00:00:00Z: where the benchmarks' histories begin.
constexpr std::int64_t kStart = 1714521600;

class Folder {
 public:
  Folder() {
    root_ = fs::temp_directory_path() / ("pressidor-bench-history-" + std::to_string(std::random_device{}()));
    fs::create_directories(root_);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const fs::path& Root() const { return root_; }

 private:
  fs::path root_;
};

// A copy of the demo with ten machines, A and nine more with A's arrays.
fs::path TenMachineDemo(const fs::path& root) {
  const fs::path demo = root / "demo";
  fs::copy(PRESSIDOR_SOURCE_DEMO_DIR, demo, fs::copy_options::recursive);
  for (const char* generated : {"Pressidor.mdb", "audit.db", "history.db", "history.db-wal", "history.db-shm"})
    fs::remove(demo / "Pressidor" / generated);
  nlohmann::ordered_json v = nlohmann::ordered_json::parse(std::ifstream(demo / "variables.json"));
  v[names::kMaschinenanzahl] = 10;
  for (int n = 3; n <= 10; ++n) {
    const std::string m(1, static_cast<char>('A' + n - 1));
    v[names::Maschinenbez(n)] = m;
    for (const auto& [to, from] : {std::pair{names::ActualArray(m), names::ActualArray("A")},
                                   {names::SetpointArray(m), names::SetpointArray("A")},
                                   {names::LimitArray(m), names::LimitArray("A")}})
      v[to] = v[from];
  }
  std::ofstream(demo / "variables.json") << v.dump(2);
  fs::remove(demo / "users.json");
  std::ofstream(demo / "project.json") << R"({"entry_permitted": true, "require_login": false})";
  return demo;
}

// The panel on the demo, recording nothing of its own.
std::unique_ptr<panel::Panel> PanelOn(const fs::path& demo, const fs::path& state, panel::StartUp& start) {
  panel::PanelOptions options;
  options.project = demo;
  if (!panel::PrepareStartUp(options, demo, &start).empty()) return nullptr;
  panel::PanelSettings settings;
  settings.log = state / "panel.log";
  settings.confirm_messages = true;
  settings.simulate = false;
  settings.record_history = false;
  auto p = std::make_unique<panel::Panel>(start, settings);
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  if (!p->HasPage()) return nullptr;
  p->Page().Timer().stop();
  return p;
}

// New actual values for every gauge of the machine shown, the tick, the repaint: as qt_bench's tick.
void Tick(panel::Panel& p, int v) {
  p.Variables().Update(names::ActualArray("A"), [v](Value& a) {
    for (int i = 0; i < 8; ++i)
      a.At(static_cast<std::size_t>(i)) = Value::Integer(static_cast<std::int16_t>((v + 100 * i) % 1000));
  });
  p.Page().Tick();
  QApplication::processEvents();
}

[[gnu::noinline]] void LandedRecordingTick(panel::Panel& p, host::Historian& h, int v) {
  Tick(p, v);
  h.Record(p.Variables());
}
[[gnu::noinline]] void FloorQuietTick(panel::Panel& p, int v) { Tick(p, v); }

// One panel that records nothing of its own: its tick, and its tick with a historian recording its ten machines
// as the panel's own does after every refresh (into a file, on its thread), so that both sides are the same
// page and only the recording differs.
void BM_TickRecordingTenMachines(benchmark::State& state) {
  Folder a;
  fs::create_directories(a.Root() / "state");
  setenv("XDG_STATE_HOME", (a.Root() / "state").c_str(), 1);
  panel::StartUp start;
  const fs::path demo = TenMachineDemo(a.Root());
  auto quiet = PanelOn(demo, a.Root() / "state", start);
  if (!quiet) return state.SkipWithError("the demo panel shows no page");
  const std::string file = (demo / "Pressidor/history.db").string();
  // A second on for every tick, as the page ticks: each takes a sample, every fifth a batch to the file.
  std::int64_t second = kStart;
  host::Historian historian(
      [&](bool writing) {
        return std::make_unique<sqlite::SqliteHistory>(
            file, writing ? sqlite::SqliteHistory::Mode::Write : sqlite::SqliteHistory::Mode::Read);
      },
      {}, [&] { return std::chrono::system_clock::time_point(std::chrono::seconds(second++)); }, {});
  int v = 0;
  SideBySide(
      state,
      [&] {
        v = (v + 7) % 1000;
        LandedRecordingTick(*quiet, historian, v);
      },
      [&] { FloorQuietTick(*quiet, (v + 500) % 1000); });
  state.counters["added_percent"] = (state.counters["ratio"] - 1) * 100;
  historian.Flush();
  if (!historian.Kept()) state.SkipWithError("the history was not kept");
}
BENCHMARK(BM_TickRecordingTenMachines)->UseManualTime()->Unit(benchmark::kMicrosecond)->Apply(bench::Iterate);

// --- Opening a trend.

// Eight days of every second of machine A from kStart.
constexpr std::int64_t kDays = 8;

struct TrendFiles {
  Folder folder;
  std::string history = (folder.Root() / "history.db").string();
  std::string trail = (folder.Root() / "audit.db").string();

  TrendFiles() {
    sqlite::SqliteHistory h(history, sqlite::SqliteHistory::Mode::Write);
    for (std::int64_t hour = 0; hour < kDays * 24; ++hour) {
      std::vector<HistorySecond> seconds(3600);
      for (int i = 0; i < 3600; ++i) {
        const std::int64_t t = kStart + hour * 3600 + i;
        seconds[static_cast<std::size_t>(i)].second = t;
        for (int g = 1; g <= 8; ++g) {
          auto& s = seconds[static_cast<std::size_t>(i)];
          s.values[SecondIndex(g, HistorySeries::Actual)] = static_cast<float>(400 + 50 * std::sin(t / 300.0 + g));
          s.values[SecondIndex(g, HistorySeries::Setpoint)] = 400;
          s.values[SecondIndex(g, HistorySeries::Limit)] = 600;
        }
      }
      h.Store({{"A", seconds}});
    }
    // A trail of 100,000 entries: logins and every gauge's changes on two machines, one every few seconds.
    sqlite::SqliteAuditTrail t(trail);
    std::int64_t when = kStart;
    audit::AuditWriter w(t, "bench", [&] { return std::chrono::system_clock::time_point(std::chrono::seconds(when)); });
    w.SetUser("operator", 2);
    sqlite3* db = nullptr;
    sqlite3_open(trail.c_str(), &db);
    sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);  // the bench's own writes only
    sqlite3_close(db);
    for (int i = 0; i < 50000; ++i) {
      when = kStart + i * (kDays * 86400 / 50000);
      AuditEntry e;
      e.kind = i % 10 == 0 ? kAuditLogin : kAuditSetpoint;
      e.machine = i % 2 ? "A" : "B";
      e.gauge = e.kind == kAuditLogin ? 0 : 1 + i % 8;
      e.old_value = "400";
      e.new_value = "410";
      w.Outcome(w.Intend(e), kAuditDone);
    }
  }
};

TrendFiles& Files() {
  static TrendFiles files;
  return files;
}

// The bare program: the blocks of the span read with SQLite, inflated and the gauge's values drawn as one line.
[[gnu::noinline]] void FloorTrend(const std::string& history, std::int64_t from, std::int64_t to, bool minutes,
                                  QImage& image) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(history.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     minutes ? "SELECT start, data FROM minutes WHERE machine = 'A' AND start > ?1 AND start < ?2"
                             : "SELECT start, data FROM seconds WHERE machine = 'A' AND start > ?1 AND start < ?2",
                     -1, &st, nullptr);
  sqlite3_bind_int64(st, 1, from - (minutes ? 3600 : 60));
  sqlite3_bind_int64(st, 2, to);
  const int values = minutes ? kMinuteValues : kSecondValues;
  std::vector<unsigned char> raw(static_cast<std::size_t>(values) * 60 * 4);
  QPolygonF line;
  const int value =
      minutes ? MinuteIndex(2, HistorySeries::Actual, HistoryStat::Middle) : SecondIndex(2, HistorySeries::Actual);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const std::int64_t start = sqlite3_column_int64(st, 0);
    const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(st, 1));
    uLongf size = static_cast<uLongf>(raw.size());
    uncompress(raw.data(), &size, blob + 6, static_cast<uLong>(sqlite3_column_bytes(st, 1) - 6));
    const std::size_t n = static_cast<std::size_t>(values) * 60;
    for (int slot = 0; slot < 60; ++slot) {
      float v = 0;
      auto* bytes = reinterpret_cast<unsigned char*>(&v);
      const std::size_t i = static_cast<std::size_t>(value) * 60 + static_cast<std::size_t>(slot);
      for (std::size_t b = 0; b < 4; ++b) bytes[b] = raw[b * n + i];
      const double t = static_cast<double>(start + slot * (minutes ? 60 : 1) - from) / static_cast<double>(to - from);
      line << QPointF(t * image.width(), image.height() - v / 1000.0 * image.height());
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  QPainter p(&image);
  p.fillRect(image.rect(), Qt::white);
  p.setRenderHint(QPainter::Antialiasing);
  p.drawPolyline(line);
}

void BM_OpenTrend(benchmark::State& state) {
  const std::int64_t span = state.range(0) * 3600;
  TrendFiles& files = Files();
  const std::int64_t now = kStart + kDays * 86400 - 1;
  qt::TextCatalogue texts;
  host::Historian historian(
      [&](bool) { return std::make_unique<sqlite::SqliteHistory>(files.history, sqlite::SqliteHistory::Mode::Read); },
      {}, [&] { return std::chrono::system_clock::time_point(std::chrono::seconds(now)); }, {}, {}, false);
  sqlite::SqliteAuditTrail trail(files.trail);
  QWidget screen;
  screen.resize(1280, 1024);
  QImage shown(screen.size(), QImage::Format_RGB32), floor_image(760, 430, QImage::Format_RGB32);
  host::TrendWindow window;
  window.SetSpan(span == 24 * 3600 ? 3 : 4);
  SideBySide(
      state,
      [&] {
        panel::TrendContext c(texts, historian, trail);
        c.clock = [&] { return std::chrono::system_clock::time_point(std::chrono::seconds(now)); };
        auto* d = new panel::TrendDialog(screen, c, "A", 2, window);
        d->Open();
        screen.render(&shown);
        delete d;
      },
      [&] { FloorTrend(files.history, now + 1 - span, now + 1, true, floor_image); });
}
BENCHMARK(BM_OpenTrend)->Arg(24)->Arg(7 * 24)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(bench::Iterate);

// --- The historian's batch.

Value Numbers(std::initializer_list<double> v) {
  std::vector<Value> e;
  for (double x : v) e.push_back(Value::Double(x));
  return Value::Array(std::move(e));
}

void BM_StoreBatch(benchmark::State& state) {
  const int machines = static_cast<int>(state.range(0));
  constexpr int kBatch = 5;  // seconds, as the panel hands them over
  Folder folder;
  sqlite::SqliteHistory store((folder.Root() / "history.db").string(), sqlite::SqliteHistory::Mode::Write);
  MemoryVariables plant;
  plant.Define(names::kMaschinenanzahl, Value::Integer(1));
  plant.Define(names::Maschinenbez(1), Value::String("A"));
  plant.Define(names::ActualArray("A"), Numbers({612, 388, 745, 201, 530, 904, 42, 75}));
  plant.Define(names::LimitArray("A"), Numbers({850, 600, 900, 400, 700, 980, 100, 120}));
  plant.Define(names::SetpointArray("A"), Numbers({600, 400, 750, 200, 520, 900, 40, 70}));
  MachineSimulator simulator(plant);
  std::int64_t now = kStart;
  double stored_s = 0;
  for (auto _ : state) {
    std::map<std::string, std::vector<HistorySecond>> batch;
    for (int i = 0; i < kBatch; ++i, ++now) {
      simulator.Step();
      HistorySecond s;
      s.second = now;
      for (const auto& [series, name] : {std::pair{HistorySeries::Actual, names::ActualArray("A")},
                                         std::pair{HistorySeries::Setpoint, names::SetpointArray("A")},
                                         std::pair{HistorySeries::Limit, names::LimitArray("A")}}) {
        const Value a = plant.Read(name);
        for (int g = 1; g <= kHistoryGauges; ++g)
          s.values[SecondIndex(g, series)] = static_cast<float>(ToDouble(a.Elements()[g - 1]));
      }
      for (int m = 0; m < machines; ++m) batch["M" + std::to_string(m)].push_back(s);
    }
    const auto t0 = std::chrono::steady_clock::now();
    store.Store(batch);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(took);
    stored_s += took;
  }
  state.counters["us_per_second"] = 1e6 * stored_s / (static_cast<double>(state.iterations()) * kBatch);
}
BENCHMARK(BM_StoreBatch)->Arg(2)->Arg(10)->UseManualTime()->Unit(benchmark::kMicrosecond)->Apply(bench::Iterate);

// --- A machine-year.

void BM_MachineYear(benchmark::State& state) {
  const bool whole_numbers = state.range(0) != 0;
  const char* days_text = std::getenv("PRESSIDOR_HISTORY_DAYS");
  const int days = days_text && *days_text ? std::atoi(days_text) : 365;
  for (auto _ : state) {
    Folder folder;
    const fs::path file = folder.Root() / "history.db";
    MemoryVariables plant;
    plant.Define(names::kMaschinenanzahl, Value::Integer(1));
    plant.Define(names::Maschinenbez(1), Value::String("A"));
    for (int g = 1; g <= 8; ++g) plant.Define(names::NegativeRangeFlag(1, g), Value::Boolean(g > 6));
    plant.Define(names::ActualArray("A"), Numbers({612, 388, 745, 201, 530, 904, -42, -75}));
    plant.Define(names::LimitArray("A"), Numbers({850, 600, 900, 400, 700, 980, -10, -20}));
    plant.Define(names::SetpointArray("A"), Numbers({600, 400, 750, 200, 520, 900, -40, -70}));
    MachineSimulator simulator(plant);
    std::int64_t now = kStart;
    host::HistorianTimes times;
    times.batch = std::chrono::seconds(3600);
    times.max_waiting_batches = 1 << 20;
    times.thin_every = std::chrono::minutes(60);
    host::HistorySettings settings;  // 48 h of seconds, 400 days of minutes
    {
      host::Historian h(
          [&](bool writing) {
            return std::make_unique<sqlite::SqliteHistory>(
                file.string(), writing ? sqlite::SqliteHistory::Mode::Write : sqlite::SqliteHistory::Mode::Read);
          },
          settings, [&] { return std::chrono::system_clock::time_point(std::chrono::seconds(now)); }, {}, times);
      std::mt19937 random(7);
      for (std::int64_t s = 0; s < static_cast<std::int64_t>(days) * 86400; ++s, ++now) {
        // The operators change a setpoint every four hours or so.
        if (s % 14400 == 0)
          plant.Update(names::SetpointArray("A"), [&](Value& a) {
            const int g = static_cast<int>(random() % 6);
            a.At(static_cast<std::size_t>(g)) = Value::Double(300 + static_cast<double>(random() % 400));
          });
        simulator.Step();
        if (whole_numbers)
          plant.Update(names::ActualArray("A"), [](Value& a) {
            for (std::size_t i = 0; i < 8; ++i) a.At(i) = Value::Double(std::round(ToDouble(a.At(i))));
          });
        h.Record(plant);
      }
      h.Flush();
    }
    {
      sqlite3* db = nullptr;
      sqlite3_open(file.c_str(), &db);
      sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
    state.counters["MiB"] = static_cast<double>(fs::file_size(file)) / (1 << 20);
    state.counters["days"] = days;
  }
}
BENCHMARK(BM_MachineYear)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace pressidor

int main(int argc, char** argv) { return pressidor::bench::RunQtBenchmarks(argc, argv); }
