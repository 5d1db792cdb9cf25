/*
 * Fills a test broker with the values of many machines, once or as a running load, through a
 * libmosquitto client whose network thread works beside the caller. Connect sets up that client
 * with a Counter as its callback data; the callbacks write the Counter under its mutex and the
 * publishing code reads it the same way. PublishPlant sends everything and then waits until the
 * acknowledgements match its own count, while PlantLoad publishes from a thread of its own until
 * destroyed. Both end through Close, and the Counter has to outlive that call.
 */
#include "tests/mqtt/plant_publisher.h"

#include <mosquitto.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/mqtt/payload.h"
#include "platform/mqtt/protocol.h"
#include "platform/mqtt/topic_names.h"
#include "services/names.h"
#include "tests/mqtt/test_broker.h"

namespace pressidor::mqtt::testing {

Value Eight(int base) {
  std::vector<Value> v;
  for (int g = 0; g < 8; ++g) v.push_back(Value::Integer(static_cast<std::int16_t>(base + g)));
  return Value::Array(std::move(v));
}

namespace {

using namespace std::chrono_literals;

struct Message {
  std::string topic, payload;
};

// Twelve messages for one machine: the designation, eight flags and three arrays, with actual
// values from 100, set points from 500 and limits from 900.
std::vector<Message> MachineMessages(const std::string& prefix, int machine) {
  const std::string m = PlantDesignation(machine);
  auto msg = [&](const std::string& name, const Value& v) {
    return Message{VariableTopic(prefix, name), EncodePayload(v, NowMs(), kPlantSource)};
  };
  std::vector<Message> out{msg(names::Maschinenbez(machine), Value::String(m))};
  for (int i = 1; i <= 8; ++i) out.push_back(msg(names::NegativeRangeFlag(machine, i), Value::Boolean(false)));
  out.push_back(msg(names::ActualArray(m), Eight(100)));
  out.push_back(msg(names::LimitArray(m), Eight(900)));
  out.push_back(msg(names::SetpointArray(m), Eight(500)));
  return out;
}

struct Counter {
  std::mutex m;
  long acknowledged = 0;
  bool connected = false;
};

mosquitto* Connect(int port, Counter* counter) {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
  mosquitto* c = mosquitto_new(nullptr, true, counter);
  if (!c) return nullptr;
  mosquitto_connect_callback_set(c, [](mosquitto*, void* self, int rc) {
    auto* k = static_cast<Counter*>(self);
    std::lock_guard lock(k->m);
    k->connected = rc == 0;
  });
  mosquitto_publish_callback_set(c, [](mosquitto*, void* self, int) {
    auto* k = static_cast<Counter*>(self);
    std::lock_guard lock(k->m);
    ++k->acknowledged;
  });
  // Far more in flight than libmosquitto's default of 20: the broker keeps up, the round trips add up.
  mosquitto_int_option(c, MOSQ_OPT_SEND_MAXIMUM, 1000);
  // mosquitto_connect returns before the broker has accepted the client; that answer reaches the
  // connect callback on the loop thread, so PublishPlant waits for connected.
  if (mosquitto_connect(c, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS || mosquitto_loop_start(c) != MOSQ_ERR_SUCCESS) {
    mosquitto_destroy(c);
    return nullptr;
  }
  return c;
}

// The order matters: the disconnect lets the network thread finish, loop_stop without force waits
// for that, and only then may the client be freed.
void Close(mosquitto* c) {
  mosquitto_disconnect(c);
  mosquitto_loop_stop(c, false);
  mosquitto_destroy(c);
}

}  // namespace

std::string PlantDesignation(int machine) {
  char text[16];
  std::snprintf(text, sizeof text, "M%05d", machine);
  return text;
}

bool PublishPlant(int port, int first, int count, const std::string& prefix) {
  Counter counter;
  mosquitto* c = Connect(port, &counter);
  if (!c) return false;
  bool ok = Eventually(
      [&] {
        std::lock_guard lock(counter.m);
        return counter.connected;
      },
      5s);
  long sent = 0;
  // The break below leaves only one machine's messages; ok in this condition ends the loop over
  // the machines too.
  for (int n = first; ok && n < first + count; ++n)
    for (const Message& m : MachineMessages(prefix, n)) {
      if (mosquitto_publish(c, nullptr, m.topic.c_str(), static_cast<int>(m.payload.size()), m.payload.data(), 1,
                            true) != MOSQ_ERR_SUCCESS) {
        ok = false;
        break;
      }
      ++sent;
    }
  ok = ok && Eventually(
                 [&] {
                   std::lock_guard lock(counter.m);
                   return counter.acknowledged >= sent;
                 },
                 60s);
  Close(c);
  return ok;
}

struct PlantLoad::Client {
  Counter counter;
  mosquitto* c = nullptr;
};

PlantLoad::PlantLoad(int port, int first, int count, const std::string& prefix) : client_(new Client) {
  client_->c = Connect(port, &client_->counter);
  if (!client_->c) return;
  // prefix is captured by value because the thread outlives the constructor's arguments.
  thread_ = std::thread([this, first, count, prefix] {
    std::vector<std::string> topics;
    for (int n = first; n < first + count; ++n) {
      topics.push_back(VariableTopic(prefix, names::ActualArray(PlantDesignation(n))));
      topics.push_back(VariableTopic(prefix, names::LimitArray(PlantDesignation(n))));
    }
    const std::string status = StatusTopic(prefix, kPlantSource);
    // Spread over the second in tenths, as many machines' own clocks would.
    constexpr int kSlices = 10;
    auto next = std::chrono::steady_clock::now();
    for (long round = 0; !stop_; ++round) {
      {
        std::lock_guard lock(client_->counter.m);
        connected_ = client_->counter.connected;
      }
      const std::size_t slice = static_cast<std::size_t>(round % kSlices);
      if (slice == 0) {
        const std::string beat = EncodeStatus(true, NowMs());
        mosquitto_publish(client_->c, nullptr, status.c_str(), static_cast<int>(beat.size()), beat.data(), 1, true);
      }
      // Topic i goes out in the rounds whose last digit is i % 10: topic 13 in rounds 3, 13, 23,
      // so once a second, with bases 3, 13, 23 that differ from one time to the next.
      for (std::size_t i = slice; i < topics.size(); i += kSlices) {
        const std::string payload = EncodePayload(Eight(static_cast<int>(round % 100)), NowMs(), kPlantSource);
        if (mosquitto_publish(client_->c, nullptr, topics[i].c_str(), static_cast<int>(payload.size()), payload.data(),
                              0, true) == MOSQ_ERR_SUCCESS)
          ++published_;
      }
      // Counted on from the last due time and not from now, so the time spent publishing does not
      // stretch the second.
      next += std::chrono::milliseconds(1000 / kSlices);
      std::this_thread::sleep_until(next);
    }
  });
}

PlantLoad::~PlantLoad() {
  // The thread publishes through the client, so it has to be joined before Close frees it; it sees
  // stop_ after its current slice.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (client_->c) Close(client_->c);
}

}  // namespace pressidor::mqtt::testing
