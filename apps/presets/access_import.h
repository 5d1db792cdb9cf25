#pragma once
// Migration from the preset files of the old panels: Access (Jet) databases read with mdbtools.

#include <string>
#include <vector>

#include "apps/presets/preset_rows.h"

namespace pressidor {

// The rows of the table PRESET_DEFS of an Access file in the file's own order, with the eight columns the
// panel uses (found without regard to letter case); other columns are left out and named in *notes. Values
// are kept as stored: Null stays Null, numbers keep every bit (a Single widens exactly), texts become UTF-8.
// Throws ToolError, naming the file, for a file that is no Access database, has no table PRESET_DEFS, lacks
// one of the columns or holds one of an unsuitable type, or whose rows cannot all be read.
PresetRows ReadAccessPresets(const std::string& mdb_path, std::vector<std::string>* notes);

// Writes a new preset database at new_path from the Access file's PRESET_DEFS and gives the number of rows;
// all of it or, with a ToolError, nothing. An existing new_path is refused unless replace.
int ImportAccessPresets(const std::string& mdb_path, const std::string& new_path, bool replace,
                        std::vector<std::string>* notes);

}  // namespace pressidor
