#pragma once
// What the panel watches beside the page: touches and key presses anywhere in the program (for the
// auto-logout), and the signals that end it (SIGTERM, SIGINT, SIGHUP), turned into calls on the event loop.

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace pressidor::panel {

class ActivityWatch : public QObject {
 public:
  // Watches the whole application from now on, until destroyed.
  explicit ActivityWatch(std::function<void()> touched);
  ~ActivityWatch() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> touched_;
};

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
