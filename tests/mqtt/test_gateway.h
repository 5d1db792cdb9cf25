#pragma once
// The gateway's side of the write protocol in a test: a client of its own that owns variables and serves the
// requests for them on a thread of its own, as pressidor-mqtt simulate does, until it goes.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/mqtt/mqtt_variables.h"
#include "platform/mqtt/variable_owner.h"

namespace pressidor::mqtt::testing {

class TestGateway {
 public:
  // Connects (waiting up to 5 s) and owns the variables.
  TestGateway(MqttSettings settings, const std::vector<std::string>& owned);
  // Stops serving and says "offline" in order.
  ~TestGateway();
  TestGateway(const TestGateway&) = delete;
  TestGateway& operator=(const TestGateway&) = delete;

  bool Ready() const { return ready_; }
  MqttVariables& Service() { return *service_; }

 private:
  std::unique_ptr<MqttVariables> service_;
  std::unique_ptr<VariableOwner> owner_;
  bool ready_ = false;
  std::atomic<bool> stop_{false};
  std::thread serving_;
};

}  // namespace pressidor::mqtt::testing
