/*
 * Paints a plain relief bar straight from its design, taking no focus and letting mouse events
 * through.
 */
#include "platform/qt/qt_feld.h"

#include <QPainter>

#include "platform/qt/colour.h"

namespace pressidor::qt {

QtFeld::QtFeld(const ChildDesign& d, TwipsScale scale, QWidget* parent)
    : QWidget(parent), ChildCore(*this, d, scale, {}) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QtFeld::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  const ChildDesign& d = Design();
  // A back colour of 0 counts as not set and gives page grey.
  p.fillRect(r, ToQColor(d.back_colour ? d.back_colour : kPageGrey));
  // Each edge two pixels wide where the bar has room for it.
  const int t = std::min({2, r.width() / 3 + 1, r.height() / 3 + 1});
  const QColor lit = ToQColor(kWhite), shade = ToQColor(kShadeGrey);
  if (d.oben) p.fillRect(QRect(r.left(), r.top(), r.width(), t), lit);
  if (d.links) p.fillRect(QRect(r.left(), r.top(), t, r.height()), lit);
  // QRect's bottom and right are the last pixel inside, hence the + 1: at height 10 and t 2, rows
  // 8 and 9. Shade is painted last and wins shared corners.
  if (d.unten) p.fillRect(QRect(r.left(), r.bottom() - t + 1, r.width(), t), shade);
  if (d.rechts) p.fillRect(QRect(r.right() - t + 1, r.top(), t, r.height()), shade);
}

}  // namespace pressidor::qt
