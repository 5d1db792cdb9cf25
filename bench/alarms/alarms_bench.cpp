// What the alarms add to the panel's tick: the page's refresh on a copy of the demo project (its platform as the
// panel assembles it, offscreen), with new actual values for every machine of the plant on each tick, beside the
// same tick followed by the alarms of 1, 10 or 100 machines evaluated and shown on the alarm key and in the
// header, interleaved tick by tick (bench/side_by_side.h). "ratio" is the tick with alarms over the one without;
// the goal is at most 1.05 at 10 machines.
//
//   BM_TickWithAlarms/N          no gauge above its limit: what every second costs on a quiet plant
//   BM_TickWithAlarmsActive/N    one gauge of every machine active and unacknowledged, its value moving
//
// Run from a Release build: build/bench/alarms/alarms_bench. PRESSIDOR_BENCH_ITERATIONS fixes the iteration
// count for callgrind; the alarms' side is pressidor::(anonymous namespace)::LandedTick*, the floor FloorTick*.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "apps/panel/project.h"
#include "bench/qt_main.h"
#include "bench/side_by_side.h"
#include "embed/assembly/project_platform.h"
#include "host/alarms.h"
#include "platform/audit/audited_variables.h"
#include "platform/memory/memory_variables.h"
#include "platform/qt/footer_key.h"
#include "platform/qt/pressidor_widget.h"
#include "platform/qt/qt_fusszeile.h"
#include "platform/qt/qt_header.h"
#include "services/names.h"

namespace pressidor {
namespace {

namespace fs = std::filesystem;
using bench::SideBySide;

// A copy of the demo project with a plant of `machines` machines: A and B as the demo has them, and further
// ones alike; nothing above its limit.
class Plant {
 public:
  explicit Plant(int machines) : machines_(machines) {
    root_ = fs::temp_directory_path() / ("pressidor-alarms-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(root_ / "state");
    fs::copy(PRESSIDOR_SOURCE_DEMO_DIR, root_ / "demo", fs::copy_options::recursive);
    for (const char* generated : {"Pressidor.mdb", "audit.db", "alarms.db", "history.db"})
      fs::remove(root_ / "demo" / "Pressidor" / generated);
    const fs::path file = root_ / "demo" / "variables.json";
    nlohmann::ordered_json v = nlohmann::ordered_json::parse(std::ifstream(file));
    v[names::kMaschinenanzahl] = machines;
    for (int n = 3; n <= machines; ++n) {
      const std::string m = Designation(n);
      v[names::Maschinenbez(n)] = m;
      for (int i = 1; i <= 8; ++i) v[names::NegativeRangeFlag(n, i)] = false;
      v[names::ActualArray(m)] = {455, 702, 318, 55, 660, 150, 820, 88};
      v[names::LimitArray(m)] = {700, 900, 500, 95, 800, 300, 950, 150};
      v[names::SetpointArray(m)] = {450, 700, 320, 50, 650, 150, 800, 85};
      v[names::ChangeSignal(m)] = 0;
    }
    std::ofstream(file) << v.dump(2);
    // The trail's head and the log go where the bench says, not into the user's home.
    setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
  }
  ~Plant() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  Plant(const Plant&) = delete;
  Plant& operator=(const Plant&) = delete;

  static std::string Designation(int n) { return n == 1 ? "A" : n == 2 ? "B" : "M" + std::to_string(n); }
  int Machines() const { return machines_; }
  fs::path Project() const { return root_ / "demo"; }
  fs::path Log() const { return root_ / "state" / "bench.log"; }

 private:
  fs::path root_;
  int machines_;
};

// The page as the panel shows it, on the platform the panel assembles, with the panel's alarms beside it.
class Panel {
 public:
  explicit Panel(const Plant& plant) {
    panel::PanelOptions options;
    options.project = plant.Project();
    if (!panel::PrepareStartUp(options, plant.Project(), &start_).empty()) return;
    start_.host.alarms.on_delay = std::chrono::milliseconds(0);
    assembly::PlatformSettings settings;
    settings.log = plant.Log();
    settings.log_to_stderr = false;
    settings.program = "alarms_bench";
    platform_ = std::make_unique<assembly::ProjectPlatform>(start_, settings);
    alarms_ = std::make_unique<host::Alarms>(host::AlarmParts{platform_->Variables(),
                                                              platform_->Audit(),
                                                              platform_->Users(),
                                                              platform_->AlarmHistory(),
                                                              platform_->AlarmShare(),
                                                              [](const Failure&) {},
                                                              {}},
                                             start_.host.alarms);
    alarms_->Start();
    screen_.resize(1280, 1024);
    page_ = std::make_unique<qt::PressidorWidget>(platform_->PageModule(), platform_->Texts(), &screen_);
    page_->Initialize();
    screen_.show();
    page_->show();
    page_->Timer().stop();  // ticks come when the bench asks
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    header_ = page_->Find<qt::QtHeader>("Header");
    if (auto* footer = page_->Find<qt::QtFußzeile>("Fußzeile")) key_ = &footer->Key(8);
    for (int n = 1; n <= plant.Machines(); ++n) {
      machines_.push_back(Plant::Designation(n));
      std::vector<int> limit;
      const Value limits = Store().Get(names::LimitArray(machines_.back())).value_or(Value());
      for (const Value& l : limits.Elements()) limit.push_back(static_cast<int>(l.RawNumber()));
      limits_.push_back(limit);
    }
  }
  bool Stands() const { return page_ && header_ && key_; }
  MemoryVariables& Store() { return platform_->Store(); }
  host::Alarms& Alarms() { return *alarms_; }

  // New actual values for every machine of the plant, as its gateway publishes them each second: below each
  // limit by more than its hysteresis, or with gauge 4 above its limit when `above`.
  void NewValues(int v, bool above) {
    for (std::size_t n = 0; n < machines_.size(); ++n)
      Store().Update(names::ActualArray(machines_[n]), [&](Value& a) {
        const auto& limit = limits_[n];
        for (int i = 0; i < 8; ++i)
          a.At(i) =
              Value::Integer(static_cast<std::int16_t>(limit[static_cast<std::size_t>(i)] - 12 - (v + 7 * i) % 20));
        if (above) a.At(3) = Value::Integer(static_cast<std::int16_t>(limit[3] + 1 + v % 20));
      });
  }
  // The page's refresh; what it asked to be painted is painted by the event loop after the host's tick.
  void PageTick() { page_->Tick(); }
  static void Paint() { QApplication::processEvents(); }
  // What the panel does with the alarms after the page's refresh: evaluated, then on the key and in the header.
  void AlarmsTick() {
    alarms_->Tick();
    const int waiting = alarms_->Unacknowledged();
    key_->SetMark(waiting > 0 ? QString::number(waiting) : QString(), waiting > 0);
    const host::HeaderAlarm h = alarms_->Header();
    header_->SetAlarm(h.kind == host::HeaderAlarm::Kind::None
                          ? QString()
                          : QString::fromStdString(h.newest.machine) + " " + QString::number(h.newest.value));
  }

 private:
  panel::StartUp start_;
  std::unique_ptr<assembly::ProjectPlatform> platform_;
  std::unique_ptr<host::Alarms> alarms_;
  QWidget screen_;
  std::unique_ptr<qt::PressidorWidget> page_;
  qt::QtHeader* header_ = nullptr;
  qt::FooterKey* key_ = nullptr;
  std::vector<std::string> machines_;
  std::vector<std::vector<int>> limits_;  // each machine's, as its variables hold them
};

[[gnu::noinline]] void LandedTick(Panel& p, int v, bool above) {
  p.NewValues(v, above);
  p.PageTick();
  p.AlarmsTick();
  Panel::Paint();
}

[[gnu::noinline]] void FloorTick(Panel& p, int v, bool above) {
  p.NewValues(v, above);
  p.PageTick();
  Panel::Paint();
}

void Run(benchmark::State& state, bool above) {
  const Plant plant(static_cast<int>(state.range(0)));
  Panel panel(plant);
  if (!panel.Stands()) return state.SkipWithError("the demo page does not stand");
  // The machines are taken up as on a panel, and the alarms of an active plant are there before timing starts.
  for (int i = 0; i < 20; ++i) LandedTick(panel, i, above);
  if (above && panel.Alarms().Active() != plant.Machines()) return state.SkipWithError("not every machine in alarm");
  int v = 0;
  SideBySide(
      state, [&] { LandedTick(panel, ++v, above); }, [&] { FloorTick(panel, ++v, above); });
  state.counters["machines"] = static_cast<double>(plant.Machines());
}

// A plant that cannot be set up says why instead of ending the program.
void Guarded(benchmark::State& state, bool above) {
  try {
    Run(state, above);
  } catch (const Failure& f) {
    state.SkipWithError((f.description + " (" + f.source + ")").c_str());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void BM_TickWithAlarms(benchmark::State& state) { Guarded(state, false); }
void BM_TickWithAlarmsActive(benchmark::State& state) { Guarded(state, true); }
BENCHMARK(BM_TickWithAlarms)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Apply(bench::Iterate);
BENCHMARK(BM_TickWithAlarmsActive)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Apply(bench::Iterate);

}  // namespace
}  // namespace pressidor

int main(int argc, char** argv) { return pressidor::bench::RunQtBenchmarks(argc, argv); }
