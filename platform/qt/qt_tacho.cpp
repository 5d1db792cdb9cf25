/*
 * Paints a dial from layers kept between paints: a static face, a limit sprite, a setpoint sprite
 * and, on top, the needle and read-out, drawn at each paint. The setters change one shared
 * snapshot, drop only the layers the change spoils and ask for a repaint. The next paint event
 * makes whatever has been dropped or no longer fits the widget's size or pixel ratio. The age of
 * the actual value is kept beside the snapshot, and CheckFeed turns it into the stale mark.
 */
#include "platform/qt/qt_tacho.h"

#include <QPainter>
#include <array>
#include <optional>
#include <utility>

#include "platform/qt/marker_code.h"

namespace pressidor::qt {

struct QtTacho::State {
  DialSnapshot snap;
  QString unit;
  QPixmap face;  // null when it must be taken again
  // What shows the limit and the setpoint; nullopt when it must be drawn again.
  std::optional<DialSprite> limit, marker;
  // Made for parts_size and parts_dpr: the read-out's font and the hub, and the read-out's box for each state
  // as it is first shown (inactive, in alarm, normal).
  DialParts parts;
  std::array<DialSprite, 3> boxes;
  QSize parts_size;
  qreal parts_dpr = 0;
  int face_renders = 0;
  Clock clock = [] { return std::chrono::steady_clock::now(); };
  std::chrono::steady_clock::time_point fed;  // when the actual value was last given

  // The sprites go with the face because they are painted from the same snapshot. The read-out
  // parts stay: they depend on size and pixel ratio, which the paint event checks itself.
  void DropFace() {
    face = QPixmap();
    limit.reset();
    marker.reset();
  }
  // Must run after each change of the actual value or the limit. Only a value above the limit
  // alarms: with a limit of 500, 500 does not and 501 does. While either is unset there is no
  // alarm.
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
  // Stamped before the early return, so that a steady reading does not grow stale.
  s_->fed = s_->clock();
  // Clears the mark and remembers it: the same value coming back after a stale spell must still
  // repaint.
  const bool was_stale = std::exchange(s_->snap.stale, false);
  if (s_->snap.istwert && *s_->snap.istwert == value && !was_stale) return;
  const std::optional<double> before = s_->snap.istwert;
  s_->snap.istwert = value;
  s_->UpdateAlarm();
  UpdateValueArea(before);
}

void QtTacho::UpdateValueArea(std::optional<double> before) {
  // Only the read-out and the needle move: the rest of the face stays on the screen as it is.
  const DialGeometry g = DialGeometry::For(size());
  // The old area is included so that the needle is wiped from where it stood.
  update(ValueArea(g, s_->snap.scale, before) | ValueArea(g, s_->snap.scale, s_->snap.istwert));
}

void QtTacho::SetGrenzwert(std::int16_t limit) {
  if (s_->snap.limit && *s_->snap.limit == limit) return;
  s_->snap.limit = limit;
  s_->UpdateAlarm();
  s_->limit.reset();
  update();
}

void QtTacho::SetSollMarke(std::int16_t code) {
  const MarkerReading reading = DecodeSollMarke(code);
  DialScale scale = s_->snap.scale;
  if (reading.range == MarkerReading::Range::Positive) scale = DialScale::Positive();
  if (reading.range == MarkerReading::Range::Negative) scale = DialScale::Negative();
  if (scale == s_->snap.scale && reading.marker == s_->snap.marker) return;
  // A code that names neither range keeps the current scale, so a marker that only moves costs a
  // new sprite and not a new face.
  if (!(scale == s_->snap.scale)) s_->DropFace();
  s_->snap.scale = scale;
  s_->snap.marker = reading.marker;
  s_->marker.reset();
  update();
}

void QtTacho::SetClock(Clock clock) {
  s_->clock = std::move(clock);
  // Stamped anew, since a time taken from the former clock cannot be compared with the new one.
  s_->fed = s_->clock();
}

void QtTacho::CheckFeed() {
  if (!s_->snap.istwert || s_->snap.stale) return;
  // An age of exactly kStaleAfter already counts as stale.
  if (s_->clock() - s_->fed < kStaleAfter) return;
  s_->snap.stale = true;
  UpdateValueArea(s_->snap.istwert);
}

DialSnapshot QtTacho::Snapshot() const { return s_->snap; }
QString QtTacho::Unit() const { return s_->unit; }
int QtTacho::FaceRenders() const { return s_->face_renders; }

void QtTacho::resizeEvent(QResizeEvent*) { s_->DropFace(); }

void QtTacho::paintEvent(QPaintEvent*) {
  const qreal dpr = devicePixelRatioF();
  const DialGeometry g = DialGeometry::For(size());
  // The pixel ratio can change without a resize, for instance on a move to another screen, so both
  // are compared at each paint.
  if (s_->face.isNull() || s_->face.deviceIndependentSize().toSize() != size() || s_->face.devicePixelRatio() != dpr) {
    s_->face = SharedDialFace(size(), dpr, s_->snap.scale, s_->unit, s_->snap.aktiv);
    s_->limit.reset();
    s_->marker.reset();
    ++s_->face_renders;
  }
  if (!s_->limit) s_->limit = PaintLimitSprite(g, dpr, s_->snap);
  if (!s_->marker) s_->marker = PaintMarkerSprite(g, dpr, s_->snap);
  if (s_->parts_size != size() || s_->parts_dpr != dpr) {
    s_->parts.readout_font = ReadoutFont(g);
    s_->parts.hub = PaintHub(g, dpr);
    s_->boxes = {};
    s_->parts_size = size();
    s_->parts_dpr = dpr;
  }
  // Inactive wins over alarm: an inactive dial takes box 0 even while its alarm flag is set.
  DialSprite& box = s_->boxes[!s_->snap.aktiv ? 0 : s_->snap.alarm ? 1 : 2];
  if (box.pixmap.isNull()) box = PaintReadoutBox(g, dpr, s_->snap.aktiv, s_->snap.alarm);
  s_->parts.box = box;
  QPainter p(this);
  CopyDialFace(p, s_->face, g);
  p.drawPixmap(s_->limit->at, s_->limit->pixmap);
  p.drawPixmap(s_->marker->at, s_->marker->pixmap);
  PaintDialMovingParts(p, g, s_->snap, s_->parts);
}

}  // namespace pressidor::qt
