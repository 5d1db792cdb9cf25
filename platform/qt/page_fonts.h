#pragma once
// The sans families the page's texts fall back on, as a Linux panel has them, Arabic included. The panel sets
// its own keys and dialogs in the same ones, so that the screen holds one family.

#include <QStringList>

namespace pressidor::qt {

inline QStringList PageSansFamilies() { return {"DejaVu Sans", "Noto Sans", "Noto Sans Arabic"}; }

// The smallest text a hint or remark of the page is set in, in pixels: still legible on the 800 panel.
inline constexpr int kMinHintPixels = 12;

}  // namespace pressidor::qt
