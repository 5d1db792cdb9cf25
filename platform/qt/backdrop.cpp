#include "platform/qt/backdrop.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace pressidor::qt {

BackdropCache::BackdropCache(QWidget& child)
    : child_(child), site_(dynamic_cast<const Backdrop*>(child.parentWidget())) {
  child_.setAttribute(Qt::WA_OpaquePaintEvent, site_ != nullptr);
  if (site_) child_.installEventFilter(this);
}

bool BackdropCache::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::Move) child_.update();
  return false;
}

void BackdropCache::Paint(QPainter& p) {
  if (!site_) return;
  const qreal dpr = child_.devicePixelRatioF();
  if (taken_.isNull() || generation_ != site_->BackdropGeneration() || at_ != child_.pos() ||
      taken_.deviceIndependentSize().toSize() != child_.size() || taken_.devicePixelRatio() != dpr) {
    // 32-bit without alpha: drawing it is a plain copy on the calling thread.
    QImage image(child_.size() * dpr, QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    QPainter q(&image);
    q.translate(-child_.pos());
    site_->PaintBackdrop(q, child_.geometry());
    q.end();
    taken_ = QPixmap::fromImage(std::move(image));
    at_ = child_.pos();
    generation_ = site_->BackdropGeneration();
  }
  p.drawPixmap(0, 0, taken_);
}

}  // namespace pressidor::qt
