#include "platform/qt/drawing_surface.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <array>

#include "platform/qt/colour.h"

namespace pressidor::qt {

namespace {

constexpr Colour kSurfaceColour = kPageGrey;

// Draws the part `source` of a picture at `at`. A palette picture goes through 32-bit strips of our own: the
// raster engine would draw it on its generic path, handing every repaint to worker threads that wake up
// more than they save; a strip of 32 lines stays on the calling thread and is then a plain copy.
void DrawPicture(QPainter& p, QPoint at, const QImage& picture, QRect source) {
  source &= picture.rect();
  if (source.isEmpty()) return;
  if (picture.format() != QImage::Format_Indexed8) {
    p.drawImage(at, picture, source);
    return;
  }
  std::array<QRgb, 256> colours{};
  const QList<QRgb> table = picture.colorTable();
  for (qsizetype i = 0; i < std::min<qsizetype>(table.size(), 256); ++i)
    colours[static_cast<std::size_t>(i)] = table[i];
  constexpr int kStripLines = 32;
  QImage strip(source.width(), std::min(kStripLines, source.height()), QImage::Format_RGB32);
  for (int y = 0; y < source.height(); y += strip.height()) {
    const int lines = std::min(strip.height(), source.height() - y);
    for (int i = 0; i < lines; ++i) {
      const uchar* from = picture.constScanLine(source.top() + y + i) + source.left();
      auto* to = reinterpret_cast<QRgb*>(strip.scanLine(i));
      for (int x = 0; x < source.width(); ++x) to[x] = colours[from[x]] | 0xFF000000u;
    }
    p.drawImage(at + QPoint(0, y), strip, QRect(0, 0, source.width(), lines));
  }
}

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
  std::uint64_t generation = 0;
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
    ++generation;
    // Kept drawing persists; the rest lands on a layer that the next resize clears.
    if (auto_redraw) {
      if (kept.isNull()) kept = Grey(site.size());
      if (kept.format() != QImage::Format_RGB32) kept = kept.convertToFormat(QImage::Format_RGB32);  // a palette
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

// An opaque picture of exactly that size is all the surface shows: the surface can share its pixels, even
// in the picture's palette, and only a drawing in keep-drawing mode makes it a copy of its own.
bool Covers(const QImage& picture, QSize pixels) {
  return picture.size() == pixels && !picture.hasAlphaChannel() &&
         (picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_Indexed8);
}

}  // namespace

void DrawingSurface::SetPicture(const QImage& picture) {
  ++s_->generation;
  s_->picture = picture;
  s_->kept = QImage();  // the old surface goes before the new one is made
  if (Covers(s_->picture, s_->site.size())) {
    s_->kept = s_->picture;
  } else if (!s_->picture.isNull()) {
    s_->kept = s_->Grey(s_->site.size());
    QPainter p(&s_->kept);
    DrawPicture(p, {}, s_->picture, s_->picture.rect());
  }
  s_->site.update();
}

void DrawingSurface::Resize(QSize pixels) {
  ++s_->generation;
  s_->transient = QImage();
  if (s_->kept.isNull()) return;  // grey at any size
  if (s_->kept.cacheKey() == s_->picture.cacheKey() && Covers(s_->picture, pixels)) return;
  QImage kept = s_->Grey(pixels);
  {
    QPainter p(&kept);
    if (!s_->picture.isNull()) DrawPicture(p, {}, s_->picture, s_->picture.rect());
    DrawPicture(p, {}, s_->kept, s_->kept.rect());
  }
  s_->kept = kept;
}

void DrawingSurface::Paint(QPainter& p, const QRect& rect) const {
  if (s_->kept.isNull())
    p.fillRect(rect, ToQColor(kSurfaceColour));
  else
    DrawPicture(p, rect.topLeft(), s_->kept, rect);
  if (!s_->transient.isNull()) p.drawImage(rect, s_->transient, rect);
}

std::uint64_t DrawingSurface::Generation() const { return s_->generation; }

QImage DrawingSurface::Image() const {
  QImage out = s_->kept.isNull() ? s_->Grey(s_->site.size()) : s_->kept.convertToFormat(QImage::Format_RGB32);
  if (!s_->transient.isNull()) {
    QPainter p(&out);
    p.drawImage(0, 0, s_->transient);
  }
  return out;
}

}  // namespace pressidor::qt
