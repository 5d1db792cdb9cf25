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
  p([&] { c.fußzeile().SetTasteTextNr(10, RoundToInt16(names::KeyTextNumber(st.CurrentMachine, 10))); });
  p([&] { c.fußzeile().SetTasteTextNr(11, RoundToInt16(names::KeyTextNumber(st.CurrentMachine, 11))); });
}

void Pressidor::WerteLesen() noexcept {
  Procedure p{"WerteLesen", errors()};
  State& st = state_;
  Children& c = children_;
  ResetFooter(p, c, st, g());
  Value setpoints, limits;
  // A failed read is reported once, by the read; the fields and limits that need its array keep theirs.
  const bool have_setpoints = p([&] { setpoints = ReadVariable(hmi(), names::SetpointArray(st.MachineName)); });
  const bool have_limits = p([&] { limits = ReadVariable(hmi(), names::LimitArray(st.MachineName)); });
  for (int k = 1; k <= kSlots; ++k) {
    const int i = st.PageOffset + k - 1;
    if (have_setpoints) {
      p([&] {
        c.sollwert(k).SetValue(setpoints.At(i));
        st.ShownSetpoints.at(k - 1) = setpoints.At(i);
      });
    }
    if (have_limits) p([&] { st.SlotLimits.at(k - 1) = ToInt16(limits.At(i)); });
  }
  EingabeDarstellen(false);
  FußzeileFreigabe(true);
}

void Pressidor::WerteSchreiben() noexcept { WriteValues(); }

namespace {

// Whether the field's value differs from what the page last put there, compared as numbers; a value that does
// not convert counts as changed.
bool Changed(const Value& field, const Value& shown) {
  try {
    return ToDouble(field) != ToDouble(shown);
  } catch (...) {
    return true;
  }
}

}  // namespace

bool Pressidor::WriteValues() noexcept {
  Procedure p{"WerteSchreiben", errors()};
  State& st = state_;
  Children& c = children_;
  const bool pending = st.ValuesChanged;
  // Nothing reached the HMI: a pending edit stays pending; without one the page is left as usual, not armed
  // for an edit that does not exist.
  auto not_written = [&] {
    if (pending) return KeepPendingEdit(p, c, st);
    EingabeDarstellen(false);
    FußzeileFreigabe(true);
    return false;
  };
  ResetFooter(p, c, st, g());
  Value setpoints;
  const bool have_array = p([&] {
    const std::string name = names::SetpointArray(st.MachineName);
    setpoints = ReadVariable(hmi(), name);
    if (!setpoints.IsArray()) Fail(ErrorNumber::TypeMismatch, "The setpoint array " + name + " is no array");
    // The page's four elements or nothing: a shorter array is never written in part.
    const std::size_t needed = st.PageOffset + static_cast<std::size_t>(kSlots);
    if (setpoints.Elements().size() < needed)
      Fail(ErrorNumber::SubscriptOutOfRange,
           "The setpoint array " + name + " has " +
               DecimalText(static_cast<std::int64_t>(setpoints.Elements().size())) + " elements, the page needs " +
               DecimalText(static_cast<std::int64_t>(needed)) + "; nothing is written");
  });
  if (!have_array) return not_written();
  // Only what was changed here, on a gauge the operator may edit, goes into the array just read: every other
  // element keeps what the HMI holds now, whoever wrote it since the page was loaded. A field of such a gauge
  // that cannot be read may hold an edit that cannot be taken, so then nothing is written.
  std::array<bool, kSlots> taken{};
  bool every_field = true;
  for (int k = 1; k <= kSlots; ++k) {
    const int i = st.PageOffset + k - 1;
    if (!MayEdit(st, k)) continue;
    const bool read = p([&] {
      const Value field = c.sollwert(k).Value();
      if (!Changed(field, st.ShownSetpoints.at(k - 1))) return;
      setpoints.At(i) = field;
      taken.at(k - 1) = true;
    });
    every_field = every_field && read;
  }
  if (!every_field) return not_written();
  const bool written = p([&] {
    std::int16_t status = 0;
    hmi().Write(names::SetpointArray(st.MachineName), setpoints, status);
  });
  if (!written) return not_written();
  for (int k = 1; k <= kSlots; ++k) {
    const int i = st.PageOffset + k - 1;
    p([&] {
      if (!taken.at(k - 1)) c.sollwert(k).SetValue(setpoints.At(i));
      st.ShownSetpoints.at(k - 1) = setpoints.At(i);
    });
    SetMarker(p, c, st, k, i);
  }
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
