#include "platform/qt/drawing_surface.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "platform/qt/colour.h"

namespace pressidor::qt {

namespace {

constexpr Colour kSurfaceColour = kPageGrey;

QPainter* Aliased(QPainter& p, Colour colour) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(ToQColor(colour), 0));
  p.setBrush(Qt::NoBrush);
  return &p;
}

}  // namespace

struct DrawingSurface::State {
  State(QWidget& w, TwipsScale s) : site(w), scale(s) {}
  QWidget& site;
  TwipsScale scale;
  bool auto_redraw = false;
  QImage picture;    // background picture, at the top left in its own size
  QImage kept;       // background, picture and what was drawn in keep-drawing mode
  QImage transient;  // drawn with keep-drawing off: lost on the next resize

  QImage& DrawingTarget() {
    // Kept drawing persists; the rest lands on a layer that the next resize clears.
    if (auto_redraw) return kept;
    if (transient.size() != site.size()) {
      transient = QImage(site.size(), QImage::Format_ARGB32_Premultiplied);
      transient.fill(Qt::transparent);
    }
    return transient;
  }
};

DrawingSurface::DrawingSurface(QWidget& site, TwipsScale scale) : s_(new State(site, scale)) {
  s_->kept = QImage(site.size(), QImage::Format_RGB32);
  s_->kept.fill(ToQColor(kSurfaceColour));
}

DrawingSurface::~DrawingSurface() = default;

void DrawingSurface::SetAutoRedraw(bool on) { s_->auto_redraw = on; }
bool DrawingSurface::AutoRedraw() const { return s_->auto_redraw; }

void DrawingSurface::Line(float x1, float y1, float x2, float y2, Colour colour) {
  const TwipsScale& scale = s_->scale;
  QPainter p(&s_->DrawingTarget());
  Aliased(p, colour)->drawLine(QPointF(scale.ToPixelsX(x1), scale.ToPixelsY(y1)),
                               QPointF(scale.ToPixelsX(x2), scale.ToPixelsY(y2)));
  s_->site.update();
}

void DrawingSurface::Box(float x1, float y1, float x2, float y2, Colour colour) {
  const TwipsScale& scale = s_->scale;
  QImage* target = &s_->DrawingTarget();
  const int l = scale.ToPixelsX(std::min(x1, x2)), r = scale.ToPixelsX(std::max(x1, x2));
  const int t = scale.ToPixelsY(std::min(y1, y2)), b = scale.ToPixelsY(std::max(y1, y2));
  QPainter p(target);
  Aliased(p, colour)->drawRect(QRect(l, t, r - l, b - t));
  s_->site.update();
}

void DrawingSurface::SetPicture(const QImage& picture) {
  s_->picture = picture;
  s_->kept = QImage(s_->site.size(), QImage::Format_RGB32);
  s_->kept.fill(ToQColor(kSurfaceColour));
  if (!s_->picture.isNull()) {
    QPainter p(&s_->kept);
    p.drawImage(0, 0, s_->picture);
  }
  s_->site.update();
}

void DrawingSurface::Resize(QSize pixels) {
  QImage kept(pixels, QImage::Format_RGB32);
  kept.fill(ToQColor(kSurfaceColour));
  {
    QPainter p(&kept);
    if (!s_->picture.isNull()) p.drawImage(0, 0, s_->picture);
    p.drawImage(0, 0, s_->kept);
  }
  s_->kept = kept;
  s_->transient = QImage();
}

void DrawingSurface::Paint(QPainter& p, const QRect& rect) const {
  p.drawImage(rect, s_->kept, rect);
  if (!s_->transient.isNull()) p.drawImage(rect, s_->transient, rect);
}

QImage DrawingSurface::Image() const {
  QImage out = s_->kept.copy();
  if (!s_->transient.isNull()) {
    QPainter p(&out);
    p.drawImage(0, 0, s_->transient);
  }
  return out;
}

}  // namespace pressidor::qt
