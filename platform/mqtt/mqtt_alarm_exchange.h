#pragma once
// The panels' shared alarms on the broker: one retained topic per gauge alarm, PREFIX + "/alarm/" + MACHINE +
// "/" + GAUGE, the machine's designation as one level encoded as variable names are (topic_names.h), at QoS 1.
// Every panel subscribes to all of them; a message it sent comes back to it like any other.

#include "platform/alarm_exchange.h"
#include "platform/mqtt/mqtt_variables.h"

namespace pressidor::mqtt {

class MqttAlarmExchange : public AlarmExchange {
 public:
  // Subscribes at once, and on every later connection; the variables must outlive the exchange.
  explicit MqttAlarmExchange(MqttVariables& variables);

  // Fails 3146 while not connected.
  void Publish(const std::string& machine, int gauge, const std::string& payload) override;
  AlarmInbox Take() override;
  // The client id.
  std::string Publisher() override;

 private:
  MqttVariables& variables_;
};

}  // namespace pressidor::mqtt
