// The page's two costs that matter on a panel: one refresh tick with the repaint of the four dials, and
// start-up to the first painted page. Peak memory is the process's maximum resident set (getrusage).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <chrono>

#include "platform/qt/qt_tacho.h"
#include "tests/qt/page_fixture.h"

namespace pressidor::qt {
namespace {

using fixtures::Page;

double PeakResidentMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

// Each tick brings new actual values, so every dial moves and repaints.
void BM_RefreshTickWithFourDials(benchmark::State& state) {
  Page page;
  std::array<QtTacho*, 4> dials{};
  for (int k = 1; k <= 4; ++k)
    dials[static_cast<std::size_t>(k - 1)] = page.widget().Find<QtTacho>("Tacho(" + std::to_string(k) + ")");
  QImage image(dials[0]->size(), QImage::Format_ARGB32_Premultiplied);
  std::int16_t v = 0;
  for (auto _ : state) {
    v = static_cast<std::int16_t>((v + 7) % 1000);
    page.variables().Update(names::ActualArray(Page::kMachine), [v](Value& a) {
      for (int i = 0; i < 8; ++i) a.At(i) = Value::Integer(static_cast<std::int16_t>((v + 100 * i) % 1000));
    });
    page.widget().Component().Raise(EventKind::Timer_Timer);
    for (QtTacho* d : dials) d->render(&image);
    benchmark::DoNotOptimize(image.bits());
  }
  state.counters["peak_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_RefreshTickWithFourDials)->Unit(benchmark::kMicrosecond);

// The tick alone, without painting: what the component and the variable store cost.
void BM_RefreshTickWithoutPaint(benchmark::State& state) {
  Page page;
  for (auto _ : state) page.widget().Component().Timer_Timer();
}
BENCHMARK(BM_RefreshTickWithoutPaint)->Unit(benchmark::kMicrosecond);

// From nothing to the first page painted: the widget and its thirty children, start-up, the INI file,
// the preset database, the pictures and one render of the whole page.
void BM_StartUpToFirstPaintedPage(benchmark::State& state) {
  Page page({}, false);
  QImage image(1280, 1024, QImage::Format_ARGB32_Premultiplied);
  // The process's first page also loads fonts and image plugins; later ones find them ready.
  static const double cold_ms = [&] {
    const auto t0 = std::chrono::steady_clock::now();
    page.Build();
    page.widget().render(&image);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }();
  state.counters["first_in_process_ms"] = cold_ms;
  for (auto _ : state) {
    page.Build();
    page.widget().render(&image);
    benchmark::DoNotOptimize(image.bits());
  }
  state.counters["peak_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_StartUpToFirstPaintedPage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pressidor::qt

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
