#pragma once
// What the component draws on its site, beneath the children: the page grey, a background picture at the
// top left, and lines and boxes. Drawn in keep-drawing mode they stay across resizes; drawn without, they
// land on a layer the next resize clears. Lengths in twips; the surface has the site's size in pixels.

#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <memory>

#include "platform/children.h"
#include "platform/qt/twips.h"

class QPainter;
class QWidget;

namespace pressidor::qt {

class DrawingSurface {
 public:
  // The site must outlive the surface; every change asks it for a repaint.
  DrawingSurface(QWidget& site, TwipsScale scale);
  ~DrawingSurface();
  DrawingSurface(const DrawingSurface&) = delete;
  DrawingSurface& operator=(const DrawingSurface&) = delete;

  void SetAutoRedraw(bool on);
  bool AutoRedraw() const;
  // One-pixel lines, not antialiased.
  void Line(float x1, float y1, float x2, float y2, Colour colour);
  void Box(float x1, float y1, float x2, float y2, Colour colour);
  // A new background starts the surface over, as clearing it would; a null image leaves the page grey.
  void SetPicture(const QImage& picture);

  // The site took a new size: the kept drawing stays where it was, new area shows the background, and the
  // layer drawn without keep-drawing is gone.
  void Resize(QSize pixels);
  // Paints the part rect (pixels) of the surface.
  void Paint(QPainter& p, const QRect& rect) const;
  // Counts the changes to what Paint paints.
  std::uint64_t Generation() const;
  // Both layers as they are painted.
  QImage Image() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace pressidor::qt
