#pragma once
// The owner's side of the write protocol (protocol.h, docs/mqtt.md "Changing values"): the one client that
// publishes a variable takes the other clients' requests to change its elements, one at a time in the order
// they came, applies each to the value it holds whole or not at all, publishes the variable and answers. So two
// panels that accept different gauges of one array at the same moment both stand.

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "platform/mqtt/mqtt_variables.h"

namespace pressidor::mqtt {

class VariableOwner {
 public:
  // The service must outlive the owner. Give it MqttSettings::source, so that what it publishes names it, and
  // leave it MqttSettings::writes_wait: each request is applied to the value its own last publish left.
  explicit VariableOwner(MqttVariables& service) : service_(service) {}

  // Owns the variable from now on; a request is applied to its value as the service reads it. Fails 5 for a
  // service whose writes do not wait.
  void Own(const std::string& name);
  // Serves the requests that have come, waiting up to `wait` for the first; how many it served. Never fails: a
  // request it cannot apply is answered "refused", one it cannot even read is logged and dropped.
  int Serve(std::chrono::milliseconds wait);

 private:
  void ServeOne(const MqttVariables::IncomingRequest& incoming);

  struct Owned {
    std::vector<std::string> by;  // who set each element through this owner
    Value published;              // the value this owner last published
  };
  MqttVariables& service_;
  std::map<std::string, Owned> by_;
};

}  // namespace pressidor::mqtt
