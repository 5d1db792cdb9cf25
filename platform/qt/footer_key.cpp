#include "platform/qt/footer_key.h"

#include <QPainter>

namespace pressidor::qt {

FooterKey::FooterKey(QWidget* parent) : QAbstractButton(parent), colour_(192, 192, 192) { setFocusPolicy(Qt::NoFocus); }

void FooterKey::SetPicture(const QImage& picture) {
  if (picture.cacheKey() == picture_.cacheKey()) return;
  picture_ = picture;
  update();
}

void FooterKey::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  update();
}

void FooterKey::SetColour(const QColor& colour) {
  if (colour == colour_) return;
  colour_ = colour;
  update();
}

void FooterKey::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRect r = rect();
  const bool down = isDown();
  p.fillRect(r, colour_);
  // Raised edge, sunken while pressed.
  p.setPen(down ? QColor(64, 64, 64) : QColor(255, 255, 255));
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(down ? QColor(255, 255, 255) : QColor(64, 64, 64));
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());

  const QRect inner = r.adjusted(3, 3, -3, -3).translated(down ? 1 : 0, down ? 1 : 0);
  const bool has_caption = !caption_.isEmpty();
  const int caption_height = has_caption && !picture_.isNull() ? inner.height() / 4 : 0;
  if (!isEnabled()) p.setOpacity(0.35);
  if (!picture_.isNull()) {
    const QRect area = inner.adjusted(0, 0, 0, -caption_height);
    QSize s = picture_.size();
    s.scale(area.size(), Qt::KeepAspectRatio);
    if (picture_.width() <= area.width() && picture_.height() <= area.height()) s = picture_.size();
    const QRect target(area.center().x() - s.width() / 2 + 1, area.center().y() - s.height() / 2 + 1, s.width(),
                       s.height());
    p.drawImage(target, picture_);
  }
  if (has_caption) {
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(std::max(8, picture_.isNull() ? inner.height() / 4 : caption_height * 4 / 5));
    p.setFont(f);
    p.setPen(isEnabled() ? QColor(0, 0, 0) : QColor(90, 90, 90));
    const QRect area =
        picture_.isNull() ? inner : QRect(inner.left(), inner.bottom() - caption_height, inner.width(), caption_height);
    p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, caption_);
  }
}

}  // namespace pressidor::qt
