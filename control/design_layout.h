#pragma once
// The page as laid out at design time: every child element with its geometry in twips on the
// 19200 x 15360 design area (1280 x 1024 pixels at 15 twips per pixel), fonts, texts and bindings.
// The container's child factory creates the children from these rows.

#include <vector>

#include "platform/child_factory.h"

namespace pressidor {

inline constexpr float kDesignWidthTwips = 19200;
inline constexpr float kDesignHeightTwips = 15360;

// All rows in creation order: Header, Überschrift, Fußzeile, Eingabemaske, IniEingabe, Feld 1-3, then the
// five slot arrays element by element, and the language selector.
const std::vector<ChildDesign>& DesignLayout();

}  // namespace pressidor
