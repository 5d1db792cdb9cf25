#include "control/pressidor.h"
#include "services/names.h"
#include "services/procedure.h"
#include "storage/presets.h"

namespace pressidor {

namespace {

// The absolute range is the gauge's range type, never what the database holds.
void SetRangeDefaults(PresetDef& def, bool negative_range) {
  def.AbsMin = negative_range ? kNegativeScaleMin : kPositiveScaleMin;
  def.AbsMax = negative_range ? kNegativeScaleMax : kPositiveScaleMax;
}

}  // namespace

void Pressidor::IniLesen() noexcept {
  Procedure p{"IniLesen", errors()};
  State& st = state_;
  MService& s = module_.service;
  std::int16_t n = 0;
  p([&] { n = INI_Datenbank_Einlesen(s, g(), names::DatabaseFile(st.ComponentName), st.MachineName, names::kAlle); });
  // A gauge is loaded only by a row of its own in this load; the values of an older record stay, but they
  // give nobody a setpoint to edit.
  for (PresetDef& gauge : st.GaugeDefs) gauge.Loaded = false;
  if (n <= 0) return;
  for (int i = 0; i < kGauges; ++i) {
    std::int16_t k = -1;
    p([&] { k = INI_Daten_Lesen(s, g(), names::SetpointArray(st.MachineName), static_cast<std::int16_t>(i)); });
    if (k > 0) p([&] { st.GaugeDefs.at(i) = s.Presets.at(static_cast<std::size_t>(k - 1)); });
    p([&] { SetRangeDefaults(st.GaugeDefs.at(i), st.NegativeRange.at(i)); });
  }
}

void Pressidor::IniSchreiben() noexcept {
  Procedure p{"IniSchreiben", errors()};
  State& st = state_;
  Children& c = children_;
  MService& s = module_.service;
  for (int i = 0; i < kGauges; ++i) {
    std::int16_t k = -1;
    p([&] { k = INI_Daten_Lesen(s, g(), names::SetpointArray(st.MachineName), static_cast<std::int16_t>(i)); });
    p([&] { SetRangeDefaults(st.GaugeDefs.at(i), st.NegativeRange.at(i)); });
    if (k > 0) p([&] { s.Presets.at(static_cast<std::size_t>(k - 1)) = st.GaugeDefs.at(i); });
  }
  p([&] { INI_Datenbank_Schreiben(s, g(), names::DatabaseFile(st.ComponentName), names::kAlle); });
  for (int slot = 1; slot <= kSlots; ++slot) {
    const int i = st.PageOffset + slot - 1;
    p([&] { c.sollwert(slot).SetLowerLimit(NumberText(st.GaugeDefs.at(i).Min)); });
    p([&] { c.sollwert(slot).SetUpperLimit(NumberText(st.GaugeDefs.at(i).Max)); });
  }
}

}  // namespace pressidor
