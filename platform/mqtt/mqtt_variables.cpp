#include "platform/mqtt/mqtt_variables.h"

#include <mosquitto.h>
#include <pthread.h>
#include <signal.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "platform/mqtt/payload.h"
#include "platform/mqtt/topic_names.h"

namespace pressidor::mqtt {

namespace {

constexpr const char* kSource = "HmiVariables";
constexpr int kQos = 1;
constexpr std::size_t kMaxPayloadBytes = 1 << 20;  // a message beyond this is no variable of ours
constexpr int kLoopWaitMs = 100;                   // how soon the network thread notices a stop or a renewal
constexpr auto kOrderlyStopTime = std::chrono::milliseconds(1000);

void InitialiseLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

std::string GeneratedClientId() {
  static std::atomic<int> counter{0};
  char host[64] = {};
  if (gethostname(host, sizeof host - 1) != 0 || !host[0]) std::snprintf(host, sizeof host, "host");
  return "pressidor-" + std::string(host) + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// A kept variable: its value, or why its last message could not be read.
struct Entry {
  Value value;
  bool malformed = false;
  std::string why;
  std::uint64_t seq = 0;  // when it last changed, in messages heard
};

struct PendingWrite {
  std::string name;
  Value value;
  bool done = false;
  bool ok = false;
  int reason = 0;  // the broker's refusal, 0x80 or above
};

struct EarlyAck {
  std::uint64_t seq = 0;
  int reason = 0;
};

// MQTT 5 reason codes from 0x80 on are refusals; a 3.1.1 SUBACK refuses with 0x80.
constexpr int kFirstRefusal = 0x80;

}  // namespace

struct MqttVariables::Impl {
  explicit Impl(MqttSettings settings) : s(std::move(settings)) {
    if (s.client_id.empty()) s.client_id = GeneratedClientId();
    status_topic = mqtt::StatusTopic(s.prefix, s.client_id);
    sync_topic = s.prefix + "/sync/" + EncodeTopicLevel(s.client_id);
    filter = VariableFilter(s.prefix);
    broker = std::string(s.tls ? "mqtts://" : "mqtt://") + s.host + ":" + std::to_string(s.port);
  }

  MqttSettings s;
  std::string status_topic, sync_topic, filter, broker;

  mutable std::mutex m;  // guards everything down to `client_mutex`
  std::condition_variable cv;
  bool stopping = false;
  bool connected = false;      // the broker accepted the current client
  bool ready = false;          // connected, and the retained values are in
  bool renew = false;          // the current client must go
  bool quiet_attempt = false;  // an attempt after a failed one: its refusal was logged already
  bool subscription_refused = false;
  int filter_mid = -1;
  std::uint64_t generation = 0;
  std::uint64_t seq = 0;
  std::string sync_token;
  int connections = 0;
  int offline_mid = -1;
  bool offline_acked = false;
  std::unordered_map<std::string, Entry> values;
  std::unordered_map<int, PendingWrite*> pending;
  std::unordered_set<int> own_mids;              // status and sync messages of the network thread
  std::unordered_map<int, EarlyAck> early_acks;  // acknowledged before Write could wait

  std::mutex client_mutex;  // keeps `client` alive while the user-interface thread publishes
  mosquitto* client = nullptr;

  std::thread network;

  // --- Network thread.
  void Run();
  bool RunOneConnection(bool quiet);
  void OrderlyStop(mosquitto* c);
  void MarkDown();

  void OnConnect(mosquitto* c, int rc);
  void OnDisconnect();  // the network thread logs the loss, with its reason
  void OnMessage(const mosquitto_message* msg);
  void OnPublish(int mid, int reason);
  void OnSubscribe(int mid, int count, const int* granted);

  void Keep(const std::string& name, Entry e) {
    e.seq = ++seq;
    values[name] = std::move(e);
  }

  [[noreturn]] void Refused(const std::string& name, int reason) const {
    Fail(ErrorNumber::PermissionDenied,
         "Write of HMI variable '" + name + "' refused by broker " + broker + ": " + mosquitto_reason_string(reason),
         kSource);
  }

  [[noreturn]] void NotConnected() const {
    Fail(ErrorNumber::NotAvailable, "HMI variables not connected (broker " + broker + ")", kSource);
  }
};

void MqttVariables::Impl::Run() {
  // libmosquitto writes with write(2): a broker that went away must give EPIPE, not end the panel.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

  auto backoff = s.reconnect_min;
  bool quiet = false;  // log only the first failed attempt of a series
  while (true) {
    const bool accepted = RunOneConnection(quiet);
    std::unique_lock lock(m);
    if (stopping) break;
    if (accepted)
      backoff = s.reconnect_min, quiet = false;
    else
      quiet = true;
    cv.wait_for(lock, backoff, [&] { return stopping; });
    if (stopping) break;
    if (!accepted) backoff = std::min(backoff * 2, s.reconnect_max);
  }
}

bool MqttVariables::Impl::RunOneConnection(bool quiet) {
  mosquitto* c = mosquitto_new(s.client_id.c_str(), true, this);
  if (!c) {
    spdlog::error("MQTT variables: cannot create a client for {}", broker);
    return false;
  }
  mosquitto_threaded_set(c, true);
  // MQTT 5, so that a write the broker refuses (access control) is told apart from a taken one.
  mosquitto_int_option(c, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
  if (!s.user.empty()) mosquitto_username_pw_set(c, s.user.c_str(), s.password.empty() ? nullptr : s.password.c_str());
  mosquitto_will_set(c, status_topic.c_str(), 7, "offline", kQos, true);
  if (s.tls) {
    const int rc = mosquitto_tls_set(c, s.ca_file.empty() ? nullptr : s.ca_file.c_str(),
                                     s.ca_file.empty() ? "/etc/ssl/certs" : nullptr, nullptr, nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
      spdlog::error("MQTT variables: TLS set-up failed: {}", mosquitto_strerror(rc));
      mosquitto_destroy(c);
      return false;
    }
  }
  mosquitto_connect_callback_set(c,
                                 [](mosquitto* c, void* self, int rc) { static_cast<Impl*>(self)->OnConnect(c, rc); });
  mosquitto_disconnect_callback_set(c, [](mosquitto*, void* self, int) { static_cast<Impl*>(self)->OnDisconnect(); });
  mosquitto_message_callback_set(
      c, [](mosquitto*, void* self, const mosquitto_message* msg) { static_cast<Impl*>(self)->OnMessage(msg); });
  mosquitto_publish_v5_callback_set(c, [](mosquitto*, void* self, int mid, int reason, const mosquitto_property*) {
    static_cast<Impl*>(self)->OnPublish(mid, reason);
  });
  mosquitto_subscribe_callback_set(c, [](mosquitto*, void* self, int mid, int count, const int* granted) {
    static_cast<Impl*>(self)->OnSubscribe(mid, count, granted);
  });

  {
    std::lock_guard cl(client_mutex);
    client = c;
  }
  std::uint64_t my_generation;
  {
    std::lock_guard lock(m);
    renew = false;
    quiet_attempt = quiet;
    my_generation = ++generation;
  }

  bool accepted = false;
  const auto deadline = std::chrono::steady_clock::now() + s.connect_timeout;
  int rc = mosquitto_connect_async(c, s.host.c_str(), s.port, static_cast<int>(s.keep_alive.count()));
  if (rc != MOSQ_ERR_SUCCESS) {
    if (!quiet) spdlog::warn("MQTT variables: cannot reach {}: {}", broker, mosquitto_strerror(rc));
  } else {
    while (true) {
      {
        std::lock_guard lock(m);
        accepted = accepted || connected;
        if (stopping || renew) break;
        if (!ready && std::chrono::steady_clock::now() > deadline) {
          if (!quiet) spdlog::warn("MQTT variables: no answer from {} within {} ms", broker, s.connect_timeout.count());
          break;
        }
      }
      rc = mosquitto_loop(c, kLoopWaitMs, 1);
      if (rc != MOSQ_ERR_SUCCESS) {
        std::lock_guard lock(m);
        accepted = accepted || connected;
        if (accepted)
          spdlog::warn("MQTT variables: connection to {} lost: {}", broker, mosquitto_strerror(rc));
        else if (!quiet && rc != MOSQ_ERR_CONN_REFUSED)  // a refusal was logged with its reason
          spdlog::warn("MQTT variables: cannot reach {}: {}", broker, mosquitto_strerror(rc));
        break;
      }
    }
    bool stop_in_order;
    {
      std::lock_guard lock(m);
      stop_in_order = stopping && connected && generation == my_generation;
    }
    if (stop_in_order) OrderlyStop(c);
  }
  MarkDown();
  {
    std::lock_guard cl(client_mutex);
    client = nullptr;
  }
  // Destroying the client drops whatever it still holds unacknowledged, so nothing is replayed on the next one.
  mosquitto_destroy(c);
  return accepted;
}

void MqttVariables::Impl::OrderlyStop(mosquitto* c) {
  int mid = 0;
  if (mosquitto_publish(c, &mid, status_topic.c_str(), 7, "offline", kQos, true) == MOSQ_ERR_SUCCESS) {
    {
      std::lock_guard lock(m);
      offline_mid = mid;
      offline_acked = false;
    }
    const auto until = std::chrono::steady_clock::now() + kOrderlyStopTime;
    while (std::chrono::steady_clock::now() < until) {
      {
        std::lock_guard lock(m);
        if (offline_acked) break;
      }
      if (mosquitto_loop(c, 50, 1) != MOSQ_ERR_SUCCESS) break;
    }
  }
  mosquitto_disconnect(c);
  for (int i = 0; i < 10 && mosquitto_loop(c, 50, 1) == MOSQ_ERR_SUCCESS; ++i) {
    std::lock_guard lock(m);
    if (!connected) break;
  }
}

void MqttVariables::Impl::MarkDown() {
  std::lock_guard lock(m);
  connected = false;
  ready = false;
  for (auto& [mid, p] : pending) p->done = true;  // ok stays false
  pending.clear();
  early_acks.clear();
  own_mids.clear();
  cv.notify_all();
}

void MqttVariables::Impl::OnConnect(mosquitto* c, int rc) {
  if (rc != 0) {
    std::lock_guard lock(m);
    if (!quiet_attempt)
      spdlog::warn("MQTT variables: {} refused the connection: {}", broker, mosquitto_reason_string(rc));
    renew = true;
    return;
  }
  std::string token;
  {
    std::lock_guard lock(m);
    values.clear();  // refilled from the retained values: what was deleted meanwhile must not linger
    connected = true;
    ready = false;
    subscription_refused = false;
    ++connections;
    token = "fill-" + std::to_string(generation);
    sync_token = token;
  }
  // The broker answers one connection's packets in order: once our own sync message comes back, every
  // retained value of the subscription before it has arrived.
  int online_mid = 0, sync_mid = 0, subscribe_mid = 0;
  mosquitto_publish(c, &online_mid, status_topic.c_str(), 6, "online", kQos, true);
  mosquitto_subscribe(c, &subscribe_mid, filter.c_str(), kQos);
  mosquitto_subscribe(c, nullptr, sync_topic.c_str(), kQos);
  mosquitto_publish(c, &sync_mid, sync_topic.c_str(), static_cast<int>(token.size()), token.data(), kQos, false);
  std::lock_guard lock(m);
  own_mids.insert(online_mid);
  own_mids.insert(sync_mid);
  filter_mid = subscribe_mid;
}

void MqttVariables::Impl::OnDisconnect() {
  std::lock_guard lock(m);
  connected = false;
  ready = false;
  renew = true;
  for (auto& [mid, p] : pending) p->done = true;
  pending.clear();
  cv.notify_all();
}

void MqttVariables::Impl::OnMessage(const mosquitto_message* msg) {
  const std::string topic = msg->topic ? msg->topic : "";
  const auto* bytes = static_cast<const char*>(msg->payload);
  const std::size_t length = msg->payloadlen > 0 ? static_cast<std::size_t>(msg->payloadlen) : 0;
  if (topic == sync_topic) {
    std::lock_guard lock(m);
    if (connected && std::string(bytes, length) == sync_token && !ready && !subscription_refused) {
      ready = true;
      spdlog::info("MQTT variables: connected to {} as '{}', {} variables", broker, s.client_id, values.size());
      cv.notify_all();
    }
    return;
  }
  const auto name = VariableOfTopic(s.prefix, topic);
  if (!name) return;
  if (length == 0) {  // the retained value was deleted on the broker
    std::lock_guard lock(m);
    values.erase(*name);
    ++seq;
    return;
  }
  Entry e;
  if (length > kMaxPayloadBytes) {
    e.malformed = true;
    e.why = "message of " + std::to_string(length) + " bytes is too large";
  } else {
    try {
      e.value = DecodePayload(std::string(bytes, length)).value;
    } catch (const Failure& f) {
      e.malformed = true;
      e.why = f.description;
    }
  }
  std::lock_guard lock(m);
  if (e.malformed) {
    const auto old = values.find(*name);
    if (old == values.end() || !old->second.malformed)
      spdlog::warn("MQTT variables: unreadable message for '{}': {}", *name, e.why);
  }
  Keep(*name, std::move(e));
}

void MqttVariables::Impl::OnPublish(int mid, int reason) {
  std::lock_guard lock(m);
  if (mid == offline_mid) {
    offline_acked = true;
    return;
  }
  if (own_mids.erase(mid)) {
    if (reason >= kFirstRefusal)
      spdlog::warn("MQTT variables: {} refused the status or sync message: {}", broker,
                   mosquitto_reason_string(reason));
    return;
  }
  const auto it = pending.find(mid);
  if (it == pending.end()) {
    early_acks[mid] = EarlyAck{seq, reason};
    return;
  }
  PendingWrite* p = it->second;
  pending.erase(it);
  p->done = true;
  if (reason >= kFirstRefusal) {
    p->reason = reason;
  } else {
    // Kept here, in the order the broker's packets arrive, so a newer value from elsewhere is not overwritten.
    Keep(p->name, Entry{p->value, false, {}, 0});
    p->ok = true;
  }
  cv.notify_all();
}

void MqttVariables::Impl::OnSubscribe(int mid, int count, const int* granted) {
  std::lock_guard lock(m);
  if (mid != filter_mid) return;
  for (int i = 0; i < count; ++i)
    if (granted[i] >= kFirstRefusal) {
      // Connected without the variables would answer every read with "not available": stay unconnected.
      spdlog::error("MQTT variables: {} refused the subscription to {}", broker, filter);
      subscription_refused = true;
    }
}

MqttVariables::MqttVariables(MqttSettings settings) : impl_(std::make_unique<Impl>(std::move(settings))) {
  InitialiseLibrary();
  impl_->network = std::thread([this] { impl_->Run(); });
}

MqttVariables::~MqttVariables() {
  {
    std::lock_guard lock(impl_->m);
    impl_->stopping = true;
    impl_->cv.notify_all();
  }
  impl_->network.join();
}

Value MqttVariables::Read(const std::string& name) {
  std::lock_guard lock(impl_->m);
  if (!impl_->ready) impl_->NotConnected();
  const auto it = impl_->values.find(name);
  if (it == impl_->values.end()) Fail(ErrorNumber::NotAvailable, "HMI variable '" + name + "' not available", kSource);
  if (it->second.malformed)
    Fail(ErrorNumber::TypeMismatch, "HMI variable '" + name + "' has an unreadable value: " + it->second.why, kSource);
  return it->second.value;
}

void MqttVariables::Write(const std::string& name, const Value& value, std::int16_t& /*status*/) {
  Impl& d = *impl_;
  const std::string topic = VariableTopic(d.s.prefix, name);
  if (topic.size() > kMaxTopicBytes)
    Fail(ErrorNumber::NotAvailable, "HMI variable name too long for a topic: '" + name.substr(0, 80) + "...'", kSource);
  const std::string payload = EncodePayload(value, NowMs());
  if (payload.size() > kMaxPayloadBytes)
    Fail(ErrorNumber::Overflow, "Value of HMI variable '" + name + "' too large for a message", kSource);

  int mid = 0, rc = MOSQ_ERR_NO_CONN;
  std::uint64_t my_generation = 0;
  {
    std::lock_guard cl(d.client_mutex);
    {
      std::lock_guard lock(d.m);
      if (!d.ready || !d.client) d.NotConnected();
      my_generation = d.generation;
    }
    rc = mosquitto_publish(d.client, &mid, topic.c_str(), static_cast<int>(payload.size()), payload.data(), kQos, true);
  }
  if (rc != MOSQ_ERR_SUCCESS)
    Fail(ErrorNumber::NotAvailable, "Write of HMI variable '" + name + "' failed: " + mosquitto_strerror(rc), kSource);

  std::unique_lock lock(d.m);
  if (d.generation != my_generation || !d.connected)
    Fail(ErrorNumber::NotAvailable, "Write of HMI variable '" + name + "' failed: connection to " + d.broker + " lost",
         kSource);
  if (const auto early = d.early_acks.find(mid); early != d.early_acks.end()) {
    const EarlyAck ack = early->second;
    d.early_acks.erase(early);
    if (ack.reason >= kFirstRefusal) d.Refused(name, ack.reason);
    const auto kept = d.values.find(name);
    if (kept == d.values.end() || kept->second.seq <= ack.seq) d.Keep(name, Entry{value, false, {}, 0});
    return;
  }
  PendingWrite w{name, value};
  d.pending[mid] = &w;
  if (!d.cv.wait_for(lock, d.s.write_timeout, [&] { return w.done; })) {
    d.pending.erase(mid);
    // The unacknowledged message must not go out later as if nothing had happened: drop this client.
    d.renew = true;
    d.ready = false;
    spdlog::warn("MQTT variables: write of '{}' not acknowledged by {} within {} ms; renewing the connection", name,
                 d.broker, d.s.write_timeout.count());
    Fail(ErrorNumber::NotAvailable,
         "Write of HMI variable '" + name + "' not acknowledged by broker " + d.broker + " within " +
             std::to_string(d.s.write_timeout.count()) + " ms",
         kSource);
  }
  if (w.reason >= kFirstRefusal) d.Refused(name, w.reason);
  if (!w.ok)
    Fail(ErrorNumber::NotAvailable,
         "Write of HMI variable '" + name + "' failed: connection to " + d.broker + " lost before the acknowledgement",
         kSource);
}

bool MqttVariables::WaitUntilReady(std::chrono::milliseconds timeout) {
  std::unique_lock lock(impl_->m);
  return impl_->cv.wait_for(lock, timeout, [&] { return impl_->ready; });
}

bool MqttVariables::IsReady() const {
  std::lock_guard lock(impl_->m);
  return impl_->ready;
}

int MqttVariables::Connections() const {
  std::lock_guard lock(impl_->m);
  return impl_->connections;
}

const std::string& MqttVariables::ClientId() const { return impl_->s.client_id; }
const std::string& MqttVariables::StatusTopic() const { return impl_->status_topic; }

}  // namespace pressidor::mqtt
