#pragma once
// The MQTT variables' side of the network (mqtt_variables.h): a thread of its own that connects, reconnects
// with back-off, subscribes in chunks and takes the broker's packets through libmosquitto's callbacks, and
// the state it shares with Read and Write on the user-interface thread.
//
// Two locks. `m` guards every field from it down to `client_mutex`; a callback takes only `m`.
// `client_mutex` keeps `client` alive while another thread sends on it, and keeps each chunk of
// subscriptions and its marker together on the wire; it is never taken with `m` held nor in a callback,
// because libmosquitto may hold its own locks around a callback while a sender waits for them.

#include <mosquitto.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/hmi_variables.h"
#include "platform/mqtt/client_identity.h"
#include "platform/mqtt/kept_values.h"
#include "platform/mqtt/mqtt_settings.h"
#include "platform/mqtt/mqtt_variables.h"
#include "platform/mqtt/write_acks.h"

namespace pressidor::mqtt {

inline constexpr const char* kVariablesSource = "HmiVariables";
inline constexpr int kQos = 1;

// The kept names that stand for other topics than a variable's: a source's status, and the requests for a
// variable this client owns. A variable's name never starts with a NUL byte (the service refuses such names).
std::string StatusKey(const std::string& client_id);
std::string OwnedKey(const std::string& name);
std::string AlarmsKey();  // every alarm of the plant (alarm_exchange.h)
std::string TopicOfKey(const std::string& prefix, const std::string& key);

// The local time of day a steady-clock moment had, as "HH:MM:SS".
std::string TimeOfDay(std::chrono::steady_clock::time_point at);

class BrokerConnection {
 public:
  using Clock = std::chrono::steady_clock;

  // Names the client (client_identity.h unless the settings give one); starts nothing.
  explicit BrokerConnection(MqttSettings settings);
  ~BrokerConnection() { Stop(); }
  BrokerConnection(const BrokerConnection&) = delete;
  BrokerConnection& operator=(const BrokerConnection&) = delete;

  // Starts the network thread.
  void Start();
  // Publishes "offline", disconnects in order and ends the network thread (at most about a second); nothing
  // when it is not running.
  void Stop();

  // Sends the next chunk of subscriptions with its marker unless one is awaited (the first marker of a
  // connection goes even without subscriptions: it proves the sync topic). From any thread, no lock held.
  void SendChunk();

  // With `m` held.
  bool Awaiting() const { return sent_marker > kept.Answered(); }
  bool Stalled(Clock::duration d) const { return Awaiting() && Clock::now() - chunk_sent > d; }
  bool Synced() const { return accepted && kept.Answered() > 0; }
  bool Ready() const { return accepted && kept.Refilled(); }
  // The current client must go, and nothing more is sent on it.
  void Renew() {
    renew = true;
    accepted = false;
    cv.notify_all();
  }
  // With `m` held: settles the writes that returned before their answer; false when one went unacknowledged
  // too long, and the connection must be renewed so that it is not sent again.
  bool SettleUnanswered(Clock::time_point now);
  // With `m` held: keeps a value this client wrote and the broker took (see KeptValues::KeepWritten), naming
  // this client as its source when it is one, as its message does.
  void KeepWritten(const std::string& name, const Value& value, std::uint64_t as_of);
  // Says that a write in doubt reached the broker, or a change not confirmed in time arrived after all: in the
  // log and for TakeNotices.
  void Notice(const WriteAcks::Arrival& arrival);
  void Notice(const std::string& text, bool change, bool failure = false);

  [[noreturn]] void NotConnected() const;

  const ClientIdentity identity;
  const MqttSettings s;
  const std::string status_topic, sync_topic, reply_topic;
  const std::string broker;  // "mqtt://HOST:PORT", for messages

  mutable std::mutex m;
  std::condition_variable cv;  // any change below
  bool stopping = false;
  bool accepted = false;         // the broker accepted the current client, whose markers come back to it
  bool renew = false;            // the current client must go
  bool quiet_attempt = false;    // an attempt after a failed one: its refusal was logged already
  bool announced = false;        // the current connection's readiness was logged
  std::uint64_t generation = 0;  // counts clients; a Read or Write that saw another one started fails
  int connections = 0;           // accepted by the broker so far
  int offline_mid = -1;
  bool offline_acked = false;
  int sync_mid = -1;   // the SUBACK of the sync topic; every other SUBACK but the reply topic's is the awaited chunk's
  int reply_mid = -1;  // the SUBACK of the reply topic
  // The chunk whose marker is awaited: at most one at a time, so that a SUBACK can only be its own.
  std::uint64_t sent_marker = 0;
  std::vector<std::string> chunk;
  Clock::time_point chunk_sent;
  KeptValues kept;
  WriteAcks acks;
  std::vector<BrokerConnectionNotice> notices;

  // The heartbeats of the sources named by the values kept.
  struct Source {
    bool heard = false;
    bool online = false;
    Clock::time_point as_of;  // when its last status was current
  };
  std::unordered_map<std::string, Source> sources;

  // The changes of elements sent to a variable's owner, until they are settled and a while after.
  struct Change {
    std::string name, id;
    std::vector<ElementChange> changes;
    Clock::time_point sent, deadline;
    WriteOutcome outcome;  // Waiting until answered
  };
  std::map<WriteTicket, Change> changes;
  // Writes that returned before their acknowledgement (MqttSettings::writes_wait false), by their ticket.
  struct Unanswered {
    std::string name;
    Value value;
    Clock::time_point deadline;
  };
  std::map<WriteAcks::Ticket, Unanswered> unanswered;
  WriteTicket next_change = 1;
  std::uint64_t next_request = 1;
  // Requests for the variables this client owns, in the order they came.
  struct Incoming {
    std::string name, payload;
  };
  std::deque<Incoming> requests;
  static constexpr std::size_t kMaxRequests = 10000;
  // The alarm messages of the plant since the host last took them: one per alarm not back to normal at each
  // connection, then every change.
  struct AlarmMessage {
    std::string topic, payload;
  };
  std::deque<AlarmMessage> alarms;
  static constexpr std::size_t kMaxAlarmMessages = 100000;

  // The heartbeat: when the next goes out, and since when one has gone unanswered.
  Clock::time_point next_heartbeat;
  std::optional<Clock::time_point> unanswered_since;
  std::unordered_set<int> heartbeat_mids;

  std::mutex client_mutex;
  mosquitto* client = nullptr;

 private:
  void Run();
  // One client from connecting to its end; true when it was accepted and its markers came back.
  bool RunOneConnection(bool quiet);
  void OrderlyStop(mosquitto* c);
  void Lost();  // with `m` held

  void OnConnect(mosquitto* c, int rc);
  void OnDisconnect();
  void OnMessage(const mosquitto_message* msg);
  // With `m` held: a variable's message, a source's status, a request or a reply.
  void TakeVariable(const std::string& name, const mosquitto_message* msg);
  void TakeStatus(const std::string& client, const mosquitto_message* msg);
  void TakeReply(const std::string& payload);
  // Sends the heartbeat when it is due; false when the broker has left one unanswered too long.
  bool Heartbeat(mosquitto* c);

  void OnPublish(int mid, int reason);
  void OnSubscribe(int mid, int count, const int* granted);

  std::thread network_;
};

}  // namespace pressidor::mqtt
