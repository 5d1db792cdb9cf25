/*
 * Connects, claims the variables, then starts a serving thread, which the destructor joins before
 * the owner and service go.
 */
#include "tests/mqtt/test_gateway.h"

namespace pressidor::mqtt::testing {

TestGateway::TestGateway(MqttSettings settings, const std::vector<std::string>& owned) {
  settings.source = true;
  service_ = std::make_unique<MqttVariables>(settings);
  ready_ = service_->WaitUntilReady(std::chrono::seconds(5));
  owner_ = std::make_unique<VariableOwner>(*service_);
  for (const auto& name : owned) owner_->Own(name);
  serving_ = std::thread([this] {
    while (!stop_) owner_->Serve(std::chrono::milliseconds(50));
  });
}

TestGateway::~TestGateway() {
  // The loop reads the flag only between Serve calls, hence their short timeout.
  stop_ = true;
  serving_.join();
}

}  // namespace pressidor::mqtt::testing
