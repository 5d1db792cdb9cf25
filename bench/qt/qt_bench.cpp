// The page's costs on a panel, each beside its floor measured in the same run: the bare program of
// bench/qt/bare_panel.h, drawing the page's visual elements the way the best bare Qt code would. The page is the
// real panel on a copy of the demo project: its background picture, its header's clock (advanced a second per
// tick, as on a panel), its own platform. "ratio" is the page's figure over the floor's.
//
//   BM_Tick                  one refresh: new actual values on the four dials, the clock a second on, the
//                            repaint through the event loop; interleaved tick by tick.
//   BM_PageChange            a press of the paging key through the repaint of the page it shows; the floor
//                            reads the machine's eight preset rows from the same SQLite file.
//   BM_FirstFrameOnX         from starting the program to its first frame with values on every dial, sent to
//                            the X server (DISPLAY); beside it the CPU time the program took to get there.
//   BM_IdleOnX               the program left alone on the X server for PRESSIDOR_IDLE_SECONDS (120), refreshing
//                            once a second: CPU, wake-ups and peak memory.
//   BM_StartUpToFirstPaintedPage  the page built and rendered once in this process.
//   BM_RefreshTickWithoutPaint    what the component and its variables cost on a tick (no floor).
//   BM_SoakTicks             100,000 ticks with repaint: time per tick and memory at the start and the end.
//
// Run from a Release build. bench/qt/run.sh runs it in the three settings the figures are given for (all
// cores, pinned to two, and those two kept busy) on Xvfb. On X set QT_QPA_PLATFORM=xcb for the in-process rows
// too; by default they draw offscreen. PRESSIDOR_BENCH_ITERATIONS fixes the iteration count for callgrind
// (bench/side_by_side.h): the page's side is pressidor::qt::(anonymous namespace)::Landed*, the floor's Floor*.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "apps/panel/panel.h"
#include "apps/panel/panel_options.h"
#include "apps/panel/project.h"
#include "bench/qt/bare_panel.h"
#include "bench/qt_main.h"
#include "bench/side_by_side.h"
#include "platform/qt/footer_key.h"
#include "platform/qt/qt_fusszeile.h"
#include "platform/qt/qt_header.h"
#include "platform/qt/qt_tacho.h"
#include "services/names.h"
#include "tests/panel/demo_copy.h"

extern char** environ;

namespace pressidor::qt {
namespace {

using bench::BareLayout;
using bench::BarePanel;
using bench::SideBySide;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr const char* kMachine = "A";  // the demo's first machine

double PeakResidentMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Counts the paint events of the widgets it watches.
class PaintCount : public QObject {
 public:
  void Watch(QWidget* w) {
    w->installEventFilter(this);
    ++watched;
  }
  // Runs the event loop until every widget watched has painted once more: on X a repaint may wait for the
  // server to take the frame before.
  void UntilRepainted() {
    const long target = paints + watched;
    for (int i = 0; i < 10'000 && paints < target; ++i) QApplication::processEvents();
  }
  long paints = 0, watched = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// A copy of the demo project, with a folder in it for what the panel keeps beside the project (log, trail's head).
class DemoProject {
 public:
  DemoProject() { fs::create_directories(demo_ / "state"); }
  fs::path Project() const { return demo_.Root(); }
  std::string Database() const { return (demo_ / "Pressidor/Pressidor.mdb").string(); }
  std::string Background() const { return (demo_ / "Standard/service_1280.bmp").string(); }
  // Where the panel keeps its error log: not in the user's home.
  std::string StateSetting() const { return "XDG_STATE_HOME=" + (demo_ / "state").string(); }
  fs::path Log() const { return demo_ / "state/bench.log"; }

 private:
  panel::DemoCopy demo_;
};

// The panel program in this process on the demo copy, its values and its header's clock driven by the bench.
class DemoPanel {
 public:
  explicit DemoPanel(const DemoProject& demo) {
    panel::PanelOptions options;
    options.project = demo.Project();
    if (!panel::PrepareStartUp(options, demo.Project(), &start_).empty()) return;
    panel::PanelSettings settings;
    settings.log = demo.Log();
    settings.confirm_messages = true;
    settings.simulate = false;  // the bench gives the values
    panel_ = std::make_unique<panel::Panel>(start_, settings);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    if (!panel_->HasPage()) return;
    Page().Timer().stop();  // ticks come when the bench asks
    Header()->SetClock([this] { return QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(seconds_); });
  }
  bool Stands() const { return panel_ && panel_->HasPage(); }
  PressidorWidget& Page() { return panel_->Page(); }
  QtHeader* Header() { return Page().Find<QtHeader>("Header"); }
  QtTacho* Dial(int slot) { return Page().Find<QtTacho>("Tacho(" + std::to_string(slot) + ")"); }
  FooterKey& Key(int key) { return Page().Find<QtFußzeile>("Fußzeile")->Key(key); }
  MemoryVariables& Variables() { return panel_->Variables(); }
  void AdvanceClock() { ++seconds_; }
  // Where the four dials' needles point, on the floor's scale of 0 to 1000.
  std::array<int, 4> Needles() { return OnFloorScale(&DialSnapshot::istwert); }
  // The floor's --plant: the needles and the setpoint markers, on its scale.
  std::string Plant() {
    std::ostringstream out;
    for (const auto& part : {Needles(), OnFloorScale(&DialSnapshot::marker)})
      for (std::size_t k = 0; k < part.size(); ++k) out << part[k] << (k + 1 < part.size() ? "," : ";");
    return out.str();
  }

  // Where the floor's pieces go: the clock, the dials and the paging key where the page has them.
  BareLayout Layout() {
    QWidget& screen = panel_->Screen();
    BareLayout l;
    l.window = screen.size();
    QtHeader* header = Header();
    l.clock = header->ClockRect().translated(header->mapTo(&screen, QPoint(0, 0)));
    for (int k = 1; k <= 4; ++k) {
      QtTacho* d = Dial(k);
      l.dials[static_cast<std::size_t>(k - 1)] = QRect(d->mapTo(&screen, QPoint(0, 0)), d->size());
    }
    FooterKey& key = Key(6);
    l.key = QRect(key.mapTo(&screen, QPoint(0, 0)), key.size());
    return l;
  }

 private:
  std::array<int, 4> OnFloorScale(std::optional<double> DialSnapshot::*what) {
    std::array<int, 4> at{};
    for (int k = 1; k <= 4; ++k) {
      const DialSnapshot s = Dial(k)->Snapshot();
      if (const std::optional<double> v = s.*what)
        at[static_cast<std::size_t>(k - 1)] = static_cast<int>(std::lround(s.scale.Fraction(*v) * 1000));
    }
    return at;
  }

  panel::StartUp start_;
  std::unique_ptr<panel::Panel> panel_;
  int seconds_ = 0;
};

// The bare program in this process, where the demo panel has its pieces.
std::unique_ptr<BarePanel> FloorBeside(DemoPanel& page, const DemoProject& demo) {
  auto bare = std::make_unique<BarePanel>(page.Layout(), QImage(QString::fromStdString(demo.Background())),
                                          demo.Database(), kMachine);
  bare->show();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  return bare;
}

// The eight gauges' actual values at step v of normal operation: below every limit of the demo's machine A
// (850, 600, 900, 400 on page 1; 700, 980, -10, -20 on page 2), so that no alarm stands, which the floor would
// have no line and no key for. Page 1's four sweep 350 units of the scale; page 2's, not shown, stand.
std::array<int, 8> NormalValues(int v) {
  const int sweep = v % 350;
  return {200 + sweep, 100 + sweep, 300 + sweep, sweep, 530, 904, -42, -75};
}

// One refresh as the panel has it: new actual values for every gauge, the clock a second on, the site's tick,
// the repaint.
[[gnu::noinline]] void LandedTick(DemoPanel& page, int v, PaintCount* dials = nullptr) {
  page.Variables().Update(names::ActualArray(kMachine), [v](Value& a) {
    const std::array<int, 8> values = NormalValues(v);
    for (int i = 0; i < 8; ++i)
      a.At(i) = Value::Integer(static_cast<std::int16_t>(values[static_cast<std::size_t>(i)]));
  });
  page.AdvanceClock();
  page.Page().Tick();
  if (dials)
    dials->UntilRepainted();
  else
    QApplication::processEvents();
}

// The same values on the floor's four dials (page 1's gauges are on the floor's scale of 0 to 1000).
std::array<int, 4> FloorValues(int v) {
  const std::array<int, 8> values = NormalValues(v);
  return {values[0], values[1], values[2], values[3]};
}

[[gnu::noinline]] void FloorTick(BarePanel& bare, int v, PaintCount& dials) {
  bare.Tick(FloorValues(v));
  dials.UntilRepainted();
}

void BM_Tick(benchmark::State& state) {
  DemoProject demo;
  DemoPanel page(demo);
  if (!page.Stands()) return state.SkipWithError("the demo panel shows no page");
  auto bare = FloorBeside(page, demo);
  // Both start where the first step starts from, so that every step moves every dial (the floor's own start
  // has a dial where the first step puts it).
  LandedTick(page, 0);
  bare->Tick(FloorValues(0));
  QApplication::processEvents();
  PaintCount landed_paints, floor_paints;
  for (int k = 1; k <= 4; ++k) {
    landed_paints.Watch(page.Dial(k));
    floor_paints.Watch(&bare->Dial(k));
  }
  int v = 0;
  SideBySide(
      state,
      [&] {
        v = (v + 7) % 1000;
        LandedTick(page, v, &landed_paints);
      },
      [&] { FloorTick(*bare, v, floor_paints); });
  const long expected = 4 * static_cast<long>(state.iterations());
  if (landed_paints.paints < expected || floor_paints.paints < expected)
    state.SkipWithError("a dial was not repainted on every tick");
  state.counters["peak_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_Tick)->UseManualTime()->Unit(benchmark::kMicrosecond)->Apply(bench::Iterate);

// A press and release of the key, as the operator's touch gives them, and the repaint that follows.
void Press(QWidget& key) {
  const QPointF at = QRectF(key.rect()).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, key.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
  QMouseEvent release(QEvent::MouseButtonRelease, at, key.mapToGlobal(at), Qt::LeftButton, {}, {});
  QApplication::sendEvent(&key, &press);
  QApplication::sendEvent(&key, &release);
  QApplication::processEvents();
  QApplication::processEvents();
}

// Key 6 pages down, key 5 back up; only the one that leads somewhere is enabled.
void PressPagingKey(DemoPanel& page) { Press(page.Key(page.Key(6).isEnabled() ? 6 : 5)); }

[[gnu::noinline]] void LandedPageChange(DemoPanel& page) { PressPagingKey(page); }

[[gnu::noinline]] void FloorPageChange(BarePanel& bare) { Press(bare.Key()); }

void BM_PageChange(benchmark::State& state) {
  DemoProject demo;
  DemoPanel page(demo);
  if (!page.Stands()) return state.SkipWithError("the demo panel shows no page");
  auto bare = FloorBeside(page, demo);
  // The floor's needles where the page's point on each of its pages; both programs paged once to and fro
  // (outside what callgrind is told to count).
  for (int page_shown : {0, 1}) {
    bare->SetPageValues(page_shown, page.Needles());
    PressPagingKey(page);
    Press(bare->Key());
  }
  int changes = 0;
  const int offset = page.Page().Component().state().PageOffset;
  SideBySide(
      state,
      [&] {
        LandedPageChange(page);
        ++changes;
      },
      [&] { FloorPageChange(*bare); });
  const int expected = changes % 2 == 0 ? offset : 4 - offset;
  if (page.Page().Component().state().PageOffset != expected) state.SkipWithError("the page did not change");
  if (bare->PresetRowsRead() != kGauges) state.SkipWithError("the floor read no presets");
}
BENCHMARK(BM_PageChange)->UseManualTime()->Unit(benchmark::kMicrosecond)->Apply(bench::Iterate);

// The tick alone, without painting: what the component and the variable store cost.
void BM_RefreshTickWithoutPaint(benchmark::State& state) {
  DemoProject demo;
  DemoPanel page(demo);
  if (!page.Stands()) return state.SkipWithError("the demo panel shows no page");
  for (auto _ : state) page.Page().Component().Timer_Timer();
}
BENCHMARK(BM_RefreshTickWithoutPaint)->Unit(benchmark::kMicrosecond)->Apply(bench::Iterate);

// 100,000 ticks with repaint: the time per tick and the memory must stay as they were at the start.
void BM_SoakTicks(benchmark::State& state) {
  constexpr int kTicks = 100'000, kChunk = 10'000;
  for (auto _ : state) {
    DemoProject demo;
    DemoPanel page(demo);
    if (!page.Stands()) return state.SkipWithError("the demo panel shows no page");
    for (int v = 0; v < 200; ++v) LandedTick(page, v);  // caches and pools filled
    const double rss_start = ResidentMiB();
    std::vector<double> chunk_us;
    auto t0 = Clock::now();
    for (int t = 1; t <= kTicks; ++t) {
      LandedTick(page, t);
      if (t % kChunk == 0) {
        const auto t1 = Clock::now();
        chunk_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / kChunk);
        t0 = t1;
      }
    }
    const double rss_end = ResidentMiB();
    state.counters["us_per_tick_first"] = chunk_us.front();
    state.counters["us_per_tick_last"] = chunk_us.back();
    state.counters["us_per_tick_worst"] = *std::max_element(chunk_us.begin(), chunk_us.end());
    state.counters["rss_start_MiB"] = rss_start;
    state.counters["rss_end_MiB"] = rss_end;
  }
}
BENCHMARK(BM_SoakTicks)->Iterations(1)->Unit(benchmark::kSecond);

// From nothing to the first page painted in this process: the panel on the demo and one render of its screen,
// beside the floor built and rendered.
void BM_StartUpToFirstPaintedPage(benchmark::State& state) {
  DemoProject demo;
  BareLayout layout;
  {
    DemoPanel first(demo);  // makes the preset database, as a first start does
    if (!first.Stands()) return state.SkipWithError("the demo panel shows no page");
    layout = first.Layout();
  }
  QImage image(layout.window, QImage::Format_RGB32);
  SideBySide(
      state,
      [&] {
        DemoPanel page(demo);
        page.Page().window()->render(&image);
        benchmark::DoNotOptimize(image.bits());
      },
      [&] {
        BarePanel bare(layout, QImage(QString::fromStdString(demo.Background())), demo.Database(), kMachine);
        bare.render(&image);
        benchmark::DoNotOptimize(image.bits());
      });
  state.counters["peak_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_StartUpToFirstPaintedPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(bench::Iterate);

// --- Programs started as they are started on a panel.

struct Child {
  pid_t pid = -1;
  int out = -1;  // its standard output
};

// Starts a program with these extra environment settings, its output to a pipe, its errors to /dev/null.
Child Start(const std::vector<std::string>& args, const std::vector<std::string>& env_extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& x : env_extra) replaced |= entry.substr(0, entry.find('=')) == x.substr(0, x.find('='));
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), env_extra.begin(), env_extra.end());
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  Child child;
  if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  child.out = pipe_fds[0];
  return child;
}

// The value of "first_frame_ns N" that the child prints, then waits for it; 0 when it printed none. `cpu_s`
// gets the CPU time it used, all threads, user and system: it ends as soon as it has printed.
long long FirstFrameOf(Child child, double* cpu_s) {
  std::string text;
  char buf[256];
  ssize_t n;
  while ((n = ::read(child.out, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  ::close(child.out);
  int status = 0;
  rusage r{};
  ::wait4(child.pid, &status, 0, &r);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  *cpu_s = seconds(r.ru_utime) + seconds(r.ru_stime);
  const std::size_t at = text.find("first_frame_ns ");
  return at == std::string::npos ? 0 : std::stoll(text.substr(at + 15));
}

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

std::string SelfExe() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
}

bool OnX(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return true;
  state.SkipWithError("needs an X server: set DISPLAY (Xvfb will do)");
  return false;
}

// The demo project after a first start (its preset database made), and the floor's command line beside it.
struct TwoPrograms {
  DemoProject demo;
  std::string layout, plant;
  std::vector<std::string> env{demo.StateSetting(), "QT_QPA_PLATFORM=xcb"};

  bool Prepare() {
    DemoPanel first(demo);
    if (!first.Stands()) return false;
    layout = first.Layout().ToText();
    plant = first.Plant();
    return true;
  }
  std::vector<std::string> Panel(bool report) const {
    // The first frame is watched from inside the panel program, linked into this one.
    if (report) return {SelfExe(), "--panel-first-frame", "--project", demo.Project().string()};
    return {PRESSIDOR_PANEL_EXE, "--project", demo.Project().string()};
  }
  std::vector<std::string> Floor(bool report) const {
    std::vector<std::string> args{PRESSIDOR_BARE_PANEL_EXE, "--layout",        layout,
                                  "--background",           demo.Background(), "--database",
                                  demo.Database(),          "--machine",       kMachine};
    // Left running, it moves its needles as the panel's simulated plant moves the page's.
    if (report)
      args.push_back("--report-first-frame");
    else
      args.insert(args.end(), {"--plant", plant});
    return args;
  }
};

void BM_FirstFrameOnX(benchmark::State& state) {
  if (!OnX(state)) return;
  TwoPrograms two;
  if (!two.Prepare()) return state.SkipWithError("the demo panel shows no page");
  // On a busy machine the wall time is mostly waiting for a core; the CPU time beside it is not.
  auto run = [&](const std::vector<std::string>& args, double* cpu_sum) {
    double cpu = 0;
    const long long t0 = NowNs();
    const long long t1 = FirstFrameOf(Start(args, two.env), &cpu);
    *cpu_sum += cpu;
    return t1 > t0 ? static_cast<double>(t1 - t0) / 1e9 : -1.0;
  };
  double landed_s = 0, floor_s = 0, landed_cpu_s = 0, floor_cpu_s = 0;
  for (auto _ : state) {
    const double l = run(two.Panel(true), &landed_cpu_s), f = run(two.Floor(true), &floor_cpu_s);
    if (l < 0 || f < 0) return state.SkipWithError("a program showed no first frame with values");
    landed_s += l;
    floor_s += f;
    state.SetIterationTime(l);
  }
  auto per_run_ms = [](double s) { return benchmark::Counter(s * 1e3, benchmark::Counter::kAvgIterations); };
  state.counters["floor_ms"] = per_run_ms(floor_s);
  state.counters["ratio"] = floor_s > 0 ? landed_s / floor_s : 0;
  state.counters["cpu_ms"] = per_run_ms(landed_cpu_s);
  state.counters["floor_cpu_ms"] = per_run_ms(floor_cpu_s);
  state.counters["cpu_ratio"] = floor_cpu_s > 0 ? landed_cpu_s / floor_cpu_s : 0;
}
BENCHMARK(BM_FirstFrameOnX)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// CPU, wake-ups and peak memory of a program over a while, read from the kernel.
struct Usage {
  double cpu_s = 0;
  long wakeups = 0;      // voluntary context switches: the times it slept and was woken
  long preemptions = 0;  // involuntary ones: another process took the core
  double peak_mib = 0;
};

// The CPU time (to the nanosecond: the kernel's clock tick is far too coarse for a program that sleeps most of
// a second), the context switches of the threads alive now, and the peak memory so far.
Usage UsageSoFar(pid_t pid) {
  Usage u;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream schedstat(task.path() / "schedstat");
    long long run_ns = 0;
    schedstat >> run_ns;
    u.cpu_s += static_cast<double>(run_ns) / 1e9;
    std::ifstream status(task.path() / "status");
    for (std::string l; std::getline(status, l);) {
      if (l.starts_with("voluntary_ctxt_switches:")) u.wakeups += std::stol(l.substr(24));
      if (l.starts_with("nonvoluntary_ctxt_switches:")) u.preemptions += std::stol(l.substr(27));
    }
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string l; std::getline(status, l);)
    if (l.starts_with("VmHWM:")) u.peak_mib = static_cast<double>(std::stol(l.substr(6))) / 1024.0;
  return u;
}

// Ends the program and gives its context switches over its whole life, every thread included (its shutdown
// adds a few).
long StopAndCountWakeups(pid_t pid) {
  ::kill(pid, SIGTERM);
  int status = 0;
  rusage r{};
  ::wait4(pid, &status, 0, &r);
  return r.ru_nvcsw;
}

void BM_IdleOnX(benchmark::State& state) {
  if (!OnX(state)) return;
  const char* seconds_setting = std::getenv("PRESSIDOR_IDLE_SECONDS");
  const int seconds = seconds_setting && *seconds_setting ? std::atoi(seconds_setting) : 120;
  TwoPrograms two;
  if (!two.Prepare()) return state.SkipWithError("the demo panel shows no page");
  for (auto _ : state) {
    const Child panel = Start(two.Panel(false), two.env);
    const Child floor = Start(two.Floor(false), two.env);
    ::close(panel.out);
    ::close(floor.out);
    // Past start-up, and past the life of any worker thread that start-up woke (Qt ends them after 30 s idle).
    std::this_thread::sleep_for(std::chrono::seconds(35));
    const Usage p0 = UsageSoFar(panel.pid), f0 = UsageSoFar(floor.pid);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double dt = std::chrono::duration<double>(Clock::now() - t0).count();
    // CPU and memory read while the programs still run: their shutdown is no part of being idle.
    Usage p1 = UsageSoFar(panel.pid), f1 = UsageSoFar(floor.pid);
    p1.wakeups = StopAndCountWakeups(panel.pid);
    f1.wakeups = StopAndCountWakeups(floor.pid);
    state.SetIterationTime(dt);
    auto percent = [dt](const Usage& a, const Usage& b) { return (b.cpu_s - a.cpu_s) / dt * 100; };
    auto per_s = [dt](long a, long b) { return static_cast<double>(b - a) / dt; };
    state.counters["cpu_percent"] = percent(p0, p1);
    state.counters["floor_cpu_percent"] = percent(f0, f1);
    state.counters["wakeups_per_s"] = per_s(p0.wakeups, p1.wakeups);
    state.counters["floor_wakeups_per_s"] = per_s(f0.wakeups, f1.wakeups);
    state.counters["preempted_per_s"] = per_s(p0.preemptions, p1.preemptions);
    state.counters["peak_MiB"] = p1.peak_mib;
    state.counters["floor_peak_MiB"] = f1.peak_mib;
    state.counters["cpu_ratio"] = percent(f0, f1) > 0 ? percent(p0, p1) / percent(f0, f1) : 0;
    state.counters["peak_ratio"] = f1.peak_mib > 0 ? p1.peak_mib / f1.peak_mib : 0;
  }
}
BENCHMARK(BM_IdleOnX)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// --- The panel program inside this one, for the rows that start it: with --panel-first-frame it prints when a
// frame with values on every dial has gone to the screen, then ends.

class FirstFrameWithValues : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Paint || seen_) return false;
    const auto* dial = dynamic_cast<QtTacho*>(o);
    if (!dial || !dial->Snapshot().istwert) return false;
    valued_.insert(dial);
    if (valued_.size() < 4) return false;
    seen_ = true;
    QTimer::singleShot(0, [] {
      std::printf("first_frame_ns %lld\n", NowNs());
      std::fflush(stdout);
      std::_Exit(0);
    });
    return false;
  }

 private:
  std::set<const QtTacho*> valued_;
  bool seen_ = false;
};

void WatchForFirstFrame() { qApp->installEventFilter(new FirstFrameWithValues); }

}  // namespace
}  // namespace pressidor::qt

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--panel-first-frame") == 0) {
    qAddPreRoutine(pressidor::qt::WatchForFirstFrame);
    argv[1] = argv[0];
    return pressidor::panel::RunPanel(argc - 1, argv + 1);
  }
  return pressidor::bench::RunQtBenchmarks(argc, argv);
}
