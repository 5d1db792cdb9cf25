// How many machines one mosquitto carries: a plant of N machines published by gateways in this process (C++ on
// libmosquitto: a script cannot publish fast enough), 10 panels each watching one machine's three arrays as a
// panel's service does, and the broker's CPU and memory, the delivery latency to the panels and the gateways'
// backlog over a while. Runs by hand, not in CI:
//
//   mqtt_broker_capacity [--machines 10000,25000,50000,100000] [--seconds 20] [--gateways 8]
//                        [--change-rate 0.2] [--republish-s 5] [--mode MODE[,MODE...]|both|all]
//                        [--panels watch|record]
//
// every-second: as the gateway published before it published only changes: each machine's actual and limit
//   arrays once a second, retained at QoS 1.
// on-change: each machine's actual array when it moved beyond its deadband, which a share --change-rate of the
//   machines does in a second (the panels' ten machines every second, so that latency is measured), limits
//   never (they did not change), and each gateway's heartbeat once a second; retained at QoS 1.
// republished: on change, and each actual array that did not go out for --republish-s again, at QoS 1.
// qos0: as republished, the actual arrays at QoS 0 (the heartbeats at QoS 1).
// Publications are spread over each second in tenths, as many controllers' clocks would spread them.
// --panels record: each panel subscribes to every machine's three arrays as well, as a panel that records the
//   plant's history does; its latency then covers every message it receives.
//
// Broker CPU is the share of one core over the measured seconds (mosquitto has one thread); latency is from
// the gateway's publish call to the panel's arrival, on one clock; backlog is the most messages a gateway had
// handed to libmosquitto that the broker had not yet acknowledged, and "behind" how late the gateways' last
// tenth started.

#include <mosquitto.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/mqtt/payload.h"
#include "platform/mqtt/topic_names.h"
#include "services/names.h"
#include "tests/mqtt/plant_publisher.h"
#include "tests/mqtt/test_broker.h"

namespace {

using namespace pressidor;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kPrefix = "pressidor";
constexpr int kPanels = 10;
constexpr int kSlices = 10;  // tenths of a second

long long NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// The payload as the service encodes it, with the moment of the publish call for the latency (readers ignore
// keys they do not know).
std::string Payload(int base, const std::string& source) {
  std::string p = mqtt::EncodePayload(mqtt::testing::Eight(base), mqtt::NowMs());
  const std::string src = source.empty() ? "" : ",\"src\":\"" + source + "\"";
  p.insert(p.size() - 1, src + ",\"us\":" + std::to_string(NowUs()));
  return p;
}

struct Settings {
  std::vector<int> machines{10'000, 25'000, 50'000, 100'000};
  int seconds = 20, gateways = 8;
  double change_rate = 0.2;
  int republish_s = 5;
  std::vector<std::string> modes{"every-second", "on-change", "republished", "qos0"};
  bool panels_record = false;
};

// A gateway: one connection, its share of the machines.
class Gateway {
 public:
  Gateway(int port, std::string id) : id_(std::move(id)) {
    c_ = mosquitto_new(id_.c_str(), true, this);
    mosquitto_connect_callback_set(
        c_, [](mosquitto*, void* self, int rc) { static_cast<Gateway*>(self)->connected_ = rc == 0; });
    mosquitto_publish_callback_set(c_, [](mosquitto*, void* self, int) { ++static_cast<Gateway*>(self)->acked_; });
    mosquitto_int_option(c_, MOSQ_OPT_SEND_MAXIMUM, 1000);
    // As the service's connections: a message that nothing answers (QoS 0) goes at once, not after the last.
    mosquitto_int_option(c_, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect(c_, "127.0.0.1", port, 60);
    mosquitto_loop_start(c_);
  }
  ~Gateway() {
    mosquitto_disconnect(c_);
    mosquitto_loop_stop(c_, false);
    mosquitto_destroy(c_);
  }
  bool Connected() const { return connected_; }
  void Publish(const std::string& topic, const std::string& payload, int qos = 1) {
    if (mosquitto_publish(c_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), qos, true) ==
        MOSQ_ERR_SUCCESS)
      ++sent_;
  }
  long Backlog() const { return sent_ - acked_; }
  const std::string& Id() const { return id_; }

 private:
  std::string id_;
  mosquitto* c_ = nullptr;
  std::atomic<bool> connected_{false};
  std::atomic<long> sent_{0}, acked_{0};
};

// A panel's subscription: the three arrays of one machine; the latency of every message that arrives.
class Panel {
 public:
  Panel(int port, int n, int machine, int recorded_machines) {
    auto add = [this](int machine) {
      const std::string m = mqtt::testing::PlantDesignation(machine);
      for (const std::string& name : {names::ActualArray(m), names::LimitArray(m), names::SetpointArray(m)})
        topics_.push_back(mqtt::VariableTopic(kPrefix, name));
    };
    add(machine);
    for (int r = 1; r <= recorded_machines; ++r)
      if (r != machine) add(r);
    c_ = mosquitto_new(("bench-panel-" + std::to_string(n)).c_str(), true, this);
    mosquitto_connect_callback_set(c_, [](mosquitto* c, void* self, int rc) {
      if (rc != 0) return;
      // In chunks, as the service subscribes what it reads.
      auto& topics = static_cast<Panel*>(self)->topics_;
      constexpr std::size_t kChunk = 100;
      for (std::size_t at = 0; at < topics.size(); at += kChunk) {
        std::vector<char*> filters;
        for (std::size_t i = at; i < std::min(topics.size(), at + kChunk); ++i) filters.push_back(topics[i].data());
        if (mosquitto_subscribe_multiple(c, nullptr, static_cast<int>(filters.size()), filters.data(), 1, 0, nullptr) ==
            MOSQ_ERR_SUCCESS)
          ++static_cast<Panel*>(self)->asked_;
      }
    });
    mosquitto_subscribe_callback_set(
        c_, [](mosquitto*, void* self, int, int, const int*) { ++static_cast<Panel*>(self)->granted_; });
    mosquitto_message_callback_set(
        c_, [](mosquitto*, void* self, const mosquitto_message* m) { static_cast<Panel*>(self)->Arrived(m); });
    mosquitto_connect(c_, "127.0.0.1", port, 60);
    mosquitto_loop_start(c_);
  }
  ~Panel() {
    mosquitto_disconnect(c_);
    mosquitto_loop_stop(c_, false);
    mosquitto_destroy(c_);
  }
  void StartMeasuring() {
    std::lock_guard lock(m_);
    latencies_us_.clear();
    measuring_ = true;
  }
  std::vector<long long> Latencies() {
    std::lock_guard lock(m_);
    return latencies_us_;
  }
  bool Subscribed() const { return asked_ > 0 && granted_ == asked_; }

 private:
  void Arrived(const mosquitto_message* m) {
    if (m->retain) return;  // handed over on subscribing, not delivered now
    const std::string payload(static_cast<const char*>(m->payload), static_cast<std::size_t>(m->payloadlen));
    const auto at = payload.find("\"us\":");
    if (at == std::string::npos) return;
    const long long sent = std::atoll(payload.c_str() + at + 5);
    std::lock_guard lock(m_);
    if (measuring_) latencies_us_.push_back(NowUs() - sent);
  }
  std::vector<std::string> topics_;
  mosquitto* c_ = nullptr;
  std::atomic<int> asked_{0}, granted_{0};
  std::mutex m_;
  bool measuring_ = false;
  std::vector<long long> latencies_us_;
};

struct ProcessUse {
  double cpu_s = 0, rss_mib = 0, peak_mib = 0;
};

ProcessUse UseOf(pid_t pid) {
  ProcessUse u;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string skip;
  for (int i = 3; i < 14; ++i) fields >> skip;
  long utime = 0, stime = 0;
  fields >> utime >> stime;
  u.cpu_s = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string l; std::getline(status, l);) {
    if (l.starts_with("VmRSS:")) u.rss_mib = std::stod(l.substr(6)) / 1024.0;
    if (l.starts_with("VmHWM:")) u.peak_mib = std::stod(l.substr(6)) / 1024.0;
  }
  return u;
}

struct Row {
  std::string mode;
  int machines = 0;
  double messages_per_s = 0, cpu_percent = 0, rss_mib = 0, p50_ms = 0, p99_ms = 0, behind_ms = 0;
  long backlog = 0, delivered = 0;
};

Row Run(const Settings& s, const std::string& mode, int machines) {
  Row row{s.panels_record ? mode + ", panels record" : mode, machines};
  mqtt::testing::TestBroker broker;
  if (!broker.Start()) return row;
  std::vector<std::unique_ptr<Gateway>> gateways;
  for (int g = 0; g < s.gateways; ++g)
    gateways.push_back(std::make_unique<Gateway>(broker.Port(), "bench-gateway-" + std::to_string(g + 1)));
  std::vector<std::unique_ptr<Panel>> panels;
  std::vector<int> watched;
  for (int p = 0; p < kPanels; ++p) {
    watched.push_back(1 + p * (machines / kPanels));
    panels.push_back(std::make_unique<Panel>(broker.Port(), p, watched.back(), s.panels_record ? machines : 0));
  }
  if (!mqtt::testing::Eventually(
          [&] { return std::all_of(gateways.begin(), gateways.end(), [](const auto& g) { return g->Connected(); }); }))
    return row;
  if (!mqtt::testing::Eventually(
          [&] { return std::all_of(panels.begin(), panels.end(), [](const auto& p) { return p->Subscribed(); }); },
          std::chrono::seconds(60)))
    return row;

  struct Machine {
    std::string actual, limit;
    bool watched = false;
    long last_round = 0;  // when its actual array last went out
  };
  std::vector<Machine> plant(static_cast<std::size_t>(machines));
  for (int n = 1; n <= machines; ++n) {
    const std::string m = mqtt::testing::PlantDesignation(n);
    plant[static_cast<std::size_t>(n - 1)] = {mqtt::VariableTopic(kPrefix, names::ActualArray(m)),
                                              mqtt::VariableTopic(kPrefix, names::LimitArray(m)),
                                              std::find(watched.begin(), watched.end(), n) != watched.end()};
  }
  const bool every_second = mode == "every-second";
  const long republish_rounds = mode == "republished" || mode == "qos0" ? long{s.republish_s} * kSlices : 0;
  const int actual_qos = mode == "qos0" ? 0 : 1;
  // As many gateways started at different moments would have them: the republications spread over the interval.
  for (std::size_t n = 0; n < plant.size(); ++n)
    plant[n].last_round = -kSlices * static_cast<long>(1 + n % static_cast<std::size_t>(std::max(1, s.republish_s)));
  std::atomic<bool> stop{false};
  std::atomic<long> published{0}, behind_us{0}, backlog{0};
  std::vector<std::thread> threads;
  for (int g = 0; g < s.gateways; ++g) {
    threads.emplace_back([&, g] {
      Gateway& gw = *gateways[static_cast<std::size_t>(g)];
      std::mt19937 random(static_cast<unsigned>(g + 1));
      std::uniform_real_distribution<double> chance(0, 1);
      const std::string status = mqtt::StatusTopic(kPrefix, gw.Id());
      auto next = Clock::now();
      for (long round = 0; !stop; ++round) {
        const auto slice = static_cast<std::size_t>(round % kSlices);
        if (slice == 0 && !every_second)
          gw.Publish(status, "{\"state\":\"online\",\"ts\":" + std::to_string(mqtt::NowMs()) + ",\"every_ms\":1000}");
        for (std::size_t i = static_cast<std::size_t>(g) * kSlices + slice; i < plant.size();
             i += static_cast<std::size_t>(s.gateways) * kSlices) {
          Machine& m = plant[i];
          const int base = static_cast<int>(round % 100);
          if (every_second) {
            gw.Publish(m.actual, Payload(base, gw.Id()));
            gw.Publish(m.limit, Payload(900, ""));
            published += 2;
          } else if (m.watched || chance(random) < s.change_rate ||
                     (republish_rounds > 0 && round - m.last_round >= republish_rounds)) {
            gw.Publish(m.actual, Payload(base, gw.Id()), actual_qos);
            m.last_round = round;
            ++published;
          }
        }
        long b = backlog;
        while (gw.Backlog() > b && !backlog.compare_exchange_weak(b, gw.Backlog())) {
        }
        next += std::chrono::milliseconds(1000 / kSlices);
        const auto late = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - next).count();
        behind_us = std::max(behind_us.load(), static_cast<long>(late));
        std::this_thread::sleep_until(next);
      }
    });
  }
  std::this_thread::sleep_for(3s);  // past the first round of retained messages
  for (auto& p : panels) p->StartMeasuring();
  published = 0;
  backlog = 0;
  behind_us = 0;
  const ProcessUse u0 = UseOf(broker.Pid());
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(s.seconds));
  const ProcessUse u1 = UseOf(broker.Pid());
  const double dt = std::chrono::duration<double>(Clock::now() - t0).count();
  row.messages_per_s = static_cast<double>(published) / dt;
  row.backlog = backlog;
  row.behind_ms = static_cast<double>(behind_us) / 1000.0;
  stop = true;
  for (auto& t : threads) t.join();
  row.cpu_percent = (u1.cpu_s - u0.cpu_s) / dt * 100;
  row.rss_mib = u1.rss_mib;
  std::vector<long long> all;
  for (auto& p : panels) {
    const auto l = p->Latencies();
    all.insert(all.end(), l.begin(), l.end());
  }
  std::sort(all.begin(), all.end());
  row.delivered = static_cast<long>(all.size());
  if (!all.empty()) {
    row.p50_ms = static_cast<double>(all[all.size() / 2]) / 1000.0;
    row.p99_ms = static_cast<double>(all[std::min(all.size() - 1, all.size() * 99 / 100)]) / 1000.0;
  }
  return row;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, ',');) out.push_back(part);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--machines") {
      s.machines.clear();
      for (const std::string& n : Split(v)) s.machines.push_back(std::stoi(n));
    } else if (a == "--seconds") {
      s.seconds = std::stoi(v);
    } else if (a == "--gateways") {
      s.gateways = std::stoi(v);
    } else if (a == "--change-rate") {
      s.change_rate = std::stod(v);
    } else if (a == "--mode") {
      if (v == "both")
        s.modes = {"every-second", "on-change"};
      else if (v != "all")
        s.modes = Split(v);
    } else if (a == "--republish-s") {
      s.republish_s = std::stoi(v);
    } else if (a == "--panels" && (v == "watch" || v == "record")) {
      s.panels_record = v == "record";
    } else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (const auto missing = mqtt::testing::MissingTools(); !missing.empty()) {
    std::fprintf(stderr, "mosquitto is not installed: %s\n", missing.c_str());
    return 1;
  }
  mosquitto_lib_init();
  std::printf(
      "| mode | machines | messages/s | broker CPU %% of a core | broker RSS MiB | latency p50 ms | p99 ms | "
      "delivered | backlog | behind ms |\n|---|---|---|---|---|---|---|---|---|---|\n");
  for (const std::string& mode : s.modes)
    for (int machines : s.machines) {
      const Row r = Run(s, mode, machines);
      std::printf("| %s | %d | %.0f | %.1f | %.1f | %.2f | %.2f | %ld | %ld | %.1f |\n", r.mode.c_str(), r.machines,
                  r.messages_per_s, r.cpu_percent, r.rss_mib, r.p50_ms, r.p99_ms, r.delivered, r.backlog, r.behind_ms);
      std::fflush(stdout);
    }
  mosquitto_lib_cleanup();
  return 0;
}
