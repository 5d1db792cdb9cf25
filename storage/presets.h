#pragma once
// The preset database: load one machine type's rows into the preset table, write them back, find a gauge's row.

#include <cstdint>
#include <string>
#include <vector>

#include "services/mglobal.h"
#include "storage/mservice.h"

namespace pressidor {

// Loads the rows of the machine type ("alle": every var_name) into Presets; gives and stores the count.
std::int16_t INI_Datenbank_Einlesen(MService& s, MGlobal& g, const std::string& database_file,
                                    const std::string& machine_type, const std::string& var_filter);
// What became of a write-back.
enum class WriteBack {
  Stored,            // every changed row is stored, or none needed storing
  NotStored,         // nothing is stored: the file could not be opened, read or written
  ChangedElsewhere,  // nothing is stored: a changed row is gone or no longer holds what was loaded from it
};

// Writes back the Min, Max and Pass that differ from what each held row's own row held when loaded, each row
// only while it still holds that (same key, machine type, name, element, Min, Max, Pass); all in one
// transaction, all or nothing. A row stored counts as loaded again with its new values.
WriteBack INI_Datenbank_Schreiben(MService& s, MGlobal& g, const std::string& database_file,
                                  const std::string& var_filter);
// The 1-based row number of the last preset matching name (any letter case) and element index, or -1.
std::int16_t INI_Daten_Lesen(MService& s, MGlobal& g, const std::string& var_name, std::int16_t offset);
// The 1-based row numbers of every preset matching as for INI_Daten_Lesen, in ascending order, leaving out rows
// whose name or element failed to read.
std::vector<std::int16_t> PresetRowsFor(const MService& s, const std::string& var_name, std::int16_t offset);
// Min, Max and Pass as the row held them when it was loaded or last written; a record not loaded stays as it is.
void RestoreStoredBounds(PresetDef& d);

}  // namespace pressidor
