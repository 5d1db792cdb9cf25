/*
 * Recognises a held touch with one single-shot timer: a press starts it, and a move too far, a
 * release or a hide stops it. All watched widgets share that timer and pressed_, so a new press
 * replaces the one before.
 */
#include "apps/panel/screen/long_press.h"

#include <QMouseEvent>

namespace pressidor::panel {

LongPress::LongPress(std::function<void(QWidget*)> held) : held_(std::move(held)) {
  timer_.setSingleShot(true);
  timer_.setInterval(kHeldMs);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] {
    // The QPointer is null if the widget was destroyed meanwhile. It is cleared before the call,
    // so the press is already over when held_ runs.
    if (QWidget* w = pressed_.data(); w && held_) {
      pressed_ = nullptr;
      held_(w);
    }
  });
}

void LongPress::Watch(QWidget* widget) { widget->installEventFilter(this); }

bool LongPress::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      pressed_ = qobject_cast<QWidget*>(watched);
      at_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      timer_.start();
      break;
    case QEvent::MouseMove:
      // The distance is across plus down: 10 and 7 make 17, beyond the 16 allowed.
      if (pressed_ &&
          (static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - at_).manhattanLength() > kSlackPixels) {
        pressed_ = nullptr;
        timer_.stop();
      }
      break;
    case QEvent::MouseButtonRelease:
    case QEvent::Hide:
      pressed_ = nullptr;
      timer_.stop();
      break;
    default: break;
  }
  return false;
}

}  // namespace pressidor::panel
