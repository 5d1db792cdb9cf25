#pragma once
// A file of HMI variables, variables.json: a JSON object of variable name -> value, each value as every file and
// message carries one (platform/value_json.h).

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/value.h"
#include "platform/value_json.h"

namespace pressidor {

// Parses a JSON object of variable name -> value. Fails 13 with the parser's message for bad JSON (nested
// more than kMaxJsonDepth deep included) or a top level that is not an object; `where` names the source in
// the description.
std::map<std::string, Value> VariablesFromJson(const std::string& text, const std::string& where);
// Reads and parses a variables file; fails 53 when it cannot be read.
std::map<std::string, Value> LoadVariablesFile(const std::string& path);

}  // namespace pressidor
