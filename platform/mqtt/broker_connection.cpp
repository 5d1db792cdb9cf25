/*
 * Runs the MQTT connection on a thread of its own and opens it again after a loss. Each pass of
 * the loop settles overdue writes, sends a due heartbeat, subscribes one chunk of topics and lets
 * the library work, whose callbacks take in messages and acknowledgements. A marker published
 * after each chunk returns on the sync topic and so tells that the chunk has been answered. The
 * mutex m guards the shared state and client_mutex the client handle; where both are held,
 * client_mutex is taken first.
 */
#include "platform/mqtt/broker_connection.h"

#include <mqtt_protocol.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <signal.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>

#include "platform/element_changes.h"
#include "platform/mqtt/mosquitto_library.h"
#include "platform/mqtt/payload.h"
#include "platform/mqtt/protocol.h"
#include "platform/mqtt/topic_names.h"

namespace pressidor::mqtt {

namespace {

using Clock = BrokerConnection::Clock;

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

// The broker sends a subscription's answer as several small packets; with Nagle's algorithm on its side each
// waits for our acknowledgement of the one before, which the kernel delays by up to 40 ms. A first read would
// wait that long for nothing, so acknowledge at once (Linux forgets the setting, hence once per wait).
void QuickAcks(mosquitto* c) {
  const int fd = Mosquitto().socket(c);
  const int on = 1;
  // The option is worth setting only on a live socket; a negative descriptor means there is none
  // yet.
  if (fd >= 0) setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

}  // namespace

// Converts by age: what lies 30 s back on Clock when the wall clock shows 12:00:10 gives 11:59:40,
// in local time.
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

// Keys that are no variable names start with a zero byte and a letter, so that they share one
// store with the names. The length 2 is needed, as the zero byte would otherwise end the literal
// and leave an empty prefix.
std::string StatusKey(const std::string& client_id) { return std::string("\0s", 2) + client_id; }
std::string OwnedKey(const std::string& name) { return std::string("\0o", 2) + name; }
std::string AlarmsKey() { return std::string("\0a", 2); }

// Undoes the three keys above: the letter picks the topic and the rest, from the third character
// on, is the client or variable. Anything without the zero byte is a plain variable name.
std::string TopicOfKey(const std::string& prefix, const std::string& key) {
  if (key.size() < 2 || key[0] != '\0') return VariableTopic(prefix, key);
  if (key[1] == 'a') return AlarmsFilter(prefix);
  return key[1] == 's' ? StatusTopic(prefix, key.substr(2)) : SetTopic(prefix, key.substr(2));
}

namespace {

MqttSettings WithClientId(MqttSettings s, const std::string& id) {
  s.client_id = id;
  return s;
}

}  // namespace

// Members are initialised in the order of their declaration. identity must come before s, which
// moves the settings away, and the topics and broker after s, whose final client id and prefix
// they are built from.
BrokerConnection::BrokerConnection(MqttSettings settings)
    : identity(settings.client_id),
      s(WithClientId(std::move(settings), identity.Id())),
      status_topic(mqtt::StatusTopic(s.prefix, s.client_id)),
      sync_topic(s.prefix + "/sync/" + EncodeTopicLevel(s.client_id)),
      reply_topic(ReplyTopic(s.prefix, s.client_id)),
      broker(std::string(s.tls ? "mqtts://" : "mqtt://") + s.host + ":" + std::to_string(s.port)) {}

void BrokerConnection::Start() {
  Mosquitto();  // loaded here, so that a missing library fails the start and not the network thread
  network_ = std::thread([this] { Run(); });
}

// Returns once the network thread has ended; without a running thread it does nothing.
void BrokerConnection::Stop() {
  if (!network_.joinable()) return;
  {
    std::lock_guard lock(m);
    // Set under m, so that Run cannot miss it between testing the flag and going to sleep.
    stopping = true;
    cv.notify_all();
  }
  // Any send wakes the network thread from the library's wait; a marker of no chunk is ignored when it returns.
  {
    std::lock_guard cl(client_mutex);
    bool up;
    {
      std::lock_guard lock(m);
      up = accepted && client;
    }
    int mid = 0;
    if (up && Mosquitto().publish(client, &mid, sync_topic.c_str(), 4, "stop", kQos, false) == MOSQ_ERR_SUCCESS) {
      // Noted as the service's own message, so that its acknowledgement is not taken for that of a
      // variable's write.
      std::lock_guard lock(m);
      acks.Own(mid);
    }
  }
  network_.join();
}

// Every notice is logged, but only kMaxNotices wait in the list; while it is full, newer ones
// reach the log alone. The caller holds m.
void BrokerConnection::Notice(const std::string& text, bool change, bool failure) {
  spdlog::warn("MQTT variables: {}", text);
  if (notices.size() < kMaxNotices) notices.push_back({text, change, failure});
}

// Keeps a value the broker has taken. When this client is a source and the variable is wanted, the
// value is tied to this client's own status, as another source's value is to that source's.
void BrokerConnection::KeepWritten(const std::string& name, const Value& value, std::uint64_t as_of) {
  if (!s.source || !kept.Wanted(name)) return kept.KeepWritten(name, value, as_of);
  kept.Want(StatusKey(s.client_id));  // its heartbeat is what vouches for the value
  kept.KeepWritten(name, value, as_of, s.client_id);
}

// Finishes the writes that have an answer or are past their deadline and leaves the others. The
// result is false only when a write was still pending after its deadline, which makes
// RunOneConnection renew the connection; a lost one does not count, as its connection is gone
// already. The caller holds m.
bool BrokerConnection::SettleUnanswered(Clock::time_point now) {
  bool in_time = true;
  for (auto it = unanswered.begin(); it != unanswered.end();) {
    const WriteAcks::Result r = acks.Find(it->first);
    const std::string& name = it->second.name;
    if (r.outcome == WriteAcks::Outcome::Pending && now <= it->second.deadline) {
      ++it;
      continue;
    }
    switch (r.outcome) {
      case WriteAcks::Outcome::Taken:
        KeepWritten(name, it->second.value, r.as_of);
        acks.Superseded(name);
        break;
      case WriteAcks::Outcome::Refused:
        Notice("Write of HMI variable '" + name + "' refused by broker " + broker + ": " +
                   Mosquitto().reason_string(r.reason),
               false, true);
        break;
      case WriteAcks::Outcome::Lost:
      case WriteAcks::Outcome::Pending:
        Notice("Write of HMI variable '" + name + "' not acknowledged by broker " + broker +
                   "; it may still have reached the broker, and a later notice says so when that shows",
               false, true);
        in_time = in_time && r.outcome == WriteAcks::Outcome::Lost;
        break;
    }
    // The time goes along because a write in doubt is watched for a limited time only; see Expire
    // in RunOneConnection.
    acks.Forget(it->first, now);
    it = unanswered.erase(it);
  }
  return in_time;
}

void BrokerConnection::Notice(const WriteAcks::Arrival& a) {
  const std::string text = "Write of HMI variable '" + a.name + "' reported as failed at " + TimeOfDay(a.failed_at) +
                           " has reached broker " + broker +
                           (a.acknowledged ? " after all (acknowledged late)" : " after all (the broker holds it)") +
                           ": its value is live";
  Notice(text, false);
}

void BrokerConnection::NotConnected() const {
  Fail(ErrorNumber::NotAvailable, "HMI variables not connected (broker " + broker + ")", kVariablesSource);
}

void BrokerConnection::Run() {
  // libmosquitto writes with write(2): a broker that went away must give EPIPE, not end the panel.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

  // The pause doubles after each failure up to the maximum: with limits of 1 s and 10 s the waits
  // are 1, 2, 4, 8, 10 and 10 s. A connection that served brings it back to the minimum.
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
    // Stop ends this wait early, so a long pause does not delay the shutdown.
    cv.wait_for(lock, backoff, [&] { return stopping; });
    if (stopping) break;
    if (!served) backoff = std::min(backoff * 2, s.reconnect_max);
  }
}

// Makes a client, serves it until it is lost, renewed or stopped, and destroys it. Returns whether
// the connection was ever in sync, by which Run chooses its next pause and whether to log.
bool BrokerConnection::RunOneConnection(bool quiet) {
  // A clean session: the broker keeps no subscriptions from before. The last argument comes back
  // to each callback as self.
  mosquitto* c = Mosquitto().create(s.client_id.c_str(), true, this);
  if (!c) {
    spdlog::error("MQTT variables: cannot create a client for {}", broker);
    return false;
  }
  // The loop is run by this thread and not by one of the library, so the library must be told that
  // other threads call it too.
  Mosquitto().threaded_set(c, true);
  // MQTT 5, so that a write the broker refuses (access control) is told apart from a taken one.
  Mosquitto().int_option(c, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
  Mosquitto().int_option(c, MOSQ_OPT_TCP_NODELAY, 1);
  if (!s.user.empty())
    Mosquitto().username_pw_set(c, s.user.c_str(), s.password.empty() ? nullptr : s.password.c_str());
  // The broker publishes the will by itself, retained, when the connection breaks without an
  // orderly end. It is part of the connect packet and so must be set before connecting.
  const std::string will = OfflineWill();
  Mosquitto().will_set(c, status_topic.c_str(), static_cast<int>(will.size()), will.data(), kQos, true);
  if (s.tls) {
    // Without a CA file the system's certificate directory is used.
    const int rc = Mosquitto().tls_set(c, s.ca_file.empty() ? nullptr : s.ca_file.c_str(),
                                       s.ca_file.empty() ? "/etc/ssl/certs" : nullptr, nullptr, nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
      spdlog::error("MQTT variables: TLS set-up failed: {}", Mosquitto().strerror(rc));
      Mosquitto().destroy(c);
      return false;
    }
  }
  // The library takes plain function pointers, so the lambdas capture nothing and reach the object
  // through self.
  Mosquitto().connect_callback_set(
      c, [](mosquitto* c, void* self, int rc) { static_cast<BrokerConnection*>(self)->OnConnect(c, rc); });
  Mosquitto().disconnect_callback_set(
      c, [](mosquitto*, void* self, int) { static_cast<BrokerConnection*>(self)->OnDisconnect(); });
  Mosquitto().message_callback_set(c, [](mosquitto*, void* self, const mosquitto_message* msg) {
    static_cast<BrokerConnection*>(self)->OnMessage(msg);
  });
  Mosquitto().publish_v5_callback_set(c, [](mosquitto*, void* self, int mid, int reason, const mosquitto_property*) {
    static_cast<BrokerConnection*>(self)->OnPublish(mid, reason);
  });
  Mosquitto().subscribe_callback_set(c, [](mosquitto*, void* self, int mid, int count, const int* granted) {
    static_cast<BrokerConnection*>(self)->OnSubscribe(mid, count, granted);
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
    // Each connection gets a new number, which its markers carry, so that a marker from an earlier
    // connection on the same topic is not counted.
    my_generation = ++generation;
  }

  bool served = false;  // accepted, and its markers came back
  const auto deadline = Clock::now() + s.connect_timeout;
  int rc = Mosquitto().connect_async(c, s.host.c_str(), s.port, static_cast<int>(s.keep_alive.count()));
  if (rc != MOSQ_ERR_SUCCESS) {
    if (!quiet) spdlog::warn("MQTT variables: cannot reach {}: {}", broker, Mosquitto().strerror(rc));
  } else {
    while (true) {
      {
        std::lock_guard lock(m);
        // Sticky: once in sync, the connection counts as served even if it is lost later.
        served = served || Synced();
        if (stopping || renew) break;
        const auto now = Clock::now();
        if (!Synced() && now > deadline) {
          if (!quiet) spdlog::warn("MQTT variables: no answer from {} within {} ms", broker, s.connect_timeout.count());
          break;
        }
        // Only after the reads waiting for the chunk have given up, so that they say why they failed.
        if (accepted && Stalled(s.subscribe_timeout + s.connect_timeout)) {
          spdlog::warn("MQTT variables: {} did not answer a subscription within {} ms; renewing the connection", broker,
                       (s.subscribe_timeout + s.connect_timeout).count());
          break;
        }
        if (!SettleUnanswered(now)) {
          // Until a fresh connection has refilled the values nobody can tell whether the broker took it.
          spdlog::warn("MQTT variables: a write was not acknowledged by {} within {} ms; renewing the connection",
                       broker, s.write_timeout.count());
          break;
        }
        acks.Expire(now - kInDoubtFor);
        // Goes by the time of sending alone, whatever the state of the change.
        std::erase_if(changes, [&](const auto& c) { return now - c.second.sent > kInDoubtFor; });
      }
      // m is free from here to the end of the pass: these calls lock it themselves, and so do the
      // callbacks that run inside loop.
      if (!Heartbeat(c)) break;
      SendChunk();
      QuickAcks(c);
      rc = Mosquitto().loop(c, kLoopWaitMs, 1);
      if (rc != MOSQ_ERR_SUCCESS) {
        std::lock_guard lock(m);
        served = served || Synced();
        if (served)
          spdlog::warn("MQTT variables: connection to {} lost: {}", broker, Mosquitto().strerror(rc));
        else if (!quiet && rc != MOSQ_ERR_CONN_REFUSED)  // a refusal was logged with its reason
          spdlog::warn("MQTT variables: cannot reach {}: {}", broker, Mosquitto().strerror(rc));
        break;
      }
    }
    bool stop_in_order;
    {
      std::lock_guard lock(m);
      // An offline status can be sent only over a connection the broker has accepted.
      stop_in_order = stopping && accepted && generation == my_generation;
    }
    if (stop_in_order) OrderlyStop(c);
  }
  {
    std::lock_guard lock(m);
    // Lost comes first, so that the acknowledgements know of the lost connection when the
    // remaining writes are settled.
    Lost();
    SettleUnanswered(Clock::now());
  }
  {
    std::lock_guard cl(client_mutex);
    // Once this is null no other thread starts a call on the client, and taking client_mutex has
    // waited for one in progress. Only then may it be destroyed.
    client = nullptr;
  }
  // Destroying the client drops whatever it still holds unacknowledged, so nothing is replayed on the next one.
  Mosquitto().destroy(c);
  return served;
}

// Publishes the retained online status when it is due. Returns false when the broker has left
// heartbeats unanswered for longer than kFreshFor, upon which the caller gives up the connection.
bool BrokerConnection::Heartbeat(mosquitto* c) {
  const auto now = Clock::now();
  {
    std::lock_guard lock(m);
    if (!accepted) return true;
    if (unanswered_since && now - *unanswered_since > kFreshFor) {
      // Stopped, frozen or cut off without the connection closing: nothing it holds is live any more.
      spdlog::warn("MQTT variables: {} answered nothing for {} ms; renewing the connection", broker,
                   std::chrono::duration_cast<std::chrono::milliseconds>(now - *unanswered_since).count());
      return false;
    }
    if (now < next_heartbeat) return true;
    next_heartbeat = now + kHeartbeatEvery;
  }
  const std::string status = EncodeStatus(true, NowMs());
  int mid = 0;
  int rc;
  {
    std::lock_guard cl(client_mutex);
    rc = Mosquitto().publish(c, &mid, status_topic.c_str(), static_cast<int>(status.size()), status.data(), kQos, true);
  }
  std::lock_guard lock(m);
  if (rc != MOSQ_ERR_SUCCESS) return true;  // the loop finds the connection gone
  // The acknowledgement is read by loop on this same thread, so it cannot be handled before the id
  // is noted here.
  acks.Own(mid);
  heartbeat_mids.insert(mid);
  // Counts from the oldest unanswered heartbeat: with two sent at 0 s and 5 s the wait runs from 0
  // s. Setting it each time would keep moving the limit away.
  if (!unanswered_since) unanswered_since = now;
  return true;
}

// An orderly disconnect makes the broker discard the will, so the offline status is published by
// hand first. The loop is run here until its acknowledgement comes or kOrderlyStopTime is over.
void BrokerConnection::OrderlyStop(mosquitto* c) {
  int mid = 0;
  const std::string offline = EncodeStatus(false, NowMs());
  if (Mosquitto().publish(c, &mid, status_topic.c_str(), static_cast<int>(offline.size()), offline.data(), kQos,
                          true) == MOSQ_ERR_SUCCESS) {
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
      if (Mosquitto().loop(c, 50, 1) != MOSQ_ERR_SUCCESS) break;
    }
  }
  Mosquitto().disconnect(c);
  // Gives the disconnect packet time to leave, at most about half a second (10 times 50 ms).
  // OnDisconnect clears accepted and ends the wait sooner.
  for (int i = 0; i < 10 && Mosquitto().loop(c, 50, 1) == MOSQ_ERR_SUCCESS; ++i) {
    std::lock_guard lock(m);
    if (!accepted) break;
  }
}

// Marks the connection as gone and wakes the waiting threads. It may run twice for one connection,
// from OnDisconnect and at the end of RunOneConnection, so it must bear repeating. The caller
// holds m.
void BrokerConnection::Lost() {
  accepted = false;
  acks.ConnectionLost();
  chunk.clear();
  cv.notify_all();
}

// Subscribes the next chunk and publishes a marker behind it. Only one chunk is under way at a
// time: the call does nothing while a marker is awaited. client_mutex stays held from taking the
// chunk to the marker, so two threads cannot mix their chunks.
void BrokerConnection::SendChunk() {
  std::lock_guard cl(client_mutex);
  std::vector<std::string> names;
  std::string token;
  {
    std::lock_guard lock(m);
    if (!accepted || !client || Awaiting()) return;
    // The first marker goes out even with nothing to subscribe, so that a connection without
    // variables also gets one back.
    if (sent_marker > 0 && !kept.HasUnsent()) return;
    const std::uint64_t marker = ++sent_marker;
    names = kept.TakeChunk(kChunkSize, marker);
    chunk = names;
    chunk_sent = Clock::now();
    // For example 3:7 is the seventh marker of generation 3.
    token = std::to_string(generation) + ":" + std::to_string(marker);
  }
  std::vector<std::string> topics;
  topics.reserve(names.size());
  for (const auto& n : names) topics.push_back(TopicOfKey(s.prefix, n));
  std::vector<char*> filters;
  // The pointers lead into topics, which must not be changed until the subscription is sent.
  for (auto& t : topics) filters.push_back(t.data());
  int rc = MOSQ_ERR_SUCCESS;
  if (!filters.empty())
    rc = Mosquitto().subscribe_multiple(client, nullptr, static_cast<int>(filters.size()), filters.data(), kQos, 0,
                                        nullptr);
  int mid = 0;
  if (rc == MOSQ_ERR_SUCCESS)
    rc = Mosquitto().publish(client, &mid, sync_topic.c_str(), static_cast<int>(token.size()), token.data(), kQos,
                             false);
  std::lock_guard lock(m);
  if (rc == MOSQ_ERR_SUCCESS) {
    // The marker's own acknowledgement says nothing about the chunk; what counts is its return on
    // the sync topic.
    acks.Own(mid);
    return;
  }
  if (accepted)
    spdlog::warn("MQTT variables: cannot subscribe on {}: {}; renewing the connection", broker,
                 Mosquitto().strerror(rc));
  // Part of the chunk may be unsent, and its marker would never return, so the connection is
  // started afresh.
  Renew();
}

// Starts a connection's bookkeeping anew and announces the client. It runs inside loop, on the
// network thread.
void BrokerConnection::OnConnect(mosquitto* c, int rc) {
  if (rc != 0) {
    std::lock_guard lock(m);
    if (!quiet_attempt)
      spdlog::warn("MQTT variables: {} refused the connection: {}", broker, Mosquitto().reason_string(rc));
    // Ends the loop in RunOneConnection at its next pass.
    renew = true;
    return;
  }
  {
    std::lock_guard lock(m);
    ++connections;
    // A clean session starts without subscriptions, so the wanted topics have to be subscribed
    // again.
    kept.Restart();
    // What the broker holds for a write in doubt shows whether it arrived.
    for (const auto& name : acks.InDoubt()) kept.WantOnce(name);
    // Zero also makes SendChunk send its first marker whether or not a subscription is waiting.
    sent_marker = 0;
    chunk.clear();
    announced = false;
    sources.clear();  // heard again with the subscriptions
    heartbeat_mids.clear();
    unanswered_since.reset();
  }
  const std::string online = EncodeStatus(true, NowMs());
  int online_mid = 0, subscribe_mid = 0, replies_mid = 0;
  Mosquitto().publish(c, &online_mid, status_topic.c_str(), static_cast<int>(online.size()), online.data(), kQos, true);
  Mosquitto().subscribe(c, &subscribe_mid, sync_topic.c_str(), kQos);
  Mosquitto().subscribe(c, &replies_mid, reply_topic.c_str(), kQos);
  std::lock_guard lock(m);
  acks.Own(online_mid);
  next_heartbeat = Clock::now() + kHeartbeatEvery;
  // Both subscriptions are made outside the chunks, so OnSubscribe needs their ids to tell their
  // answers from a chunk's.
  sync_mid = subscribe_mid;
  reply_mid = replies_mid;
  // Only now may other threads send chunks: their markers must come after the sync subscription.
  accepted = true;
  cv.notify_all();
}

void BrokerConnection::OnDisconnect() {
  std::lock_guard lock(m);
  // The loop sees this at its next pass and leaves, even if the library reports no error.
  renew = true;
  Lost();
}

// Sorts a message by its topic: a marker, a reply, a variable, a client's status, an alarm or a
// request to set an owned variable. The Take methods are called with m held.
void BrokerConnection::OnMessage(const mosquitto_message* msg) {
  const std::string topic = msg->topic ? msg->topic : "";
  const auto* bytes = static_cast<const char*>(msg->payload);
  // The payload has no terminating zero, so its length must go along everywhere.
  const std::size_t length = msg->payloadlen > 0 ? static_cast<std::size_t>(msg->payloadlen) : 0;
  if (topic == sync_topic) {
    const std::string token(bytes, length);
    const auto colon = token.find(':');
    std::lock_guard lock(m);
    // With generation 3, the token 3:7 passes and 2:7, left over from the connection before, is
    // ignored.
    if (!accepted || colon == std::string::npos || token.substr(0, colon) != std::to_string(generation)) return;
    const std::uint64_t marker = std::strtoull(token.c_str() + colon + 1, nullptr, 10);
    // A number not given out yet on this connection cannot be an answer.
    if (marker > sent_marker) return;
    kept.MarkerReturned(marker);
    // The names are kept until no marker is awaited, because OnSubscribe finds a refused one by
    // its place in the chunk.
    if (!Awaiting()) chunk.clear();
    if (Ready() && !announced) {
      announced = true;
      spdlog::info("MQTT variables: connected to {} as '{}', {} variables subscribed", broker, s.client_id,
                   kept.Size());
    }
    cv.notify_all();
    return;
  }
  std::lock_guard lock(m);
  if (topic == reply_topic) return TakeReply(std::string(bytes, length));
  if (const auto name = VariableOfTopic(s.prefix, topic)) return TakeVariable(*name, msg);
  if (const auto client = ClientOfStatusTopic(s.prefix, topic)) return TakeStatus(*client, msg);
  if (IsAlarmTopic(s.prefix, topic) && kept.Wanted(AlarmsKey())) {
    if (alarms.size() >= kMaxAlarmMessages) {
      spdlog::warn("MQTT variables: more than {} alarm messages waiting; the one on '{}' is dropped", kMaxAlarmMessages,
                   topic);
      return;
    }
    alarms.push_back({topic, std::string(bytes, length)});
    return;
  }
  // Requests are taken only for variables whose owned key is wanted here; those for others are
  // passed over.
  if (const auto name = VariableOfSetTopic(s.prefix, topic); name && kept.Wanted(OwnedKey(*name))) {
    if (requests.size() >= kMaxRequests) {
      spdlog::warn("MQTT variables: more than {} requests waiting; the one for '{}' is dropped", kMaxRequests, *name);
      return;
    }
    requests.push_back({*name, std::string(bytes, length)});
    cv.notify_all();
  }
}

namespace {

// When a message was current on this clock: one that comes while subscribed, now; a retained one handed over
// on subscribing, as old as its sender's time stamp says (no stamp: long ago).
Clock::time_point AsOf(const mosquitto_message* msg, std::int64_t timestamp_ms) {
  const auto now = Clock::now();
  if (!msg->retain) return now;
  if (timestamp_ms <= 0) return now - std::chrono::hours(24);
  // A value stamped 5 s ago is as of 5 s before now. A stamp ahead of this clock would give a
  // negative age and counts as now.
  return now - std::chrono::milliseconds(std::max<std::int64_t>(0, NowMs() - timestamp_ms));
}

}  // namespace

// Takes in a variable's message: it first settles writes in doubt, then changes still waiting, and
// last becomes the kept value. The caller holds m.
void BrokerConnection::TakeVariable(const std::string& name, const mosquitto_message* msg) {
  const auto* bytes = static_cast<const char*>(msg->payload);
  const std::size_t length = msg->payloadlen > 0 ? static_cast<std::size_t>(msg->payloadlen) : 0;
  KeptValues::Message message = KeptValues::Decode(bytes, length);
  message.as_of = AsOf(msg, message.timestamp_ms);
  // Comes before the test for Wanted, so that a write in doubt is settled even for a variable
  // nobody reads here.
  if (acks.IsInDoubt(name))
    if (const auto arrival = acks.Heard(name, std::string(bytes, length))) {
      Notice(*arrival);
      // A variable looked up only for this check is of no more use.
      if (!acks.IsInDoubt(name)) kept.DoneOnce(name);
    }
  // Logs only the first of a row of unreadable messages. The test needs the state from before this
  // message, so it must come ahead of Take.
  if (message.unreadable && kept.Wanted(name) && kept.Find(name).state != KeptValues::State::Unreadable)
    spdlog::warn("MQTT variables: unreadable message for '{}': {}", name, message.why);
  if (!kept.Wanted(name)) return;
  // Its source's heartbeat is what tells whether it is still live.
  if (!message.source.empty()) kept.Want(StatusKey(message.source));
  // The array as it arrives confirms a waiting change, with or without the owner's reply. A
  // deleted or unreadable message confirms nothing.
  if (!message.deleted && !message.unreadable)
    for (auto& [ticket, change] : changes) {
      if (change.name != name || change.outcome.state != WriteOutcome::State::Waiting) continue;
      if (!HoldsChanges(message.value, change.changes)) continue;
      change.outcome.state = WriteOutcome::State::Done;
      change.outcome.stands = message.value;
      // A change past its deadline still stands as Waiting in this list, so the deadline tells
      // whether it is late: due at 10:00:05 and seen at 10:00:06, it is.
      change.outcome.late = Clock::now() > change.deadline;
      if (change.outcome.late)
        Notice("Change of HMI variable '" + name + "' not confirmed by " + TimeOfDay(change.deadline) +
                   " has arrived after all: its values stand",
               true);
    }
  // The message is moved away here, so nothing may use it afterwards.
  kept.Take(name, std::move(message));
  cv.notify_all();
}

void BrokerConnection::TakeStatus(const std::string& client, const mosquitto_message* msg) {
  const std::string key = StatusKey(client);
  if (!kept.Wanted(key)) return;
  const std::string payload(static_cast<const char*>(msg->payload),
                            msg->payloadlen > 0 ? static_cast<std::size_t>(msg->payloadlen) : 0);
  Source& source = sources[client];
  source.heard = true;
  const auto status = DecodeStatus(payload);
  // A status that cannot be decoded counts as offline. It has no time stamp either, so a retained
  // one is dated a day back.
  source.online = status && status->online;
  source.as_of = AsOf(msg, status ? status->timestamp_ms : 0);
  // The status itself stands in sources; the empty message only records that the key was answered.
  kept.Take(key, KeptValues::Message{});
  cv.notify_all();
}

// Settles a waiting change by its owner's reply. Replies to an unknown or already settled change
// are ignored, so a repeated reply does no harm. The caller holds m.
void BrokerConnection::TakeReply(const std::string& payload) {
  Reply reply;
  try {
    reply = DecodeReply(payload);
  } catch (const Failure& f) {
    spdlog::warn("MQTT variables: unreadable reply on {}: {}", reply_topic, f.description);
    return;
  }
  const auto it = std::find_if(changes.begin(), changes.end(), [&](const auto& c) { return c.second.id == reply.id; });
  if (it == changes.end() || it->second.outcome.state != WriteOutcome::State::Waiting) return;
  WriteOutcome& o = it->second.outcome;
  o.late = Clock::now() > it->second.deadline;
  switch (reply.result) {
    case Reply::Result::Done: {
      // Only the array as this client reads it confirms the change; an owner's word alone does not.
      const auto kept_now = kept.Find(it->second.name);
      // While the array has not arrived the change stays Waiting, and TakeVariable settles it when
      // it comes.
      if (kept_now.state != KeptValues::State::Kept || !HoldsChanges(kept_now.value, it->second.changes)) return;
      o.state = WriteOutcome::State::Done;
      o.stands = kept_now.value;
      break;
    }
    case Reply::Result::Conflict:
      o.state = WriteOutcome::State::Conflict;
      o.conflicts = std::move(reply.conflicts);
      break;
    case Reply::Result::Refused:
      o.state = WriteOutcome::State::Refused;
      o.why = "refused by the owner of '" + it->second.name + "': " + reply.why;
      break;
  }
  cv.notify_all();
}

// Handles the acknowledgement of a published message, which may be the offline status, a
// heartbeat, another message of the service or a variable's write.
void BrokerConnection::OnPublish(int mid, int reason) {
  std::lock_guard lock(m);
  if (mid == offline_mid) {
    offline_acked = true;
    return;
  }
  // Any heartbeat's acknowledgement shows that the broker is alive, so the wait ends even if
  // others are still open.
  if (heartbeat_mids.erase(mid)) unanswered_since.reset();
  bool own = false;
  const auto arrival = acks.Acknowledged(mid, reason, kept.Changes(), &own);
  if (own && reason >= kFirstRefusal)
    spdlog::warn("MQTT variables: {} refused the status, sync or alarm message: {}", broker,
                 Mosquitto().reason_string(reason));
  if (arrival) {
    Notice(*arrival);
    // The variable was perhaps subscribed only to look for this write; with none left in doubt
    // that is over.
    if (!acks.IsInDoubt(arrival->name)) kept.DoneOnce(arrival->name);
  }
  // Settled before the notification below, so that a woken thread finds the result in place.
  if (!unanswered.empty()) SettleUnanswered(Clock::now());
  cv.notify_all();
}

void BrokerConnection::OnSubscribe(int mid, int count, const int* granted) {
  std::lock_guard lock(m);
  if (mid == sync_mid) {
    if (count > 0 && granted[0] >= kFirstRefusal) {
      // Without its markers the service cannot tell a missing value from a late one: stay unconnected.
      if (!quiet_attempt)
        spdlog::error("MQTT variables: {} refused the subscription to {}: {}", broker, sync_topic,
                      Mosquitto().reason_string(granted[0]));
      quiet_attempt = true;
      // Leaves the loop, and Run tries again after its pause.
      Renew();
    }
    return;
  }
  if (mid == reply_mid) {
    if (count > 0 && granted[0] >= kFirstRefusal)
      spdlog::error("MQTT variables: {} refused the subscription to {}: {}; changes cannot be confirmed", broker,
                    reply_topic, Mosquitto().reason_string(granted[0]));
    return;
  }
  // Any other SUBACK answers the one chunk awaited.
  for (int i = 0; i < count && static_cast<std::size_t>(i) < chunk.size(); ++i)
    if (granted[i] >= kFirstRefusal) {
      spdlog::error("MQTT variables: {} refused the subscription to '{}': {}", broker, chunk[i],
                    Mosquitto().reason_string(granted[i]));
      // The codes come in the order of the filters, so a refusal at i = 1 concerns only the second
      // name of the chunk.
      kept.Refuse(chunk[i], granted[i]);
    }
  cv.notify_all();
}

}  // namespace pressidor::mqtt
