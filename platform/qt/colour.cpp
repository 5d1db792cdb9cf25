/*
 * Converts colours between the page's integers and Qt by moving each 8-bit channel to its place;
 * 0x0000FF is pure red.
 */
#include "platform/qt/colour.h"

namespace pressidor::qt {

QColor ToQColor(Colour bgr) {
  const auto v = static_cast<std::uint32_t>(bgr);
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

Colour FromQColor(const QColor& colour) {
  // Alpha is dropped, so a translucent colour comes back opaque.
  return static_cast<Colour>(static_cast<std::uint32_t>(colour.red()) |
                             (static_cast<std::uint32_t>(colour.green()) << 8) |
                             (static_cast<std::uint32_t>(colour.blue()) << 16));
}

}  // namespace pressidor::qt
