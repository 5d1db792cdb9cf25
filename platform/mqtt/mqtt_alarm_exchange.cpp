/*
 * Carries gauge alarms between the AlarmExchange interface and the connection held by an
 * MqttVariables. Sending turns machine and gauge into a retained topic; taking drains the messages
 * gathered since the last call and turns their topics back into machine and gauge.
 */
#include "platform/mqtt/mqtt_alarm_exchange.h"

#include "platform/failure.h"
#include "platform/mqtt/broker_connection.h"
#include "platform/mqtt/topic_names.h"

namespace pressidor::mqtt {

MqttAlarmExchange::MqttAlarmExchange(MqttVariables& variables) : variables_(variables) { variables_.WatchAlarms(); }

void MqttAlarmExchange::Publish(const std::string& machine, int gauge, const std::string& payload) {
  const std::string topic = AlarmTopic(variables_.Prefix(), machine, gauge);
  if (!variables_.PublishRetained(topic, payload))
    Fail(ErrorNumber::NotAvailable,
         "Alarm message on '" + topic + "' not sent: not connected to broker " + variables_.Broker(), kVariablesSource);
}

AlarmInbox MqttAlarmExchange::Take() {
  MqttVariables::AlarmMessages taken = variables_.TakeAlarms();
  AlarmInbox inbox;
  inbox.synced = taken.synced;
  inbox.notes.reserve(taken.messages.size());
  for (auto& m : taken.messages) {
    AlarmNote note;
    // A topic that does not parse still yields a note, with machine and gauge left at their
    // defaults. The names are read first because the topic is moved out below.
    if (const auto names = AlarmTopicNames(variables_.Prefix(), m.topic)) {
      note.machine = names->machine;
      note.gauge = names->gauge;
    }
    note.topic = std::move(m.topic);
    note.payload = std::move(m.payload);
    inbox.notes.push_back(std::move(note));
  }
  return inbox;
}

std::string MqttAlarmExchange::Publisher() { return variables_.ClientId(); }

}  // namespace pressidor::mqtt
