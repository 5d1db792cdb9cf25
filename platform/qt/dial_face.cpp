#include "platform/qt/dial_face.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <vector>

#include "platform/qt/keypad_buffer.h"

namespace pressidor::qt {

namespace {

// The dial's colours, RGB as Qt takes them (the page's own colours are BGR values in platform/children.h).
// An inactive dial is grey throughout; a stale value greys the digits and the needle, a setpoint or limit that is
// no number its marker or its zone and mark.
const QColor kFaceTop(252, 252, 250), kFaceBottom(226, 228, 230);  // the face's gradient, top to bottom
const QColor kInactiveFaceTop(214, 214, 214), kInactiveFaceBottom(196, 196, 196);
const QColor kFaceEdge(96, 96, 96);
const QColor kInk(30, 30, 30), kInactiveInk(140, 140, 140);  // scale, ticks, labels and unit
const QColor kLimitZone(220, 40, 30, 200), kLimitMark(200, 0, 0);
const QColor kMarkerEdge(0, 60, 0), kMarkerFill(0, 170, 60);  // the setpoint marker
const QColor kMarkerPending(0, 130, 50);                      // the outline of a setpoint not yet sent
const QColor kReadoutEdge(60, 60, 60);
const QColor kReadout(20, 30, 20), kReadoutDigits(90, 255, 120);
const QColor kAlarmReadout(200, 0, 0), kAlarmReadoutDigits(255, 255, 255);  // the actual value above the limit
const QColor kInactiveReadout(180, 180, 180), kInactiveReadoutDigits(120, 120, 120);
const QColor kStale(150, 150, 150), kStaleEdge(100, 100, 100), kStaleZone(150, 150, 150, 160);
const QColor kNeedle(20, 20, 20), kAlarmNeedle(210, 0, 0), kHub(70, 70, 70);

constexpr double kBand = 0.10;    // width of the zone band, share of the scale's radius
constexpr double kCorner = 0.08;  // the panel's corner radius, share of the arc's radius
constexpr double kScale = 0.86;   // the scale's radius, share of the arc's; the marker stands outside it

QPointF OnArc(const DialGeometry& g, double degrees, double radius) {
  const double a = qDegreesToRadians(degrees);
  return {g.centre.x() + radius * std::cos(a), g.centre.y() - radius * std::sin(a)};
}

QRectF Circle(const QPointF& c, double r) { return {c.x() - r, c.y() - r, 2 * r, 2 * r}; }

// The needle: a tapered shape from behind the hub to near the scale.
QPolygonF Needle(const DialGeometry& g, const DialScale& sc, double value) {
  const double r = g.radius * kScale;
  const double rad = qDegreesToRadians(sc.AngleOf(value));
  const QPointF dir(std::cos(rad), -std::sin(rad));
  const QPointF normal(-dir.y(), dir.x());
  const double len = r * 0.90, tail = g.radius * 0.12, half = g.radius * 0.035;
  return {g.centre + dir * len, g.centre + normal * half - dir * tail * 0.2, g.centre - dir * tail,
          g.centre - normal * half - dir * tail * 0.2};
}

double HubRadius(const DialGeometry& g) { return g.radius * 0.06; }

// The panel's raised edge, in pixels.
double EdgeWidth(const DialGeometry& g) { return std::max(1.0, g.radius * 0.015); }

// An arc band between two values, as a closed path, for zones.
QPainterPath Band(const DialGeometry& g, const DialScale& s, double from, double to, double outer, double inner) {
  const double a1 = s.AngleOf(from), a2 = s.AngleOf(to);
  QPainterPath path;
  path.arcMoveTo(Circle(g.centre, outer), a1);
  path.arcTo(Circle(g.centre, outer), a1, a2 - a1);
  path.arcTo(Circle(g.centre, inner), a2, a1 - a2);
  path.closeSubpath();
  return path;
}

}  // namespace

DialGeometry DialGeometry::For(QSize size) {
  DialGeometry g;
  const double w = size.width(), h = size.height();
  const double m = std::max(2.0, std::min(w, h) * 0.02);
  g.panel = QRectF(m / 2, m / 2, w - m, h - m);
  // The arc's ends lie half a radius below the centre, so the arc needs 1.5 radii of height.
  g.radius = std::max(1.0, std::min((w - 2 * m) / 2, (h - 2 * m) / 1.5));
  const double used = 1.5 * g.radius;
  g.centre = QPointF(w / 2, m + g.radius + ((h - 2 * m) - used) / 2);
  // Between the labels of the scale's two ends.
  const double rw = g.radius * 0.62, rh = g.radius * 0.26;
  g.readout = QRectF(g.centre.x() - rw / 2, g.centre.y() + g.radius * 0.14, rw, rh);
  return g;
}

QPixmap FaceOnGround(const QPixmap& face, const std::function<void(QPainter&)>& ground) {
  QImage image(face.size(), QImage::Format_RGB32);
  image.setDevicePixelRatio(face.devicePixelRatio());
  QPainter p(&image);
  // The ground is painted in the site's coordinates; the face goes on it in the dial's own.
  p.save();
  ground(p);
  p.restore();
  p.drawPixmap(0, 0, face);
  p.end();
  return QPixmap::fromImage(std::move(image));
}

QPixmap PaintDialFace(QSize size, qreal dpr, const DialScale& s, const QString& unit, bool aktiv) {
  QImage face(size * dpr, QImage::Format_ARGB32_Premultiplied);
  face.setDevicePixelRatio(dpr);
  face.fill(Qt::transparent);
  if (size.isEmpty()) return QPixmap::fromImage(std::move(face));
  const DialGeometry g = DialGeometry::For(size);
  QPainter p(&face);
  p.setRenderHint(QPainter::Antialiasing);

  // Panel with a raised edge; grey when inactive.
  const double corner = g.radius * kCorner;
  QLinearGradient gradient(g.panel.topLeft(), g.panel.bottomLeft());
  gradient.setColorAt(0, aktiv ? kFaceTop : kInactiveFaceTop);
  gradient.setColorAt(1, aktiv ? kFaceBottom : kInactiveFaceBottom);
  p.setPen(QPen(kFaceEdge, EdgeWidth(g)));
  p.setBrush(gradient);
  p.drawRoundedRect(g.panel, corner, corner);

  const QColor ink = aktiv ? kInk : kInactiveInk;
  const double r = g.radius * kScale;

  // The scale's baseline.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(ink, std::max(1.0, g.radius * 0.012), Qt::SolidLine, Qt::FlatCap));
  p.drawArc(Circle(g.centre, r), static_cast<int>(DialScale::kStartDegrees * 16),
            static_cast<int>(-DialScale::kSweepDegrees * 16));

  p.setPen(QPen(ink, std::max(1.0, g.radius * 0.008)));
  for (double v : s.MinorTicks()) p.drawLine(OnArc(g, s.AngleOf(v), r), OnArc(g, s.AngleOf(v), r * 0.93));

  QFont f;
  f.setFamilies({"DejaVu Sans", "Noto Sans"});
  f.setPixelSize(std::max(7, static_cast<int>(g.radius * 0.11)));
  f.setBold(true);
  p.setFont(f);
  const QFontMetricsF fm(f);
  for (double v : s.MajorTicks()) {
    const double a = s.AngleOf(v);
    p.setPen(QPen(ink, std::max(1.5, g.radius * 0.02)));
    p.drawLine(OnArc(g, a, r), OnArc(g, a, r * 0.86));
    const QString label = QString::fromStdString(FormatNumber(v));
    const QPointF at = OnArc(g, a, r * 0.69);
    const QSizeF ts(fm.horizontalAdvance(label), fm.height());
    p.drawText(QRectF(at.x() - ts.width() / 2, at.y() - ts.height() / 2, ts.width(), ts.height()), Qt::AlignCenter,
               label);
  }

  // Unit on the face above the hub, as printed gauges have it.
  QFont uf = f;
  uf.setPixelSize(std::max(7, static_cast<int>(g.radius * 0.13)));
  p.setFont(uf);
  p.setPen(ink);
  const QRectF unit_box(g.centre.x() - g.radius * 0.4, g.centre.y() - g.radius * 0.42, g.radius * 0.8, g.radius * 0.2);
  p.drawText(unit_box, Qt::AlignCenter, unit);
  p.end();
  return QPixmap::fromImage(std::move(face));
}

// A part drawn on its own pixmap, covering `area` (pixels of the dial) and placed on whole pixels, so that it
// lands where drawing it on the dial would have put it.
template <class Draw>
DialSprite Sprite(const QRectF& area, qreal dpr, Draw draw) {
  const QRect whole = area.toAlignedRect();
  DialSprite sprite;
  sprite.at = whole.topLeft();
  sprite.pixmap = QPixmap(whole.size() * dpr);
  sprite.pixmap.setDevicePixelRatio(dpr);
  sprite.pixmap.fill(Qt::transparent);
  QPainter p(&sprite.pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(-whole.topLeft());
  draw(p);
  return sprite;
}

QPixmap SharedDialFace(QSize size, qreal dpr, const DialScale& scale, const QString& unit, bool aktiv, bool* drawn) {
  struct Face {
    QSize size;
    qreal dpr;
    DialScale scale;
    QString unit;
    bool aktiv;
    QPixmap pixmap;
  };
  // Dials of one page look alike: the face is drawn once and each dial puts it on its own ground. Only faces a
  // dial still holds are kept. Never destroyed: pixmaps must not outlive the application, and those still here
  // at its end belong to no dial.
  static auto& faces = *new std::vector<Face>;
  std::erase_if(faces, [](const Face& f) { return f.pixmap.isDetached(); });
  for (const Face& f : faces) {
    if (f.size == size && f.dpr == dpr && f.scale == scale && f.unit == unit && f.aktiv == aktiv) {
      if (drawn) *drawn = false;
      return f.pixmap;
    }
  }
  faces.push_back({size, dpr, scale, unit, aktiv, PaintDialFace(size, dpr, scale, unit, aktiv)});
  if (drawn) *drawn = true;
  return faces.back().pixmap;
}

DialSprite PaintLimitSprite(const DialGeometry& g, qreal dpr, const DialSnapshot& s) {
  if (!s.aktiv || !s.limit) return {};
  const double r = g.radius * kScale;
  const DialScale& sc = s.scale;
  // Red zone from the limit to the scale's end, and the limit itself as a bold mark across the band.
  const double from = std::clamp(*s.limit, sc.min, sc.max);
  const QPainterPath zone = from < sc.max ? Band(g, sc, from, sc.max, r * 0.99, r * (1 - kBand)) : QPainterPath();
  const double a = sc.AngleOf(from);
  const QLineF mark(OnArc(g, a, r * 1.0), OnArc(g, a, r * 0.80));
  const double mark_width = std::max(2.0, g.radius * 0.03);
  const QRectF mark_area =
      QRectF(mark.p1(), mark.p2()).normalized().adjusted(-mark_width, -mark_width, mark_width, mark_width);
  return Sprite((zone.boundingRect() | mark_area).adjusted(-1, -1, 1, 1), dpr, [&](QPainter& p) {
    if (!zone.isEmpty()) {
      p.setPen(Qt::NoPen);
      p.setBrush(s.limit_stale ? kStaleZone : kLimitZone);
      p.drawPath(zone);
    }
    p.setPen(QPen(s.limit_stale ? kStaleEdge : kLimitMark, mark_width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(mark);
  });
}

DialSprite PaintMarkerSprite(const DialGeometry& g, qreal dpr, const DialSnapshot& s) {
  if (!s.aktiv || !s.marker) return {};
  // Setpoint: a triangle outside the scale pointing in at its value.
  const double r = g.radius * kScale;
  auto triangle = [&](double value) {
    const double a = s.scale.AngleOf(value);
    const double rad = qDegreesToRadians(a);
    const QPointF tip = OnArc(g, a, r * 1.01);
    const QPointF base = OnArc(g, a, g.radius * 0.99);
    const double half = g.radius * 0.055;
    const QPointF side(half * std::sin(rad), half * std::cos(rad));
    return QPolygonF{tip, base + side, base - side};
  };
  const QPolygonF marker = triangle(*s.marker);
  // A value not yet sent is an outline: what the machine runs at stays the solid one.
  const bool pending = s.held_marker && *s.held_marker != *s.marker;
  const QPolygonF held = pending ? triangle(*s.held_marker) : QPolygonF();
  const double outline = std::max(1.5, g.radius * 0.014);
  return Sprite((marker.boundingRect() | held.boundingRect()).adjusted(-3, -3, 3, 3), dpr, [&](QPainter& p) {
    if (pending) {
      p.setPen(QPen(kMarkerEdge, 1));
      p.setBrush(kMarkerFill);
      p.drawPolygon(held);
      p.setPen(QPen(s.marker_stale ? kStaleEdge : kMarkerPending, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      p.drawPolygon(marker);
      return;
    }
    p.setPen(QPen(s.marker_stale ? kStaleEdge : kMarkerEdge, 1));
    p.setBrush(s.marker_stale ? kStale : kMarkerFill);
    p.drawPolygon(marker);
  });
}

DialSprite PaintReadoutBox(const DialGeometry& g, qreal dpr, bool aktiv, bool alarm) {
  return Sprite(g.readout.adjusted(-1, -1, 1, 1), dpr, [&](QPainter& p) {
    p.setPen(QPen(kReadoutEdge, 1));
    p.setBrush(!aktiv ? kInactiveReadout : alarm ? kAlarmReadout : kReadout);
    p.drawRoundedRect(g.readout, 3, 3);
  });
}

DialSprite PaintHub(const DialGeometry& g, qreal dpr) {
  return Sprite(Circle(g.centre, HubRadius(g)).adjusted(-1, -1, 1, 1), dpr, [&](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kHub);
    p.drawEllipse(g.centre, HubRadius(g), HubRadius(g));
  });
}

QFont ReadoutFont(const DialGeometry& g) {
  QFont f;
  f.setFamilies({"DejaVu Sans Mono", "Noto Mono", "Monospace"});
  f.setStyleHint(QFont::Monospace);
  f.setBold(true);
  f.setPixelSize(std::max(7, static_cast<int>(g.readout.height() * 0.72)));
  return f;
}

QRect ValueArea(const DialGeometry& g, const DialScale& sc, std::optional<double> value) {
  QRectF area = g.readout;
  if (value) area |= Needle(g, sc, *value).boundingRect() | Circle(g.centre, HubRadius(g));
  // A pixel to spare on each side for antialiasing.
  return area.toAlignedRect().adjusted(-1, -1, 1, 1);
}

void PaintDialMovingParts(QPainter& p, const DialGeometry& g, const DialSnapshot& s, const DialParts& parts) {
  // Read-out.
  p.drawPixmap(parts.box.at, parts.box.pixmap);
  const QColor digits = !s.aktiv  ? kInactiveReadoutDigits
                        : s.alarm ? kAlarmReadoutDigits
                        : s.stale ? kStale
                                  : kReadoutDigits;
  p.setFont(parts.readout_font);
  p.setPen(digits);
  // A stale value is not shown as if it were current; the needle stays where it was, greyed.
  const bool current = s.aktiv && s.istwert && !s.stale;
  const QString text = current ? QString::fromStdString(FormatNumber(*s.istwert)) : QString("---");
  p.drawText(g.readout.adjusted(4, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, text);

  if (!s.aktiv || !s.istwert) return;

  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(s.stale ? kStale : s.alarm ? kAlarmNeedle : kNeedle);
  p.drawPolygon(Needle(g, s.scale, *s.istwert));
  p.drawPixmap(parts.hub.at, parts.hub.pixmap);
}

}  // namespace pressidor::qt
