// pressidor-mqtt: puts the demo project's variables on a broker and runs the demo machines against it.

#include <signal.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "apps/cli/command_line.h"
#include "apps/mqtt/web_site.h"
#include "apps/simulator/machine_simulator.h"
#include "apps/simulator/published_on_change.h"
#include "platform/memory/json_values.h"
#include "platform/mqtt/mqtt_variables.h"
#include "platform/mqtt/panel_variables.h"
#include "platform/mqtt/variable_owner.h"
#include "platform/mqtt/variable_service.h"
#include "services/names.h"

namespace {

using namespace pressidor;
using namespace std::chrono_literals;

constexpr const char* kProgram = "pressidor-mqtt";
constexpr const char* kUsage =
    "Usage: pressidor-mqtt publish-demo --broker URL --variables FILE [--mqtt-settings FILE] [--web-dir DIR]\n"
    "   or: pressidor-mqtt simulate --broker URL [--mqtt-settings FILE] [--seed N] [--interval-ms N] [--steps N]\n"
    "                         [--deadband N] [--actual-qos 0|1] [--republish-ms N]\n"
    "\n"
    "Puts a project's variables on an MQTT broker and runs the demo machines against it, so that several\n"
    "panels share one set of variables.\n"
    "\n"
    "Commands:\n"
    "  publish-demo   publishes the variables of FILE (the demo's variables.json) retained, replacing\n"
    "                 what the broker holds for those names; each panel's own \"Ch-1.\" variables stay\n"
    "                 off the broker; with --web-dir it first puts the web view into DIR\n"
    "  simulate       runs the demo machines: each machine's actual values follow its setpoints;\n"
    "                 owns their setpoint arrays, applying the panels' changes one at a time so that\n"
    "                 none is lost; subscribes to the variables of these machines only, whatever else\n"
    "                 the broker holds; stops on Ctrl-C or after N steps\n"
    "\n"
    "Options:\n"
    "  --broker mqtt://HOST[:PORT][/PREFIX]   the broker, always needed (mqtts:// for TLS; default port\n"
    "                         1883, 8883 with TLS; default prefix \"pressidor\")\n"
    "  --variables FILE       the variables to publish, always needed for publish-demo\n"
    "  --web-dir DIR          writes the web view with the texts of FILE's project into DIR (made when\n"
    "                         missing; yours alone to write), for a broker's websockets listener to serve\n"
    "                         as its http_dir (default: none)\n"
    "  --mqtt-settings FILE   client_id, user, password, ca_file, tls, keep_alive, write_timeout_ms,\n"
    "                         subscribe_timeout_ms (or PRESSIDOR_MQTT_SETTINGS=FILE; default: none)\n"
    "  --seed N               the simulator's random seed (default 1)\n"
    "  --interval-ms N        milliseconds between simulator steps (default 1000)\n"
    "  --steps N              steps before it stops (default 0: until Ctrl-C)\n"
    "  --deadband N           an actual-value array is published again only when an element moved by more\n"
    "                         than N from what was last published (default 0: on every change); the\n"
    "                         heartbeat keeps the values it leaves standing fresh\n"
    "  --actual-qos 0|1       the actual-value arrays at QoS 0 (sent once, unacknowledged: a sample lost on\n"
    "                         its way is replaced by the next or by the republication) or 1 (default);\n"
    "                         setpoints and everything else always at QoS 1\n"
    "  --republish-ms N       an actual-value array that did not go out for N ms goes out again as it stands\n"
    "                         (default 5000; 0: never, only with --actual-qos 1)\n"
    "  -h, --help             show this text\n"
    "  --version              show the version\n"
    "\n"
    "Either command gives up when the broker is not reached within 10 s.\n"
    "\n"
    "Environment:\n"
    "  PRESSIDOR_MQTT_USER, PRESSIDOR_MQTT_PASSWORD, PRESSIDOR_MQTT_CA_FILE and PRESSIDOR_MQTT_CLIENT_ID\n"
    "  override the settings file. Credentials are never taken from the command line.\n"
    "\n"
    "Exit status:\n"
    "  0   success, or the simulator stopped\n"
    "  1   the broker was not reached, publishing failed, or the web view could not be written\n"
    "  2   a wrong command line, or no machines on the broker to simulate\n";

// How long either command waits for the broker before it gives up.
constexpr auto kConnectTimeout = std::chrono::seconds(10);

// Ctrl-C and SIGTERM, blocked in every thread of simulate and taken by StopBy, so that it sleeps until its next
// step or a stop, whichever comes first, and wakes for nothing else.
sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

// True once a stop signal came; waits for one until `until`.
bool StopBy(std::chrono::steady_clock::time_point until) {
  static bool stopped = false;
  const sigset_t set = StopSignals();
  while (!stopped) {
    const auto left = std::max(until - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero());
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec wait{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    if (sigtimedwait(&set, nullptr, &wait) > 0)
      stopped = true;
    else if (errno == EAGAIN)
      break;  // the time is up; EINTR waits again
  }
  return stopped;
}

struct Options {
  std::string command, broker, variables, settings_file, web_dir;
  std::uint32_t seed = 1;
  long interval_ms = 1000;
  double deadband = 0;
  long actual_qos = 1;
  long republish_ms = 5000;
  long steps = 0;  // 0: until stopped
};

// Takes the whole text or nothing: "12x" leaves "x" unread and is refused, as is empty text. `out`
// changes only on success, and both bounds are included.
bool ParseNumber(const std::string& text, long low, long high, long& out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || v < low || v > high) return false;
  out = v;
  return true;
}

// Exits 2 with a message for anything it cannot take.
Options Parse(int argc, char** argv) {
  Options o;
  auto fail = [](const std::string& why) {
    std::cerr << cli::WrongUse(kProgram, why, kUsage);
    std::exit(2);
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) fail(a + " needs a value");
      return argv[++i];
    };
    long n = 0;
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      std::exit(0);
    } else if (a == "--version") {
      std::cout << cli::VersionText(kProgram);
      std::exit(0);
    } else if (a == "--broker")
      o.broker = value();
    else if (a == "--variables")
      o.variables = value();
    else if (a == "--mqtt-settings")
      o.settings_file = value();
    else if (a == "--web-dir")
      o.web_dir = value();
    else if (a == "--seed") {
      if (!ParseNumber(value(), 0, 4294967295L, n)) fail("--seed must be a whole number");
      o.seed = static_cast<std::uint32_t>(n);
    } else if (a == "--deadband") {
      const std::string text = value();
      char* end = nullptr;
      o.deadband = std::strtod(text.c_str(), &end);
      if (text.empty() || *end || !(o.deadband >= 0 && o.deadband <= 1000)) fail("--deadband must be 0 to 1000");
    } else if (a == "--actual-qos") {
      if (!ParseNumber(value(), 0, 1, o.actual_qos)) fail("--actual-qos must be 0 or 1");
    } else if (a == "--republish-ms") {
      if (!ParseNumber(value(), 0, 3600000, o.republish_ms)) fail("--republish-ms must be 0 to 3600000");
    } else if (a == "--interval-ms") {
      if (!ParseNumber(value(), 10, 3600000, n)) fail("--interval-ms must be 10 to 3600000");
      o.interval_ms = n;
    } else if (a == "--steps") {
      if (!ParseNumber(value(), 0, 1000000000, n)) fail("--steps must be a whole number");
      o.steps = n;
    } else if (o.command.empty() && a.rfind('-', 0) != 0)
      o.command = a;
    else
      fail(a.rfind('-', 0) == 0 ? cli::Unknown(a) : "unexpected argument '" + a + "'");
  }
  if (o.command.empty()) fail("name a command: publish-demo or simulate");
  if (o.command != "publish-demo" && o.command != "simulate") fail(cli::Unknown(o.command));
  if (o.broker.empty()) fail("--broker is missing");
  if (o.command == "publish-demo" && o.variables.empty()) fail("--variables is missing");
  // A sample sent once and lost would stand for good while its machine is quiet.
  if (o.actual_qos == 0 && o.republish_ms == 0) fail("--actual-qos 0 needs --republish-ms above 0");
  if (o.command != "publish-demo" && !o.web_dir.empty()) fail("--web-dir is for publish-demo");
  const struct {
    const std::string& path;
    cli::PathKind kind;
    bool must_exist;
  } paths[] = {{o.variables, cli::PathKind::File, true},
               {o.settings_file, cli::PathKind::File, true},
               {o.web_dir, cli::PathKind::Directory, false}};
  for (const auto& p : paths)
    if (std::string problem = cli::PathProblem(p.path, p.kind, p.must_exist); !p.path.empty() && !problem.empty()) {
      std::cerr << kProgram << ": " << problem << "\n";
      std::exit(1);
    }
  return o;
}

// source: the program keeps what it writes current, and its heartbeat vouches for it.
std::unique_ptr<mqtt::MqttVariables> Open(const Options& o, bool source = false) {
  mqtt::ServiceOptions options;
  options.settings_file = o.settings_file;
  mqtt::MqttSettings settings = mqtt::ResolveSettings(o.broker, options);
  settings.source = source;
  return std::make_unique<mqtt::MqttVariables>(settings);
}

// The web view with the project's texts where a broker's http_dir serves it; false when it could not be.
bool PutWebView(const Options& o) {
  const std::filesystem::path site = web_site::Bundled();
  web_site::Written written;
  const std::string why =
      site.empty() ? "this pressidor-mqtt was built without the web view (-DPRESSIDOR_WEB=OFF)"
                   : web_site::Put(site, std::filesystem::absolute(o.variables).parent_path(), o.web_dir, &written);
  if (!why.empty()) {
    std::cerr << kProgram << ": the web view was not written: " << why << "\n";
    return false;
  }
  std::cout << "the web view is in " << o.web_dir << ", with the project's texts "
            << (written.languages.empty() ? "for no language" : "in " + written.languages)
            << (written.missing.empty() ? "" : " (none in " + written.missing + ")")
            << "; a broker's listener with \"protocol websockets\" and \"http_dir " << o.web_dir << "\" serves it\n";
  return true;
}

int PublishDemo(const Options& o) {
  const std::map<std::string, Value> variables = LoadVariablesFile(o.variables);
  if (!o.web_dir.empty() && !PutWebView(o)) return 1;
  auto service = Open(o);
  if (!service->WaitUntilReady(kConnectTimeout)) {
    std::cerr << "pressidor-mqtt: broker " << o.broker << " not reached\n";
    return 1;
  }
  int failed = 0, local = 0;
  for (const auto& [name, value] : variables) {
    if (mqtt::IsPanelLocal(name)) {
      ++local;
      continue;
    }
    try {
      std::int16_t status = 0;
      service->Write(name, value, status);
    } catch (const Failure& f) {
      std::cerr << "pressidor-mqtt: " << f.description << "\n";
      ++failed;
    }
  }
  const auto shared = variables.size() - static_cast<std::size_t>(local);
  std::cout << "published " << shared - static_cast<std::size_t>(failed) << " of " << shared << " variables to "
            << o.broker << " (" << local << " panel-local ones stay with each panel)\n";
  return failed ? 1 : 0;
}

int Simulate(const Options& o) {
  const sigset_t stop = StopSignals();
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before the service starts its threads, which inherit it
  auto service = Open(o, true);
  // As publish-demo: a broker that is not there is an error, not a wait without end.
  const auto give_up = std::chrono::steady_clock::now() + kConnectTimeout;
  while (!service->WaitUntilReady(200ms)) {
    if (StopBy(std::chrono::steady_clock::now())) return 0;
    if (std::chrono::steady_clock::now() >= give_up) {
      std::cerr << "pressidor-mqtt: broker " << o.broker << " not reached\n";
      return 1;
    }
  }
  // The machines' actual values go out when they moved, and again after a while unmoved; at QoS 0 if asked, for
  // a sample the next replaces. Everything else it writes only when it changed, always at QoS 1.
  std::set<std::string> actuals;
  PublishedOnChange::Settings publishing;
  publishing.way = [&](const std::string& name) {
    PublishedOnChange::Way way;
    if (actuals.count(name)) {
      way.deadband = o.deadband;
      way.once = o.actual_qos == 0;
      way.republish = std::chrono::milliseconds(o.republish_ms);
    }
    return way;
  };
  publishing.send_once = [&](const std::string& name, const Value& value) {
    return service->Post(name, value, mqtt::MqttVariables::Delivery::Once);
  };
  PublishedOnChange gateway(*service, std::move(publishing));
  MachineSimulator simulator(gateway, SimulatorSettings{.seed = o.seed});
  for (const auto& m : simulator.machines()) actuals.insert(names::ActualArray(m.designation));
  if (simulator.machines().empty()) {
    std::cerr << "pressidor-mqtt: no machines on " << o.broker
              << " (parameter<.maschinenanzahl> and parameter<.maschinenbez_N>); run publish-demo first\n";
    return 2;
  }
  // The machines' setpoints are this gateway's: panels ask it to change them, and it applies one request at a
  // time, as they come, on a thread of its own that sleeps until one does.
  mqtt::VariableOwner owner(*service);
  std::string list;
  for (const auto& m : simulator.machines()) {
    list += (list.empty() ? "" : ", ") + m.designation;
    owner.Own(names::SetpointArray(m.designation));
  }
  std::atomic<bool> stopping{false};
  std::thread serving([&] {
    while (!stopping) owner.Serve(1s);
  });
  std::cout << "simulating " << list << " on " << o.broker << " as '" << service->ClientId() << "'" << std::endl;
  // Steps keep their beat: each is due an interval after the one before, however long that one took.
  auto due = std::chrono::steady_clock::now();
  for (long step = 0; o.steps == 0 || step < o.steps; ++step) {
    simulator.Step();
    // After a stall (a suspended machine) the beat starts again from now rather than catching up at once.
    due = std::max(due + std::chrono::milliseconds(o.interval_ms), std::chrono::steady_clock::now());
    if (StopBy(due)) break;
  }
  stopping = true;
  serving.join();
  return 0;  // the service says "offline" as it goes
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  try {
    return o.command == "publish-demo" ? PublishDemo(o) : Simulate(o);
  } catch (const Failure& f) {
    std::cerr << "pressidor-mqtt: " << f.description << "\n";
    return 1;
  }
}
