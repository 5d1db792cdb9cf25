#include "platform/qt/qt_header.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

namespace pressidor::qt {

struct QtHeader::State {
  QString designation;
  QString clock_text;
  std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
  QTimer timer;
};

QtHeader::QtHeader(const ChildDesign& d, TwipsScale scale, QWidget* parent)
    : QWidget(parent), ChildCore(*this, d, scale, {}), s_(new State) {
  setFocusPolicy(Qt::NoFocus);
  s_->timer.setInterval(1000);
  connect(&s_->timer, &QTimer::timeout, this, [this] { Tick(); });
  Tick();
}

QtHeader::~QtHeader() = default;

void QtHeader::SetDesignation(const QString& text) {
  if (text == s_->designation) return;
  s_->designation = text;
  update();
}

QString QtHeader::Designation() const { return s_->designation; }

void QtHeader::SetClock(std::function<QDateTime()> clock) {
  s_->clock = std::move(clock);
  Tick();
}

QString QtHeader::ClockText() const { return s_->clock_text; }

void QtHeader::Tick() {
  const QString text = s_->clock().toString("dd.MM.yyyy  HH:mm:ss");
  if (text == s_->clock_text) return;
  s_->clock_text = text;
  update();
}

void QtHeader::showEvent(QShowEvent*) {
  Tick();
  s_->timer.start();
}

void QtHeader::hideEvent(QHideEvent*) { s_->timer.stop(); }

void QtHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, QColor(38, 64, 110));
  g.setColorAt(1, QColor(18, 34, 66));
  p.fillRect(r, g);
  p.setPen(QColor(110, 140, 190));
  p.drawLine(r.bottomLeft(), r.bottomRight());
  QFont f = font();
  f.setFamilies({"DejaVu Sans", "Noto Sans", "Noto Sans Arabic"});
  f.setBold(true);
  f.setPixelSize(std::max(8, r.height() * 2 / 5));
  p.setFont(f);
  p.setPen(Qt::white);
  const int m = std::max(4, r.height() / 4);
  const QRect text_area = r.adjusted(m, 0, -m, 0);
  p.drawText(text_area, Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter, s_->designation);
  f.setBold(false);
  f.setPixelSize(std::max(8, r.height() / 3));
  p.setFont(f);
  p.drawText(text_area, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, s_->clock_text);
}

}  // namespace pressidor::qt
