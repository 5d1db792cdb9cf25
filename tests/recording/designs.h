/*
 * Builds the ChildDesign rows that the tests pass to a child factory. Design fills the fields
 * every row shares, including a fixed 300 by 400 box at 100, 200, and the other helpers start from
 * its result and override only what sets their kind of child apart.
 */
#pragma once
// Design rows for tests, shaped like the page's own.

#include "platform/child_factory.h"

namespace pressidor::testing {

inline ChildDesign Design(ChildKind kind, const char* name, int index, const char* type_name) {
  ChildDesign d{};
  d.kind = kind;
  d.name = name;
  d.index = index;
  d.type_name = type_name;
  d.left = 100;
  d.top = 200;
  d.width = 300;
  d.height = 400;
  d.tab_index = -1;
  d.visible = true;
  d.font_name = "";
  d.text = "";
  d.variable = "";
  return d;
}

inline ChildDesign TachoDesign(int k) {
  ChildDesign d = Design(ChildKind::Tacho, "Tacho", k, "Tacho");
  // Each gauge gets a tab position of its own: k = 1 gives 8 and k = 2 gives 9. Labels keep the -1
  // from Design.
  d.tab_index = 7 + k;
  d.visible = false;
  return d;
}

inline ChildDesign SollwertDesign(int k) {
  ChildDesign d = Design(ChildKind::Sollwert, "Sollwert", k, "VWSVarIn");
  d.tab_index = 0;
  d.font_name = "Lucida Sans Unicode";
  d.font_size = 15.75;
  d.bold = true;
  d.variable = "Ch-1.intern_v<.i1_01>";
  return d;
}

inline ChildDesign LabelDesign(ChildKind kind, const char* name, int k) {
  ChildDesign d = Design(kind, name, k, "VWSIndex");
  d.font_name = "Lucida Sans Unicode";
  d.font_size = 18;
  d.text = "Einheit";
  d.fore_colour = 0x123456;
  d.back_colour = kPageGrey;
  return d;
}

inline ChildDesign FooterDesign() {
  ChildDesign d = Design(ChildKind::Fußzeile, "Fußzeile", 0, "Fußzeile");
  d.tab_index = 5;
  return d;
}

}  // namespace pressidor::testing
