#pragma once
// The main of a benchmark binary whose work shows Qt widgets: offscreen unless the environment names a platform.

#include <benchmark/benchmark.h>

#include <QApplication>

namespace pressidor::bench {

inline int RunQtBenchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace pressidor::bench
