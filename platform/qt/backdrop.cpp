/*
 * Lets a child widget paint its parent's surface beneath itself, when that parent is a Backdrop.
 */
#include "platform/qt/backdrop.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace pressidor::qt {

SiteGround::SiteGround(QWidget& child) : child_(child), site_(dynamic_cast<const Backdrop*>(child.parentWidget())) {
  child_.setAttribute(Qt::WA_OpaquePaintEvent, site_ != nullptr);
  if (site_) child_.installEventFilter(this);
}

bool SiteGround::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::Move) child_.update();
  // False passes the move on to the child's own handling.
  return false;
}

std::uint64_t SiteGround::Generation() const { return site_ ? site_->BackdropGeneration() : 0; }

void SiteGround::Paint(QPainter& p) const {
  if (!site_) return;
  p.save();
  // For a child at (30,40), the site's point (30,40) lands on the child's (0,0).
  p.translate(-child_.pos());
  site_->PaintBackdrop(p, child_.geometry());
  p.restore();
}

}  // namespace pressidor::qt
