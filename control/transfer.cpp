#include "control/page_steps.h"
#include "control/pressidor.h"
#include "services/names.h"
#include "services/procedure.h"

namespace pressidor {

void ResetFooter(Procedure& p, Children& c, State& st, const MGlobal& g) {
  st.ValuesChanged = false;
  p([&] { c.fußzeile().SetTasteFarbe(10, kPageGrey); });
  p([&] { c.fußzeile().SetTasteFreigabe(10, false); });
  st.KeyColours.at(9) = kPageGrey;
  p([&] { c.fußzeile().SetTasteBild(10, st.FooterKeys.at(9).Picture); });
  p([&] { c.fußzeile().SetTasteBild(11, names::ExitPicture(g.ResolutionText)); });
  p([&] { c.fußzeile().SetTasteTextNr(10, RoundToInt16(st.CurrentMachine * 100.0 + 1010)); });
  p([&] { c.fußzeile().SetTasteTextNr(11, RoundToInt16(st.CurrentMachine * 100.0 + 1011)); });
}

void Pressidor::WerteLesen() noexcept {
  Procedure p{"WerteLesen", errors()};
  State& st = state_;
  Children& c = children_;
  ResetFooter(p, c, st, g());
  Value setpoints, limits;
  p([&] { setpoints = hmi().Read(names::SetpointArray(st.MachineName)); });
  p([&] { limits = hmi().Read(names::LimitArray(st.MachineName)); });
  for (int k = 1; k <= kSlots; ++k) {
    const int i = st.PageOffset + k - 1;
    p([&] { c.sollwert(k).SetValue(setpoints.At(i)); });
    p([&] { st.SlotLimits.at(k - 1) = ToInt16(limits.At(i)); });
  }
  EingabeDarstellen(false);
  FußzeileFreigabe(true);
}

void Pressidor::WerteSchreiben() noexcept { WriteValues(); }

bool Pressidor::WriteValues() noexcept {
  Procedure p{"WerteSchreiben", errors()};
  State& st = state_;
  Children& c = children_;
  ResetFooter(p, c, st, g());
  Value setpoints;
  bool have_array = false;
  p([&] {
    setpoints = hmi().Read(names::SetpointArray(st.MachineName));
    if (!setpoints.IsArray())
      Fail(ErrorNumber::TypeMismatch, "The setpoint array " + names::SetpointArray(st.MachineName) + " is no array");
    have_array = true;
  });
  if (!have_array) return KeepPendingEdit(p, c, st);
  for (int k = 1; k <= kSlots; ++k) {
    const int i = st.PageOffset + k - 1;
    p([&] { setpoints.At(i) = c.sollwert(k).Value(); });
    SetMarker(p, c, st, k, i);
  }
  bool written = false;
  p([&] {
    std::int16_t status = 0;
    hmi().Write(names::SetpointArray(st.MachineName), setpoints, status);
    written = true;
  });
  if (!written) return KeepPendingEdit(p, c, st);
  EingabeDarstellen(false);
  FußzeileFreigabe(true);
  return true;
}

bool KeepPendingEdit(Procedure& p, Children& c, State& st) {
  // Nothing reached the HMI: the fields keep the operator's values and keys 10 and 11 stay armed, so
  // the edit can be accepted again or discarded instead of vanishing behind an idle footer.
  ArmConfirmKeys(p, c, st);
  return false;
}

}  // namespace pressidor
