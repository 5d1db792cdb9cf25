#include "platform/qt/footer_key.h"

#include <QPainter>

#include "platform/qt/last_few.h"

namespace pressidor::qt {

namespace {
constexpr int kEdgePixels = 3;  // the raised edge and a pixel of air

struct KeyLook {
  qint64 picture;
  QString caption;
  QColor colour;
  bool enabled, down;
  QSize size;
  qreal dpr;
  QFont font;
  bool operator==(const KeyLook&) const = default;
};
}  // namespace

// Paging changes the paging keys' pictures and states back and forth, each pressed and released: all four looks
// are kept.
struct FooterKey::Looks {
  LastFew<KeyLook, QPixmap, 4> drawn;
};

FooterKey::FooterKey(QWidget* parent)
    : QAbstractButton(parent), colour_(192, 192, 192), looks_(std::make_unique<Looks>()) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);  // it fills itself: neither the bar nor the page is painted beneath a key
}

FooterKey::~FooterKey() = default;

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

QRect FooterKey::CaptionRect() const {
  if (caption_.isEmpty()) return {};
  const QRect inner = rect().adjusted(kEdgePixels, kEdgePixels, -kEdgePixels, -kEdgePixels);
  const int h = inner.height() / 4;
  return QRect(inner.left(), inner.bottom() + 1 - h, inner.width(), h);
}

QRect FooterKey::PictureRect() const {
  if (picture_.isNull()) return {};
  const QRect inner = rect().adjusted(kEdgePixels, kEdgePixels, -kEdgePixels, -kEdgePixels);
  const QRect area = inner.adjusted(0, 0, 0, -CaptionRect().height());
  QSize s = picture_.size();
  if (s.width() > area.width() || s.height() > area.height()) s.scale(area.size(), Qt::KeepAspectRatio);
  return QRect(area.left() + (area.width() - s.width()) / 2, area.top() + (area.height() - s.height()) / 2, s.width(),
               s.height());
}

void FooterKey::paintEvent(QPaintEvent*) {
  const KeyLook look{picture_.cacheKey(), caption_, colour_, isEnabled(), isDown(), size(),
                     devicePixelRatioF(), font()};
  const QPixmap& drawn = looks_->drawn.Get(look, [&] { return OpaqueLook(*this, [&](QPainter& p) { Draw(p); }); });
  QPainter(this).drawPixmap(0, 0, drawn);
}

void FooterKey::Draw(QPainter& p) const {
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

  const QPoint pressed = down ? QPoint(1, 1) : QPoint(0, 0);
  if (!isEnabled()) p.setOpacity(0.35);
  if (!picture_.isNull()) p.drawImage(PictureRect().translated(pressed), picture_);
  if (const QRect caption = CaptionRect(); !caption.isEmpty()) {
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(std::max(8, caption.height() * 4 / 5));
    p.setFont(f);
    p.setPen(isEnabled() ? QColor(0, 0, 0) : QColor(90, 90, 90));
    p.drawText(caption.translated(pressed), Qt::AlignCenter | Qt::TextWordWrap, caption_);
  }
}

}  // namespace pressidor::qt
