#pragma once
// Drawing the dial: the static face (scale, ticks, labels, unit) into a pixmap, on what the site shows beneath
// the dial, so that the face is opaque and a repaint copies it as it is; what changes only with the limit and the
// setpoint (zone, limit mark, setpoint marker) into small pixmaps; and on every repaint the read-out and the
// needle on top, the read-out's box and the hub also copied from small pixmaps drawn once. Sizes in pixels.

#include <QFont>
#include <QPixmap>
#include <QString>
#include <functional>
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
  // While an edit waits to be sent: the setpoint the HMI holds, drawn as the solid marker; `marker` is then the
  // value not yet sent and drawn hollow. nullopt while nothing is pending.
  std::optional<double> held_marker;
  bool alarm = false;         // istwert above the limit
  bool stale = false;         // istwert not given again for a while, or no number: shown as no current value
  bool marker_stale = false;  // the setpoint was no number: the marker stays where it was, greyed
  bool limit_stale = false;   // the limit was no number: the zone and mark stay where they were, greyed
};

// A small part drawn once: its pixmap and where its top left goes on the dial.
struct DialSprite {
  QPixmap pixmap;
  QPoint at;
};

// What every repaint draws with, made once per size: the read-out's font, its box in the dial's present state,
// and the hub.
struct DialParts {
  QFont readout_font;
  DialSprite box;
  DialSprite hub;
};

// The face on a transparent ground.
QPixmap PaintDialFace(QSize size, qreal device_pixel_ratio, const DialScale& scale, const QString& unit, bool aktiv);
// The same face, shared with every dial that shows it while one holds it; *drawn tells whether it was drawn now.
QPixmap SharedDialFace(QSize size, qreal device_pixel_ratio, const DialScale& scale, const QString& unit, bool aktiv,
                       bool* drawn = nullptr);
// The face over what `ground` paints (dial pixels), opaque and 32-bit, so that drawing it is a plain copy on the
// calling thread, where a face with alpha is blended through the raster engine's worker threads.
QPixmap FaceOnGround(const QPixmap& face, const std::function<void(QPainter&)>& ground);
// The limit zone with the limit's mark, and the setpoint marker (with the held one beside a pending one); none
// when there is none to show. The zone is translucent and the markers antialiased: drawn here once, not on every
// repaint.
DialSprite PaintLimitSprite(const DialGeometry& g, qreal device_pixel_ratio, const DialSnapshot& s);
DialSprite PaintMarkerSprite(const DialGeometry& g, qreal device_pixel_ratio, const DialSnapshot& s);
QFont ReadoutFont(const DialGeometry& g);
// The read-out's box, grey when inactive and red in alarm.
DialSprite PaintReadoutBox(const DialGeometry& g, qreal device_pixel_ratio, bool aktiv, bool alarm);
DialSprite PaintHub(const DialGeometry& g, qreal device_pixel_ratio);
// What shows the actual value: the read-out, and for a value the needle pointing at it with the hub; in
// whole pixels with a pixel to spare. A new value repaints this and no more.
QRect ValueArea(const DialGeometry& g, const DialScale& scale, std::optional<double> value);
void PaintDialMovingParts(QPainter& p, const DialGeometry& g, const DialSnapshot& s, const DialParts& parts);

}  // namespace pressidor::qt
