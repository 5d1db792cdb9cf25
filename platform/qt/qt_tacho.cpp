#include "platform/qt/qt_tacho.h"

#include <QPainter>

#include "platform/qt/marker_code.h"

namespace pressidor::qt {

struct QtTacho::State {
  DialSnapshot snap;
  QString unit;
  QPixmap face;  // null when it must be drawn again
  int face_renders = 0;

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
  s_->face = QPixmap();
  update();
}

void QtTacho::SetEinheitText(const std::string& text) {
  const QString unit = QString::fromStdString(text);
  if (unit == s_->unit) return;
  s_->unit = unit;
  s_->face = QPixmap();
  update();
}

void QtTacho::SetIstwert(std::int16_t value) {
  if (s_->snap.istwert && *s_->snap.istwert == value) return;
  s_->snap.istwert = value;
  s_->UpdateAlarm();
  update();
}

void QtTacho::SetGrenzwert(std::int16_t limit) {
  if (s_->snap.limit && *s_->snap.limit == limit) return;
  s_->snap.limit = limit;
  s_->UpdateAlarm();
  update();
}

void QtTacho::SetSollMarke(std::int16_t code) {
  const MarkerReading reading = DecodeSollMarke(code);
  DialScale scale = s_->snap.scale;
  if (reading.range == MarkerReading::Range::Positive) scale = DialScale::Positive();
  if (reading.range == MarkerReading::Range::Negative) scale = DialScale::Negative();
  if (scale == s_->snap.scale && reading.marker == s_->snap.marker) return;
  if (!(scale == s_->snap.scale)) s_->face = QPixmap();
  s_->snap.scale = scale;
  s_->snap.marker = reading.marker;
  update();
}

DialSnapshot QtTacho::Snapshot() const { return s_->snap; }
QString QtTacho::Unit() const { return s_->unit; }
int QtTacho::FaceRenders() const { return s_->face_renders; }

void QtTacho::resizeEvent(QResizeEvent*) { s_->face = QPixmap(); }

void QtTacho::paintEvent(QPaintEvent*) {
  const qreal dpr = devicePixelRatioF();
  if (s_->face.isNull() || s_->face.deviceIndependentSize().toSize() != size() || s_->face.devicePixelRatio() != dpr) {
    s_->face = PaintDialFace(size(), dpr, s_->snap.scale, s_->unit, s_->snap.aktiv);
    ++s_->face_renders;
  }
  QPainter p(this);
  p.drawPixmap(0, 0, s_->face);
  PaintDialMovingParts(p, DialGeometry::For(size()), s_->snap);
}

}  // namespace pressidor::qt
