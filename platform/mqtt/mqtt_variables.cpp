#include "platform/mqtt/mqtt_variables.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <signal.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>

#include "platform/mqtt/kept_values.h"
#include "platform/mqtt/payload.h"
#include "platform/mqtt/topic_names.h"
#include "platform/mqtt/write_acks.h"

namespace pressidor::mqtt {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kSource = "HmiVariables";
constexpr int kQos = 1;
constexpr std::size_t kMaxPayloadBytes = 1 << 20;  // a message beyond this is no variable of ours
// The network thread's longest sleep in the library. Packets of the broker and every send of another thread
// wake it; the sleep bounds only how soon it notices a renewal or a timeout.
constexpr int kLoopWaitMs = 1000;
constexpr auto kOrderlyStopTime = std::chrono::milliseconds(1000);
// Subscriptions per chunk: the retained values of one chunk stay far below a broker's queue for one client
// (mosquitto's max_queued_messages is 1000 by default).
constexpr std::size_t kChunkSize = 100;
// How long a write reported as failed is watched for a sign that it reached the broker after all.
constexpr auto kInDoubtFor = std::chrono::minutes(10);
constexpr std::size_t kMaxNotices = 100;
// MQTT 5 reason codes from 0x80 on are refusals; a 3.1.1 SUBACK refuses with 0x80.
constexpr int kFirstRefusal = 0x80;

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

// The broker sends a subscription's answer as several small packets; with Nagle's algorithm on its side each
// waits for our acknowledgement of the one before, which the kernel delays by up to 40 ms. A first read would
// wait that long for nothing, so acknowledge at once (Linux forgets the setting, hence once per wait).
void QuickAcks(mosquitto* c) {
  const int fd = mosquitto_socket(c);
  const int on = 1;
  if (fd >= 0) setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

// The local time of day a steady-clock moment had, as "HH:MM:SS".
std::string TimeOfDay(Clock::time_point at) {
  const auto wall = std::chrono::system_clock::now() -
                    std::chrono::duration_cast<std::chrono::system_clock::duration>(Clock::now() - at);
  const std::time_t t = std::chrono::system_clock::to_time_t(wall);
  std::tm local{};
  localtime_r(&t, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

}  // namespace

struct MqttVariables::Impl {
  explicit Impl(MqttSettings settings) : s(std::move(settings)) {
    if (s.client_id.empty()) s.client_id = GeneratedClientId();
    status_topic = mqtt::StatusTopic(s.prefix, s.client_id);
    sync_topic = s.prefix + "/sync/" + EncodeTopicLevel(s.client_id);
    broker = std::string(s.tls ? "mqtts://" : "mqtt://") + s.host + ":" + std::to_string(s.port);
  }

  MqttSettings s;
  std::string status_topic, sync_topic, broker;

  mutable std::mutex m;  // guards everything down to `client_mutex`
  std::condition_variable cv;
  bool stopping = false;
  bool accepted = false;       // the broker accepted the current client, whose markers come back to it
  bool renew = false;          // the current client must go
  bool quiet_attempt = false;  // an attempt after a failed one: its refusal was logged already
  bool announced = false;      // the current connection's readiness was logged
  std::uint64_t generation = 0;
  int connections = 0;
  int offline_mid = -1;
  bool offline_acked = false;
  int sync_mid = -1;
  // The chunk of subscriptions whose marker is awaited (kept_values.h): at most one at a time, so that the
  // broker's SUBACK can only be its own.
  std::uint64_t sent_marker = 0;
  std::vector<std::string> chunk;
  Clock::time_point chunk_sent;
  KeptValues kept;
  WriteAcks acks;
  std::vector<std::string> notices;

  // Keeps `client` alive while another thread sends on it, and sends each chunk and its marker in one go.
  // Never taken with `m` held, nor by a callback: the library may hold its own locks around those.
  std::mutex client_mutex;
  mosquitto* client = nullptr;

  std::thread network;

  bool Awaiting() const { return sent_marker > kept.Answered(); }
  bool Synced() const { return accepted && kept.Answered() > 0; }
  bool Ready() const { return accepted && kept.Refilled(); }

  // --- Network thread.
  void Run();
  bool RunOneConnection(bool quiet);
  void OrderlyStop(mosquitto* c);
  void Lost();  // with `m` held

  void OnConnect(mosquitto* c, int rc);
  void OnDisconnect();
  void OnMessage(const mosquitto_message* msg);
  void OnPublish(int mid, int reason);
  void OnSubscribe(int mid, int count, const int* granted);

  // --- Any thread, no lock held.
  // Sends the next chunk of subscriptions with its marker unless one is awaited (the first marker of a
  // connection goes even without subscriptions: it proves the sync topic).
  void SendChunk();

  // With `m` held.
  void Notice(const WriteAcks::Arrival& a) {
    const std::string text = "Write of HMI variable '" + a.name + "' reported as failed at " + TimeOfDay(a.failed_at) +
                             " has reached broker " + broker +
                             (a.acknowledged ? " after all (acknowledged late)" : " after all (the broker holds it)") +
                             ": its value is live";
    spdlog::warn("MQTT variables: {}", text);
    if (notices.size() < kMaxNotices) notices.push_back(text);
  }

  [[noreturn]] void WriteRefused(const std::string& name, int reason) const {
    Fail(ErrorNumber::PermissionDenied,
         "Write of HMI variable '" + name + "' refused by broker " + broker + ": " + mosquitto_reason_string(reason),
         kSource);
  }

  [[noreturn]] void NotConnected() const {
    Fail(ErrorNumber::NotAvailable, "HMI variables not connected (broker " + broker + ")", kSource);
  }

  void CheckTopic(const std::string& name) const {
    if (VariableTopic(s.prefix, name).size() > kMaxTopicBytes)
      Fail(ErrorNumber::NotAvailable, "HMI variable name too long for a topic: '" + name.substr(0, 80) + "...'",
           kSource);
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
    const bool served = RunOneConnection(quiet);
    std::unique_lock lock(m);
    if (stopping) break;
    if (served)
      backoff = s.reconnect_min, quiet = false;
    else
      quiet = true;
    cv.wait_for(lock, backoff, [&] { return stopping; });
    if (stopping) break;
    if (!served) backoff = std::min(backoff * 2, s.reconnect_max);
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
  mosquitto_int_option(c, MOSQ_OPT_TCP_NODELAY, 1);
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

  bool served = false;  // accepted, and its markers came back
  const auto deadline = Clock::now() + s.connect_timeout;
  int rc = mosquitto_connect_async(c, s.host.c_str(), s.port, static_cast<int>(s.keep_alive.count()));
  if (rc != MOSQ_ERR_SUCCESS) {
    if (!quiet) spdlog::warn("MQTT variables: cannot reach {}: {}", broker, mosquitto_strerror(rc));
  } else {
    while (true) {
      {
        std::lock_guard lock(m);
        served = served || Synced();
        if (stopping || renew) break;
        const auto now = Clock::now();
        if (!Synced() && now > deadline) {
          if (!quiet) spdlog::warn("MQTT variables: no answer from {} within {} ms", broker, s.connect_timeout.count());
          break;
        }
        if (accepted && Awaiting() && now - chunk_sent > s.connect_timeout) {
          spdlog::warn("MQTT variables: {} did not answer a subscription within {} ms; renewing the connection", broker,
                       s.connect_timeout.count());
          break;
        }
        acks.Expire(now - kInDoubtFor);
      }
      SendChunk();
      QuickAcks(c);
      rc = mosquitto_loop(c, kLoopWaitMs, 1);
      if (rc != MOSQ_ERR_SUCCESS) {
        std::lock_guard lock(m);
        served = served || Synced();
        if (served)
          spdlog::warn("MQTT variables: connection to {} lost: {}", broker, mosquitto_strerror(rc));
        else if (!quiet && rc != MOSQ_ERR_CONN_REFUSED)  // a refusal was logged with its reason
          spdlog::warn("MQTT variables: cannot reach {}: {}", broker, mosquitto_strerror(rc));
        break;
      }
    }
    bool stop_in_order;
    {
      std::lock_guard lock(m);
      stop_in_order = stopping && accepted && generation == my_generation;
    }
    if (stop_in_order) OrderlyStop(c);
  }
  {
    std::lock_guard lock(m);
    Lost();
  }
  {
    std::lock_guard cl(client_mutex);
    client = nullptr;
  }
  // Destroying the client drops whatever it still holds unacknowledged, so nothing is replayed on the next one.
  mosquitto_destroy(c);
  return served;
}

void MqttVariables::Impl::OrderlyStop(mosquitto* c) {
  int mid = 0;
  if (mosquitto_publish(c, &mid, status_topic.c_str(), 7, "offline", kQos, true) == MOSQ_ERR_SUCCESS) {
    {
      std::lock_guard lock(m);
      offline_mid = mid;
      offline_acked = false;
    }
    const auto until = Clock::now() + kOrderlyStopTime;
    while (Clock::now() < until) {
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
    if (!accepted) break;
  }
}

void MqttVariables::Impl::Lost() {
  accepted = false;
  acks.ConnectionLost();
  chunk.clear();
  cv.notify_all();
}

void MqttVariables::Impl::SendChunk() {
  std::lock_guard cl(client_mutex);
  std::vector<std::string> names;
  std::string token;
  {
    std::lock_guard lock(m);
    if (!accepted || !client || Awaiting()) return;
    if (sent_marker > 0 && !kept.HasUnsent()) return;
    const std::uint64_t marker = ++sent_marker;
    names = kept.TakeChunk(kChunkSize, marker);
    chunk = names;
    chunk_sent = Clock::now();
    token = std::to_string(generation) + ":" + std::to_string(marker);
  }
  std::vector<std::string> topics;
  topics.reserve(names.size());
  for (const auto& n : names) topics.push_back(VariableTopic(s.prefix, n));
  std::vector<char*> filters;
  for (auto& t : topics) filters.push_back(t.data());
  int rc = MOSQ_ERR_SUCCESS;
  if (!filters.empty())
    rc = mosquitto_subscribe_multiple(client, nullptr, static_cast<int>(filters.size()), filters.data(), kQos, 0,
                                      nullptr);
  int mid = 0;
  if (rc == MOSQ_ERR_SUCCESS)
    rc = mosquitto_publish(client, &mid, sync_topic.c_str(), static_cast<int>(token.size()), token.data(), kQos, false);
  std::lock_guard lock(m);
  if (rc == MOSQ_ERR_SUCCESS) {
    acks.Own(mid);
    return;
  }
  if (accepted)
    spdlog::warn("MQTT variables: cannot subscribe on {}: {}; renewing the connection", broker, mosquitto_strerror(rc));
  renew = true;
  accepted = false;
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
  {
    std::lock_guard lock(m);
    ++connections;
    kept.Restart();
    // What the broker holds for a write in doubt shows whether it arrived.
    for (const auto& name : acks.InDoubt()) kept.WantOnce(name);
    sent_marker = 0;
    chunk.clear();
    announced = false;
  }
  int online_mid = 0, subscribe_mid = 0;
  mosquitto_publish(c, &online_mid, status_topic.c_str(), 6, "online", kQos, true);
  mosquitto_subscribe(c, &subscribe_mid, sync_topic.c_str(), kQos);
  std::lock_guard lock(m);
  acks.Own(online_mid);
  sync_mid = subscribe_mid;
  // Only now may other threads send chunks: their markers must come after the sync subscription.
  accepted = true;
  cv.notify_all();
}

void MqttVariables::Impl::OnDisconnect() {
  std::lock_guard lock(m);
  renew = true;
  Lost();
}

void MqttVariables::Impl::OnMessage(const mosquitto_message* msg) {
  const std::string topic = msg->topic ? msg->topic : "";
  const auto* bytes = static_cast<const char*>(msg->payload);
  const std::size_t length = msg->payloadlen > 0 ? static_cast<std::size_t>(msg->payloadlen) : 0;
  if (topic == sync_topic) {
    const std::string token(bytes, length);
    const auto colon = token.find(':');
    std::lock_guard lock(m);
    if (!accepted || colon == std::string::npos || token.substr(0, colon) != std::to_string(generation)) return;
    const std::uint64_t marker = std::strtoull(token.c_str() + colon + 1, nullptr, 10);
    if (marker > sent_marker) return;
    kept.MarkerReturned(marker);
    if (!Awaiting()) chunk.clear();
    if (Ready() && !announced) {
      announced = true;
      spdlog::info("MQTT variables: connected to {} as '{}', {} variables subscribed", broker, s.client_id,
                   kept.Size());
    }
    cv.notify_all();
    return;
  }
  const auto name = VariableOfTopic(s.prefix, topic);
  if (!name) return;
  KeptValues::Message message = KeptValues::Decode(bytes, length);
  std::lock_guard lock(m);
  if (acks.IsInDoubt(*name))
    if (const auto arrival = acks.Heard(*name, std::string(bytes, length))) Notice(*arrival);
  if (message.unreadable && kept.Wanted(*name) && kept.Find(*name).state != KeptValues::State::Unreadable)
    spdlog::warn("MQTT variables: unreadable message for '{}': {}", *name, message.why);
  if (kept.Take(*name, std::move(message))) cv.notify_all();
}

void MqttVariables::Impl::OnPublish(int mid, int reason) {
  std::lock_guard lock(m);
  if (mid == offline_mid) {
    offline_acked = true;
    return;
  }
  bool own = false;
  const auto arrival = acks.Acknowledged(mid, reason, kept.Changes(), &own);
  if (own && reason >= kFirstRefusal)
    spdlog::warn("MQTT variables: {} refused the status or sync message: {}", broker, mosquitto_reason_string(reason));
  if (arrival) Notice(*arrival);
  cv.notify_all();
}

void MqttVariables::Impl::OnSubscribe(int mid, int count, const int* granted) {
  std::lock_guard lock(m);
  if (mid == sync_mid) {
    if (count > 0 && granted[0] >= kFirstRefusal) {
      // Without its markers the service cannot tell a missing value from a late one: stay unconnected.
      if (!quiet_attempt)
        spdlog::error("MQTT variables: {} refused the subscription to {}: {}", broker, sync_topic,
                      mosquitto_reason_string(granted[0]));
      quiet_attempt = true;
      accepted = false;
      renew = true;
      cv.notify_all();
    }
    return;
  }
  // Any other SUBACK answers the one chunk awaited.
  for (int i = 0; i < count && static_cast<std::size_t>(i) < chunk.size(); ++i)
    if (granted[i] >= kFirstRefusal) {
      spdlog::error("MQTT variables: {} refused the subscription to '{}': {}", broker, chunk[i],
                    mosquitto_reason_string(granted[i]));
      kept.Refuse(chunk[i], granted[i]);
    }
  cv.notify_all();
}

MqttVariables::MqttVariables(MqttSettings settings) : impl_(std::make_unique<Impl>(std::move(settings))) {
  InitialiseLibrary();
  impl_->network = std::thread([this] { impl_->Run(); });
}

MqttVariables::~MqttVariables() {
  Impl& d = *impl_;
  {
    std::lock_guard lock(d.m);
    d.stopping = true;
    d.cv.notify_all();
  }
  // Any send wakes the network thread from the library's wait; a marker of no chunk is ignored when it returns.
  {
    std::lock_guard cl(d.client_mutex);
    bool up;
    {
      std::lock_guard lock(d.m);
      up = d.accepted && d.client;
    }
    int mid = 0;
    if (up && mosquitto_publish(d.client, &mid, d.sync_topic.c_str(), 4, "stop", kQos, false) == MOSQ_ERR_SUCCESS) {
      std::lock_guard lock(d.m);
      d.acks.Own(mid);
    }
  }
  d.network.join();
}

Value MqttVariables::Read(const std::string& name) {
  Impl& d = *impl_;
  d.CheckTopic(name);
  std::unique_lock lock(d.m);
  d.kept.Want(name);  // also while not connected: the next connection subscribes it
  if (!d.accepted) d.NotConnected();
  auto found = d.kept.Find(name);
  if (found.state == KeptValues::State::Waiting) {
    const std::uint64_t generation = d.generation;
    lock.unlock();
    d.SendChunk();
    lock.lock();
    d.cv.wait_for(lock, d.s.subscribe_timeout, [&] {
      return !d.accepted || d.generation != generation || d.kept.Find(name).state != KeptValues::State::Waiting;
    });
    if (!d.accepted || d.generation != generation) d.NotConnected();
    found = d.kept.Find(name);
  }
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
               mosquitto_reason_string(found.reason),
           kSource);
  }
  Fail(ErrorNumber::InternalError, "HMI variable '" + name + "' in an unknown state", kSource);
}

void MqttVariables::Write(const std::string& name, const Value& value, std::int16_t& /*status*/) {
  Impl& d = *impl_;
  d.CheckTopic(name);
  const std::string topic = VariableTopic(d.s.prefix, name);
  const std::string payload = EncodePayload(value, NowMs());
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
    rc = mosquitto_publish(d.client, &mid, topic.c_str(), static_cast<int>(payload.size()), payload.data(), kQos, true);
  }
  if (rc != MOSQ_ERR_SUCCESS)
    Fail(ErrorNumber::NotAvailable, "Write of HMI variable '" + name + "' failed: " + mosquitto_strerror(rc), kSource);

  const std::string may_arrive = "; it may still have reached the broker, and a later notice says so when that shows";
  std::unique_lock lock(d.m);
  if (d.generation != my_generation || !d.accepted) {
    d.acks.Unconfirmed(name, payload, Clock::now());
    Fail(ErrorNumber::NotAvailable,
         "Write of HMI variable '" + name + "' failed: connection to " + d.broker + " lost" + may_arrive, kSource);
  }
  const WriteAcks::Ticket ticket = d.acks.Sent(mid, name, payload);
  d.cv.wait_for(lock, d.s.write_timeout, [&] { return d.acks.Find(ticket).outcome != WriteAcks::Outcome::Pending; });
  const WriteAcks::Result result = d.acks.Find(ticket);
  d.acks.Forget(ticket, Clock::now());
  switch (result.outcome) {
    case WriteAcks::Outcome::Taken:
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
  d.renew = true;
  d.accepted = false;
  spdlog::warn("MQTT variables: write of '{}' not acknowledged by {} within {} ms; renewing the connection", name,
               d.broker, d.s.write_timeout.count());
  Fail(ErrorNumber::NotAvailable,
       "Write of HMI variable '" + name + "' not acknowledged by broker " + d.broker + " within " +
           std::to_string(d.s.write_timeout.count()) + " ms" + may_arrive,
       kSource);
}

bool MqttVariables::WaitUntilReady(std::chrono::milliseconds timeout) {
  std::unique_lock lock(impl_->m);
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
  return std::exchange(impl_->notices, {});
}

const std::string& MqttVariables::ClientId() const { return impl_->s.client_id; }
const std::string& MqttVariables::StatusTopic() const { return impl_->status_topic; }
const std::string& MqttVariables::Broker() const { return impl_->broker; }

}  // namespace pressidor::mqtt
