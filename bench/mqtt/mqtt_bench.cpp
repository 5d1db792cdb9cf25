// A refresh tick (the three arrays of one machine) over the MQTT variables and over the in-process store, and
// one write's round trip to the broker's acknowledgement, on loopback.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/memory/memory_variables.h"
#include "platform/mqtt/mqtt_variables.h"
#include "services/names.h"
#include "tests/mqtt/test_broker.h"

namespace pressidor {
namespace {

using namespace std::chrono_literals;

Value Eight(int base) {
  std::vector<Value> v;
  for (int g = 0; g < 8; ++g) v.push_back(Value::Integer(static_cast<std::int16_t>(base + g)));
  return Value::Array(std::move(v));
}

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

}  // namespace
}  // namespace pressidor

BENCHMARK_MAIN();
