/*
 * Sizes the service banner from its text and font, places it at one end of the heading and paints
 * it as a rounded box with centred words.
 */
#include "platform/qt/service_banner.h"

#include <QPainter>

namespace pressidor::qt {

namespace {
// Black on safety yellow: the pair machines use for what asks for care.
const QColor kBannerGround(255, 200, 0), kBannerText(0, 0, 0);
}  // namespace

void ServiceBanner::Show(const QString& text, const QRect& heading, bool heading_from_right, const QFont& font) {
  if (text.isEmpty()) return ShowAt(text, {}, font);
  const QFontMetrics fm(font);
  const int pad = std::max(6, fm.height() / 2);
  // With a font 20 pixels high, pad is 10 and the height 25, unless the heading is lower than 29
  // pixels and caps it.
  const int height = std::min(heading.height() - 4, fm.height() + pad / 2);
  const int width = fm.horizontalAdvance(text) + 2 * pad;
  const int top = heading.top() + (heading.height() - height) / 2;
  const int left = heading_from_right ? heading.left() + pad / 2 : heading.right() + 1 - pad / 2 - width;
  ShowAt(text, QRect(left, top, width, height), font);
}

void ServiceBanner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kBannerText, 1));
  p.setBrush(kBannerGround);
  const qreal radius = height() / 4.0;
  // Half a pixel inwards keeps the one-pixel outline whole inside the widget.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  p.setPen(kBannerText);
  p.setFont(font());
  p.drawText(rect(), Qt::AlignCenter, ShownText());
}

}  // namespace pressidor::qt
