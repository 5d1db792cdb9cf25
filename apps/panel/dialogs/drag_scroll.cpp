/*
 * Filters the mouse events of the area's viewport: a left press records the pointer and both
 * scroll bars, moves scroll relative to that record, and the release ends it.
 */
#include "apps/panel/dialogs/drag_scroll.h"

#include <QMouseEvent>
#include <QScrollBar>

namespace pressidor::panel {

DragScroll::DragScroll(QAbstractScrollArea& area) : QObject(&area), area_(area) {
  area_.viewport()->installEventFilter(this);
}

bool DragScroll::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton) return false;
      pressed_ = true;
      dragging_ = false;
      from_ = e->position().toPoint();
      scrolled_from_ = QPoint(area_.horizontalScrollBar()->value(), area_.verticalScrollBar()->value());
      return false;
    }
    case QEvent::MouseMove: {
      if (!pressed_) return false;
      // Measured from the press, not from the last move; 5 pixels across and 3 down make 8, which
      // is already a drag.
      const QPoint moved = static_cast<QMouseEvent*>(event)->position().toPoint() - from_;
      if (!dragging_ && moved.manhattanLength() < kDragStartPixels) return false;
      dragging_ = true;
      // The content follows the finger: a drag upwards shows what lies below.
      area_.horizontalScrollBar()->setValue(scrolled_from_.x() - moved.x());
      area_.verticalScrollBar()->setValue(scrolled_from_.y() - moved.y());
      return true;
    }
    case QEvent::MouseButtonRelease: {
      // Kept before the flags are cleared: true swallows a drag's release, false lets a plain
      // click through.
      const bool was_drag = dragging_;
      pressed_ = dragging_ = false;
      return was_drag;
    }
    default: return false;
  }
}

}  // namespace pressidor::panel
