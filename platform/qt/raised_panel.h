#pragma once
// The look of the page's dialogs: a light panel with a lit top-left and a shaded bottom-right edge, and the red
// of what they refuse.

#include <QColor>

class QPainter;
class QRect;

namespace pressidor::qt {

// The refused value and the line that says why, RGB.
inline constexpr QColor kRefusedRed(200, 0, 0);

void PaintRaisedPanel(QPainter& p, const QRect& r);

}  // namespace pressidor::qt
