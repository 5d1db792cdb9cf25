#pragma once
// Touches and key presses anywhere in the program: what keeps a login from logging out for inactivity.

#include <QObject>
#include <functional>

namespace pressidor::assembly {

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

}  // namespace pressidor::assembly
