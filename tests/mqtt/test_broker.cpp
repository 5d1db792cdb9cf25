/*
 * Runs a real mosquitto and other programs as child processes for the tests, and reads back what
 * the broker holds or passes on. A TestBroker picks its directory and port when built; SetAcl,
 * SetDynamicSecurity, BridgeTo and RequirePassword collect configuration text that Start writes
 * out, so they have to come before it. Spawn starts each child, and a pid_ above 0 means that the
 * object still has a process to signal and reap. RetainedMessages and LiveMessages use a
 * libmosquitto client whose callbacks run inside mosquitto_loop on the calling thread, so their
 * state needs no lock.
 */
#include "tests/mqtt/test_broker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

extern char** environ;

namespace pressidor::mqtt::testing {

namespace {

// Port 0 lets the kernel choose a free port; getsockname tells which, and the close gives it up so
// that mosquitto can bind it.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

bool Accepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// The pointers lead into args, which must therefore outlive the result; the null at the end is
// what exec expects for both arguments and environment.
std::vector<char*> Argv(const std::vector<std::string>& args) {
  std::vector<char*> v;
  for (const auto& a : args) v.push_back(const_cast<char*>(a.c_str()));
  v.push_back(nullptr);
  return v;
}

// Returns -1 when the program cannot be started. argv[0] has to be a path, since posix_spawn does
// not search PATH, and a negative descriptor leaves that stream as the parent's.
pid_t Spawn(const std::vector<std::string>& args, int stdout_fd, int stderr_fd, char** env = environ) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  // dup2 clears close-on-exec on the copy, so descriptors opened with O_CLOEXEC reach the child
  // only as 1 or 2.
  if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&fa, stdout_fd, 1);
  if (stderr_fd >= 0) posix_spawn_file_actions_adddup2(&fa, stderr_fd, 2);
  auto argv = Argv(args);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), env) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

}  // namespace

std::string MissingTools() {
  std::string missing;
  for (const char* tool : {kMosquitto, kMosquittoPub, kMosquittoSub})
    if (access(tool, X_OK) != 0) missing += std::string(missing.empty() ? "" : ", ") + tool;
  return missing;
}

TestBroker::TestBroker() {
  // A TMPDIR that does not exist is no place for the broker's files.
  const char* tmp = std::getenv("TMPDIR");
  std::error_code ec;
  // With ec, a path that cannot be examined counts as unusable instead of throwing.
  const bool usable = tmp && *tmp && std::filesystem::is_directory(tmp, ec);
  std::string pattern = std::string(usable ? tmp : "/tmp") + "/pressidor-mqtt-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern is the real path afterwards; on failure dir_
  // stays empty, which keeps the destructor from removing anything.
  if (mkdtemp(pattern.data())) dir_ = pattern;
  port_ = FreePort();
}

void TestBroker::SetAcl(const std::string& acl) {
  // Anonymous clients' rules come first in the file; RetainedMessages needs its marker on any broker.
  std::ofstream(dir_ + "/acl") << "topic readwrite " << kEndOfRetained << "#\n" << acl;
  // Shares acl_config_ with SetDynamicSecurity: whichever is called last decides.
  acl_config_ = "acl_file " + dir_ + "/acl\n";
}

void TestBroker::SetDynamicSecurity(const std::string& json) {
  std::ofstream(dir_ + "/dynamic-security.json") << json;
  acl_config_ =
      std::string("plugin ") + kDynamicSecurity + "\nplugin_opt_config_file " + dir_ + "/dynamic-security.json\n";
}

void TestBroker::BridgeTo(const TestBroker& remote, const std::string& prefix) {
  // Requests under set go out to the remote broker; values, replies and status come in from it,
  // all at QoS 1. The remote's port is fixed at construction, so it need not be running yet.
  bridge_config_ = "connection bridge-" + std::to_string(remote.Port()) +
                   "\naddress 127.0.0.1:" + std::to_string(remote.Port()) +
                   "\nbridge_protocol_version mqttv50\ncleansession true\nrestart_timeout 1\n"
                   "topic " +
                   prefix + "/set/# out 1\ntopic " + prefix + "/var/# in 1\ntopic " + prefix + "/reply/# in 1\ntopic " +
                   prefix + "/status/# in 1\n";
}

bool TestBroker::RequirePassword(const std::string& user, const std::string& password) {
  const std::string file = dir_ + "/passwd";
  // -c creates the file anew, so a second call replaces the first user; on failure the
  // configuration stays as it was.
  if (RunProgram({"/usr/bin/mosquitto_passwd", "-c", "-b", file, user, password}).exit_code != 0) return false;
  // Being non-empty, this also makes Start turn anonymous clients off.
  extra_config_ = "password_file " + file + "\n";
  return true;
}

TestBroker::~TestBroker() {
  if (pid_ > 0) {
    // A paused broker would not act on SIGTERM until continued, and the waitpid in Stop would
    // block.
    kill(pid_, SIGCONT);
    Stop();
  }
  std::error_code ec;
  // After a start that failed the directory stays, so that the log named then can still be read.
  if (!dir_.empty() && !start_failed_) std::filesystem::remove_all(dir_, ec);
}

bool TestBroker::Failed(const std::string& why) {
  start_failed_ = true;
  // Every caller asserts on Start(); the reason and the log go beside that failure.
  std::cerr << "mosquitto did not start on port " << port_ << ": " << why << "; its output: " << dir_
            << "/mosquitto.out, its log: " << dir_ << "/mosquitto.log\n";
  for (const char* name : {"/mosquitto.out", "/mosquitto.log"}) {
    std::ifstream in(dir_ + name);
    for (std::string line; std::getline(in, line);) std::cerr << "  " << line << "\n";
  }
  return false;
}

bool TestBroker::Start() {
  if (pid_ > 0) return true;
  {
    // The block closes the stream, so the configuration is written out before mosquitto reads it.
    std::ofstream conf(dir_ + "/mosquitto.conf");
    // Started as root, mosquitto would switch to its own user and lose access to this directory.
    const passwd* me = getpwuid(getuid());
    conf << "user " << (me ? me->pw_name : "root") << "\n"
         << "listener " << port_ << " 127.0.0.1\n"
         << "allow_anonymous " << (extra_config_.empty() ? "true" : "false") << "\n"
         << "persistence false\n"
         << "log_dest file " << dir_
         << "/mosquitto.log\n"
         // The defaults, and every subscription: tests see which filters a client asked for.
         << "log_type error\nlog_type warning\nlog_type notice\nlog_type information\nlog_type subscribe\n"
         << extra_config_ << acl_config_ << bridge_config_;
  }
  // What mosquitto says before its log is open (a bad configuration, a port in use) goes to a file beside it.
  const int out = open((dir_ + "/mosquitto.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_ = Spawn({kMosquitto, "-c", dir_ + "/mosquitto.conf"}, out, out);
  if (out >= 0) close(out);
  if (pid_ <= 0) return Failed("it could not be run");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until) {
    if (Accepts(port_)) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {  // it gave up, most likely the port was taken meanwhile
      // waitpid has already reaped it; with the old pid, Stop could signal and wait for a process
      // that is not ours.
      pid_ = -1;
      return Failed("it exited");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Here pid_ stays set, so the destructor still ends the process.
  return Failed("it took no connection within 5 s");
}

void TestBroker::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Reaps the process, so a later Start does not run beside the old broker; with persistence false
  // the new one begins without the retained messages.
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

void TestBroker::Pause() {
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void TestBroker::Resume() {
  if (pid_ > 0) kill(pid_, SIGCONT);
}

std::vector<std::string> TestBroker::Subscriptions(const std::string& client_id) const {
  std::ifstream log(dir_ + "/mosquitto.log");
  std::vector<std::string> filters;
  // The colon before and the space after keep the id page from matching page1.
  const std::string head = ": " + client_id + " ";
  for (std::string line; std::getline(log, line);) {
    const auto at = line.find(head);
    if (at == std::string::npos) continue;
    const auto qos_end = line.find(' ', at + head.size());  // "<time>: <client> <qos> <filter>"
    // Takes only lines with a single character between id and filter: ": gateway 1 a/b" gives a/b,
    // while ": gateway left" is skipped. A filter asked for twice is listed twice.
    if (qos_end != std::string::npos && qos_end == at + head.size() + 1) filters.push_back(line.substr(qos_end + 1));
  }
  return filters;
}

std::string TestBroker::Url(const std::string& prefix) const {
  return "mqtt://127.0.0.1:" + std::to_string(port_) + (prefix.empty() ? "" : "/" + prefix);
}

ProcessResult RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                         const std::vector<std::string>& extra_env, bool with_errors) {
  ProcessResult r;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return r;
  const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const auto env_strings = Environment(extra_env);
  auto env = Argv(env_strings);
  const pid_t pid = Spawn(argv, fds[1], with_errors ? fds[1] : devnull, env.data());
  // The parent's own write end has to go, or read would never report the end of the output.
  close(fds[1]);
  close(devnull);
  if (pid <= 0) {
    close(fds[0]);
    return r;
  }
  const auto until = std::chrono::steady_clock::now() + timeout;
  char buf[4096];
  bool killed = false;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check above, which alone decides
    // to kill.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t n = read(fds[0], buf, sizeof buf);
    // Zero means that every holder of the write end has closed it, normally by exiting.
    if (n <= 0) break;
    r.out.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Only a normal exit gives the program's own code; a timeout or death by a signal gives -1.
  r.exit_code = killed ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env) {
  const auto env_strings = Environment(extra_env);
  auto env = Argv(env_strings);
  const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_ = Spawn(argv, devnull, devnull, env.data());
  close(devnull);
}

// SIGKILL also ends a frozen child, so no Thaw is needed first.
ChildProcess::~ChildProcess() { Kill(SIGKILL); }

void ChildProcess::Kill(int signal) {
  if (pid_ <= 0) return;
  kill(pid_, signal);
  int status = 0;
  waitpid(pid_, &status, 0);
  // Makes a second Kill, such as the destructor's, do nothing.
  pid_ = -1;
}

void ChildProcess::Freeze() {
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void ChildProcess::Thaw() {
  if (pid_ > 0) kill(pid_, SIGCONT);
}

bool PublishRetained(const TestBroker& broker, const std::string& topic, const std::string& payload) {
  std::vector<std::string> argv{kMosquittoPub, "-h", "127.0.0.1", "-p", std::to_string(broker.Port()),
                                "-q",          "1",  "-r",        "-t", topic};
  // With -r an empty message deletes the topic's retained value; -n is how mosquitto_pub sends
  // one.
  if (payload.empty())
    argv.push_back("-n");
  else
    argv.insert(argv.end(), {"-m", payload});
  return RunProgram(argv).exit_code == 0;
}

std::vector<Received> RetainedMessages(const TestBroker& broker, const std::string& filter, int count) {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
  // Process id and call number make each marker topic its own, so that subscribers running at once
  // do not end each other's wait.
  static std::atomic<int> calls{0};
  struct Subscriber {
    std::string filter, end;
    int count;
    std::vector<Received> got;
    bool done = false;
  } s{filter, std::string(kEndOfRetained) + std::to_string(getpid()) + "-" + std::to_string(++calls), count, {}};
  mosquitto* c = mosquitto_new(nullptr, true, &s);
  if (!c) return {};
  // The broker answers one client's packets in order: the filter's retained messages are all sent before the
  // marker this client publishes after subscribing. So the marker ends the wait, not a time that load can outrun.
  mosquitto_connect_callback_set(c, [](mosquitto* c, void* self, int rc) {
    // A refused connection or a failed request sets done at once, and the caller gets an empty
    // list.
    auto* s = static_cast<Subscriber*>(self);
    s->done = rc != 0 || mosquitto_subscribe(c, nullptr, s->filter.c_str(), 1) != MOSQ_ERR_SUCCESS ||
              mosquitto_subscribe(c, nullptr, s->end.c_str(), 1) != MOSQ_ERR_SUCCESS ||
              mosquitto_publish(c, nullptr, s->end.c_str(), 0, nullptr, 1, false) != MOSQ_ERR_SUCCESS;
  });
  mosquitto_message_callback_set(c, [](mosquitto*, void* self, const mosquitto_message* m) {
    auto* s = static_cast<Subscriber*>(self);
    if (s->done) return;
    if (s->end == m->topic) {
      s->done = true;
      return;
    }
    const char* payload = static_cast<const char*>(m->payload);
    s->got.push_back({m->topic, payload ? std::string(payload, static_cast<std::size_t>(m->payloadlen)) : ""});
    // A count of 0 or less waits for the marker; with 1 the first message ends the wait.
    s->done = s->count > 0 && static_cast<int>(s->got.size()) >= s->count;
  });
  // Only a broker that stopped answering takes this long.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  if (mosquitto_connect(c, "127.0.0.1", broker.Port(), 30) == MOSQ_ERR_SUCCESS)
    while (!s.done && std::chrono::steady_clock::now() < until)
      if (mosquitto_loop(c, 100, 1) != MOSQ_ERR_SUCCESS) break;
  mosquitto_disconnect(c);
  mosquitto_destroy(c);
  return s.got;
}

std::vector<Heard> LiveMessages(const TestBroker& broker, const std::vector<std::string>& filters,
                                std::chrono::milliseconds during, const std::function<void()>& then) {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
  struct Listener {
    const std::vector<std::string>& filters;
    int acknowledged = 0;
    bool failed = false;
    std::vector<Heard> got;
  } l{filters, 0, false, {}};
  mosquitto* c = mosquitto_new(nullptr, true, &l);
  if (!c) return {};
  mosquitto_connect_callback_set(c, [](mosquitto* c, void* self, int rc) {
    auto* l = static_cast<Listener*>(self);
    l->failed = rc != 0;
    for (const std::string& f : l->filters)
      l->failed = l->failed || mosquitto_subscribe(c, nullptr, f.c_str(), 1) != MOSQ_ERR_SUCCESS;
  });
  mosquitto_subscribe_callback_set(
      c, [](mosquitto*, void* self, int, int, const int*) { ++static_cast<Listener*>(self)->acknowledged; });
  mosquitto_message_callback_set(c, [](mosquitto*, void* self, const mosquitto_message* m) {
    // The broker sets retain on stored messages sent because of a new subscription, so live ones
    // pass even if they were published as retained.
    if (m->retain) return;  // what the broker held before
    const char* payload = static_cast<const char*>(m->payload);
    static_cast<Listener*>(self)->got.push_back(
        {m->topic, payload ? std::string(payload, static_cast<std::size_t>(m->payloadlen)) : "", m->qos});
  });
  // Only a broker that stopped answering takes this long to take the subscriptions.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool listening = false;
  if (mosquitto_connect(c, "127.0.0.1", broker.Port(), 30) == MOSQ_ERR_SUCCESS) {
    while (!l.failed && std::chrono::steady_clock::now() < until) {
      if (mosquitto_loop(c, 20, 1) != MOSQ_ERR_SUCCESS) break;
      // Each filter is acknowledged on its own: with three filters, then runs after the third
      // acknowledgement, when all the subscriptions stand. The flag keeps it to one run.
      if (!listening && l.acknowledged == static_cast<int>(filters.size())) {
        listening = true;
        // The 30 s limit gives way to the listening time, which starts before then runs and so
        // includes the time that takes.
        until = std::chrono::steady_clock::now() + during;
        if (then) then();
      }
    }
  }
  mosquitto_disconnect(c);
  mosquitto_destroy(c);
  // Without all the acknowledgements the result is empty, whatever had already arrived.
  return listening ? l.got : std::vector<Heard>{};
}

}  // namespace pressidor::mqtt::testing
