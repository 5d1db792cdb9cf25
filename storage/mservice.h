#pragma once
// Parameter storage state: the INI line store and the preset table, shared by
// every instance of the component in the process (the host makes one).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/preset_def.h"

namespace pressidor {

inline constexpr int kMaxIniLines = 5000;
inline constexpr int kMaxPresets = 350;

struct MService {
  // Line n of the loaded file is element n; element 0 is never used.
  std::vector<std::string> IniLines = std::vector<std::string>(kMaxIniLines + 1);
  std::int16_t IniLineCount = 0;
  bool IniOpen = false;
  std::string IniFileName;

  std::array<PresetDef, kMaxPresets> Presets{};
  std::int16_t PresetCount = 0;
};

}  // namespace pressidor
