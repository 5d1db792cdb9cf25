// The page's costs on a panel, each beside its floor, a bare program doing the same work measured in the same
// run ("ratio" is the page's figure over the floor's):
//
//   BM_TickWithFourDialRepaint   one refresh tick and the repaint of the four dials through the event loop,
//                                beside four bare QPainter dials of the same size and place (circle, ticks,
//                                needle, number), repainted the same way; interleaved tick by tick.
//   BM_FirstFrameWithValues      from starting the panel program to its first painted frame with values on
//                                the dials, beside an empty Qt program showing one window of the same size.
//   BM_IdlePanelOnX              the panel program left alone on an X server (DISPLAY) for
//                                PRESSIDOR_IDLE_SECONDS (120): its CPU, wake-ups and peak memory beside the
//                                empty Qt program's over the same time.
//   BM_SoakTicks                 100,000 ticks with repaint: time per tick and memory at the start and the end.
//
// Run from a Release build on a quiet machine, or pinned (taskset -c N) where it is not; on an X server with
// QT_QPA_PLATFORM=xcb for the figures on X. PRESSIDOR_BENCH_ITERATIONS fixes the iteration count for callgrind
// (bench/side_by_side.h).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "apps/panel/panel.h"
#include "bench/side_by_side.h"
#include "platform/qt/qt_tacho.h"
#include "tests/qt/page_fixture.h"

extern char** environ;

namespace pressidor::qt {
namespace {

using bench::SideBySide;
using Clock = std::chrono::steady_clock;
using fixtures::Page;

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
  void Watch(QWidget* w) { w->installEventFilter(this); }
  long paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// --- The floor of the tick: a dial as plain as a dial can be.

class BareDial : public QWidget {
 public:
  explicit BareDial(QWidget* parent) : QWidget(parent) {}
  void SetValue(int value) {
    value_ = value;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(width() / 2.0, height() / 2.0);
    const double r = std::min(width(), height()) * 0.45;
    p.setPen(QPen(Qt::black, 2));
    p.drawEllipse(c, r, r);
    for (int i = 0; i <= 50; ++i) {
      const double a = qDegreesToRadians(210.0 - 240.0 * i / 50);
      const QPointF d(std::cos(a), -std::sin(a));
      p.drawLine(c + d * r, c + d * r * (i % 5 == 0 ? 0.85 : 0.92));
    }
    const double a = qDegreesToRadians(210.0 - 240.0 * value_ / 1000.0);
    const QPointF d(std::cos(a), -std::sin(a)), n(-d.y(), d.x());
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygonF{c + d * r * 0.8, c + n * r * 0.04, c - d * r * 0.1, c - n * r * 0.04});
    p.setPen(Qt::black);
    p.drawText(QRectF(c.x() - r / 2, c.y() + r * 0.3, r, r * 0.3), Qt::AlignCenter, QString::number(value_));
  }

 private:
  int value_ = 0;
};

// Four of them where the page's four dials are, on a window of the page's size.
class BarePage {
 public:
  explicit BarePage(PressidorWidget& like) {
    window_.resize(like.size());
    for (int k = 1; k <= 4; ++k) {
      auto* dial = new BareDial(&window_);
      dial->setGeometry(like.Find<QtTacho>("Tacho(" + std::to_string(k) + ")")->geometry());
      dials_.push_back(dial);
    }
    window_.show();
    QApplication::processEvents();
  }
  std::vector<BareDial*>& Dials() { return dials_; }

 private:
  QWidget window_;
  std::vector<BareDial*> dials_;
};

// One tick as the panel has it: new actual values for every gauge, the site's tick, the repaint.
[[gnu::noinline]] void LandedTick(Page& page, int v) {
  page.variables().Update(names::ActualArray(Page::kMachine), [v](Value& a) {
    for (int i = 0; i < 8; ++i) a.At(i) = Value::Integer(static_cast<std::int16_t>((v + 100 * i) % 1000));
  });
  page.widget().Tick();
  QApplication::processEvents();
}

[[gnu::noinline]] void FloorTick(BarePage& bare, int v) {
  int i = 0;
  for (BareDial* d : bare.Dials()) d->SetValue((v + 100 * i++) % 1000);
  QApplication::processEvents();
}

void BM_TickWithFourDialRepaint(benchmark::State& state) {
  Page page;
  QApplication::processEvents();
  BarePage bare(page.widget());
  PaintCount landed_paints, floor_paints;
  for (int k = 1; k <= 4; ++k) landed_paints.Watch(page.widget().Find<QtTacho>("Tacho(" + std::to_string(k) + ")"));
  for (BareDial* d : bare.Dials()) floor_paints.Watch(d);
  int v = 0;
  SideBySide(
      state,
      [&] {
        v = (v + 7) % 1000;
        LandedTick(page, v);
      },
      [&] { FloorTick(bare, v); });
  const long expected = 4 * static_cast<long>(state.iterations());
  if (landed_paints.paints < expected || floor_paints.paints < expected)
    state.SkipWithError("a dial was not repainted on every tick");
  state.counters["peak_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_TickWithFourDialRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond)->Apply(bench::Iterate);

// The tick alone, without painting: what the component and the variable store cost.
void BM_RefreshTickWithoutPaint(benchmark::State& state) {
  Page page;
  for (auto _ : state) page.widget().Component().Timer_Timer();
}
BENCHMARK(BM_RefreshTickWithoutPaint)->Unit(benchmark::kMicrosecond)->Apply(bench::Iterate);

// 100,000 ticks with repaint: the time per tick and the memory must stay as they were at the start.
void BM_SoakTicks(benchmark::State& state) {
  constexpr int kTicks = 100'000, kChunk = 10'000;
  for (auto _ : state) {
    Page page;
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

// The value of "first_frame_ns N" that the child prints, then waits for it; 0 when it printed none.
long long FirstFrameOf(Child child) {
  std::string text;
  char buf[256];
  ssize_t n;
  while ((n = ::read(child.out, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  ::close(child.out);
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  const std::size_t at = text.find("first_frame_ns ");
  return at == std::string::npos ? 0 : std::stoll(text.substr(at + 15));
}

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// A copy of the demo project whose preset database the first start has made already.
class DemoProject {
 public:
  DemoProject() {
    root_ = std::filesystem::temp_directory_path() / ("pressidor-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root_);
    std::filesystem::copy(PRESSIDOR_SOURCE_DEMO_DIR, root_ / "demo", std::filesystem::copy_options::recursive);
    std::filesystem::remove(root_ / "demo" / "Pressidor" / "Pressidor.mdb");
    std::filesystem::create_directories(root_ / "state");
  }
  ~DemoProject() { std::filesystem::remove_all(root_); }
  std::string Project() const { return (root_ / "demo").string(); }
  // Where the panel keeps its error log: not in the user's home.
  std::string StateSetting() const { return "XDG_STATE_HOME=" + (root_ / "state").string(); }

 private:
  std::filesystem::path root_;
};

std::string SelfExe() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
}

void BM_FirstFrameWithValues(benchmark::State& state) {
  DemoProject demo;
  const std::vector<std::string> panel{SelfExe(), "--panel-first-frame", "--project", demo.Project()};
  const std::vector<std::string> empty{PRESSIDOR_EMPTY_QT_EXE, "--report-first-frame"};
  const std::vector<std::string> env{demo.StateSetting()};
  if (FirstFrameOf(Start(panel, env)) == 0) {  // the first start makes the preset database
    state.SkipWithError("the panel showed no frame with values");
    return;
  }
  auto run = [&](const std::vector<std::string>& args) {
    const long long t0 = NowNs();
    const long long t1 = FirstFrameOf(Start(args, env));
    return t1 > t0 ? static_cast<double>(t1 - t0) / 1e9 : -1.0;
  };
  double landed_s = 0, floor_s = 0;
  for (auto _ : state) {
    const double l = run(panel), f = run(empty);
    if (l < 0 || f < 0) {
      state.SkipWithError("a program showed no first frame");
      return;
    }
    landed_s += l;
    floor_s += f;
    state.SetIterationTime(l);
  }
  state.counters["floor_ms"] = benchmark::Counter(floor_s * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = floor_s > 0 ? landed_s / floor_s : 0;
}
BENCHMARK(BM_FirstFrameWithValues)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// CPU, wake-ups and peak memory of a program over a while, read from the kernel.
struct Usage {
  double cpu_s = 0;
  long wakeups = 0;      // voluntary context switches: the times it slept and was woken
  long preemptions = 0;  // involuntary ones: another process took the core
  double peak_mib = 0;
};

// The CPU time (to the kernel's clock tick, threads that ended included) and the peak memory so far; the
// context switches of the threads alive now.
Usage UsageSoFar(pid_t pid) {
  Usage u;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string skip;
  for (int i = 3; i < 14; ++i) fields >> skip;
  long utime = 0, stime = 0;
  fields >> utime >> stime;
  u.cpu_s = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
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
Usage StopAndCount(pid_t pid) {
  ::kill(pid, SIGTERM);
  int status = 0;
  rusage r{};
  ::wait4(pid, &status, 0, &r);
  Usage u;
  u.cpu_s = static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
            static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
  u.wakeups = r.ru_nvcsw;
  u.preemptions = r.ru_nivcsw;
  u.peak_mib = static_cast<double>(r.ru_maxrss) / 1024.0;
  return u;
}

void BM_IdlePanelOnX(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("needs an X server: set DISPLAY (Xvfb will do)");
    return;
  }
  const char* seconds_setting = std::getenv("PRESSIDOR_IDLE_SECONDS");
  const int seconds = seconds_setting && *seconds_setting ? std::atoi(seconds_setting) : 120;
  DemoProject demo;
  const std::vector<std::string> env{demo.StateSetting(), "QT_QPA_PLATFORM=xcb"};
  for (auto _ : state) {
    const Child panel = Start({PRESSIDOR_PANEL_EXE, "--project", demo.Project()}, env);
    const Child empty = Start({PRESSIDOR_EMPTY_QT_EXE}, env);
    ::close(panel.out);
    ::close(empty.out);
    // Past start-up, and past the life of any worker thread that start-up woke (Qt ends them after 30 s idle).
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const Usage p0 = UsageSoFar(panel.pid), e0 = UsageSoFar(empty.pid);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double dt = std::chrono::duration<double>(Clock::now() - t0).count();
    // CPU and memory read while the programs still run: their shutdown is no part of being idle.
    Usage p1 = UsageSoFar(panel.pid), e1 = UsageSoFar(empty.pid);
    p1.wakeups = StopAndCount(panel.pid).wakeups;
    e1.wakeups = StopAndCount(empty.pid).wakeups;
    state.SetIterationTime(dt);
    auto percent = [dt](const Usage& a, const Usage& b) { return (b.cpu_s - a.cpu_s) / dt * 100; };
    auto per_s = [dt](long a, long b) { return static_cast<double>(b - a) / dt; };
    state.counters["cpu_percent"] = percent(p0, p1);
    state.counters["floor_cpu_percent"] = percent(e0, e1);
    state.counters["wakeups_per_s"] = per_s(p0.wakeups, p1.wakeups);
    state.counters["floor_wakeups_per_s"] = per_s(e0.wakeups, e1.wakeups);
    state.counters["preempted_per_s"] = per_s(p0.preemptions, p1.preemptions);
    state.counters["peak_MiB"] = p1.peak_mib;
    state.counters["floor_peak_MiB"] = e1.peak_mib;
    state.counters["cpu_ratio"] = percent(e0, e1) > 0 ? percent(p0, p1) / percent(e0, e1) : 0;
    state.counters["peak_ratio"] = e1.peak_mib > 0 ? p1.peak_mib / e1.peak_mib : 0;
  }
}
BENCHMARK(BM_IdlePanelOnX)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// From nothing to the first page painted in this process: the widget and its children, start-up, the INI
// file, the preset database, the pictures and one render of the whole page.
void BM_StartUpToFirstPaintedPage(benchmark::State& state) {
  Page page({}, false);
  QImage image(1280, 1024, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    page.Build();
    page.widget().render(&image);
    benchmark::DoNotOptimize(image.bits());
  }
  state.counters["peak_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_StartUpToFirstPaintedPage)->Unit(benchmark::kMillisecond)->Apply(bench::Iterate);

// --- The panel program inside this one, for BM_FirstFrameWithValues: it prints when a frame with values on
// the dials has been painted, then ends.

class FirstFrameWithValues : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Paint || seen_) return false;
    const auto* dial = dynamic_cast<QtTacho*>(o);
    if (!dial || !dial->Snapshot().istwert) return false;
    seen_ = true;
    QTimer::singleShot(0, [] {
      std::printf("first_frame_ns %lld\n", NowNs());
      std::fflush(stdout);
      std::_Exit(0);
    });
    return false;
  }

 private:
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
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
