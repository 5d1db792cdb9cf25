#pragma once
// Drawing the dial: the static face (scale, ticks, labels, unit) into a cached pixmap, and the moving
// parts (limit zone, setpoint marker, needle, read-out) on top of it. Sizes in pixels.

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
};

QPixmap PaintDialFace(QSize size, qreal device_pixel_ratio, const DialScale& scale, const QString& unit, bool aktiv);
void PaintDialMovingParts(QPainter& p, const DialGeometry& g, const DialSnapshot& s);

}  // namespace pressidor::qt
