// The trend as it is drawn, offscreen: a known series and the pixels where its line, steps, gap and markers
// must be; and a change's words in Arabic, old before new.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTextLayout>
#include <cmath>

#include "apps/panel/trend/trend_dialog.h"
#include "apps/panel/trend/trend_plot.h"

namespace pressidor::panel {
namespace {

// The ink of the actual value, the setpoint's green and the limit's red, as the plot draws them (RGB).
const QColor kInk(30, 30, 30), kSetpoint(0, 150, 55), kLimit(200, 0, 0);

bool Near(QColor a, QColor b, int tolerance = 40) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= tolerance;
}

// Whether a pixel of that colour lies within `reach` pixels of the point, up or down.
bool ColourNear(const QImage& image, QPointF at, QColor colour, int reach = 2) {
  const int x = static_cast<int>(std::lround(at.x()));
  for (int dy = -reach; dy <= reach; ++dy) {
    const int y = static_cast<int>(std::lround(at.y())) + dy;
    if (y >= 0 && y < image.height() && x >= 0 && x < image.width() && Near(image.pixelColor(x, y), colour))
      return true;
  }
  return false;
}

// Whether any pixel of that colour stands in the plot's column at x.
bool ColumnHas(const QImage& image, double x, const QRect& area, QColor colour) {
  for (int y = area.top() + 1; y < area.bottom(); ++y)
    if (Near(image.pixelColor(static_cast<int>(std::lround(x)), y), colour)) return true;
  return false;
}

struct Plotted {
  TrendPlot plot{nullptr, false};
  QImage image;

  // Ten minutes of seconds: the actual value 300, then 700 after a minute without values in the middle; the
  // setpoint 400, 500 from minute 6; the limit 800; a change made at minute 6 and one refused at minute 8.
  Plotted() {
    PlotData d;
    d.from = 1000000;
    d.to = d.from + 600;
    d.step = 1;
    for (auto* series : {&d.points.actual, &d.points.low, &d.points.high, &d.points.setpoint, &d.points.limit})
      series->assign(600, NAN);
    for (int i = 0; i < 600; ++i) {
      const bool gap = i >= 240 && i < 300;
      const float actual = gap ? NAN : i < 240 ? 300.0f : 700.0f;
      d.points.actual[i] = d.points.low[i] = d.points.high[i] = actual;
      d.points.setpoint[i] = i < 360 ? 400 : 500;
      d.points.limit[i] = 800;
    }
    d.marks = {{d.from + 360, false, true}, {d.from + 480, false, false}};
    plot.resize(800, 400);
    plot.SetData(d);
    image = QImage(plot.size(), QImage::Format_RGB32);
    plot.render(&image);
  }
  QPointF At(int second, double value) const { return plot.PointOf(plot.Data().from + second, value); }
};

TEST(TrendPlot, DrawsTheLineTheStepsAndTheGapWhereTheValuesAre) {
  const Plotted p;
  for (const int s : {10, 120, 230}) EXPECT_TRUE(ColourNear(p.image, p.At(s, 300), kInk)) << s;
  for (const int s : {310, 450, 590}) EXPECT_TRUE(ColourNear(p.image, p.At(s, 700), kInk)) << s;
  // Nothing of the line in the minute without values, at no height.
  for (const int s : {250, 270, 290}) EXPECT_FALSE(ColumnHas(p.image, p.At(s, 0).x(), p.plot.PlotArea(), kInk)) << s;
  EXPECT_TRUE(ColourNear(p.image, p.At(100, 400), kSetpoint));
  EXPECT_TRUE(ColourNear(p.image, p.At(400, 500), kSetpoint));
  EXPECT_FALSE(ColourNear(p.image, p.At(100, 500), kSetpoint, 1));
  EXPECT_TRUE(ColourNear(p.image, p.At(300, 800), kLimit) || ColourNear(p.image, p.At(305, 800), kLimit));
  // The value axis holds every value drawn: the limit well inside, above the line.
  EXPECT_GT(p.At(0, 800).y(), p.plot.PlotArea().top());
  EXPECT_LT(p.At(0, 300).y(), p.plot.PlotArea().bottom());
}

TEST(TrendPlot, MarksEachChangeOnTheTimeAxisAndPicksTheOneTouched) {
  Plotted p;
  const int base = p.plot.PlotArea().bottom() - 2;
  const QPointF made = p.At(360, 0), refused = p.At(480, 0);
  EXPECT_TRUE(Near(p.image.pixelColor(static_cast<int>(made.x()), base), kSetpoint, 60));
  // The refused one is hollow: white inside, green at its edge.
  EXPECT_EQ(p.image.pixelColor(static_cast<int>(refused.x()), base - 3), QColor(Qt::white));
  int touched = -1;
  p.plot.mark_touched = [&](int m) { touched = m; };
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(refused.x() + 5, base), QPointF(), Qt::LeftButton, Qt::LeftButton,
                    {});
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(refused.x() + 5, base), QPointF(), Qt::LeftButton,
                      Qt::NoButton, {});
  QApplication::sendEvent(&p.plot, &press);
  QApplication::sendEvent(&p.plot, &release);
  EXPECT_EQ(touched, 1);
  EXPECT_EQ(p.plot.Chosen(), 1);
}

TEST(TrendPlot, ADragPansBackByTheTimeItMoved) {
  Plotted p;
  std::int64_t back = 0;
  p.plot.panned = [&](std::int64_t b) { back = b; };
  const QRect area = p.plot.PlotArea();
  const QPointF from(area.left() + 50, area.center().y()), to = from + QPointF(area.width() / 4.0, 0);
  QMouseEvent press(QEvent::MouseButtonPress, from, QPointF(), Qt::LeftButton, Qt::LeftButton, {});
  QMouseEvent move(QEvent::MouseMove, to, QPointF(), Qt::NoButton, Qt::LeftButton, {});
  QMouseEvent release(QEvent::MouseButtonRelease, to, QPointF(), Qt::LeftButton, Qt::NoButton, {});
  QApplication::sendEvent(&p.plot, &press);
  QApplication::sendEvent(&p.plot, &move);
  QApplication::sendEvent(&p.plot, &release);
  EXPECT_NEAR(static_cast<double>(back), 150, 2);  // a quarter of ten minutes
}

// Laid out right to left, as in Arabic, "400 → 950" still reads from 400 to 950.
TEST(ChangeWords, KeepOldBeforeNewRightToLeft) {
  const qt::TextCatalogue texts;
  host::GaugeChange c;
  c.kind = kAuditSetpoint;
  c.old_value = "400";
  c.new_value = "950";
  const QString text = QString::fromUtf8("\u0627\u0644\u0642\u064a\u0645\u0629 ") + ChangeWhat(texts, c);
  QTextLayout layout(text, QApplication::font());
  QTextOption option;
  option.setTextDirection(Qt::RightToLeft);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(1000);
  layout.endLayout();
  EXPECT_LT(line.cursorToX(text.indexOf('4')), line.cursorToX(text.indexOf('9')));
  c.kind = kAuditBounds;
  c.old_value = "Min=150 Max=800 Pass=0";
  c.new_value = "Min=200 Max=800 Pass=1";
  EXPECT_EQ(ChangeWhat(texts, c).toStdString(), "Min \u200e150 → 200\u200e, Access level \u200e0 → 1\u200e");
}

}  // namespace
}  // namespace pressidor::panel
