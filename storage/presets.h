#pragma once
// The preset database: load one machine type's rows into the preset table, write them back, find a gauge's row.

#include <cstdint>
#include <string>

#include "services/mglobal.h"
#include "storage/mservice.h"

namespace pressidor {

// Loads the rows of the machine type ("alle": every var_name) into Presets; gives and stores the count.
std::int16_t INI_Datenbank_Einlesen(MService& s, MGlobal& g, const std::string& database_file,
                                    const std::string& machine_type, const std::string& var_filter);
// Writes the held rows back by bookmark, all in one transaction.
void INI_Datenbank_Schreiben(MService& s, MGlobal& g, const std::string& database_file, const std::string& var_filter);
// The 1-based row number of the last preset matching name (any letter case) and element index, or -1.
std::int16_t INI_Daten_Lesen(MService& s, MGlobal& g, const std::string& var_name, std::int16_t offset);

}  // namespace pressidor
