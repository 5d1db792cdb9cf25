#pragma once
// The rows a preset database must not be given: the panel would refuse them, or load the wrong one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "apps/presets/preset_rows.h"

namespace pressidor {

// A row already in the database, as far as it names a gauge.
struct StoredGauge {
  std::optional<std::string> machine_type, var_name;
  std::optional<double> offset;
  std::int64_t key = 0;
};

// Throws ToolError naming source_name and the row for one the panel could not use: a Min, Max, abs_min or
// abs_max that is no finite number, Min above Max, abs_min above abs_max, or a second row for one gauge (the
// same machine_type, var_name in any letter case and offset_or_bitno), among the rows or beside one stored.
void RefuseUnsoundRows(const PresetRows& rows, const std::string& source_name,
                       const std::vector<StoredGauge>& stored = {});

}  // namespace pressidor
