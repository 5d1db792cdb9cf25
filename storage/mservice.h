#pragma once
// Parameter storage state: the INI line store and the preset table, shared by
// every instance of the component in the process (the host makes one).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/preset_def.h"

namespace pressidor {

// A guard against a file that is no INI file, sized for a plant: 2,000 machines of up to 16 lines each (the
// header, ten keys, a blank line and a few comments), within the 16-bit line count.
inline constexpr int kMaxIniLines = 32000;
inline constexpr int kMaxPresets = 350;

struct MService {
  // Line n of the loaded file is element n; element 0 is never used. It grows with the longest file loaded,
  // up to kMaxIniLines + 1 elements.
  std::vector<std::string> IniLines = std::vector<std::string>(1);
  std::int16_t IniLineCount = 0;
  bool IniOpen = false;
  std::string IniFileName;

  std::array<PresetDef, kMaxPresets> Presets{};
  std::int16_t PresetCount = 0;
};

}  // namespace pressidor
