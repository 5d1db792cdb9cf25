#pragma once
// A finger drag scrolls a scroll area as on a phone: a press followed by a move of a few pixels scrolls the
// content with the finger, and the release of a drag is not a click (no link opens, no row is picked).

#include <QAbstractScrollArea>
#include <QObject>
#include <QPoint>

namespace pressidor::panel {

class DragScroll : public QObject {
 public:
  // Watches the area's viewport from now on; a child of the area.
  explicit DragScroll(QAbstractScrollArea& area);
  // How far a press moves before it is a drag, in pixels.
  static constexpr int kDragStartPixels = 8;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAbstractScrollArea& area_;
  bool pressed_ = false, dragging_ = false;
  QPoint from_;
  QPoint scrolled_from_;  // the scroll bars' values at the press
};

}  // namespace pressidor::panel
