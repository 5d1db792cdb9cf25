/*
 * Converts between the page's BGR integers and Qt's colours, and adjusts a text colour until it
 * can be read on its ground. ReadableOn() measures each candidate with ContrastRatio(), which
 * compares the luminances built from linearised channels.
 */
#include "platform/qt/colour.h"

#include <cmath>

namespace pressidor::qt {

QColor ToQColor(Colour bgr) {
  const auto v = static_cast<std::uint32_t>(bgr);
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

Colour FromQColor(const QColor& colour) {
  return static_cast<Colour>(static_cast<std::uint32_t>(colour.red()) |
                             (static_cast<std::uint32_t>(colour.green()) << 8) |
                             (static_cast<std::uint32_t>(colour.blue()) << 16));
}

namespace {

// Undoes the sRGB curve: channels up to 10 (10 / 255 = 0.0392) take the straight part, 11 and
// above the power.
double Linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
  return 0.2126 * Linear(c.red()) + 0.7152 * Linear(c.green()) + 0.0722 * Linear(c.blue());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  // Sorting the two makes the argument order irrelevant; white on black gives 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& ground, const QColor& colour) {
  QColor c = colour;
  // Away from the ground's lightness: darker on a light ground, lighter on a dark one.
  const bool darken = Luminance(ground) >= Luminance(colour);
  // 255 steps take any channel to its end, so the search stops at black or white at the latest.
  for (int step = 0; step < 255 && ContrastRatio(ground, c) < kReadableContrast; ++step)
    c = darken ? QColor(std::max(0, c.red() - 1), std::max(0, c.green() - 1), std::max(0, c.blue() - 1))
               : QColor(std::min(255, c.red() + 1), std::min(255, c.green() + 1), std::min(255, c.blue() + 1));
  return c;
}

}  // namespace pressidor::qt
