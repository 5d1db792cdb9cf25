#pragma once
// The HMI variables on an MQTT broker, shared by several panels and a gateway to the machines.
//
// Each variable is a retained topic (topic_names.h) carrying {"v": value, "ts": ms} (payload.h). The service
// keeps the last value of every variable it has heard; reads answer from there. Writes go out retained at
// QoS 1 and return once the broker has acknowledged them. The network runs on a thread of the service's own;
// Read and Write are for one thread, the user-interface thread, and only guard the kept values against it.

#include <chrono>
#include <memory>
#include <string>

#include "platform/hmi_variables.h"
#include "platform/mqtt/mqtt_settings.h"

namespace pressidor::mqtt {

class MqttVariables : public HmiVariables {
 public:
  // Starts connecting at once and keeps reconnecting with back-off; an unreachable broker is no failure here,
  // only reads and writes fail until it is reached.
  explicit MqttVariables(MqttSettings settings);
  // Publishes "offline" on the status topic and disconnects in order (at most about a second).
  ~MqttVariables() override;
  MqttVariables(const MqttVariables&) = delete;
  MqttVariables& operator=(const MqttVariables&) = delete;

  // The kept value; fails 3146 "not connected" while the connection is down or not yet filled with the
  // retained values, 3146 "not available" for a name never heard of (or deleted on the broker), 13 when the
  // last message of the variable could not be read.
  Value Read(const std::string& name) override;
  // Publishes retained at QoS 1 and waits for the acknowledgement, then keeps the value. Fails 3146 at once while
  // not connected (nothing is queued), 3146 when no acknowledgement comes within the write timeout (the
  // connection is then renewed, so that the message cannot go out later), 70 when the broker refuses it (access
  // control), 13 or 6 for a value JSON cannot carry.
  void Write(const std::string& name, const Value& value, std::int16_t& status) override;

  // Waits until connected and filled with the retained values; false when the time ran out first.
  bool WaitUntilReady(std::chrono::milliseconds timeout);
  bool IsReady() const;
  // How many times a connection was accepted by the broker so far.
  int Connections() const;
  const std::string& ClientId() const;
  const std::string& StatusTopic() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pressidor::mqtt
