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
  QImage picture;  // background picture, at the top left in its own size
  // Background, picture and what was drawn in keep-drawing mode; null while that is the page grey alone, so
  // that a page of one colour holds no image of its size.
  QImage kept;
  QImage transient;  // drawn with keep-drawing off: lost on the next resize

  QImage Grey(QSize size) const {
    QImage image(size, QImage::Format_RGB32);
    image.fill(ToQColor(kSurfaceColour));
    return image;
  }

  QImage& DrawingTarget() {
    // Kept drawing persists; the rest lands on a layer that the next resize clears.
    if (auto_redraw) {
      if (kept.isNull()) kept = Grey(site.size());
      return kept;
    }
    if (transient.size() != site.size()) {
      transient = QImage(site.size(), QImage::Format_ARGB32_Premultiplied);
      transient.fill(Qt::transparent);
    }
    return transient;
  }
};

DrawingSurface::DrawingSurface(QWidget& site, TwipsScale scale) : s_(new State(site, scale)) {}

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

namespace {

// An opaque picture of exactly that size is all the surface shows: the surface can share its pixels, and
// only a drawing in keep-drawing mode makes it a copy of its own.
bool Covers(const QImage& picture, QSize pixels) {
  return picture.size() == pixels && picture.format() == QImage::Format_RGB32;
}

}  // namespace

void DrawingSurface::SetPicture(const QImage& picture) {
  s_->picture = picture;
  s_->kept = QImage();  // the old surface goes before the new one is made
  if (Covers(s_->picture, s_->site.size())) {
    s_->kept = s_->picture;
  } else if (!s_->picture.isNull()) {
    s_->kept = s_->Grey(s_->site.size());
    QPainter p(&s_->kept);
    p.drawImage(0, 0, s_->picture);
  }
  s_->site.update();
}

void DrawingSurface::Resize(QSize pixels) {
  s_->transient = QImage();
  if (s_->kept.isNull()) return;  // grey at any size
  if (s_->kept.cacheKey() == s_->picture.cacheKey() && Covers(s_->picture, pixels)) return;
  QImage kept = s_->Grey(pixels);
  {
    QPainter p(&kept);
    if (!s_->picture.isNull()) p.drawImage(0, 0, s_->picture);
    p.drawImage(0, 0, s_->kept);
  }
  s_->kept = kept;
}

void DrawingSurface::Paint(QPainter& p, const QRect& rect) const {
  if (s_->kept.isNull())
    p.fillRect(rect, ToQColor(kSurfaceColour));
  else
    p.drawImage(rect, s_->kept, rect);
  if (!s_->transient.isNull()) p.drawImage(rect, s_->transient, rect);
}

QImage DrawingSurface::Image() const {
  QImage out = s_->kept.isNull() ? s_->Grey(s_->site.size()) : s_->kept.copy();
  if (!s_->transient.isNull()) {
    QPainter p(&out);
    p.drawImage(0, 0, s_->transient);
  }
  return out;
}

}  // namespace pressidor::qt
