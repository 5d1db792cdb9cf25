#pragma once
// The HMI variables on an MQTT broker, shared by several panels and a gateway to the machines.
//
// Each variable is a retained topic (topic_names.h) carrying {"v": value, "ts": ms, "src": client} (payload.h).
// The service subscribes to a variable on its first read and keeps its value from then on (kept_values.h); it
// never subscribes to the whole prefix, so its cost follows the variables read, not the plant. A value that
// names its source is shown only while it or its source's heartbeat is fresh (protocol.h). Writes go out
// retained at QoS 1 and return once the broker has acknowledged them (write_acks.h); changes of elements go to
// the variable's owner and are confirmed by the variable as it comes back. The network runs on a thread of the
// service's own (broker_connection.h); Read, Write and ChangeElements are for one thread, the user-interface
// thread.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/hmi_variables.h"
#include "platform/mqtt/mqtt_settings.h"

namespace pressidor::mqtt {

struct BrokerConnectionNotice {
  std::string text;
  bool change = false;   // about a change of elements (ChangeElements), whose outcome tells its caller too
  bool failure = false;  // a write that returned before its answer was not taken, or not acknowledged
};

class MqttVariables : public HmiVariables {
 public:
  // Starts connecting at once and keeps reconnecting with back-off; an unreachable broker is no failure here,
  // only reads and writes fail until it is reached.
  explicit MqttVariables(MqttSettings settings);
  // Publishes "offline" on the status topic and disconnects in order (at most about a second).
  ~MqttVariables() override;
  MqttVariables(const MqttVariables&) = delete;
  MqttVariables& operator=(const MqttVariables&) = delete;

  // The kept value. The first read of a name subscribes to it and waits up to the subscribe timeout for the
  // broker's answer. Fails 3146 "not connected" at once while the connection is down; 3146 "not available"
  // when the broker holds no value for it (or deleted it) or did not answer in time; 70 when the broker
  // refuses the subscription (access control); 13 when its last message could not be read.
  Value Read(const std::string& name) override;
  // Publishes retained at QoS 1 and waits for the acknowledgement, then keeps the value (without
  // MqttSettings::writes_wait it returns once sent, keeps the value when it is acknowledged, and a refusal or a
  // missing acknowledgement comes as a failure notice instead of failing here). Fails 3146 at once while
  // not connected (nothing is queued); 3146 when no acknowledgement comes within the write timeout or the
  // connection ends first (the connection is then renewed; the message may still have reached the broker,
  // and TakeNotices tells when it shows that it did); 70 when the broker refuses it (access control); 13 or
  // 6 for a value JSON cannot carry.
  void Write(const std::string& name, const Value& value, std::int16_t& status) override;
  // How a message that nobody waits for goes: acknowledged by the broker (QoS 1), or sent once (QoS 0), lost
  // should its connection fail, for a sample the next one replaces.
  enum class Delivery { Acknowledged, Once };
  // Publishes the value retained and returns at once, without waiting for the acknowledgement and without
  // keeping the value: for a copy kept on the broker that nothing on the screen may wait for. False when it
  // could not be sent (not connected, a value JSON cannot carry, too large).
  bool Post(const std::string& name, const Value& value, Delivery delivery = Delivery::Acknowledged);
  // Sends a request to the variable's owner and returns at once; done once the variable as this service reads
  // it holds every value asked for (at once, when it does already), a conflict or refused as the owner
  // answers, not confirmed after the write timeout, and still watched for ten minutes. Fails 3146 while not
  // connected, 13 or 9 when the kept value is no array or too short, and like Write for a value JSON cannot
  // carry.
  WriteTicket ChangeElements(const std::string& name, const std::vector<ElementChange>& changes) override;
  WriteOutcome Outcome(WriteTicket ticket) override;

  // --- For the owner of variables (a gateway), on a thread of its own.
  // Takes the requests for the variable from now on, on every connection; it is read (and so subscribed) too.
  void Own(const std::string& name);
  struct IncomingRequest {
    std::string name;     // the owned variable
    std::string payload;  // as it came: protocol.h decodes it
  };
  // The next request for an owned variable, in the order they came; nullopt when none came within the wait.
  std::optional<IncomingRequest> NextRequest(std::chrono::milliseconds wait);
  // Publishes an answer on the client's reply topic (QoS 1, not retained) without waiting; false when it could
  // not be sent.
  bool Answer(const std::string& client_id, const std::string& reply);

  // --- For the panels' shared alarms (mqtt_alarm_exchange.h), from the user-interface thread.
  // Subscribes to every alarm topic of the plant from now on, on every connection.
  void WatchAlarms();
  struct AlarmMessage {
    std::string topic, payload;
  };
  struct AlarmMessages {
    std::vector<AlarmMessage> messages;  // oldest first
    bool synced = false;                 // every retained alarm of the current connection is among those taken so far
  };
  AlarmMessages TakeAlarms();
  // Publishes retained at QoS 1 without waiting for the broker; false when it cannot be sent now.
  bool PublishRetained(const std::string& topic, const std::string& payload);
  const std::string& Prefix() const;

  // Waits until connected, with the variables read so far subscribed again; false when the time ran out first.
  bool WaitUntilReady(std::chrono::milliseconds timeout);
  bool IsReady() const;
  // How many times a connection was accepted by the broker so far.
  int Connections() const;
  // How many variables are subscribed (or to be, on the next connection).
  std::size_t Subscriptions() const;
  // Writes that were reported as failed, and changes not confirmed in time, that have since been seen to reach
  // the broker, one sentence each, since the last call; for a host to report. Each is also in the service's log.
  using Notice = BrokerConnectionNotice;
  std::vector<Notice> TakeNotices();
  // The sources of values read so far that have no fresh value now, each with when it was last heard: for a
  // host to name ("gateway-1", "10:41:07"). Actual values that name no source are named by their machine
  // instead (client empty, machine "A"), after the sources.
  struct QuietSource {
    std::string client, since, machine;
  };
  std::vector<QuietSource> QuietSources() const;
  const std::string& ClientId() const;
  bool WritesWait() const;
  const std::string& StatusTopic() const;
  // The broker as a URL, without credentials: "mqtt://HOST:PORT".
  const std::string& Broker() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pressidor::mqtt
