#pragma once
// HMI values to and from JSON: null is Null, whole numbers are 16-bit Integer
// when they fit and Long when 32 bits hold them, other numbers Double,
// strings String, booleans Boolean, arrays Array (element by element).

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/value.h"

namespace pressidor {

// Fails 13 for a JSON object or arrays nested more than kMaxArrayNesting deep, naming `where` ("variable 'x'",
// "variables.json") in the description.
Value ValueFromJson(const nlohmann::json& j, const std::string& where);
// Empty and Null both become null; Single values keep the digits a float has; byte arrays become {"base64": ...}.
nlohmann::json ValueToJson(const Value& v);

// Parses a JSON object of variable name -> value. Fails 13 with the parser's message for bad JSON (nested
// more than kMaxJsonDepth deep included) or a top level that is not an object; `where` names the source in
// the description.
std::map<std::string, Value> VariablesFromJson(const std::string& text, const std::string& where);
// Reads and parses a variables file; fails 53 when it cannot be read.
std::map<std::string, Value> LoadVariablesFile(const std::string& path);

std::string Base64Encode(const std::string& bytes);
// Fails 13 for text that is not base64.
std::string Base64Decode(const std::string& text);

}  // namespace pressidor
