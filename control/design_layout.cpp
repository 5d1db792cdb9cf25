/*
 * Builds the table of child elements that the page is created from. Row, Label and Frame each fill
 * one ChildDesign, Build strings them together in creation order, taking what differs from slot to
 * slot out of kSlotRows, and DesignLayout hands out the one finished table. In builds with
 * assertions the table is checked against ElementsOf before it is handed out, because the page
 * relies on the rows without checking them itself.
 */
#include "control/design_layout.h"

#include <cassert>
#include <set>
#include <utility>

#include "control/state.h"

namespace pressidor {

namespace {

constexpr const char* kLabelFont = "Lucida Sans Unicode";

// Gives a row neutral values for font, text, colours and binding, so that callers set only what
// differs. Flags not named here, such as passwort or tab_stop, keep what the empty braces give
// them.
ChildDesign Row(ChildKind kind, const char* name, int index, const char* type_name, float left, float top, float width,
                float height, int tab_index) {
  ChildDesign d{};
  d.kind = kind;
  d.name = name;
  d.index = index;
  d.type_name = type_name;
  d.left = left;
  d.top = top;
  d.width = width;
  d.height = height;
  d.tab_index = tab_index;
  d.visible = true;
  d.font_name = "";
  d.font_size = 0;
  d.text = "";
  d.fore_colour = kBlack;
  d.back_colour = kPageGrey;
  d.variable = "";
  return d;
}

// Labels take tab index -1, and 18 points in black unless told otherwise; only the heading departs
// from that, with 26.25 points in white.
ChildDesign Label(ChildKind kind, const char* name, int index, float left, float top, float width, float height,
                  const char* text, double points = 18, Colour colour = kBlack) {
  ChildDesign d = Row(kind, name, index, "VWSIndex", left, top, width, height, -1);
  d.font_name = kLabelFont;
  d.font_size = points;
  d.bold = true;
  d.text = text;
  d.fore_colour = colour;
  return d;
}

ChildDesign Frame(int index, float left, float top, float width, float height, int tab, bool links, bool rechts,
                  bool oben, bool unten) {
  ChildDesign d = Row(ChildKind::Feld, "Feld", index, "Feld", left, top, width, height, tab);
  d.links = links;
  d.rechts = rechts;
  d.oben = oben;
  d.unten = unten;
  return d;
}

// Holds only what differs between the slots, in twips; sizes that all four share, such as 6585 x
// 4155 for the dial, stand in Build.
struct Slot {
  float caption_left, caption_top, caption_width;
  float tacho_left, tacho_top;
  int tacho_tab;
  float limit_left, limit_top;
  float field_left, field_top;
  // The numbers run down the columns, not across: slots 1, 3, 2, 4 have 0, 1, 2, 3.
  int field_tab;
  // The unit stands 1320 to the right of its field and 15 below its top: 6870 + 1320 = 8190 and
  // 7275 + 15 = 7290. Move a field and its unit has to move with it.
  float unit_left, unit_top;
};

// Slot 1 top left, 2 top right, 3 bottom left, 4 bottom right. The right captions are wider, as the page has
// always been laid out; every unit stands the same way beside its field, so that the units line up.
constexpr Slot kSlotRows[kSlots] = {
    {135, 2445, 9000, 1410, 3015, 8, 1395, 7290, 6870, 7275, 0, 8190, 7290},
    {9720, 2445, 9300, 10995, 3015, 9, 10980, 7290, 16455, 7275, 2, 17775, 7290},
    {135, 8160, 9000, 1410, 8730, 10, 1395, 13005, 6870, 12990, 1, 8190, 13005},
    {9720, 8160, 9300, 10995, 8730, 11, 10980, 13005, 16455, 12990, 3, 17775, 13005},
};

constexpr const char* kFieldVariables[4] = {"Ch-1.intern_v<.i1_01>", "Ch-1.intern_v<.i1_02>", "Ch-1.intern_v<.i1_03>",
                                            "Ch-1.intern_v<.i1_04>"};

// Every row names an element its kind has (1 to 4 in a slot array, 1 to 3 frame lines, 0 for a single child),
// and no element twice: the page fills its children from the rows without checking.
[[maybe_unused]] bool RowsFitTheChildren(const std::vector<ChildDesign>& rows) {
  std::set<std::pair<ChildKind, int>> seen;
  for (const ChildDesign& d : rows) {
    const int elements = ElementsOf(d.kind);
    const bool fits = elements == 1 ? d.index == 0 : d.index >= 1 && d.index <= elements;
    // insert reports false in second for a pair already in the set, which is how a doubled element
    // is found.
    if (!fits || !seen.insert({d.kind, d.index}).second) return false;
  }
  return true;
}

// Tab indices are unique across the rows: 0 to 3 fields, 4 header, 5 footer, 6 and 7 dialogs, 8 to
// 11 dials, 12 to 14 frame lines. Labels and the language selector have -1.
std::vector<ChildDesign> Build() {
  std::vector<ChildDesign> rows;
  rows.push_back(Row(ChildKind::Header, "Header", 0, "Header", 0, 0, kDesignWidthTwips, 1560, 4));
  rows.push_back(Label(ChildKind::Überschrift, "Überschrift", 0, 0, 1560, 19200, 680, "Überschrift", 26.25, kWhite));
  // 13740 + 1620 = 15360, so the footer ends exactly on the lower edge of the design area.
  rows.push_back(Row(ChildKind::Fußzeile, "Fußzeile", 0, "Fußzeile", 0, 13740, 19200, 1620, 5));
  rows.push_back(Row(ChildKind::Eingabemaske, "Eingabemaske", 0, "Eingabemaske", 0, kWorkAreaTopTwips, 4200, 9315, 7));
  ChildDesign ini = Row(ChildKind::IniEingabe, "IniEingabe", 0, "IniEingabe", 0, kWorkAreaTopTwips, 7530, 4920, 6);
  ini.passwort = true;
  ini.grenzen = true;
  rows.push_back(ini);
  // The upright bar covers 9360 to 9495. The left crossbar ends at 120 + 9255 = 9375 and the right
  // one starts at 9480, so each overlaps it by 15 twips, and each has the flag for the side that
  // meets the bar switched off.
  rows.push_back(Frame(1, 9360, 2400, 135, 11175, 12, true, true, true, true));
  rows.push_back(Frame(2, 120, 7920, 9255, 135, 13, true, false, true, true));
  rows.push_back(Frame(3, 9480, 7920, 9615, 135, 14, false, true, true, true));
  for (int k = 1; k <= 4; ++k) {
    const Slot& s = kSlotRows[k - 1];
    rows.push_back(Label(ChildKind::Beschriftung, "Beschriftung", k, s.caption_left, s.caption_top, s.caption_width,
                         540, "Beschriftung"));
    ChildDesign tacho = Row(ChildKind::Tacho, "Tacho", k, "Tacho", s.tacho_left, s.tacho_top, 6585, 4155, s.tacho_tab);
    // Dials start hidden; UserControl_Show makes them visible once the first page has been set up.
    tacho.visible = false;
    rows.push_back(tacho);
    rows.push_back(Label(ChildKind::BeschriftungGrenzwert, "BeschriftungGrenzwert", k, s.limit_left, s.limit_top, 5400,
                         540, "GrenzwertBe."));
    ChildDesign field =
        Row(ChildKind::Sollwert, "Sollwert", k, "VWSVarIn", s.field_left, s.field_top, 1125, 525, s.field_tab);
    field.font_name = kLabelFont;
    field.font_size = 15.75;
    field.bold = true;
    field.variable = kFieldVariables[k - 1];
    field.tab_stop = false;
    rows.push_back(field);
    rows.push_back(Label(ChildKind::Einheit, "Einheit", k, s.unit_left, s.unit_top, 900, 540, "Einheit"));
  }
  // The selector has no size and stays hidden: the page needs it for its texts, which it fetches
  // with TextByKey.
  ChildDesign selector = Row(ChildKind::VWLanguage, "VWLanguage", 0, "VWSLangSelect", 0, 0, 0, 0, -1);
  selector.visible = false;
  rows.push_back(selector);
  return rows;
}

}  // namespace

// A new kind that is an array needs a case here: the default of 1 makes RowsFitTheChildren accept
// index 0 alone for it.
int ElementsOf(ChildKind kind) {
  switch (kind) {
    case ChildKind::Beschriftung:
    case ChildKind::Tacho:
    case ChildKind::BeschriftungGrenzwert:
    case ChildKind::Sollwert:
    case ChildKind::Einheit: return kSlots;
    case ChildKind::Feld: return kFrameLines;
    default: return 1;
  }
}

const std::vector<ChildDesign>& DesignLayout() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const std::vector<ChildDesign> rows = Build();
  assert(RowsFitTheChildren(rows));
  return rows;
}

}  // namespace pressidor
