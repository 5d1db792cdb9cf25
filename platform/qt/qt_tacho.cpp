#include "platform/qt/qt_tacho.h"

#include <QPainter>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/qt/last_few.h"
#include "platform/qt/marker_code.h"

namespace pressidor::qt {

namespace {

struct FaceKey {
  QSize size;
  qreal dpr;
  DialScale scale;
  QString unit;
  bool aktiv;
  QPoint at;              // where the dial stands on its site
  std::uint64_t beneath;  // the site's backdrop it was drawn on
  bool operator==(const FaceKey&) const = default;
};

// A face as the dial shows it, on the site's ground beneath it, and the face shared with dials alike, held so
// that the next dial alike puts the same on its ground instead of drawing it again.
struct DialFace {
  QPixmap shown, shared;
};

// What a limit or setpoint sprite shows: its value, nullopt for none.
struct SpriteKey {
  QSize size;
  qreal dpr;
  DialScale scale;
  bool aktiv;
  std::optional<double> value;
  std::optional<double> held;  // the setpoint the HMI holds beside a pending one
  bool stale;                  // the value was no number: drawn greyed
  bool operator==(const SpriteKey&) const = default;
};

}  // namespace

struct QtTacho::State {
  explicit State(const Backdrop* b) : backdrop(b) {}
  const Backdrop* backdrop;  // the site's, or none: the face is then drawn on a transparent ground
  DialSnapshot snap;
  QString unit;
  LastFew<FaceKey, DialFace> faces;
  // What shows the limit and the setpoint.
  LastFew<SpriteKey, DialSprite> limits, markers;
  // Made for parts_size and parts_dpr: the read-out's font and the hub, and the read-out's box for each state
  // as it is first shown (inactive, in alarm, normal).
  DialParts parts;
  std::array<DialSprite, 3> boxes;
  QSize parts_size;
  qreal parts_dpr = 0;
  int face_renders = 0;
  Clock clock = [] { return std::chrono::steady_clock::now(); };
  std::chrono::steady_clock::time_point fed;  // when the actual value was last given

  void UpdateAlarm() { snap.alarm = snap.istwert && snap.limit && *snap.istwert > *snap.limit; }
};

QtTacho::QtTacho(const ChildDesign& d, TwipsScale scale, EventSink sink, QWidget* parent)
    : QWidget(parent),
      ChildCore(*this, d, scale, std::move(sink)),
      s_(new State(dynamic_cast<const Backdrop*>(parent))) {
  setFocusPolicy(Qt::NoFocus);
  // On a site the face holds what the site shows beneath it: the site paints nothing beneath the dial.
  setAttribute(Qt::WA_OpaquePaintEvent, s_->backdrop != nullptr);
}

QtTacho::~QtTacho() = default;

void QtTacho::SetAktiv(bool aktiv) {
  if (aktiv == s_->snap.aktiv) return;
  s_->snap.aktiv = aktiv;
  update();
}

void QtTacho::SetEinheitText(const std::string& text) {
  const QString unit = QString::fromStdString(text);
  if (unit == s_->unit) return;
  s_->unit = unit;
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
  const bool was_stale = std::exchange(s_->snap.limit_stale, false);
  if (s_->snap.limit && *s_->snap.limit == limit && !was_stale) return;
  s_->snap.limit = limit;
  s_->UpdateAlarm();
  update();
}

void QtTacho::SetSollMarke(std::int16_t code) {
  const MarkerReading reading = DecodeSollMarke(code);
  DialScale scale = s_->snap.scale;
  if (reading.range == MarkerReading::Range::Positive) scale = DialScale::Positive();
  if (reading.range == MarkerReading::Range::Negative) scale = DialScale::Negative();
  const bool was_stale = std::exchange(s_->snap.marker_stale, false);
  if (scale == s_->snap.scale && reading.marker == s_->snap.marker && !was_stale) return;
  s_->snap.scale = scale;
  s_->snap.marker = reading.marker;
  update();
}

void QtTacho::SetKeinWert(TachoWert which) {
  switch (which) {
    case TachoWert::Istwert:
      if (std::exchange(s_->snap.stale, true)) return;
      UpdateValueArea(s_->snap.istwert);
      return;
    case TachoWert::SollMarke:
      if (std::exchange(s_->snap.marker_stale, true)) return;
      break;
    case TachoWert::Grenzwert:
      if (std::exchange(s_->snap.limit_stale, true)) return;
      break;
  }
  update();
}

void QtTacho::SetHeldMarke(std::optional<std::int16_t> code) {
  std::optional<double> held;
  if (code) held = DecodeSollMarke(*code).marker;
  if (held == s_->snap.held_marker) return;
  s_->snap.held_marker = held;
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

// Its face holds what the site shows where it stood: drawn again where it stands now, not moved with it.
void QtTacho::moveEvent(QMoveEvent*) { update(); }

const QPixmap& QtTacho::FaceFor(qreal dpr) {
  const FaceKey key{size(),
                    dpr,
                    s_->snap.scale,
                    s_->unit,
                    s_->snap.aktiv,
                    pos(),
                    s_->backdrop ? s_->backdrop->BackdropGeneration() : 0};
  return s_->faces
      .Get(key,
           [&] {
             ++s_->face_renders;
             DialFace face;
             face.shared = SharedDialFace(size(), dpr, s_->snap.scale, s_->unit, s_->snap.aktiv);
             face.shown = !s_->backdrop ? face.shared : FaceOnGround(face.shared, [this](QPainter& p) {
               p.translate(-pos());
               s_->backdrop->PaintBackdrop(p, geometry());
             });
             return face;
           })
      .shown;
}

void QtTacho::paintEvent(QPaintEvent*) {
  const qreal dpr = devicePixelRatioF();
  const DialGeometry g = DialGeometry::For(size());
  const DialSnapshot& snap = s_->snap;
  const QPixmap& face = FaceFor(dpr);
  const DialSprite& limit =
      s_->limits.Get({size(), dpr, snap.scale, snap.aktiv, snap.limit, std::nullopt, snap.limit_stale},
                     [&] { return PaintLimitSprite(g, dpr, snap); });
  const DialSprite& marker =
      s_->markers.Get({size(), dpr, snap.scale, snap.aktiv, snap.marker, snap.held_marker, snap.marker_stale},
                      [&] { return PaintMarkerSprite(g, dpr, snap); });
  if (s_->parts_size != size() || s_->parts_dpr != dpr) {
    s_->parts.readout_font = ReadoutFont(g);
    s_->parts.hub = PaintHub(g, dpr);
    s_->boxes = {};
    s_->parts_size = size();
    s_->parts_dpr = dpr;
  }
  DialSprite& box = s_->boxes[!s_->snap.aktiv ? 0 : s_->snap.alarm ? 1 : 2];
  if (box.pixmap.isNull()) box = PaintReadoutBox(g, dpr, s_->snap.aktiv, s_->snap.alarm);
  s_->parts.box = box;
  QPainter p(this);
  p.drawPixmap(0, 0, face);
  p.drawPixmap(limit.at, limit.pixmap);
  p.drawPixmap(marker.at, marker.pixmap);
  PaintDialMovingParts(p, g, s_->snap, s_->parts);
}

}  // namespace pressidor::qt
