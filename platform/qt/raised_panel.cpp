/*
 * Fills a rectangle and draws its four edges in two colours.
 */
#include "platform/qt/raised_panel.h"

#include <QColor>
#include <QPainter>
#include <QRect>

namespace pressidor::qt {

void PaintRaisedPanel(QPainter& p, const QRect& r) {
  p.fillRect(r, QColor(200, 204, 208));
  p.setPen(Qt::white);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  // Drawn after the white lines, so the corners both colours share, top right and bottom left, end
  // up dark.
  p.setPen(QColor(80, 80, 80));
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace pressidor::qt
