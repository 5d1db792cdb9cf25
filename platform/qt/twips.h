#pragma once
// Lengths on the page are twips (1/1440 inch); widgets are placed in pixels.

#include <QRect>

class QWidget;

namespace pressidor::qt {

struct TwipsScale {
  float per_pixel_x = 15;  // twips per pixel, 15 on a 96-dpi screen
  float per_pixel_y = 15;

  // 1440 / the logical dpi of the widget's screen; 15 when it has none.
  static TwipsScale Of(const QWidget& widget);

  int ToPixelsX(float twips) const;
  int ToPixelsY(float twips) const;
  float ToTwipsX(int pixels) const { return static_cast<float>(pixels) * per_pixel_x; }
  float ToTwipsY(int pixels) const { return static_cast<float>(pixels) * per_pixel_y; }
  // A rectangle of twips as whole pixels: both edges round to the nearest pixel, so neighbours stay flush.
  QRect ToPixels(float left, float top, float width, float height) const;
};

}  // namespace pressidor::qt
