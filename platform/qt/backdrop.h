#pragma once
// What the site shows beneath its children, for a child that draws it into a cached picture of its own and
// then paints opaquely: the site paints nothing beneath such a child on its repaints.

#include <cstdint>

class QPainter;
class QRect;

namespace pressidor::qt {

class Backdrop {
 public:
  virtual ~Backdrop() = default;
  // Paints the site's surface within `area` (pixels of the site), at the painter's site coordinates.
  virtual void PaintBackdrop(QPainter& p, const QRect& area) const = 0;
  // Changes whenever what PaintBackdrop paints may have changed: a picture, a line, a box, a new size.
  virtual std::uint64_t BackdropGeneration() const = 0;
};

}  // namespace pressidor::qt
