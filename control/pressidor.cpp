/*
 * Builds the child controls of a gauge page from the design table, routes incoming events to their
 * handlers, and brings the page to its starting state. The constructor only creates children;
 * reading the machine's variables and placing the controls waits for UserControl_Initialize. That
 * procedure fills the state which the refresh, page change and write procedures later work from.
 * Its work is cut into small steps run through a Procedure, so a step that fails is reported and
 * the ones after it still run.
 */
#include "control/pressidor.h"

#include "control/design_layout.h"
#include "control/page_steps.h"
#include "services/names.h"
#include "services/procedure.h"

namespace pressidor {

namespace {

// A factory that throws leaves the child missing; every later use of it fails as "Object required".
template <class T, class Make>
void Create(std::unique_ptr<T>& slot, Make&& make) {
  try {
    slot = make();
  } catch (...) {
    // A null slot is a valid outcome here, so one failed control does not stop the rest of the
    // page from being built.
    slot.reset();
  }
}

}  // namespace

// The module and container are kept by reference and must outlive this object; the factory is used
// only during construction.
Pressidor::Pressidor(Module& module, Container& container, ChildFactory& factory)
    : module_(module), container_(container) {
  Children& c = children_;
  // The rows fit the arrays (DesignLayout asserts it), so an element is taken without a check.
  for (const ChildDesign& d : DesignLayout()) {
    // Design indexes count from 1 and the arrays from 0, so index 3 goes to element 2. An index of
    // 0 also gives 0, which the kinds without an array ignore.
    const auto k = static_cast<std::size_t>(d.index > 0 ? d.index - 1 : 0);
    switch (d.kind) {
      case ChildKind::Header: Create(c.header_, [&] { return factory.CreateHeader(d); }); break;
      case ChildKind::Überschrift: Create(c.überschrift_, [&] { return factory.CreateLabel(d); }); break;
      case ChildKind::Fußzeile: Create(c.fußzeile_, [&] { return factory.CreateFußzeile(d); }); break;
      case ChildKind::Eingabemaske: Create(c.eingabemaske_, [&] { return factory.CreateEingabemaske(d); }); break;
      case ChildKind::IniEingabe: Create(c.iniEingabe_, [&] { return factory.CreateIniEingabe(d); }); break;
      case ChildKind::Feld: Create(c.feld_[k], [&] { return factory.CreateFeld(d); }); break;
      case ChildKind::Beschriftung: Create(c.beschriftung_[k], [&] { return factory.CreateLabel(d); }); break;
      case ChildKind::Tacho: Create(c.tacho_[k], [&] { return factory.CreateTacho(d); }); break;
      case ChildKind::BeschriftungGrenzwert:
        Create(c.beschriftungGrenzwert_[k], [&] { return factory.CreateLabel(d); });
        break;
      case ChildKind::Sollwert: Create(c.sollwert_[k], [&] { return factory.CreateSollwert(d); }); break;
      case ChildKind::Einheit: Create(c.einheit_[k], [&] { return factory.CreateLabel(d); }); break;
      case ChildKind::VWLanguage: Create(c.vwLanguage_, [&] { return factory.CreateLanguageSelector(d); }); break;
    }
  }
}

void Pressidor::Raise(const ChildEvent& e) noexcept {
  using K = EventKind;
  // There is no default branch: a kind not listed here falls through and does nothing.
  switch (e.kind) {
    case K::UserControl_Initialize: return UserControl_Initialize();
    case K::UserControl_Resize: return UserControl_Resize();
    case K::UserControl_Show: return UserControl_Show();
    case K::UserControl_Terminate: return UserControl_Terminate();
    case K::Timer_Timer: return Timer_Timer();
    case K::Sollwert_MouseDown: return Sollwert_MouseDown(e.index, e.button, e.shift, e.x, e.y);
    case K::Einheit_MouseDown: return Einheit_MouseDown(e.index, e.button, e.shift, e.x, e.y);
    case K::BeschriftungGrenzwert_MouseDown:
      return BeschriftungGrenzwert_MouseDown(e.index, e.button, e.shift, e.x, e.y);
    case K::Eingabemaske_EingabeAenderung: return Eingabemaske_EingabeAenderung();
    case K::Eingabemaske_Eingabefertig: return Eingabemaske_Eingabefertig();
    case K::IniEingabe_EingabeFertig: return IniEingabe_EingabeFertig();
    case K::IniEingabe_LostFocus: return IniEingabe_LostFocus();
    case K::Fußzeile_TasteClick: return Fußzeile_TasteClick(e.key);
    case K::Variablen_Quittung: return Variablen_Quittung();
  }
}

void Pressidor::UserControl_Initialize() noexcept {
  Procedure p{"UserControl_Initialize", errors()};
  State& st = state_;
  Children& c = children_;

  p([&] { st.ComponentName = HoleOCXNamen(g(), container_); });
  p([&] {
    // Write needs somewhere to put its status; the value is not looked at afterwards.
    std::int16_t status = 0;
    hmi().Write(names::kOcxName, Value::String(st.ComponentName), status);
  });
  // Must come before the next reads, whose variable names are built from this number. If it fails,
  // they use the number already held, 0 on a first start.
  p([&] { st.CurrentMachine = ToInt16(ReadVariable(hmi(), names::kAktuelleMaschine)); });
  p([&] { st.MachineName = ToStr(ReadVariable(hmi(), names::Maschinenbez(st.CurrentMachine))); });
  for (int i = 1; i <= kGauges; ++i)
    p([&] {
      // Stored per gauge, not per slot: SetMarker looks it up with the page offset included, so a
      // page change needs no new read.
      st.NegativeRange.at(i - 1) = ToBool(ReadVariable(hmi(), names::NegativeRangeFlag(st.CurrentMachine, i)));
    });

  st.ValuesChanged = false;
  st.ServiceMode = false;
  st.ConfirmPending = false;
  // With offset 0, slots 1 to 4 show gauge elements 0 to 3.
  st.PageOffset = 0;

  p([&] { c.eingabemaske().SetAktiv(false); });
  p([&] { c.eingabemaske().SetVisible(false); });
  p([&] { c.iniEingabe().SetAktiv(false); });
  p([&] { c.iniEingabe().SetVisible(false); });
  // If this query or the next read fails, the old value stays; on a first start that means no
  // entry and level 0, the lowest.
  p([&] { st.EntryPermitted = g().platform.project.QueryEntryPermitted() != 0; });
  p([&] { st.PasswordLevel = ToInt16(ReadVariable(hmi(), names::kPasswort)); });

  p([&] { HoleAufloesung(g(), container_, kDesignWidthPixels); });
  p([&] { container_.SetHeight(kDesignHeightTwips * g().FactorY); });
  p([&] { container_.SetWidth(kDesignWidthTwips * g().FactorX); });

  // Holds the arguments common to all placements, so the calls below differ only in font scaling,
  // smallest font size and alignment.
  auto place = [&](Child& target, bool scale_font, std::int16_t min_font_size, bool keep_alignment) {
    PosObjekt(g(), target, 0, 0, 0, 0, scale_font, min_font_size, kDesignWidthPixels, kDesignTwipsPerPixel,
              kDesignTwipsPerPixel, keep_alignment);
  };
  p([&] { place(c.header(), false, 8, false); });
  p([&] { place(c.fußzeile(), false, 8, false); });
  p([&] { place(c.iniEingabe(), false, 8, false); });
  p([&] { place(c.eingabemaske(), false, 8, false); });
  p([&] { place(c.überschrift(), true, 10, false); });
  for (int k = 1; k <= kSlots; ++k) {
    p([&] { place(c.beschriftung(k), true, 10, false); });
    p([&] { place(c.beschriftungGrenzwert(k), true, 10, true); });
    p([&] { place(c.einheit(k), true, 10, false); });
    p([&] { place(c.sollwert(k), true, 10, false); });
    p([&] { place(c.tacho(k), false, 8, false); });
  }

  // Key n is element n - 1, so key 10 is element 9, the one ResetFooter sets. The loop stays
  // within the array, so at() cannot throw outside a step.
  for (int i = 1; i <= kFooterKeys; ++i) st.KeyColours.at(i - 1) = kPageGrey;

  // The lines must be placed first, because the two adjustments below read their resulting
  // positions and width.
  for (int k = 1; k <= kFrameLines; ++k) p([&] { place(c.feld(k), false, 8, false); });

  // The frame lines meet the vertical divider two screen pixels deep.
  p([&] { c.feld(2).SetWidth(c.feld(1).Left() - c.feld(2).Left() + 2 * g().TwipsPerPixelX); });
  p([&] { c.feld(3).SetLeft(c.feld(1).Left() + c.feld(1).Width() - 2 * g().TwipsPerPixelX); });
}

void Pressidor::UserControl_Terminate() noexcept {
  Procedure p{"UserControl_Terminate", errors()};
  p([&] { errors().GiveUp(); });
}

void Pressidor::UserControl_Resize() noexcept {
  Procedure p{"UserControl_Resize", errors()};
  // Computed from the design size rather than the current one, so repeated resizes do not add up.
  p([&] { container_.SetHeight(kDesignHeightTwips * g().FactorY); });
  p([&] { container_.SetWidth(kDesignWidthTwips * g().FactorX); });
}

}  // namespace pressidor
