#pragma once
// Header (KelvoHeader.Header): the machine's designation on the left, date and time on the right,
// the time advancing with the site's tick, and beneath them who is logged in at which level (the host's line);
// between them an alarm line and a status line of the host's (the newest alarm; the broker not connected, say),
// empty by default, cut in the middle where they do not fit between the two.

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/qt/child_core.h"
#include "platform/qt/site_tick.h"

namespace pressidor::qt {

class QtHeader : public QWidget, public Header, public ChildCore, public FollowsSiteTick {
 public:
  QtHeader(const ChildDesign& design, TwipsScale scale, QWidget* parent);
  ~QtHeader() override;

  // The component does not tell the header its machine; the host does.
  void SetDesignation(const QString& text);
  QString Designation() const;
  // The host's status line; "" shows none.
  void SetStatus(const QString& text);
  QString Status() const;
  // The host's alarm line: the newest alarm waiting for an acknowledgement, in white on red at the head of the
  // status room, cut in its middle where it does not fit; "" shows none.
  void SetAlarm(const QString& text);
  QString Alarm() const;
  // The host's line of who is at the panel ("operator, level 2"), beneath the clock; "" shows none and the clock
  // stands in the middle of the header's height.
  void SetUser(const QString& text);
  QString User() const;
  // Where the user's line stands, in pixels of the header; empty without one.
  QRect UserRect() const;
  // The clock the header shows; the system clock unless replaced (tests, screenshots).
  void SetClock(std::function<QDateTime()> clock);
  // Date and time as shown now.
  QString ClockText() const;
  // Reads the clock again and repaints the clock's part of the header when the shown text changed.
  void Tick();
  void SiteTick() override { Tick(); }
  // Where the clock's text stands, in pixels of the header.
  QRect ClockRect() const;
  // Where the alarm and the status stand: between the designation and the clock.
  QRect StatusRoom() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace pressidor::qt
