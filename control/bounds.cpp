#include <optional>

#include "control/page_steps.h"
#include "control/pressidor.h"
#include "services/names.h"
#include "services/procedure.h"

namespace pressidor {

void Pressidor::OpenBoundsDialog(Procedure& p, std::int16_t Index) {
  State& st = state_;
  Children& c = children_;
  if (!p.test([&] { return NeitherDialogOpen(c); })) return;
  // Bounds and access levels are edited in service mode at level 5 only, and only where the gauge's preset
  // came whole from the database, whatever the tests above gave.
  if (!MayEditBounds(st, Index)) return;
  for (int k = 1; k <= kSlots; ++k) p([&] { c.sollwert(k).SetEnabled(false); });
  p([&] { PlaceDialog(p, g(), c.iniEingabe(), Index); });
  p([&] { c.iniEingabe().SetZielfeld(c.sollwert(Index)); });
  st.EditSlot = Index;
  bounds_dialog_open_ = true;
  auto gauge = [&]() -> PresetDef& { return st.GaugeDefs.at(static_cast<std::size_t>(st.PageOffset + Index - 1)); };
  p([&] { c.iniEingabe().SetAbsMinWert(gauge().AbsMin); });
  p([&] { c.iniEingabe().SetAbsMaxWert(gauge().AbsMax); });
  p([&] { c.iniEingabe().SetMinWert(gauge().Min); });
  p([&] { c.iniEingabe().SetMaxWert(gauge().Max); });
  p([&] { c.iniEingabe().SetPassWert(gauge().Pass); });
  p([&] { c.iniEingabe().SetVariable1(names::kVariable1); });
  p([&] { c.iniEingabe().SetVariable2(names::kVariable2); });
  p([&] { c.iniEingabe().SetAktiv(true); });
  p([&] { c.iniEingabe().SetVisible(true); });
  p([&] { c.iniEingabe().SetFocus(); });
  FußzeileFreigabe(false);
}

void Pressidor::IniEingabe_EingabeFertig() noexcept {
  Procedure p{"IniEingabe_EingabeFertig", errors()};
  State& st = state_;
  Children& c = children_;
  auto gauge = [&]() -> PresetDef& {
    return st.GaugeDefs.at(static_cast<std::size_t>(st.PageOffset + st.EditSlot - 1));
  };
  // Only a dialog opened in service mode at level 5 on a loaded gauge may change bounds and access levels, and
  // only once: an event without an open dialog (a repeated one, or one before any was opened) would put the
  // dialog's values into whichever gauge the slot now shows.
  bool permitted = bounds_dialog_open_ && MayEditBounds(st, st.EditSlot);
  bounds_dialog_open_ = false;
  if (permitted) {
    std::optional<double> min, max;
    std::optional<std::int16_t> pass;
    p([&] { min = ToDouble(c.iniEingabe().MinWert()); });
    p([&] { max = ToDouble(c.iniEingabe().MaxWert()); });
    p([&] { pass = ToInt16(c.iniEingabe().PassWert()); });
    // A level beyond the highest would lock the gauge for everybody, service included; bounds the gauge cannot
    // hold would not load again.
    std::string problem;
    if (pass && (*pass < 0 || *pass > kHighestAccessLevel))
      problem = "access level " + DecimalText(*pass) + " is outside 0 to " + DecimalText(kHighestAccessLevel);
    else
      p([&] {
        problem = BoundsProblem(min.value_or(gauge().Min), max.value_or(gauge().Max), gauge().AbsMin, gauge().AbsMax);
      });
    if (!problem.empty()) {
      permitted = false;
      p([&] {
        Fail(ErrorNumber::InvalidPropertyValue, std::string(StandardDescription(ErrorNumber::InvalidPropertyValue)) +
                                                    ": " + problem +
                                                    "; neither the bounds nor the access level are taken");
      });
    } else {
      if (min) p([&] { gauge().Min = *min; });
      if (max) p([&] { gauge().Max = *max; });
      if (pass) p([&] { gauge().Pass = *pass; });
    }
  }
  p([&] { c.iniEingabe().SetAktiv(false); });
  p([&] { c.iniEingabe().SetVisible(false); });
  if (permitted) IniSchreiben();
  EingabeDarstellen(false);
  FußzeileFreigabe(true);
}

void Pressidor::IniEingabe_LostFocus() noexcept {
  Procedure p{"IniEingabe_LostFocus", errors()};
  if (p.test([&] { return children_.iniEingabe().Aktiv(); })) p([&] { children_.iniEingabe().SetFocus(); });
}

}  // namespace pressidor
