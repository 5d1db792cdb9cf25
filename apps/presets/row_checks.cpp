/*
 * Decides whether preset rows may be stored, throwing at the first one that may not. Each row has
 * its limits checked and is then reduced to a gauge key, which is looked up among the keys of the
 * stored rows and of the rows before it. Cells that are missing, Null or of the wrong kind become
 * empty optionals, and a test that needs them is skipped.
 */
#include "apps/presets/row_checks.h"

#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>

#include "apps/presets/preset_tool.h"
#include "platform/failure.h"
#include "platform/preset_schema.h"
#include "platform/value.h"

namespace pressidor {

namespace {

// Where a column stands among a row's cells; -1 when the rows leave it out.
int CellOf(const PresetRows& rows, const char* column) {
  for (std::size_t f = 0; f < rows.columns.size(); ++f)
    if (std::strcmp(kPresetColumns.at(rows.columns[f]).name, column) == 0) return static_cast<int>(f);
  return -1;
}

std::optional<double> Number(const PresetRows::Row& row, int cell) {
  if (cell < 0) return std::nullopt;
  const PresetCell& c = row.cells.at(static_cast<std::size_t>(cell));
  if (c.kind == PresetCell::Kind::Real) return c.real;
  if (c.kind == PresetCell::Kind::Integer) return static_cast<double>(c.integer);
  return std::nullopt;
}

std::optional<std::string> Text(const PresetRows::Row& row, int cell) {
  if (cell < 0) return std::nullopt;
  const PresetCell& c = row.cells.at(static_cast<std::size_t>(cell));
  if (c.kind != PresetCell::Kind::Text) return std::nullopt;
  return c.text;
}

// Drops the leading blank that NumberText may put before a number, so that messages read evenly.
std::string Shown(double d) {
  const std::string text = NumberText(d);
  return text.substr(text.find_first_not_of(' '));
}

// A gauge as the panel finds its row: the machine type exactly, the name in any letter case, the element as
// the page rounds it. Rows that the panel would never take for a gauge have none.
using GaugeKey = std::tuple<std::string, std::string, std::int16_t>;

std::optional<GaugeKey> KeyOf(const std::optional<std::string>& machine_type,
                              const std::optional<std::string>& var_name, std::optional<double> offset) {
  if (!machine_type || !var_name || !offset) return std::nullopt;
  try {
    // The name is folded to upper case, so "Speed" and "SPEED" give one key, while the machine
    // type is compared as written. An offset that ToInt16 refuses gives no key rather than an
    // error.
    return GaugeKey{*machine_type, UpperCase(*var_name), ToInt16(Value::Double(*offset))};
  } catch (const Failure&) {
    return std::nullopt;
  }
}

}  // namespace

void RefuseUnsoundRows(const PresetRows& rows, const std::string& source_name, const std::vector<StoredGauge>& stored) {
  const int machine = CellOf(rows, "machine_type"), var = CellOf(rows, "var_name"),
            offset = CellOf(rows, "offset_or_bitno"), min = CellOf(rows, "Min"), max = CellOf(rows, "Max"),
            abs_min = CellOf(rows, "abs_min"), abs_max = CellOf(rows, "abs_max");
  std::map<GaugeKey, std::string> seen;  // where each gauge's row stands
  // Entered first, so a clash names the database row. emplace keeps the earlier entry, so two
  // stored rows for one gauge raise no error by themselves.
  for (const StoredGauge& g : stored)
    if (auto key = KeyOf(g.machine_type, g.var_name, g.offset))
      seen.emplace(*key, "the row with key " + std::to_string(g.key) + " of the database");
  for (const PresetRows::Row& row : rows.rows) {
    const std::string here = rows.unit + " " + std::to_string(row.line);
    auto refuse = [&](const std::string& why) {
      throw ToolError(source_name + ": " + here + ": " + why + "; nothing was written");
    };
    // Comes before the comparisons because every comparison with NaN is false: a NaN Min would
    // pass as not above Max.
    for (const auto& [cell, name] :
         {std::pair{min, "Min"}, std::pair{max, "Max"}, std::pair{abs_min, "abs_min"}, std::pair{abs_max, "abs_max"}})
      if (const auto v = Number(row, cell); v && !std::isfinite(*v))
        refuse(std::string(name) + " is " + Shown(*v) + ", which is no finite number");
    // Equal limits pass: Min 5 with Max 5 is accepted, Min 5.1 with Max 5 is not. If either is
    // missing, nothing is compared.
    if (const auto lo = Number(row, min), hi = Number(row, max); lo && hi && *lo > *hi)
      refuse("Min " + Shown(*lo) + " is above Max " + Shown(*hi) + ", so no setpoint would be allowed");
    if (const auto lo = Number(row, abs_min), hi = Number(row, abs_max); lo && hi && *lo > *hi)
      refuse("abs_min " + Shown(*lo) + " is above abs_max " + Shown(*hi));
    const auto key = KeyOf(Text(row, machine), Text(row, var), Number(row, offset));
    // Such a row has had its limits checked but names no gauge, so it cannot be a duplicate.
    if (!key) continue;
    const auto [it, added] = seen.emplace(*key, here);
    if (!added)
      refuse("element " + std::to_string(std::get<2>(*key)) + " of '" + *Text(row, var) + "' for machine type '" +
             std::get<0>(*key) + "' has a row already (" + it->second +
             "); the panel loads neither of two rows for one gauge");
  }
}

}  // namespace pressidor
