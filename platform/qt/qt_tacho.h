#pragma once
// Dial (KelvoTacho.Tacho): a pressure gauge with needle, limit zone, setpoint marker, unit and read-out.
// The scale (0 to 1000 or -100 to 0) follows the setpoint marker codes it is given; it starts at 0 to 1000.

#include <QWidget>
#include <memory>

#include "platform/qt/child_core.h"
#include "platform/qt/dial_face.h"

namespace pressidor::qt {

class QtTacho : public QWidget, public Tacho, public ChildCore {
 public:
  QtTacho(const ChildDesign& design, TwipsScale scale, EventSink sink, QWidget* parent);
  ~QtTacho() override;

  // Each setter returns at once on an unchanged value and repaints only on a change.
  void SetAktiv(bool aktiv) override;
  void SetEinheitText(const std::string& text) override;
  void SetIstwert(std::int16_t value) override;
  void SetSollMarke(std::int16_t code) override;
  void SetGrenzwert(std::int16_t limit) override;

  // For tests and benchmarks.
  DialSnapshot Snapshot() const;
  QString Unit() const;
  int FaceRenders() const;  // how often the static face was drawn

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace pressidor::qt
