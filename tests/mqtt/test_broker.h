#pragma once
// A real mosquitto broker for tests and benchmarks: its own configuration on a free loopback port, no
// persistence, stopped with the object. And the outside clients: mosquitto_pub run without a shell, and a
// subscriber of libmosquitto's own that reads what the broker retains.

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace pressidor::mqtt::testing {

inline constexpr const char* kMosquitto = "/usr/sbin/mosquitto";
inline constexpr const char* kMosquittoPub = "/usr/bin/mosquitto_pub";
inline constexpr const char* kMosquittoSub = "/usr/bin/mosquitto_sub";
inline constexpr const char* kDynamicSecurity = "/usr/lib/x86_64-linux-gnu/mosquitto_dynamic_security.so";

// Empty when broker and clients are installed, else what is missing.
std::string MissingTools();

class TestBroker {
 public:
  TestBroker();  // picks a port and writes the configuration; Start() runs it
  ~TestBroker();
  TestBroker(const TestBroker&) = delete;
  TestBroker& operator=(const TestBroker&) = delete;

  // From the next Start on, only this user with this password may connect.
  bool RequirePassword(const std::string& user, const std::string& password);
  // From the next Start on, the access control list of mosquitto's acl_file format.
  void SetAcl(const std::string& acl);
  // From the next Start on, mosquitto's dynamic security plugin with this configuration (JSON): unlike an
  // acl_file, it refuses subscriptions in the SUBACK.
  void SetDynamicSecurity(const std::string& json);
  // From the next Start on, a bridge to the other broker for the topics under the prefix, as
  // docs/mqtt.md has it for a panel whose gateway is on another broker: requests out, the rest in.
  void BridgeTo(const TestBroker& remote, const std::string& prefix = "pressidor");
  // Starts the broker and waits until it takes connections; false after 5 s without, having printed why and
  // the broker's output and log to stderr, and keeping its directory.
  bool Start();
  void Stop();    // SIGTERM and wait: clients see their connection closed
  void Pause();   // SIGSTOP: connections stay open, nothing is answered
  void Resume();  // SIGCONT
  bool Running() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  int Port() const { return port_; }
  std::string Url(const std::string& prefix = "") const;
  // The topic filters the client subscribed to, in order, from the broker's log of this and earlier runs.
  std::vector<std::string> Subscriptions(const std::string& client_id) const;
  const std::string& Directory() const { return dir_; }

 private:
  bool Failed(const std::string& why);
  std::string dir_;
  bool start_failed_ = false;
  std::string extra_config_;  // password file
  std::string acl_config_;
  std::string bridge_config_;
  int port_ = 0;
  pid_t pid_ = -1;
};

struct ProcessResult {
  int exit_code = -1;  // -1 when killed after the timeout
  std::string out;
};

// Runs a program to its end (or kills it after the timeout) and returns its standard output, with its error
// output too when asked; extra_env adds "NAME=value" entries to the environment.
ProcessResult RunProgram(const std::vector<std::string>& argv,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10),
                         const std::vector<std::string>& extra_env = {}, bool with_errors = false);

// A program running beside the test; killed with SIGKILL when the object goes.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  void Kill(int signal);  // and wait for it
  void Freeze();          // SIGSTOP: a hung process, its connections open and silent
  void Thaw();            // SIGCONT: it goes on
  bool Started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// mosquitto_pub -r -q 1 on the broker; an empty payload deletes the retained message.
bool PublishRetained(const TestBroker& broker, const std::string& topic, const std::string& payload);

struct Received {
  std::string topic, payload;
};
// The retained messages under the filter, as a fresh subscriber gets them: every one the broker holds (and any
// published meanwhile), or the first `count` of them when count > 0. Returns once the broker has sent them all,
// and empty when it cannot be reached.
std::vector<Received> RetainedMessages(const TestBroker& broker, const std::string& filter, int count = 0);
// The messages published under the filters while it listens (not the retained ones a subscriber gets first),
// each with the QoS it came at: the lower of its publisher's and 1. `then` runs once the subscriptions stand;
// it listens for `during` from then on. Empty when the broker cannot be reached.
struct Heard {
  std::string topic, payload;
  int qos = 0;
};
std::vector<Heard> LiveMessages(const TestBroker& broker, const std::vector<std::string>& filters,
                                std::chrono::milliseconds during, const std::function<void()>& then = {});

// The topics under which RetainedMessages learns that the broker has sent them all; no test uses them otherwise.
inline constexpr const char* kEndOfRetained = "pressidor-test/end/";

// Polls the condition every 20 ms until it holds or the time is up; returns its last result.
template <typename F>
bool Eventually(F condition, std::chrono::milliseconds within = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + within;
  while (true) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    ::usleep(20000);
  }
}

}  // namespace pressidor::mqtt::testing
