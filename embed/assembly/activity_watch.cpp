/*
 * Calls back on mouse presses, touch starts and key presses, seen through an event filter on the
 * application object.
 */
#include "embed/assembly/activity_watch.h"

#include <QCoreApplication>
#include <QEvent>

namespace pressidor::assembly {

ActivityWatch::ActivityWatch(std::function<void()> touched) : touched_(std::move(touched)) {
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

ActivityWatch::~ActivityWatch() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool ActivityWatch::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::KeyPress:
      if (touched_) touched_();
      break;
    default: break;
  }
  // The base filter returns false, so the touch or key still reaches the widget it was meant for.
  return QObject::eventFilter(watched, event);
}

}  // namespace pressidor::assembly
