// A refresh tick (the three arrays of one machine) over the MQTT variables and over the in-process store, one
// write's round trip to the broker's acknowledgement, on loopback; and a panel's service beside plants of 0
// to 10,000 other machines, whose CPU and memory must not grow with them.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/memory/memory_variables.h"
#include "platform/mqtt/mqtt_variables.h"
#include "services/names.h"
#include "tests/mqtt/plant_publisher.h"
#include "tests/mqtt/test_broker.h"

namespace pressidor {
namespace {

using namespace std::chrono_literals;

using mqtt::testing::Eight;

const std::string kMachine = "A";

void Fill(HmiVariables& v) {
  std::int16_t status = 0;
  v.Write(names::ActualArray(kMachine), Eight(600), status);
  v.Write(names::LimitArray(kMachine), Eight(850), status);
  v.Write(names::SetpointArray(kMachine), Eight(590), status);
}

void Tick(HmiVariables& v) {
  benchmark::DoNotOptimize(v.Read(names::ActualArray(kMachine)));
  benchmark::DoNotOptimize(v.Read(names::LimitArray(kMachine)));
  benchmark::DoNotOptimize(v.Read(names::SetpointArray(kMachine)));
}

// One broker and one connected service for the whole run.
struct Broker {
  mqtt::testing::TestBroker broker;
  std::unique_ptr<mqtt::MqttVariables> service;
  std::string error;

  Broker() {
    if (const auto missing = mqtt::testing::MissingTools(); !missing.empty()) {
      error = "mosquitto is not installed: " + missing;
      return;
    }
    if (!broker.Start()) {
      error = "mosquitto did not start";
      return;
    }
    mqtt::MqttSettings s;
    mqtt::ApplyUrl(s, broker.Url());
    s.source = true;  // its heartbeat keeps the actual values it wrote fresh for the whole run
    service = std::make_unique<mqtt::MqttVariables>(s);
    if (!service->WaitUntilReady(5s)) error = "not connected to the broker";
  }
};

Broker& Shared() {
  static Broker b;
  return b;
}

void BM_RefreshTick_Memory(benchmark::State& state) {
  MemoryVariables v;
  v.Define(names::ActualArray(kMachine), Eight(0));
  v.Define(names::LimitArray(kMachine), Eight(0));
  v.Define(names::SetpointArray(kMachine), Eight(0));
  Fill(v);
  for (auto _ : state) Tick(v);
}
BENCHMARK(BM_RefreshTick_Memory);

void BM_RefreshTick_Mqtt(benchmark::State& state) {
  Broker& b = Shared();
  if (!b.error.empty()) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  Fill(*b.service);
  for (auto _ : state) Tick(*b.service);
}
BENCHMARK(BM_RefreshTick_Mqtt);

void BM_WriteRoundTrip_Mqtt(benchmark::State& state) {
  Broker& b = Shared();
  if (!b.error.empty()) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  std::int16_t status = 0;
  int n = 0;
  for (auto _ : state) b.service->Write(names::SetpointArray(kMachine), Eight(n++ % 100), status);
}
BENCHMARK(BM_WriteRoundTrip_Mqtt)->Unit(benchmark::kMicrosecond);

double HeapMiB() { return static_cast<double>(mallinfo2().uordblks) / (1024 * 1024); }

// Another process's CPU time so far (user and system) in seconds.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; fields >> field && i <= 15; ++i)
    if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A process's resident memory in MiB: this one's, or another's named by its pid.
double ResidentMiB(const std::string& process = "self") {
  std::ifstream status("/proc/" + process + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

// A panel beside a plant of N other machines, each publishing its actual and limit arrays once a second (as a
// gateway does), all of them retained. One iteration is one second of the panel's life: its page's refresh
// tick, then idle. CPU is the process's: the service's network thread and the tick. The plant and the broker
// run in processes of their own; the broker at its default limits.
void BM_PanelBesidePlant(benchmark::State& state) {
  const int others = static_cast<int>(state.range(0));
  if (const auto missing = mqtt::testing::MissingTools(); !missing.empty()) {
    state.SkipWithError(("mosquitto is not installed: " + missing).c_str());
    return;
  }
  mqtt::testing::TestBroker broker;
  if (!broker.Start()) {
    state.SkipWithError("mosquitto did not start");
    return;
  }
  const std::string port = std::to_string(broker.Port());
  // Machine 1 is the panel's; 2 to N + 1 are the others.
  const auto fill =
      mqtt::testing::RunProgram({PRESSIDOR_PLANT_LOAD, "fill", port, "1", std::to_string(others + 1)}, 300s);
  if (fill.exit_code != 0) {
    state.SkipWithError("the plant could not be published");
    return;
  }
  mqtt::testing::ChildProcess plant({PRESSIDOR_PLANT_LOAD, "run", port, "1", std::to_string(others + 1)});

  mqtt::MqttSettings s;
  mqtt::ApplyUrl(s, broker.Url());
  const auto start = std::chrono::steady_clock::now();
  mqtt::MqttVariables panel(s);
  if (!panel.WaitUntilReady(10s)) {
    state.SkipWithError("the panel's service did not become ready");
    return;
  }
  // What the page reads at start-up, then on every tick.
  const std::string m = mqtt::testing::PlantDesignation(1);
  std::vector<std::string> startup{names::kMaschinenanzahl, names::Maschinenbez(1), names::kAufloesung};
  for (int i = 1; i <= 8; ++i) startup.push_back(names::NegativeRangeFlag(1, i));
  for (const auto& name : startup) {
    try {
      benchmark::DoNotOptimize(panel.Read(name));
    } catch (const Failure&) {
    }
  }
  const std::vector<std::string> tick{names::ActualArray(m), names::LimitArray(m), names::SetpointArray(m)};
  // Until the plant's first heartbeat has come, its values have nobody to vouch for them.
  const auto readable = [&] {
    try {
      for (const auto& name : tick) benchmark::DoNotOptimize(panel.Read(name));
      return true;
    } catch (const Failure&) {
      return false;
    }
  };
  if (!mqtt::testing::Eventually(readable, 30s)) {
    state.SkipWithError("the plant's values did not become readable");
    return;
  }
  const double ready_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

  auto next = std::chrono::steady_clock::now();
  const double broker_cpu_before = ProcessCpuSeconds(broker.Pid());
  for (auto _ : state) {
    for (const auto& name : tick) benchmark::DoNotOptimize(panel.Read(name));
    next += 1s;
    std::this_thread::sleep_until(next);
  }
  const double seconds = static_cast<double>(state.iterations());
  state.counters["machines"] = others;
  state.counters["broker_cpu_%"] = (ProcessCpuSeconds(broker.Pid()) - broker_cpu_before) / seconds * 100;
  state.counters["broker_rss_MiB"] = ResidentMiB(std::to_string(broker.Pid()));
  state.counters["ready_ms"] = ready_ms;
  state.counters["rss_MiB"] = ResidentMiB();
  state.counters["heap_MiB"] = HeapMiB();
  state.counters["subscribed"] = static_cast<double>(panel.Subscriptions());
}
BENCHMARK(BM_PanelBesidePlant)
    ->Arg(0)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(20)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pressidor

BENCHMARK_MAIN();
