#pragma once
// Read access to the component's INI file with the module's own line scanner.

#include <string>

#include "services/mglobal.h"
#include "storage/mservice.h"

namespace pressidor {

// Loads the file into the line store; true when it was read. The failure of reading a line beyond the
// kMaxIniLines-th is left to the caller (thrown), with IniOpen clear and IniLineCount 0.
bool OpenIni(MService& s, MGlobal& g, const std::string& file_name, bool map_path, bool show_message);
void CloseIni(MService& s, MGlobal& g);
// The value of the entry in the section, "" when not found (with its message when show_message).
std::string FindeIniEintrag(MService& s, MGlobal& g, const std::string& section, const std::string& entry,
                            bool show_message);
std::string InputIniString(MService& s, MGlobal& g, const std::string& section, const std::string& entry,
                           bool show_message);
// True when the value found, in upper case, is "TRUE".
bool InputIniBoolean(MService& s, MGlobal& g, const std::string& section, const std::string& entry, bool show_message);

}  // namespace pressidor
