#include "platform/mqtt/mqtt_variables.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/element_changes.h"
#include "platform/mqtt/broker_connection.h"
#include "platform/mqtt/mosquitto_library.h"
#include "platform/mqtt/payload.h"
#include "platform/mqtt/protocol.h"
#include "platform/mqtt/topic_names.h"
#include "services/names.h"

namespace pressidor::mqtt {

namespace {

using Clock = BrokerConnection::Clock;
constexpr const char* kSource = kVariablesSource;

}  // namespace

struct MqttVariables::Impl : BrokerConnection {
  using BrokerConnection::BrokerConnection;

  // Publishes without waiting; false when it cannot be sent now. At QoS 0 too the library reports the message as
  // sent: its id is the service's own, nobody's write.
  bool Send(const std::string& topic, const std::string& payload, int qos, bool retain) {
    std::lock_guard cl(client_mutex);
    {
      std::lock_guard lock(m);
      if (!accepted || !client) return false;
    }
    int mid = 0;
    if (Mosquitto().publish(client, &mid, topic.c_str(), static_cast<int>(payload.size()), payload.data(), qos,
                            retain) != MOSQ_ERR_SUCCESS)
      return false;
    std::lock_guard lock(m);
    acks.Own(mid);
    return true;
  }

  [[noreturn]] void WriteRefused(const std::string& name, int reason) const {
    Fail(ErrorNumber::PermissionDenied,
         "Write of HMI variable '" + name + "' refused by broker " + broker + ": " + Mosquitto().reason_string(reason),
         kSource);
  }

  // The name's topic; fails for a name too long to have one, or one that would stand for another topic.
  std::string Topic(const std::string& name) const {
    if (!name.empty() && name[0] == '\0')
      Fail(ErrorNumber::NotAvailable, "An HMI variable name cannot start with a NUL byte", kSource);
    std::string topic = VariableTopic(s.prefix, name);
    if (topic.size() > kMaxTopicBytes)
      Fail(ErrorNumber::NotAvailable, "HMI variable name too long for a topic: '" + name.substr(0, 80) + "...'",
           kSource);
    return topic;
  }

  // Whether a kept value may be shown as live: a parameter (no source, no process value) always; otherwise
  // while it or its source's heartbeat is younger than kFreshFor. Fails saying which source went quiet and
  // since when. A process value that names no source has nobody to vouch for it once it is old: its publisher
  // may have stopped with the broker still up.
  void CheckFresh(const std::string& name, const KeptValues::Lookup& found) const {
    if (found.source.empty() && !IsProcessValue(name)) return;
    const auto now = Clock::now();
    if (now - found.as_of <= kFreshFor) return;
    const auto it = found.source.empty() ? sources.end() : sources.find(found.source);
    if (it != sources.end() && it->second.online && now - it->second.as_of <= kFreshFor) return;
    Fail(ErrorNumber::NotAvailable, "HMI variable '" + name + "' has no fresh value: " + Quiet(found), kSource);
  }

  // "source 'gw' quiet since 10:41:07", "offline since", "not heard", "no source named".
  std::string Quiet(const KeptValues::Lookup& found) const {
    if (found.source.empty()) return "no source named, value from " + TimeOfDay(found.as_of);
    const auto it = sources.find(found.source);
    if (it == sources.end() || !it->second.heard)
      return "source '" + found.source + "' not heard, value from " + TimeOfDay(found.as_of);
    const auto last = std::max(found.as_of, it->second.as_of);
    return "source '" + found.source + "' " + (it->second.online ? "quiet" : "offline") + " since " + TimeOfDay(last);
  }

  bool SourceAnswered(const KeptValues::Lookup& found) const {
    return found.source.empty() || kept.Find(StatusKey(found.source)).state != KeptValues::State::Waiting;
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
  // A value that names its source waits for the source's status too: without it its age cannot be judged.
  if ((found.state == KeptValues::State::Waiting || !d.SourceAnswered(found)) && !d.Stalled(d.s.subscribe_timeout)) {
    const std::uint64_t generation = d.generation;
    const auto deadline = Clock::now() + d.s.subscribe_timeout;
    auto answered = [&] {
      const auto now_found = d.kept.Find(name);
      return now_found.state != KeptValues::State::Waiting && d.SourceAnswered(now_found);
    };
    while (true) {
      lock.unlock();
      d.SendChunk();
      lock.lock();
      // The source's status may become wanted meanwhile, and then needs a chunk of its own.
      const bool over = !d.cv.wait_until(lock, deadline, [&] {
        return !d.accepted || d.generation != generation || answered() || (!d.Awaiting() && d.kept.HasUnsent());
      });
      if (over || !d.accepted || d.generation != generation || answered()) break;
      if (!d.Awaiting() && !d.kept.HasUnsent()) break;
    }
    // A connection that ended after the wait was up did not cut it short: the broker left it unanswered.
    if (!d.accepted || d.generation != generation) {
      if (Clock::now() < deadline) d.NotConnected();
      found = {};
    } else {
      found = d.kept.Find(name);
    }
  }
  switch (found.state) {
    case KeptValues::State::Kept: d.CheckFresh(name, found); return found.value;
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
  const std::string topic = d.Topic(name);
  const std::string payload = EncodePayload(value, NowMs(), d.s.source ? d.s.client_id : "");
  if (payload.size() > kMaxPayloadBytes)
    Fail(ErrorNumber::Overflow, "Value of HMI variable '" + name + "' too large for a message", kSource);

  int mid = 0, rc = MOSQ_ERR_NO_CONN;
  std::uint64_t my_generation = 0;
  {
    std::lock_guard cl(d.client_mutex);
    {
      std::lock_guard lock(d.m);
      if (!d.accepted || !d.client) d.NotConnected();
      my_generation = d.generation;
    }
    rc = Mosquitto().publish(d.client, &mid, topic.c_str(), static_cast<int>(payload.size()), payload.data(), kQos,
                             true);
  }
  if (rc != MOSQ_ERR_SUCCESS)
    Fail(ErrorNumber::NotAvailable, "Write of HMI variable '" + name + "' failed: " + Mosquitto().strerror(rc),
         kSource);

  const std::string may_arrive = "; it may still have reached the broker, and a later notice says so when that shows";
  std::unique_lock lock(d.m);
  if (d.generation != my_generation || !d.accepted) {
    d.acks.Unconfirmed(name, payload, Clock::now());
    Fail(ErrorNumber::NotAvailable,
         "Write of HMI variable '" + name + "' failed: connection to " + d.broker + " lost" + may_arrive, kSource);
  }
  const WriteAcks::Ticket ticket = d.acks.Sent(mid, name, payload);
  if (!d.s.writes_wait) {
    // Watched from here on by the network thread: kept once acknowledged, a notice if it is not.
    d.unanswered[ticket] = {name, value, Clock::now() + d.s.write_timeout};
    d.SettleUnanswered(Clock::now());
    return;
  }
  d.cv.wait_for(lock, d.s.write_timeout, [&] { return d.acks.Find(ticket).outcome != WriteAcks::Outcome::Pending; });
  const WriteAcks::Result result = d.acks.Find(ticket);
  d.acks.Forget(ticket, Clock::now());
  switch (result.outcome) {
    case WriteAcks::Outcome::Taken:
      d.KeepWritten(name, value, result.as_of);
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

WriteTicket MqttVariables::ChangeElements(const std::string& name, const std::vector<ElementChange>& changes) {
  Impl& d = *impl_;
  d.Topic(name);
  const std::string topic = SetTopic(d.s.prefix, name);
  Request request;
  WriteTicket ticket;
  {
    std::lock_guard lock(d.m);
    if (!d.accepted) d.NotConnected();
    ticket = d.next_change++;
    request.id = d.s.client_id + ":" + std::to_string(d.next_request++);
  }
  request.from = d.s.client_id;
  request.changes = changes;
  const std::string payload = EncodeRequest(request, NowMs());
  BrokerConnection::Change change{name, request.id, changes, Clock::now(), Clock::now() + d.s.write_timeout, {}};
  {
    std::lock_guard lock(d.m);
    // What cannot be sent fails now: the kept array must have the elements. One that holds the values
    // already needs no owner.
    if (const auto kept = d.kept.Find(name); kept.state == KeptValues::State::Kept) {
      Value trial = kept.value;
      ApplyElementChanges(name, trial, changes);
      if (HoldsChanges(kept.value, changes)) {
        change.outcome.state = WriteOutcome::State::Done;
        change.outcome.stands = kept.value;
        d.changes[ticket] = std::move(change);
        return ticket;
      }
    }
  }
  int rc = MOSQ_ERR_NO_CONN;
  int mid = 0;
  {
    std::lock_guard cl(d.client_mutex);
    {
      std::lock_guard lock(d.m);
      if (!d.accepted || !d.client) d.NotConnected();
      d.changes[ticket] = change;
    }
    rc = Mosquitto().publish(d.client, &mid, topic.c_str(), static_cast<int>(payload.size()), payload.data(), kQos,
                             false);
  }
  std::lock_guard lock(d.m);
  // Its acknowledgement is nobody's write: left unclaimed, it would stand for the next write that gets the id.
  if (rc == MOSQ_ERR_SUCCESS) {
    d.acks.Own(mid);
    return ticket;
  }
  d.changes.erase(ticket);
  Fail(ErrorNumber::NotAvailable, "Change of HMI variable '" + name + "' not sent: " + Mosquitto().strerror(rc),
       kSource);
}

WriteOutcome MqttVariables::Outcome(WriteTicket ticket) {
  Impl& d = *impl_;
  std::lock_guard lock(d.m);
  const auto it = d.changes.find(ticket);
  if (it == d.changes.end()) return UnknownTicket(ticket);
  WriteOutcome o = it->second.outcome;
  if (o.state == WriteOutcome::State::Waiting && Clock::now() > it->second.deadline) {
    o.state = WriteOutcome::State::NotConfirmed;
    o.why = "the change of '" + it->second.name + "' was not confirmed within " +
            std::to_string(d.s.write_timeout.count()) + " ms (is its owner, the gateway, running and reachable?)";
  }
  return o;
}

void MqttVariables::Own(const std::string& name) {
  Impl& d = *impl_;
  {
    std::lock_guard lock(d.m);
    d.Topic(name);
    d.kept.Want(OwnedKey(name));
  }
  d.SendChunk();
}

std::optional<MqttVariables::IncomingRequest> MqttVariables::NextRequest(std::chrono::milliseconds wait) {
  Impl& d = *impl_;
  std::unique_lock lock(d.m);
  if (!d.cv.wait_for(lock, wait, [&] { return !d.requests.empty() || d.stopping; }) || d.requests.empty())
    return std::nullopt;
  BrokerConnection::Incoming next = std::move(d.requests.front());
  d.requests.pop_front();
  return IncomingRequest{std::move(next.name), std::move(next.payload)};
}

bool MqttVariables::Post(const std::string& name, const Value& value, Delivery delivery) {
  Impl& d = *impl_;
  std::string topic, payload;
  try {
    topic = d.Topic(name);
    payload = EncodePayload(value, NowMs(), d.s.source ? d.s.client_id : "");
  } catch (const Failure&) {
    return false;
  }
  if (payload.size() > kMaxPayloadBytes) return false;
  return d.Send(topic, payload, delivery == Delivery::Once ? 0 : kQos, true);
}

bool MqttVariables::Answer(const std::string& client_id, const std::string& reply) {
  Impl& d = *impl_;
  return d.Send(ReplyTopic(d.s.prefix, client_id), reply, kQos, false);
}

void MqttVariables::WatchAlarms() {
  Impl& d = *impl_;
  {
    std::lock_guard lock(d.m);
    d.kept.Want(AlarmsKey());
  }
  d.SendChunk();
}

MqttVariables::AlarmMessages MqttVariables::TakeAlarms() {
  Impl& d = *impl_;
  std::lock_guard lock(d.m);
  AlarmMessages out;
  out.messages.reserve(d.alarms.size());
  for (auto& a : d.alarms) out.messages.push_back({std::move(a.topic), std::move(a.payload)});
  d.alarms.clear();
  // The subscription's marker came back after its retained messages: they are all in by then.
  const auto state = d.kept.Find(AlarmsKey()).state;
  out.synced = d.accepted && (state == KeptValues::State::Missing || state == KeptValues::State::Kept);
  return out;
}

bool MqttVariables::PublishRetained(const std::string& topic, const std::string& payload) {
  return impl_->Send(topic, payload, kQos, true);
}

const std::string& MqttVariables::Prefix() const { return impl_->s.prefix; }

std::vector<MqttVariables::QuietSource> MqttVariables::QuietSources() const {
  Impl& d = *impl_;
  std::lock_guard lock(d.m);
  std::vector<QuietSource> quiet, unnamed;
  d.kept.ForEachKept([&](const std::string& name, const KeptValues::Lookup& found) {
    // Actual values that name no source are named by their machine; other values without one never go quiet.
    const std::string machine = found.source.empty() ? names::ActualArrayMachine(name).value_or("") : "";
    if (found.source.empty() && machine.empty()) return;
    auto& list = machine.empty() ? quiet : unnamed;
    if (std::any_of(list.begin(), list.end(),
                    [&](const QuietSource& q) { return q.client == found.source && q.machine == machine; }))
      return;
    try {
      d.CheckFresh(name, found);
    } catch (const Failure&) {
      const auto it = found.source.empty() ? d.sources.end() : d.sources.find(found.source);
      const auto last =
          it != d.sources.end() && it->second.heard ? std::max(found.as_of, it->second.as_of) : found.as_of;
      list.push_back({found.source, TimeOfDay(last), machine});
    }
  });
  // A source that went quiet is named first: it says more than a machine does.
  quiet.insert(quiet.end(), unnamed.begin(), unnamed.end());
  return quiet;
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

std::vector<MqttVariables::Notice> MqttVariables::TakeNotices() {
  std::lock_guard lock(impl_->m);
  return std::exchange(impl_->notices, {});
}

const std::string& MqttVariables::ClientId() const { return impl_->s.client_id; }
bool MqttVariables::WritesWait() const { return impl_->s.writes_wait; }
const std::string& MqttVariables::StatusTopic() const { return impl_->status_topic; }
const std::string& MqttVariables::Broker() const { return impl_->broker; }

}  // namespace pressidor::mqtt
