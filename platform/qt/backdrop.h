#pragma once
// What the site shows beneath its children, for a child that draws it into a cached picture of its own and
// then paints opaquely: the site paints nothing beneath such a child on its repaints.

#include <QObject>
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

// The site's surface beneath a child that draws no ground of its own (a label's text): the child draws it into
// the picture of its look and is then opaque, so that the site paints nothing beneath it. On a parent that is
// no site the child stays transparent.
class SiteGround : public QObject {
 public:
  // Marks the child opaque when its parent is a site; call from the child's constructor.
  explicit SiteGround(QWidget& child);
  // A move repaints the child: an opaque child's pixels would otherwise be moved with it, ground and all.
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool OnSite() const { return site_ != nullptr; }
  // What a look drawn on the ground depends on besides the child's own state; 0 off a site.
  std::uint64_t Generation() const;
  // Paints the surface beneath the child at the child's coordinates; nothing off a site.
  void Paint(QPainter& p) const;

 private:
  QWidget& child_;
  const Backdrop* site_;
};

}  // namespace pressidor::qt
