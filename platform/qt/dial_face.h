#pragma once
// Drawing the dial in three layers: the static face (scale, ticks, labels, unit) into a cached pixmap, the
// limit (zone and mark) onto a cached copy of it, and the moving parts (setpoint marker, read-out, needle) on
// top. Sizes in pixels.

#include <QFont>
#include <QPixmap>
#include <QString>
#include <optional>

#include "platform/qt/dial_scale.h"

class QPainter;

namespace pressidor::qt {

struct DialGeometry {
  QRectF panel;       // the rounded face panel
  QPointF centre;     // of the arc
  double radius = 0;  // of the arc's outer edge
  QRectF readout;     // digital read-out box

  static DialGeometry For(QSize size);
};

// What the moving parts show, taken from the dial's state before painting.
struct DialSnapshot {
  bool aktiv = false;
  DialScale scale;
  std::optional<double> istwert;  // nullopt until the first value
  std::optional<double> limit;    // nullopt until the first limit
  std::optional<double> marker;   // nullopt for no marker
  bool alarm = false;             // istwert above the limit
  bool stale = false;             // istwert not given again for a while: shown as no current value
};

QPixmap PaintDialFace(QSize size, qreal device_pixel_ratio, const DialScale& scale, const QString& unit, bool aktiv);
// The face with the limit zone and the limit's mark on it; the face itself when there is no limit to show. The
// zone is translucent: drawn once here, not on every repaint.
QPixmap PaintDialLimit(const QPixmap& face, const DialGeometry& g, const DialSnapshot& s);
// The read-out's font for that geometry, made once per size rather than on every repaint.
QFont ReadoutFont(const DialGeometry& g);
void PaintDialMovingParts(QPainter& p, const DialGeometry& g, const DialSnapshot& s, const QFont& readout_font);

}  // namespace pressidor::qt
