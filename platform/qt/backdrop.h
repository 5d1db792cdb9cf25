#pragma once
// What the site shows beneath its children, for a child that draws it into a cached picture of its own and
// then paints opaquely: the site paints nothing beneath such a child on its repaints.

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <cstdint>

class QPainter;
class QRect;
class QWidget;

namespace pressidor::qt {

class Backdrop {
 public:
  virtual ~Backdrop() = default;
  // Paints the site's surface within `area` (pixels of the site), at the painter's site coordinates.
  virtual void PaintBackdrop(QPainter& p, const QRect& area) const = 0;
  // Changes whenever what PaintBackdrop paints may have changed: a picture, a line, a box, a new size.
  virtual std::uint64_t BackdropGeneration() const = 0;
};

// The site's surface beneath a child that draws no ground of its own (a label's text), kept as an opaque
// picture of the child's size: the child paints it first and is then opaque, so that the site paints nothing
// beneath it. On a parent that is no site it does nothing and the child stays transparent.
class BackdropCache : public QObject {
 public:
  // Marks the child opaque when its parent is a site; call from the child's constructor.
  explicit BackdropCache(QWidget& child);
  // A move repaints the child: an opaque child's pixels would otherwise be moved with it, ground and all.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Paints the surface beneath the child, taken again when the surface, the child's place or its size changed.
  void Paint(QPainter& p);

 private:
  QWidget& child_;
  const Backdrop* site_;
  QPixmap taken_;
  QPoint at_;
  std::uint64_t generation_ = 0;
};

}  // namespace pressidor::qt
