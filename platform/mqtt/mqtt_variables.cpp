/*
 * Serves reads and writes of HMI variables over one broker connection whose state, guarded by the
 * mutex m, is shared with the network side. A read registers the name, looks up its kept entry
 * and, if that is still waiting for an answer, sends the outstanding subscriptions and sleeps on
 * cv. A write encodes the value, publishes it and sleeps on the same cv until its ticket has an
 * outcome. The generation number tells both whether the connection they started on is still the
 * current one. Failures leave as errors raised by Fail, not as return values.
 */
#include "platform/mqtt/mqtt_variables.h"

#include <spdlog/spdlog.h>

#include "platform/mqtt/broker_connection.h"
#include "platform/mqtt/mosquitto_library.h"
#include "platform/mqtt/payload.h"
#include "platform/mqtt/topic_names.h"

namespace pressidor::mqtt {

namespace {

using Clock = BrokerConnection::Clock;
constexpr const char* kSource = kVariablesSource;

}  // namespace

struct MqttVariables::Impl : BrokerConnection {
  using BrokerConnection::BrokerConnection;

  [[noreturn]] void WriteRefused(const std::string& name, int reason) const {
    Fail(ErrorNumber::PermissionDenied,
         "Write of HMI variable '" + name + "' refused by broker " + broker + ": " + Mosquitto().reason_string(reason),
         kSource);
  }

  // The name's topic; fails for a name too long to have one.
  std::string Topic(const std::string& name) const {
    // The limit applies to the finished topic, prefix and escapes included. An escaped byte takes
    // three, so a name of 30000 slashes needs 90000 bytes and fails although the name itself is
    // shorter than the limit.
    std::string topic = VariableTopic(s.prefix, name);
    if (topic.size() > kMaxTopicBytes)
      Fail(ErrorNumber::NotAvailable, "HMI variable name too long for a topic: '" + name.substr(0, 80) + "...'",
           kSource);
    return topic;
  }
};

MqttVariables::MqttVariables(MqttSettings settings) : impl_(std::make_unique<Impl>(std::move(settings))) {
  // Started only once Impl is completely built, because other threads may use its members from
  // here on.
  impl_->Start();
}

// Stop runs while Impl is still whole; unique_ptr destroys it only after this body.
MqttVariables::~MqttVariables() { impl_->Stop(); }

Value MqttVariables::Read(const std::string& name) {
  Impl& d = *impl_;
  std::unique_lock lock(d.m);
  // Once per name, not on every read: a name is wanted only after its topic passed.
  if (!d.kept.Wanted(name)) d.Topic(name);
  d.kept.Want(name);  // also while not connected: the next connection subscribes it
  if (!d.accepted) d.NotConnected();
  auto found = d.kept.Find(name);
  // A broker that left the last chunk unanswered for that long will not answer this one in time either: one
  // wait is enough, not one per variable of a page's start-up.
  if (found.state == KeptValues::State::Waiting && !d.Stalled(d.s.subscribe_timeout)) {
    // Remembered under the lock, because a connection can end and be replaced during the wait.
    // accepted would then be true again, and only the changed number shows that the answer waited
    // for belonged to the earlier connection.
    const std::uint64_t generation = d.generation;
    // Fixed before the send, so the time spent in SendChunk counts towards the timeout.
    const auto deadline = Clock::now() + d.s.subscribe_timeout;
    // The state can change while m is released, so the predicate below looks at everything afresh
    // instead of relying on found.
    lock.unlock();
    d.SendChunk();
    lock.lock();
    d.cv.wait_until(lock, deadline, [&] {
      return !d.accepted || d.generation != generation || d.kept.Find(name).state != KeptValues::State::Waiting;
    });
    // A connection that ended after the wait was up did not cut it short: the broker left it unanswered.
    if (!d.accepted || d.generation != generation) {
      // With a timeout of 1000 ms, a connection lost after 300 ms is reported as not connected; if
      // the loss is seen only at 1000 ms or later, the blank result goes on to the switch.
      if (Clock::now() < deadline) d.NotConnected();
      found = {};
    } else {
      found = d.kept.Find(name);
    }
  }
  // The cases need no break because Fail does not return. The call after the switch catches a
  // state that none of them names.
  switch (found.state) {
    case KeptValues::State::Kept: return found.value;
    case KeptValues::State::Waiting:
      Fail(ErrorNumber::NotAvailable,
           "HMI variable '" + name + "' not available: broker " + d.broker +
               " did not answer its subscription within " + std::to_string(d.s.subscribe_timeout.count()) + " ms",
           kSource);
    case KeptValues::State::Missing:
      Fail(ErrorNumber::NotAvailable, "HMI variable '" + name + "' not available", kSource);
    case KeptValues::State::Unreadable:
      Fail(ErrorNumber::TypeMismatch, "HMI variable '" + name + "' has an unreadable value: " + found.why, kSource);
    case KeptValues::State::Refused:
      Fail(ErrorNumber::PermissionDenied,
           "Subscription to HMI variable '" + name + "' refused by broker " + d.broker + ": " +
               Mosquitto().reason_string(found.reason),
           kSource);
  }
  Fail(ErrorNumber::InternalError, "HMI variable '" + name + "' in an unknown state", kSource);
}

void MqttVariables::Write(const std::string& name, const Value& value, std::int16_t& /*status*/) {
  Impl& d = *impl_;
  // Topic and payload are made before any lock is taken, so a name or value that cannot be sent
  // fails before the connection is touched, even while it is down.
  const std::string topic = d.Topic(name);
  const std::string payload = EncodePayload(value, NowMs());
  // The limit is 1048576 bytes, which also keeps the size within the int that publish takes.
  if (payload.size() > kMaxPayloadBytes)
    Fail(ErrorNumber::Overflow, "Value of HMI variable '" + name + "' too large for a message", kSource);

  int mid = 0, rc = MOSQ_ERR_NO_CONN;
  std::uint64_t my_generation = 0;
  {
    // Lock order is client_mutex, then m. Taking client_mutex while holding m elsewhere could
    // deadlock with this. m is held only for the check, while client_mutex covers the check and
    // the publish together.
    std::lock_guard cl(d.client_mutex);
    {
      std::lock_guard lock(d.m);
      if (!d.accepted || !d.client) d.NotConnected();
      my_generation = d.generation;
    }
    // Success here means only that the library accepted the message; the broker's answer comes
    // later and is matched through mid. The last argument makes the message retained.
    rc = Mosquitto().publish(d.client, &mid, topic.c_str(), static_cast<int>(payload.size()), payload.data(), kQos,
                             true);
  }
  if (rc != MOSQ_ERR_SUCCESS)
    Fail(ErrorNumber::NotAvailable, "Write of HMI variable '" + name + "' failed: " + Mosquitto().strerror(rc),
         kSource);

  const std::string may_arrive = "; it may still have reached the broker, and a later notice says so when that shows";
  std::unique_lock lock(d.m);
  // The connection may have ended between the publish and this lock. No acknowledgement can then
  // be expected for mid, so the payload is noted as unconfirmed instead of being waited for.
  if (d.generation != my_generation || !d.accepted) {
    d.acks.Unconfirmed(name, payload, Clock::now());
    Fail(ErrorNumber::NotAvailable,
         "Write of HMI variable '" + name + "' failed: connection to " + d.broker + " lost" + may_arrive, kSource);
  }
  const WriteAcks::Ticket ticket = d.acks.Sent(mid, name, payload);
  // The return value is not needed: an outcome still Pending after this means that the time ran
  // out.
  d.cv.wait_for(lock, d.s.write_timeout, [&] { return d.acks.Find(ticket).outcome != WriteAcks::Outcome::Pending; });
  const WriteAcks::Result result = d.acks.Find(ticket);
  // result is a copy, so it stays usable once the ticket is forgotten.
  d.acks.Forget(ticket, Clock::now());
  switch (result.outcome) {
    case WriteAcks::Outcome::Taken:
      // Reached only after the acknowledgement, so a failed write does not put its value among the
      // kept ones here.
      d.kept.KeepWritten(name, value, result.as_of);
      d.acks.Superseded(name);
      return;
    case WriteAcks::Outcome::Refused: d.WriteRefused(name, result.reason);
    case WriteAcks::Outcome::Lost:
      Fail(ErrorNumber::NotAvailable,
           "Write of HMI variable '" + name + "' failed: connection to " + d.broker +
               " lost before the acknowledgement" + may_arrive,
           kSource);
    case WriteAcks::Outcome::Pending: break;
  }
  // Until a fresh connection has refilled the values nobody can tell whether the broker took it.
  d.Renew();
  spdlog::warn("MQTT variables: write of '{}' not acknowledged by {} within {} ms; renewing the connection", name,
               d.broker, d.s.write_timeout.count());
  Fail(ErrorNumber::NotAvailable,
       "Write of HMI variable '" + name + "' not acknowledged by broker " + d.broker + " within " +
           std::to_string(d.s.write_timeout.count()) + " ms" + may_arrive,
       kSource);
}

bool MqttVariables::WaitUntilReady(std::chrono::milliseconds timeout) {
  std::unique_lock lock(impl_->m);
  // Returns the predicate's last result, so a timeout of zero simply reports the present state.
  return impl_->cv.wait_for(lock, timeout, [&] { return impl_->Ready(); });
}

bool MqttVariables::IsReady() const {
  std::lock_guard lock(impl_->m);
  return impl_->Ready();
}

int MqttVariables::Connections() const {
  std::lock_guard lock(impl_->m);
  return impl_->connections;
}

std::size_t MqttVariables::Subscriptions() const {
  std::lock_guard lock(impl_->m);
  return impl_->kept.Size();
}

std::vector<std::string> MqttVariables::TakeNotices() {
  std::lock_guard lock(impl_->m);
  // Handing over the list and emptying it under one lock gives each notice to exactly one caller.
  return std::exchange(impl_->notices, {});
}

// These three return references into impl_, valid only as long as this object. They take no lock,
// so the strings must not change while other threads run.
const std::string& MqttVariables::ClientId() const { return impl_->s.client_id; }
const std::string& MqttVariables::StatusTopic() const { return impl_->status_topic; }
const std::string& MqttVariables::Broker() const { return impl_->broker; }

}  // namespace pressidor::mqtt
