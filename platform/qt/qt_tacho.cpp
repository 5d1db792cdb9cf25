#include "platform/qt/qt_tacho.h"

#include <QPainter>
#include <utility>

#include "platform/qt/marker_code.h"

namespace pressidor::qt {

struct QtTacho::State {
  DialSnapshot snap;
  QString unit;
  QPixmap face;        // null when it must be drawn again
  QPixmap with_limit;  // the face with the limit on it; null when it must be drawn again
  QFont readout_font;
  QSize font_size;  // the widget size readout_font was made for
  int face_renders = 0;
  Clock clock = [] { return std::chrono::steady_clock::now(); };
  std::chrono::steady_clock::time_point fed;  // when the actual value was last given

  void DropFace() {
    face = QPixmap();
    with_limit = QPixmap();
  }
  void UpdateAlarm() { snap.alarm = snap.istwert && snap.limit && *snap.istwert > *snap.limit; }
};

QtTacho::QtTacho(const ChildDesign& d, TwipsScale scale, EventSink sink, QWidget* parent)
    : QWidget(parent), ChildCore(*this, d, scale, std::move(sink)), s_(new State) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QtTacho::~QtTacho() = default;

void QtTacho::SetAktiv(bool aktiv) {
  if (aktiv == s_->snap.aktiv) return;
  s_->snap.aktiv = aktiv;
  s_->DropFace();
  update();
}

void QtTacho::SetEinheitText(const std::string& text) {
  const QString unit = QString::fromStdString(text);
  if (unit == s_->unit) return;
  s_->unit = unit;
  s_->DropFace();
  update();
}

void QtTacho::SetIstwert(std::int16_t value) {
  s_->fed = s_->clock();
  const bool was_stale = std::exchange(s_->snap.stale, false);
  if (s_->snap.istwert && *s_->snap.istwert == value && !was_stale) return;
  s_->snap.istwert = value;
  s_->UpdateAlarm();
  update();
}

void QtTacho::SetGrenzwert(std::int16_t limit) {
  if (s_->snap.limit && *s_->snap.limit == limit) return;
  s_->snap.limit = limit;
  s_->UpdateAlarm();
  s_->with_limit = QPixmap();
  update();
}

void QtTacho::SetSollMarke(std::int16_t code) {
  const MarkerReading reading = DecodeSollMarke(code);
  DialScale scale = s_->snap.scale;
  if (reading.range == MarkerReading::Range::Positive) scale = DialScale::Positive();
  if (reading.range == MarkerReading::Range::Negative) scale = DialScale::Negative();
  if (scale == s_->snap.scale && reading.marker == s_->snap.marker) return;
  if (!(scale == s_->snap.scale)) s_->DropFace();
  s_->snap.scale = scale;
  s_->snap.marker = reading.marker;
  update();
}

void QtTacho::SetClock(Clock clock) {
  s_->clock = std::move(clock);
  s_->fed = s_->clock();
}

void QtTacho::CheckFeed() {
  if (!s_->snap.istwert || s_->snap.stale) return;
  if (s_->clock() - s_->fed < kStaleAfter) return;
  s_->snap.stale = true;
  update();
}

DialSnapshot QtTacho::Snapshot() const { return s_->snap; }
QString QtTacho::Unit() const { return s_->unit; }
int QtTacho::FaceRenders() const { return s_->face_renders; }

void QtTacho::resizeEvent(QResizeEvent*) { s_->DropFace(); }

void QtTacho::paintEvent(QPaintEvent*) {
  const qreal dpr = devicePixelRatioF();
  const DialGeometry g = DialGeometry::For(size());
  if (s_->face.isNull() || s_->face.deviceIndependentSize().toSize() != size() || s_->face.devicePixelRatio() != dpr) {
    s_->face = PaintDialFace(size(), dpr, s_->snap.scale, s_->unit, s_->snap.aktiv);
    s_->with_limit = QPixmap();
    ++s_->face_renders;
  }
  if (s_->with_limit.isNull()) s_->with_limit = PaintDialLimit(s_->face, g, s_->snap);
  if (s_->font_size != size()) {
    s_->readout_font = ReadoutFont(g);
    s_->font_size = size();
  }
  QPainter p(this);
  p.drawPixmap(0, 0, s_->with_limit);
  PaintDialMovingParts(p, g, s_->snap, s_->readout_font);
}

}  // namespace pressidor::qt
