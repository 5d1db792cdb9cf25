#pragma once
// The page as laid out at design time: every child element with its geometry in twips on the
// 19200 x 15360 design area (1280 x 1024 pixels at 15 twips per pixel), fonts, texts and bindings.
// The container's child factory creates the children from these rows.

#include <cstdint>
#include <vector>

#include "platform/child_factory.h"

namespace pressidor {

inline constexpr float kDesignWidthTwips = 19200;
inline constexpr float kDesignHeightTwips = 15360;
inline constexpr std::int16_t kDesignWidthPixels = 1280;
inline constexpr std::int16_t kDesignTwipsPerPixel = 15;

// The work area between heading and footer: the dialogs open at its top, the relief frame spans it.
inline constexpr float kWorkAreaTopTwips = 2235;
inline constexpr float kReliefBottomTwips = 13695;
// A dialog opens over the column opposite the clicked slot: over the left column with its right edge
// here, over the right column with its left edge here.
inline constexpr float kLeftColumnDialogRightTwips = 9615;
inline constexpr float kRightColumnDialogLeftTwips = 9600;

// How many elements a kind of child has: kSlots for the slot arrays, 3 frame lines, 1 for a single child.
int ElementsOf(ChildKind kind);

// All rows in creation order: Header, Überschrift, Fußzeile, Eingabemaske, IniEingabe, Feld 1-3, then the
// five slot arrays element by element, and the language selector.
const std::vector<ChildDesign>& DesignLayout();

}  // namespace pressidor
