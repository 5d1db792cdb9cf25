#pragma once
// A plant of many machines on a test broker, as a gateway publishes it: each machine's designation, its range
// flags and its three arrays, retained, each naming kPlantSource as its source. One client of libmosquitto's
// own, so that thousands of messages take seconds, not the minutes that a mosquitto_pub per message would.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/value.h"

namespace pressidor::mqtt::testing {

// The source every plant value names: its actual values are fresh only while a client of this id heartbeats
// (PlantLoad does) or for 3 s after they were published.
inline constexpr const char* kPlantSource = "plant";

// The array of a machine's eight gauges holding base, base + 1, ... base + 7.
Value Eight(int base);

// "M" and the machine's number: the designation of plant machine n.
std::string PlantDesignation(int machine);

// Publishes machines first to first + count - 1 retained at QoS 1 and waits for every acknowledgement;
// false when the broker cannot be reached or does not take them all within the time.
bool PublishPlant(int port, int first, int count, const std::string& prefix = "pressidor");

// Publishes the actual and limit arrays of machines first to first + count - 1 once a second each, retained
// at QoS 0, and the heartbeat of kPlantSource, as a running plant does, until stopped.
class PlantLoad {
 public:
  PlantLoad(int port, int first, int count, const std::string& prefix = "pressidor");
  ~PlantLoad();  // stops
  PlantLoad(const PlantLoad&) = delete;
  PlantLoad& operator=(const PlantLoad&) = delete;
  bool Connected() const { return connected_; }
  long Published() const { return published_; }

 private:
  struct Client;
  std::unique_ptr<Client> client_;
  std::atomic<bool> stop_{false}, connected_{false};
  std::atomic<long> published_{0};
  std::thread thread_;
};

}  // namespace pressidor::mqtt::testing
