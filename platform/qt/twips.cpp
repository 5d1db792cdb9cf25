/*
 * Takes the twips-per-pixel ratio from a widget's logical dpi and converts lengths and rectangles
 * with it.
 */
#include "platform/qt/twips.h"

#include <QWidget>
#include <cmath>

namespace pressidor::qt {

TwipsScale TwipsScale::Of(const QWidget& widget) {
  const int dpi_x = widget.logicalDpiX();
  const int dpi_y = widget.logicalDpiY();
  TwipsScale s;
  if (dpi_x > 0) s.per_pixel_x = 1440.0f / static_cast<float>(dpi_x);
  if (dpi_y > 0) s.per_pixel_y = 1440.0f / static_cast<float>(dpi_y);
  return s;
}

int TwipsScale::ToPixelsX(float twips) const { return static_cast<int>(std::lround(twips / per_pixel_x)); }
int TwipsScale::ToPixelsY(float twips) const { return static_cast<int>(std::lround(twips / per_pixel_y)); }

// Width and height are differences of rounded edges. At 15 twips per pixel, left 22 and width 22
// give edges 1 and 3, so 2 pixels, though 22 twips alone round to 1.
QRect TwipsScale::ToPixels(float left, float top, float width, float height) const {
  const int x1 = ToPixelsX(left), y1 = ToPixelsY(top);
  const int x2 = ToPixelsX(left + width), y2 = ToPixelsY(top + height);
  return QRect(x1, y1, x2 - x1, y2 - y1);
}

}  // namespace pressidor::qt
