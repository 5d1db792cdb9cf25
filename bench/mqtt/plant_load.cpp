// A plant for the benchmarks, in a process of its own so that its cost is not the panel's.
//
//   mqtt_plant_load fill PORT FIRST COUNT   publishes machines FIRST to FIRST + COUNT - 1 retained and ends
//   mqtt_plant_load run PORT FIRST COUNT    publishes their actual and limit arrays once a second each, until
//                                           SIGTERM

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/mqtt/plant_publisher.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || (std::strcmp(argv[1], "fill") != 0 && std::strcmp(argv[1], "run") != 0)) {
    std::fprintf(stderr, "usage: %s fill|run PORT FIRST COUNT\n", argv[0]);
    return 2;
  }
  const int port = std::atoi(argv[2]), first = std::atoi(argv[3]), count = std::atoi(argv[4]);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  if (std::strcmp(argv[1], "fill") == 0) {
    if (count > 0 && !pressidor::mqtt::testing::PublishPlant(port, first, count)) {
      std::fprintf(stderr, "cannot publish the plant on port %d\n", port);
      return 1;
    }
    return 0;
  }
  pressidor::mqtt::testing::PlantLoad load(port, first, count);
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return 0;
}
