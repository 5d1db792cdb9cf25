#pragma once
// The page stores colours as BGR integers (&H00BBGGRR); Qt speaks RGB.

#include <QColor>

#include "platform/children.h"

namespace pressidor::qt {

// Red is the low byte, blue the third; the high byte (a system colour flag) is ignored.
QColor ToQColor(Colour bgr);
Colour FromQColor(const QColor& colour);

}  // namespace pressidor::qt
