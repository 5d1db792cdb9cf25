/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call on the event loop: the handler writes one byte to a
 * non-blocking pipe, a notifier wakes on its read end, empties it and then runs the stop callback,
 * so signals waiting together give one call.
 */
#include "apps/panel/screen/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>

namespace pressidor::panel {

namespace {

// The write end of the pipe a signal is handed over by; a handler may do nothing but write.
int g_signal_pipe = -1;
constexpr std::array<int, 3> kStopSignals{SIGTERM, SIGINT, SIGHUP};

extern "C" void HandOver(int signal) {
  const unsigned char s = static_cast<unsigned char>(signal);
  if (g_signal_pipe >= 0) (void)!::write(g_signal_pipe, &s, 1);
}

}  // namespace

StopSignals::StopSignals(std::function<void()> stop) : stop_(std::move(stop)) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  g_signal_pipe = fds[1];
  notifier_ = std::make_unique<QSocketNotifier>(fds[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this, fd = fds[0]] {
    unsigned char s = 0;
    while (::read(fd, &s, 1) == 1) {
    }
    if (stop_) stop_();
  });
  struct sigaction sa {};
  sa.sa_handler = HandOver;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (const int s : kStopSignals) ::sigaction(s, &sa, nullptr);
}

// The default actions come back first, so that a later signal does not reach HandOver while the
// pipe closes; the notifier goes before the descriptor it watches.
StopSignals::~StopSignals() {
  for (const int s : kStopSignals) ::signal(s, SIG_DFL);
  if (notifier_) {
    const auto fd = notifier_->socket();
    notifier_.reset();
    ::close(static_cast<int>(fd));
  }
  if (g_signal_pipe >= 0) ::close(g_signal_pipe);
  g_signal_pipe = -1;
}

}  // namespace pressidor::panel
