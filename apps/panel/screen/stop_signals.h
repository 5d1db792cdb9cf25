#pragma once
// The signals that end the panel (SIGTERM, SIGINT, SIGHUP), turned into calls on the event loop.

#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace pressidor::panel {

class StopSignals {
 public:
  // stop runs on the event loop once one of the signals came; the default action is back once destroyed.
  explicit StopSignals(std::function<void()> stop);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  std::function<void()> stop_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace pressidor::panel
