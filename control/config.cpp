#include <array>
#include <cmath>

#include "control/page_steps.h"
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

std::string Plain(double d) {
  const std::string text = NumberText(d);
  return text.substr(text.find_first_not_of(' '));
}

std::string RowList(const std::vector<std::int16_t>& rows) {
  std::string out;
  for (std::size_t k = 0; k < rows.size(); ++k)
    out += (k == 0 ? "" : k + 1 == rows.size() ? " and " : ", ") + DecimalText(rows[k]);
  return out;
}

// A gauge loads only from a row of its own whose bounds it can hold: with two rows the file's order would
// decide its access level, and bounds it cannot hold would give the keypad none. Fails, leaving the gauge not
// loaded, with a report naming the rows.
void RequireSoundPreset(const MService& s, const State& st, PresetDef& gauge, int i, std::int16_t k) {
  const std::string machine = "machine type '" + st.MachineName + "'";
  const std::vector<std::int16_t> rows = PresetRowsFor(s, names::SetpointArray(st.MachineName), gauge.OffsetOrBitNo);
  if (rows.size() > 1) {
    gauge.Loaded = false;
    Fail(ErrorNumber::InvalidPropertyValue, "Preset rows " + RowList(rows) + " of " + machine + " are all for gauge " +
                                                DecimalText(i + 1) + " ('" + gauge.VarName + "', element " +
                                                DecimalText(gauge.OffsetOrBitNo) +
                                                "): the gauge is not loaded; delete the rows that are not meant");
  }
  if (!gauge.Loaded) return;
  if (const std::string problem = BoundsProblem(gauge.Min, gauge.Max, gauge.AbsMin, gauge.AbsMax); !problem.empty()) {
    gauge.Loaded = false;
    Fail(ErrorNumber::InvalidPropertyValue, "Preset row " + DecimalText(k) + " of " + machine + " (gauge " +
                                                DecimalText(i + 1) + "): " + problem + "; the gauge is not loaded");
  }
}

}  // namespace

std::string BoundsProblem(double min, double max, double abs_min, double abs_max) {
  const std::string bounds = "the bounds " + Plain(min) + " to " + Plain(max);
  if (!std::isfinite(min) || !std::isfinite(max)) return bounds + " are not finite";
  if (min > max) return bounds + " have Min above Max";
  if (min < abs_min || max > abs_max)
    return bounds + " lie outside the gauge's range " + Plain(abs_min) + " to " + Plain(abs_max);
  return "";
}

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
    if (k > 0) p([&] { RequireSoundPreset(s, st, st.GaugeDefs.at(i), i, k); });
  }
}

void Pressidor::IniSchreiben() noexcept {
  Procedure p{"IniSchreiben", errors()};
  State& st = state_;
  Children& c = children_;
  MService& s = module_.service;
  // The row each gauge went back into, 0 for none.
  std::array<std::int16_t, kGauges> rows{};
  for (int i = 0; i < kGauges; ++i) {
    std::int16_t k = -1;
    p([&] { k = INI_Daten_Lesen(s, g(), names::SetpointArray(st.MachineName), static_cast<std::int16_t>(i)); });
    p([&] { SetRangeDefaults(st.GaugeDefs.at(i), st.NegativeRange.at(i)); });
    // A gauge not loaded has nothing of its own to write back.
    if (k > 0 && st.GaugeDefs.at(i).Loaded &&
        p([&] { s.Presets.at(static_cast<std::size_t>(k - 1)) = st.GaugeDefs.at(i); }))
      rows.at(i) = k;
  }
  WriteBack written = WriteBack::NotStored;
  p([&] { written = INI_Datenbank_Schreiben(s, g(), names::DatabaseFile(st.ComponentName), names::kAlle); });
  // What the file did not take is not in force: the records hold what their rows hold.
  for (int i = 0; i < kGauges; ++i) {
    const std::int16_t k = rows.at(i);
    if (k == 0) continue;
    PresetDef& held = s.Presets.at(static_cast<std::size_t>(k - 1));
    if (written == WriteBack::Stored) {
      p([&] { st.GaugeDefs.at(i) = held; });
    } else {
      p([&] { RestoreStoredBounds(held); });
      p([&] { RestoreStoredBounds(st.GaugeDefs.at(i)); });
    }
  }
  // Someone else wrote first: the page shows what the file holds now.
  if (written == WriteBack::ChangedElsewhere) IniLesen();
  for (int slot = 1; slot <= kSlots; ++slot) {
    const int i = st.PageOffset + slot - 1;
    p([&] { c.sollwert(slot).SetLowerLimit(NumberText(st.GaugeDefs.at(i).Min)); });
    p([&] { c.sollwert(slot).SetUpperLimit(NumberText(st.GaugeDefs.at(i).Max)); });
  }
}

}  // namespace pressidor
