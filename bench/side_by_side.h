#pragma once
// A figure beside its floor in one run: each iteration times the landed code and then the bare program doing
// the same work, so that a busy machine slows both alike. The landed time is the benchmark's time; the
// counters give the floor's time and the ratio of the two.
//
// PRESSIDOR_BENCH_ITERATIONS=N runs every benchmark of the binary for exactly N iterations, so that callgrind
// can give instructions per call: collect one side only with --toggle-collect='NAMESPACE::LandedX*' (or the
// floor's function) and divide by N.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace pressidor::bench {

template <class Landed, class Floor>
void SideBySide(benchmark::State& state, Landed landed, Floor floor) {
  using Clock = std::chrono::steady_clock;
  double landed_s = 0, floor_s = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    landed();
    const auto t1 = Clock::now();
    floor();
    const auto t2 = Clock::now();
    const double l = std::chrono::duration<double>(t1 - t0).count();
    landed_s += l;
    floor_s += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(l);
  }
  state.counters["floor_us"] = benchmark::Counter(floor_s * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = floor_s > 0 ? landed_s / floor_s : 0;
}

// The iteration count PRESSIDOR_BENCH_ITERATIONS asks for; 0 when it is not set.
inline benchmark::IterationCount FixedIterations() {
  const char* n = std::getenv("PRESSIDOR_BENCH_ITERATIONS");
  return n && *n ? std::stoll(n) : 0;
}

// For a benchmark's registration: a fixed iteration count when one is asked for.
inline void Iterate(benchmark::internal::Benchmark* b) {
  if (const auto n = FixedIterations(); n > 0) b->Iterations(n);
}

}  // namespace pressidor::bench
