#pragma once
// The page stores colours as BGR integers (&H00BBGGRR); Qt speaks RGB. Beside them, the site's own colours
// (RGB) and how text is kept legible on what lies beneath it.

#include <QColor>

#include "platform/children.h"

namespace pressidor::qt {

// Red is the low byte, blue the third; the high byte (a system colour flag) is ignored.
QColor ToQColor(Colour bgr);
Colour FromQColor(const QColor& colour);

inline constexpr QColor kFocusRing(0, 100, 230);    // around the field or key the keyboard acts on
inline constexpr QColor kWarningAmber(150, 80, 0);  // a warning that refuses nothing

// The contrast text needs against its ground to be read at a glance (WCAG's 4.5:1).
inline constexpr double kReadableContrast = 4.5;
// The contrast ratio of two colours, 1 to 21, from their relative luminance.
double ContrastRatio(const QColor& a, const QColor& b);
// The colour, darkened on a light ground or lightened on a dark one, step by step, until it stands out
// kReadableContrast against the ground; the colour itself where it does already.
QColor ReadableOn(const QColor& ground, const QColor& colour);

}  // namespace pressidor::qt
