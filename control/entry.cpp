/*
 * Decides who may edit a gauge and carries an entry from the click to the armed confirm keys.
 * Clicks on a field, its unit or its limit caption meet in Sollwert_MouseDown, which opens the
 * bounds dialog in service mode and otherwise locks fields and footer and opens the input mask on
 * the clicked field. Eingabemaske_Eingabefertig undoes the field lock and then either arms keys 10
 * and 11 or frees the footer. While entry_open_ is set, changes are only noted, so that the footer
 * stays locked until the entry ends.
 */
#include "control/design_layout.h"
#include "control/edit_lock.h"
#include "control/page_steps.h"
#include "control/pressidor.h"
#include "services/names.h"
#include "services/procedure.h"

namespace pressidor {

namespace {

// The record of the gauge shown in slot 1 to 4, nullptr for no such slot.
const PresetDef* GaugeIn(const State& st, int slot) {
  if (slot < 1 || slot > kSlots) return nullptr;
  // With PageOffset 4, slot 2 shows record 4 + 2 - 1 = 5. A sum below zero would wrap to a huge
  // number, so the one size check below covers both ends.
  const std::size_t i = static_cast<std::size_t>(st.PageOffset) + static_cast<std::size_t>(slot) - 1;
  return i < st.GaugeDefs.size() ? &st.GaugeDefs[i] : nullptr;
}

}  // namespace

// Loaded is tested before Pass, since the level in a record that was not loaded protects nothing.
// Reaching the gauge's level is enough: level 3 may edit a gauge with Pass 3, while Pass 4 gives
// LevelRequired with 4.
EditLock EditLockOf(const State& st, int slot) noexcept {
  const PresetDef* gauge = GaugeIn(st, slot);
  if (!gauge) return {EditLock::Reason::NoSlot, 0};
  if (!gauge->Loaded) return {EditLock::Reason::NotLoaded, 0};
  if (st.PasswordLevel < gauge->Pass) return {EditLock::Reason::LevelRequired, gauge->Pass};
  return {EditLock::Reason::None, 0};
}

bool MayEdit(const State& st, int slot) noexcept { return EditLockOf(st, slot).reason == EditLock::Reason::None; }

// The gauge's own Pass is not compared, because the highest level is demanded outright.
bool MayEditBounds(const State& st, int slot) noexcept {
  const PresetDef* gauge = GaugeIn(st, slot);
  return st.ServiceMode && st.PasswordLevel == kHighestAccessLevel && gauge && gauge->Loaded;
}

// Both flags are read, as a classic And does (procedure.h).
bool NeitherDialogOpen(Children& c) {
  const bool mask = c.eingabemaske().Aktiv();
  const bool ini = c.iniEingabe().Aktiv();
  return !mask && !ini;
}

// The field's enabled state carries the access decision made in EingabeDarstellen, so a click
// beside a greyed field leads nowhere.
bool MaskClosedAndFieldEnabled(Children& c, std::int16_t index) {
  const bool mask = c.eingabemaske().Aktiv();
  const bool enabled = c.sollwert(index).Enabled();
  return !mask && enabled;
}

void PlaceDialog(Procedure& p, const MGlobal& g, Child& dialog, int index) {
  // The dialog opens over the column opposite the clicked slot.
  if (index == 2 || index == 4) {
    // SetLeft places the left edge, so the width is taken off to bring the right edge to the line:
    // at factor 1 a dialog 4200 wide goes to 9615 - 4200 = 5415.
    p([&] { dialog.SetLeft(kLeftColumnDialogRightTwips * g.FactorX - dialog.Width()); });
  } else {
    p([&] { dialog.SetLeft(kRightColumnDialogLeftTwips * g.FactorX); });
  }
}

void Pressidor::Sollwert_MouseDown(std::int16_t Index, std::int16_t, std::int16_t, float, float) noexcept {
  Procedure p{"Sollwert_MouseDown", errors()};
  State& st = state_;
  Children& c = children_;
  // While a change is on its way, its answer decides what the fields hold.
  if (st.Write.Outcome == WriteState::Sending) return;
  if (!st.EntryPermitted) {
    p([&] { g().platform.messages.Show(c.vwLanguage().TextByKey(names::kEntryRefusedTextKey)); });
    return;
  }
  if (st.ServiceMode) {
    OpenBoundsDialog(p, Index);
    return;
  }
  if (!p.test([&] { return NeitherDialogOpen(c); })) return;
  // A failed test above lets the click through; the gauge's access level still decides.
  if (!MayEdit(st, Index)) return;
  // All four fields are closed, the clicked one too, so that no second entry starts under the open
  // mask. EingabeDarstellen reopens those the operator may edit.
  for (int k = 1; k <= kSlots; ++k) p([&] { c.sollwert(k).SetEnabled(false); });
  p([&] { PlaceDialog(p, g(), c.eingabemaske(), Index); });
  p([&] { c.eingabemaske().SetZielfeld(c.sollwert(Index)); });
  // Set before the mask goes active, so that a change it reports from then on is only noted and
  // does not arm keys on the locked footer.
  entry_open_ = true;
  p([&] { c.eingabemaske().SetAktiv(true); });
  p([&] { c.eingabemaske().SetVisible(true); });
  FußzeileFreigabe(false);
}

// Stands in for a click on the field of the same slot. If the test itself fails the click still
// goes on, and Sollwert_MouseDown applies its own conditions.
void Pressidor::Einheit_MouseDown(std::int16_t Index, std::int16_t Button, std::int16_t Shift, float X,
                                  float Y) noexcept {
  Procedure p{"Einheit_MouseDown", errors()};
  if (p.test([&] { return MaskClosedAndFieldEnabled(children_, Index); }))
    Sollwert_MouseDown(Index, Button, Shift, X, Y);
}

void Pressidor::BeschriftungGrenzwert_MouseDown(std::int16_t Index, std::int16_t Button, std::int16_t Shift, float X,
                                                float Y) noexcept {
  Procedure p{"BeschriftungGrenzwert_MouseDown", errors()};
  if (p.test([&] { return MaskClosedAndFieldEnabled(children_, Index); }))
    Sollwert_MouseDown(Index, Button, Shift, X, Y);
}

// Pictures and texts come before the release, so that neither key can be pressed while it still
// shows its former meaning.
void ArmConfirmKeys(Procedure& p, Children& c, State& st) {
  st.ValuesChanged = true;
  p([&] { c.fußzeile().SetTasteBild(10, names::kOkPicture); });
  p([&] { c.fußzeile().SetTasteBild(11, names::kEscPicture); });
  p([&] { c.fußzeile().SetTasteTextNr(10, names::kConfirmKeyTextNumber); });
  p([&] { c.fußzeile().SetTasteTextNr(11, names::kConfirmKeyTextNumber); });
  // From here until key 10 or 11 clears it, Fußzeile_TasteClick takes key 11 as discard and
  // refuses to switch service mode with key 4.
  st.ConfirmPending = true;
  p([&] { c.fußzeile().SetTasteFreigabe(10, true); });
  p([&] { c.fußzeile().SetTasteFreigabe(11, true); });
}

void Pressidor::Eingabemaske_EingabeAenderung() noexcept {
  Procedure p{"Eingabemaske_EingabeAenderung", errors()};
  // While the entry is open the footer stays locked; its end arms keys 10 and 11 for the change, once.
  if (entry_open_) {
    state_.ValuesChanged = true;
    state_.ConfirmPending = true;
    return;
  }
  ArmConfirmKeys(p, children_, state_);
}

void Pressidor::Eingabemaske_Eingabefertig() noexcept {
  Procedure p{"Eingabemaske_Eingabefertig", errors()};
  // Must be cleared before the call to Eingabemaske_EingabeAenderung below, which would otherwise
  // only set its flags again and leave keys 10 and 11 locked.
  entry_open_ = false;
  p([&] { children_.eingabemaske().SetAktiv(false); });
  p([&] { children_.eingabemaske().SetVisible(false); });
  EingabeDarstellen(true);
  // With a change pending the footer is not unlocked as a whole: only keys 10 and 11 come back, so
  // the operator has to accept or discard first.
  if (state_.ValuesChanged) {
    Eingabemaske_EingabeAenderung();
  } else {
    FußzeileFreigabe(true);
  }
}

void Pressidor::EingabeDarstellen(bool MitGruen) noexcept {
  Procedure p{"EingabeDarstellen", errors()};
  State& st = state_;
  Children& c = children_;
  for (int k = 1; k <= kSlots; ++k) {
    // Whether a field is open to the operator is never decided by a failure: what cannot be told stays grey.
    if (MayEdit(st, k)) {
      p([&] { c.sollwert(k).SetEnabled(true); });
      p([&] { c.beschriftungGrenzwert(k).SetTextColor(kBlack); });
      p([&] { c.einheit(k).SetTextColor(kBlack); });
      // A green field stays green only when MitGruen is true; with false it turns black like the
      // others.
      if (p.test([&] { return c.sollwert(k).ForeColor() != kFieldGreen || !MitGruen; }))
        p([&] { c.sollwert(k).SetForeColor(kBlack); });
    } else {
      p([&] { c.sollwert(k).SetEnabled(false); });
      p([&] { c.beschriftungGrenzwert(k).SetTextColor(kShadeGrey); });
      p([&] { c.sollwert(k).SetForeColor(kShadeGrey); });
      p([&] { c.einheit(k).SetTextColor(kShadeGrey); });
    }
  }
}

}  // namespace pressidor
