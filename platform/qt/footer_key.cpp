#include "platform/qt/footer_key.h"

#include <QKeyEvent>
#include <QPainter>

#include "platform/qt/colour.h"
#include "platform/qt/last_few.h"

namespace pressidor::qt {

namespace {
constexpr int kEdgePixels = 3;         // the raised edge and a pixel of air
constexpr int kMinCaptionPixels = 8;   // below this a caption is cut rather than shrunk further
constexpr double kIdleOpacity = 0.35;  // a disabled or idle key's picture and caption
// The alarm mark: the dial's red for an actual value above its limit.
const QColor kMarkRed(200, 0, 0), kMarkInk(255, 255, 255);

struct KeyLook {
  qint64 picture;
  QString caption;
  QColor colour;
  QString badge;
  bool lit, active, down, ring;
  QSize size;
  qreal dpr;
  QFont font;
  bool operator==(const KeyLook&) const = default;
};
}  // namespace

// Paging changes the paging keys' pictures and states back and forth, each pressed and released: all four looks
// are kept. The caption's font is measured once per caption and size.
struct FooterKey::Looks {
  LastFew<KeyLook, QPixmap, 4> drawn;
  QString measured;
  QSize measured_at;
  QFont caption_font;
};

FooterKey::FooterKey(QWidget* parent)
    : QAbstractButton(parent), colour_(192, 192, 192), looks_(std::make_unique<Looks>()) {
  // The keyboard reaches it; a touch does not take the focus from an open dialog.
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);  // it fills itself: neither the bar nor the page is painted beneath a key
}

FooterKey::~FooterKey() = default;

void FooterKey::SetPicture(const QImage& picture) {
  // Compares the identity of the image data, not pixels: the same file loaded twice still
  // repaints.
  if (picture.cacheKey() == picture_.cacheKey()) return;
  picture_ = picture;
  update();
}

void FooterKey::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  update();
}

void FooterKey::SetMark(const QString& badge, bool lit) {
  if (badge == badge_ && lit == lit_) return;
  badge_ = badge;
  lit_ = lit;
  update();
}

void FooterKey::SetColour(const QColor& colour) {
  if (colour == colour_) return;
  colour_ = colour;
  update();
}

void FooterKey::SetIdle(bool idle) {
  if (idle == idle_) return;
  idle_ = idle;
  update();
}

void FooterKey::SetFocusRing(bool ring) {
  if (ring == ring_) return;
  ring_ = ring;
  update();
}

QRect FooterKey::CaptionRect() const {
  if (caption_.isEmpty()) return {};
  const QRect inner = rect().adjusted(kEdgePixels, kEdgePixels, -kEdgePixels, -kEdgePixels);
  // A key 60 pixels high has 54 inside the edges, so the caption gets 13.
  const int h = inner.height() / 4;
  return QRect(inner.left(), inner.bottom() + 1 - h, inner.width(), h);
}

QFont FooterKey::CaptionFont() const {
  if (looks_->measured == caption_ && looks_->measured_at == size() && looks_->caption_font.family() == font().family())
    return looks_->caption_font;
  const QRect caption = CaptionRect();
  QFont f = font();
  f.setBold(true);
  f.setPixelSize(std::max(kMinCaptionPixels, caption.height() * 4 / 5));
  // One line, whole: a longer word makes the font smaller, never a second line the key has no room for.
  while (f.pixelSize() > kMinCaptionPixels && QFontMetrics(f).horizontalAdvance(caption_) > caption.width() - 2)
    f.setPixelSize(f.pixelSize() - 1);
  looks_->measured = caption_;
  looks_->measured_at = size();
  looks_->caption_font = f;
  return f;
}

QRect FooterKey::PictureRect() const {
  if (picture_.isNull()) return {};
  const QRect inner = rect().adjusted(kEdgePixels, kEdgePixels, -kEdgePixels, -kEdgePixels);
  // Without a caption the height taken off is 0 and the picture has the whole inside.
  const QRect area = inner.adjusted(0, 0, 0, -CaptionRect().height());
  QSize s = picture_.size();
  // Only ever shrinks: 100 x 50 in an area of 50 x 40 becomes 50 x 25.
  if (s.width() > area.width() || s.height() > area.height()) s.scale(area.size(), Qt::KeepAspectRatio);
  return QRect(area.left() + (area.width() - s.width()) / 2, area.top() + (area.height() - s.height()) / 2, s.width(),
               s.height());
}

void FooterKey::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (isEnabled()) click();
      event->accept();
      return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      // The page moves the focus between its fields and keys.
      event->ignore();
      return;
    default: QAbstractButton::keyPressEvent(event);
  }
}

void FooterKey::paintEvent(QPaintEvent*) {
  const KeyLook look{picture_.cacheKey(), caption_, colour_, badge_, lit_, LooksActive(), isDown(), ring_, size(),
                     devicePixelRatioF(), font()};
  const QPixmap& drawn = looks_->drawn.Get(look, [&] { return OpaqueLook(*this, [&](QPainter& p) { Draw(p); }); });
  QPainter(this).drawPixmap(0, 0, drawn);
}

void FooterKey::Draw(QPainter& p) const {
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRect r = rect();
  const bool down = isDown();
  p.fillRect(r, lit_ ? kMarkRed : colour_);
  // Raised edge, sunken while pressed.
  p.setPen(down ? QColor(64, 64, 64) : QColor(255, 255, 255));
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(down ? QColor(255, 255, 255) : QColor(64, 64, 64));
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());

  const QPoint pressed = down ? QPoint(1, 1) : QPoint(0, 0);
  const bool active = LooksActive();
  p.save();
  if (!active) p.setOpacity(kIdleOpacity);
  if (!picture_.isNull()) p.drawImage(PictureRect().translated(pressed), picture_);
  if (const QRect caption = CaptionRect(); !caption.isEmpty()) {
    const QFont f = CaptionFont();
    p.setFont(f);
    p.setPen(lit_ ? kMarkInk : active ? QColor(0, 0, 0) : QColor(90, 90, 90));
    const QString shown = QFontMetrics(f).elidedText(caption_, Qt::ElideRight, caption.width());
    p.drawText(caption.translated(pressed), Qt::AlignCenter, shown);
  }
  p.restore();
  if (ring_) {
    const int w = std::max(3, height() / 16);
    p.setPen(QPen(kFocusRing, w));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(r).adjusted(w / 2.0 + 1, w / 2.0 + 1, -w / 2.0 - 1, -w / 2.0 - 1));
  }
  if (!badge_.isEmpty()) {
    // A disc at the top corner, big enough for three digits, in the colours the face does not have now.
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(std::max(9, r.height() / 5));
    const QFontMetrics m(f);
    const int h = m.height() + 4;
    const int w = std::max(h, m.horizontalAdvance(badge_) + h / 2);
    const QRect disc(r.right() - kEdgePixels - w, r.top() + kEdgePixels, w, h);
    p.setPen(QPen(lit_ ? kMarkRed : kMarkInk, 2));
    p.setBrush(lit_ ? kMarkInk : kMarkRed);
    p.drawRoundedRect(disc.translated(pressed), h / 2.0, h / 2.0);
    p.setFont(f);
    p.setPen(lit_ ? kMarkRed : kMarkInk);
    p.drawText(disc.translated(pressed), Qt::AlignCenter, badge_);
  }
}

}  // namespace pressidor::qt
