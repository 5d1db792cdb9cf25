#pragma once
// The preset table as the page and the tools know it, whichever store holds it: its name and the columns
// read and written, in the table's order.

#include <array>

namespace pressidor {

inline constexpr const char* kPresetTable = "PRESET_DEFS";

enum class ColumnType { Text, Int16, Real };

struct PresetColumn {
  const char* name;
  ColumnType type;
};

inline constexpr std::array<PresetColumn, 8> kPresetColumns{{
    {"machine_type", ColumnType::Text},
    {"var_name", ColumnType::Text},
    {"offset_or_bitno", ColumnType::Int16},
    {"abs_max", ColumnType::Real},
    {"abs_min", ColumnType::Real},
    {"Max", ColumnType::Real},
    {"Min", ColumnType::Real},
    {"Pass", ColumnType::Int16},
}};

}  // namespace pressidor
