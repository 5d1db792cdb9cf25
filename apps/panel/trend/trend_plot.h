#pragma once
// One gauge's trend, drawn with QPainter in the dials' colours: the actual value as a line (each minute's least
// and greatest as a band beneath it), the setpoint and the limit as steps, the bounds as a band, and every
// change of the gauge as a marker on the time axis, hollow where it was not made. A gap in the values is a gap
// in the line. A drag pans the span; a touch on a marker picks it.
//
// SetData lays everything out once (ranges, ticks, the lines in pixels); painting only draws that.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/trend.h"

namespace pressidor::panel {

struct PlotMark {
  std::int64_t time = 0;  // seconds since 1970
  bool bounds = false;    // a change of bounds or access level, else of the setpoint
  bool made = true;       // its outcome is done
};

struct PlotData {
  std::int64_t from = 0, to = 0;  // the span, seconds since 1970
  int step = 1;                   // seconds from one point to the next
  host::GaugePoints points;       // from `from` on
  std::vector<host::BoundsStep> bounds;
  std::vector<PlotMark> marks;
};

class TrendPlot : public QWidget {
 public:
  // A compact plot (one of eight) draws no axis texts and takes a touch as a whole.
  TrendPlot(QWidget* parent, bool compact);
  ~TrendPlot() override;

  void SetData(PlotData data);
  const PlotData& Data() const;
  // The marker shown as chosen, by index into Data().marks; -1 for none.
  void SetChosen(int mark);
  int Chosen() const;

  // After a drag: how many seconds it moved the span back (forward when negative).
  std::function<void(std::int64_t back)> panned;
  std::function<void(int mark)> mark_touched;
  std::function<void()> touched;  // a touch that is no drag and meets no marker

  // Where a time and value are drawn, in the widget's pixels; the value range is the one laid out last.
  QPointF PointOf(std::int64_t time, double value) const;
  // The area the values are drawn in.
  QRect PlotArea() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Layout();
  int MarkAt(const QPoint& p) const;
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace pressidor::panel
