#pragma once
// The look of the page's dialogs: a light panel with a lit top-left and a shaded bottom-right edge.

class QPainter;
class QRect;

namespace pressidor::qt {

void PaintRaisedPanel(QPainter& p, const QRect& r);

}  // namespace pressidor::qt
