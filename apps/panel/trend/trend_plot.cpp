#include "apps/panel/trend/trend_plot.h"

#include <QDateTime>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <climits>
#include <cmath>

namespace pressidor::panel {

namespace {

// The dials' colours (platform/qt/dial_face.cpp), RGB.
const QColor kFaceTop(252, 252, 250), kFaceBottom(226, 228, 230);
const QColor kInk(30, 30, 30);               // the actual value, the axes' texts
const QColor kGrid(200, 202, 206);           // the lines behind
const QColor kEnvelope(150, 160, 175, 110);  // a minute's least to greatest
const QColor kLimit(200, 0, 0);              // the limit, as the dial's limit mark
const QColor kSetpoint(0, 150, 55);          // the setpoint, as the dial's marker
const QColor kBoundsBand(0, 170, 60, 40);    // Min to Max
const QColor kBoundsMark(30, 90, 200);       // a change of bounds or access level
const QColor kFrame(96, 96, 96);

constexpr int kDragPixels = 8;  // a touch that moves less is no drag
constexpr int kMarkReach = 18;  // pixels around a marker that pick it
// Two seconds apart at most, the line goes on: the timer's tick may miss a second.
constexpr std::size_t kJoinedPoints = 2;

bool Valid(float v) { return !std::isnan(v); }

// 1, 2 or 5 times a power of ten, about a fifth of the range.
double NiceStep(double range) {
  const double rough = range / 5;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double m : {1.0, 2.0, 5.0})
    if (m * power >= rough) return m * power;
  return 10 * power;
}

}  // namespace

struct TrendPlot::State {
  bool compact = false;
  PlotData data;
  int chosen = -1;

  // Laid out by Layout().
  QRect area;
  double low = 0, high = 1000;
  std::vector<double> value_ticks;
  std::vector<std::pair<std::int64_t, QString>> time_ticks;
  std::vector<QPolygonF> actual, envelopes, setpoints, limits;
  std::vector<QRectF> bounds;
  std::vector<double> mark_x;

  QPoint pressed;
  bool pressing = false, dragging = false;
  int drag = 0;  // pixels moved so far

  double X(std::int64_t t) const {
    const double span = std::max<std::int64_t>(1, data.to - data.from);
    return area.left() + (static_cast<double>(t - data.from) / span) * area.width();
  }
  double Y(double v) const { return area.bottom() - (v - low) / std::max(1e-9, high - low) * area.height(); }
};

TrendPlot::TrendPlot(QWidget* parent, bool compact) : QWidget(parent), s_(std::make_unique<State>()) {
  s_->compact = compact;
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TrendPlot::~TrendPlot() = default;

const PlotData& TrendPlot::Data() const { return s_->data; }
int TrendPlot::Chosen() const { return s_->chosen; }
QRect TrendPlot::PlotArea() const { return s_->area; }
QPointF TrendPlot::PointOf(std::int64_t time, double value) const { return {s_->X(time), s_->Y(value)}; }

void TrendPlot::SetData(PlotData data) {
  s_->data = std::move(data);
  if (s_->chosen >= static_cast<int>(s_->data.marks.size())) s_->chosen = -1;
  Layout();
  update();
}

void TrendPlot::SetChosen(int mark) {
  if (mark == s_->chosen) return;
  s_->chosen = mark;
  update();
}

void TrendPlot::resizeEvent(QResizeEvent*) { Layout(); }

void TrendPlot::Layout() {
  State& s = *s_;
  const PlotData& d = s.data;
  const QFontMetrics fm(font());
  const int margin = s.compact ? 2 : fm.height() / 2;
  const int left = s.compact ? margin : fm.horizontalAdvance("-10000") + margin;
  const int bottom = s.compact ? margin + 6 : fm.height() * 3 / 2 + margin;
  s.area = QRect(left, margin, std::max(10, width() - left - margin), std::max(10, height() - margin - bottom));

  // The values' range: everything drawn, with a little room; the dial's scale when there is nothing.
  double low = INFINITY, high = -INFINITY;
  auto take = [&](double v) {
    if (!std::isfinite(v)) return;
    low = std::min(low, v);
    high = std::max(high, v);
  };
  const host::GaugePoints& g = d.points;
  for (std::size_t i = 0; i < g.actual.size(); ++i)
    for (const float v : {g.low[i], g.high[i], g.setpoint[i], g.limit[i]}) take(v);
  for (const host::BoundsStep& b : d.bounds) {
    if (b.min) take(*b.min);
    if (b.max) take(*b.max);
  }
  if (!std::isfinite(low)) low = 0, high = 1000;
  const double room = std::max(1.0, (high - low) * 0.06);
  s.low = low - room;
  s.high = high + room;
  s.value_ticks.clear();
  const double step = NiceStep(s.high - s.low);
  for (double v = std::ceil(s.low / step) * step; v <= s.high; v += step) s.value_ticks.push_back(v);

  // Times on whole minutes, hours or days of the local clock, as many as their texts leave room for.
  s.time_ticks.clear();
  const std::int64_t span = std::max<std::int64_t>(1, d.to - d.from);
  const int room_for = std::max(1, s.area.width() / std::max(1, fm.horizontalAdvance("00:00") * 2));
  const std::int64_t steps[] = {60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400, 172800};
  std::int64_t tick = steps[std::size(steps) - 1];
  for (const std::int64_t candidate : steps)
    if (span / candidate <= room_for) {
      tick = candidate;
      break;
    }
  const std::int64_t offset = QDateTime::fromSecsSinceEpoch(d.from).offsetFromUtc();
  for (std::int64_t t = ((d.from + offset) / tick + 1) * tick - offset; t < d.to; t += tick) {
    const QDateTime when = QDateTime::fromSecsSinceEpoch(t);
    s.time_ticks.emplace_back(t, when.toString(tick >= 86400 ? "dd.MM." : "HH:mm"));
  }

  // The lines, in pixels.
  s.actual.clear();
  s.envelopes.clear();
  s.setpoints.clear();
  s.limits.clear();
  const std::size_t n = g.actual.size();
  const auto at = [&](std::size_t i) { return d.from + static_cast<std::int64_t>(i) * d.step; };
  // A minute's values stand at its middle, a second's at itself.
  const auto middle = [&](std::size_t i) {
    return s.X(at(i)) + (d.step > 1 ? s.X(d.from + d.step) - s.X(d.from) : 0) / 2;
  };
  const std::size_t joined = d.step == 1 ? kJoinedPoints : 1;
  // A week of minutes is more points than the plot has pixels across: of the points in one pixel column the
  // line keeps the first, the highest, the lowest and the last, the band its top and bottom, so that what is
  // drawn is what the points would draw, at a fraction of the cost.
  struct Column {
    int x = INT_MIN;
    double first = 0, top = 0, bottom = 0, last = 0, band_top = 0, band_bottom = 0;
  } column;
  QPolygonF upper, lower;
  auto flush = [&] {
    if (column.x == INT_MIN) return;
    QPolygonF& line = s.actual.back();
    const double x = column.x;
    line << QPointF(x, column.first);
    if (column.top != column.first && column.top != column.last) line << QPointF(x, column.top);
    if (column.bottom != column.first && column.bottom != column.last) line << QPointF(x, column.bottom);
    if (column.last != column.first) line << QPointF(x, column.last);
    upper << QPointF(x, column.band_top);
    lower << QPointF(x, column.band_bottom);
    column.x = INT_MIN;
  };
  auto close_run = [&] {
    flush();
    if (upper.size() > 1 && d.step > 1) {
      QPolygonF envelope = upper;
      for (auto it = lower.rbegin(); it != lower.rend(); ++it) envelope << *it;
      s.envelopes.push_back(envelope);
    }
    upper.clear();
    lower.clear();
  };
  std::size_t last = SIZE_MAX;
  for (std::size_t i = 0; i < n; ++i) {
    if (!Valid(g.actual[i])) continue;
    if (last == SIZE_MAX || i - last > joined) {
      close_run();
      s.actual.emplace_back();
    }
    last = i;
    const double x = middle(i), y = s.Y(g.actual[i]), high = s.Y(g.high[i]), low = s.Y(g.low[i]);
    const int px = static_cast<int>(std::floor(x));
    if (px != column.x) {
      flush();
      column = {px, y, y, y, y, high, low};
      continue;
    }
    column.top = std::min(column.top, y);
    column.bottom = std::max(column.bottom, y);
    column.last = y;
    column.band_top = std::min(column.band_top, high);
    column.band_bottom = std::max(column.band_bottom, low);
  }
  close_run();
  // Steps: a value holds from its point to the next; a gap ends the step.
  auto steps_of = [&](const std::vector<float>& values, std::vector<QPolygonF>& out) {
    std::size_t previous = SIZE_MAX;
    for (std::size_t i = 0; i < n; ++i) {
      if (!Valid(values[i])) continue;
      const double y = s.Y(values[i]);
      if (previous == SIZE_MAX || i - previous > joined) {
        out.emplace_back();
        out.back() << QPointF(s.X(at(i)), y);
      } else if (values[i] != values[previous]) {
        out.back() << QPointF(s.X(at(i)), out.back().back().y()) << QPointF(s.X(at(i)), y);
      }
      out.back() << QPointF(s.X(at(i) + d.step), y);
      if (out.back().size() > 2) {
        // Three points in a row at one height are two.
        const auto k = out.back().size();
        if (out.back()[k - 3].y() == y && out.back()[k - 2].y() == y) out.back().remove(static_cast<int>(k - 2));
      }
      previous = i;
    }
  };
  steps_of(g.setpoint, s.setpoints);
  steps_of(g.limit, s.limits);

  s.bounds.clear();
  for (std::size_t i = 0; i < d.bounds.size(); ++i) {
    const host::BoundsStep& b = d.bounds[i];
    if (!b.min || !b.max) continue;
    const std::int64_t until = i + 1 < d.bounds.size() ? d.bounds[i + 1].from : d.to;
    const double x0 = s.X(std::max(b.from, d.from)), x1 = s.X(std::min(until, d.to));
    if (x1 > x0) s.bounds.emplace_back(QPointF(x0, s.Y(*b.max)), QPointF(x1, s.Y(*b.min)));
  }
  s.mark_x.clear();
  for (const PlotMark& m : d.marks) s.mark_x.push_back(s.X(m.time));
}

void TrendPlot::paintEvent(QPaintEvent*) {
  const State& s = *s_;
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  QLinearGradient face(s.area.topLeft(), s.area.bottomLeft());
  face.setColorAt(0, kFaceTop);
  face.setColorAt(1, kFaceBottom);
  p.fillRect(s.area, face);

  p.save();
  p.setClipRect(s.area);
  p.translate(s.drag, 0);
  p.setPen(QPen(kGrid, 1));
  for (const double v : s.value_ticks)
    p.drawLine(QPointF(s.area.left() - s.drag, s.Y(v)), QPointF(s.area.right() - s.drag, s.Y(v)));
  for (const auto& [t, text] : s.time_ticks)
    p.drawLine(QPointF(s.X(t), s.area.top()), QPointF(s.X(t), s.area.bottom()));
  p.setPen(Qt::NoPen);
  p.setBrush(kBoundsBand);
  for (const QRectF& r : s.bounds) p.drawRect(r);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(kEnvelope);
  for (const QPolygonF& e : s.envelopes) p.drawPolygon(e);
  p.setBrush(Qt::NoBrush);
  const qreal thin = s.compact ? 1.0 : 1.5, thick = s.compact ? 1.25 : 2.0;
  p.setPen(QPen(kLimit, thin, Qt::DashLine, Qt::FlatCap));
  for (const QPolygonF& l : s.limits) p.drawPolyline(l);
  p.setPen(QPen(kSetpoint, thick, Qt::SolidLine, Qt::FlatCap));
  for (const QPolygonF& l : s.setpoints) p.drawPolyline(l);
  p.setPen(QPen(kInk, thick, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  for (const QPolygonF& l : s.actual) {
    if (l.size() == 1)
      p.drawPoint(l.front());
    else
      p.drawPolyline(l);
  }
  // The markers stand on the time axis.
  const double size = s.compact ? 4 : std::max(6, fontMetrics().height() / 3);
  for (std::size_t i = 0; i < s.mark_x.size(); ++i) {
    const PlotMark& m = s.data.marks[i];
    const QColor colour = m.bounds ? kBoundsMark : kSetpoint;
    const bool chosen = static_cast<int>(i) == s.chosen;
    const double x = s.mark_x[i], base = s.area.bottom(), h = chosen ? size * 1.6 : size;
    if (chosen) {
      p.setPen(QPen(colour, 1, Qt::DashLine));
      p.drawLine(QPointF(x, s.area.top()), QPointF(x, base));
    }
    p.setPen(QPen(colour.darker(130), 1.2));
    p.setBrush(m.made ? QBrush(colour) : QBrush(Qt::white));
    p.drawPolygon(QPolygonF({QPointF(x, base - h * 1.6), QPointF(x - h, base), QPointF(x + h, base)}));
  }
  p.restore();

  p.setPen(QPen(kFrame, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(s.area.adjusted(0, 0, -1, -1));
  if (s.compact) {
    // The scale's two ends, small, inside: enough to read where a value stands.
    if (s.value_ticks.size() < 2) return;
    QFont small = font();
    small.setPixelSize(std::max(9, fontMetrics().height() * 2 / 3));
    p.setFont(small);
    p.setPen(kInk);
    const QFontMetrics sm(small);
    for (const double v : {s.value_ticks.front(), s.value_ticks.back()})
      p.drawText(QPointF(s.area.left() + 3, std::clamp(s.Y(v) + sm.ascent() / 2.0, s.area.top() + sm.ascent() + 1.0,
                                                       s.area.bottom() - 2.0)),
                 QString::number(v, 'g', 6));
    return;
  }
  p.setPen(kInk);
  const QFontMetrics fm = p.fontMetrics();
  for (const double v : s.value_ticks) {
    const QRectF label(0, s.Y(v) - fm.height() / 2.0, s.area.left() - fm.height() / 4.0, fm.height());
    p.drawText(label, Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'g', 6));
  }
  p.setClipRect(QRect(s.area.left(), 0, s.area.width(), height()));
  for (const auto& [t, text] : s.time_ticks) {
    const double x = s.X(t) + s.drag, half = fm.horizontalAdvance(text) / 2.0;
    // A text that would stand past the plot's end is left out rather than cut.
    if (x - half < s.area.left() || x + half > s.area.right()) continue;
    p.drawText(QRectF(x - half * 2, s.area.bottom() + fm.height() / 4.0, half * 4, fm.height()), Qt::AlignCenter, text);
  }
}

int TrendPlot::MarkAt(const QPoint& point) const {
  int best = -1;
  double distance = kMarkReach;
  for (std::size_t i = 0; i < s_->mark_x.size(); ++i)
    if (const double d = std::abs(s_->mark_x[i] - point.x()); d <= distance) {
      best = static_cast<int>(i);
      distance = d;
    }
  return best;
}

void TrendPlot::mousePressEvent(QMouseEvent* event) {
  s_->pressed = event->position().toPoint();
  s_->pressing = true;
  s_->dragging = false;
}

void TrendPlot::mouseMoveEvent(QMouseEvent* event) {
  if (!s_->pressing || s_->compact) return;
  const int dx = event->position().toPoint().x() - s_->pressed.x();
  if (!s_->dragging && std::abs(dx) < kDragPixels) return;
  s_->dragging = true;
  s_->drag = dx;
  update();
}

void TrendPlot::mouseReleaseEvent(QMouseEvent* event) {
  if (!s_->pressing) return;
  s_->pressing = false;
  if (s_->dragging) {
    const double seconds = static_cast<double>(s_->drag) / std::max(1, s_->area.width()) *
                           static_cast<double>(s_->data.to - s_->data.from);
    s_->drag = 0;
    s_->dragging = false;
    update();
    if (panned) panned(static_cast<std::int64_t>(std::lround(seconds)));
    return;
  }
  const int mark = s_->compact ? -1 : MarkAt(event->position().toPoint());
  if (mark >= 0) {
    SetChosen(mark);
    if (mark_touched) mark_touched(mark);
  } else if (touched) {
    touched();
  }
}

}  // namespace pressidor::panel
