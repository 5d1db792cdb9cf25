#pragma once
// Dial (KelvoTacho.Tacho): a pressure gauge with needle, limit zone, setpoint marker, unit and read-out.
// The scale (0 to 1000 or -100 to 0) follows the setpoint marker codes it is given; it starts at 0 to 1000.
// An actual value not given again for kStaleAfter shows as no current value until the next one comes; so does a
// value the page says is no number (SetKeinWert), the marker and the limit as well.

#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

#include "platform/qt/backdrop.h"
#include "platform/qt/child_core.h"
#include "platform/qt/dial_face.h"
#include "platform/qt/site_tick.h"

namespace pressidor::qt {

inline constexpr std::chrono::seconds kStaleAfter{3};

class QtTacho : public QWidget, public Tacho, public ChildCore, public FollowsSiteTick {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  QtTacho(const ChildDesign& design, TwipsScale scale, EventSink sink, QWidget* parent);
  ~QtTacho() override;

  // Each setter returns at once on an unchanged value and repaints only on a change. An unchanged actual
  // value still counts as given.
  void SetAktiv(bool aktiv) override;
  void SetEinheitText(const std::string& text) override;
  void SetIstwert(std::int16_t value) override;
  void SetSollMarke(std::int16_t code) override;
  void SetGrenzwert(std::int16_t limit) override;
  void SetKeinWert(TachoWert which) override;
  // The site's, while an edit waits to be sent: the marker code (as SetSollMarke takes it) of the setpoint the
  // HMI holds, drawn solid beside the page's marker, which then shows the pending value hollow; nullopt ends it.
  void SetHeldMarke(std::optional<std::int16_t> code);

  // The clock the age of the actual value is measured with; the steady clock unless replaced (tests).
  void SetClock(Clock clock);
  // Marks the actual value stale once it is kStaleAfter old, and repaints when that changes.
  void CheckFeed();
  void SiteTick() override { CheckFeed(); }

  // For tests and benchmarks.
  DialSnapshot Snapshot() const;
  QString Unit() const;
  int FaceRenders() const;  // how often the dial drew a new static face

 protected:
  void paintEvent(QPaintEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void UpdateValueArea(std::optional<double> before);
  // The face for the dial's look, position and the site's backdrop: one of the two last shown, else drawn now.
  const QPixmap& FaceFor(qreal dpr);
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace pressidor::qt
