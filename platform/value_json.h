#pragma once
// HMI values as JSON: one form for every file and message that carries them (variables.json, the scenarios of
// pressidor-run and their results, the broker's payloads and change requests).
//
//   null               Null; Empty is written as null too
//   true, false        Boolean
//   "text"             String, UTF-8
//   7, 70000, 1e17     a whole number: a 16-bit Integer when it fits, a 32-bit Long when that holds it, else a
//                      Double. Byte, Integer and Long are written so.
//   2.5, 5.0, 1e3      a number with a fraction or an exponent: a Double. Double is written so, a whole one
//                      with ".0"; Single with the digits a float has (0.1f as 0.1, 3.0f as 3.0).
//   {"base64": "..."}  Bytes
//   [ ... ]            Array, element by element, nested at most kMaxArrayNesting deep
//
// A number that is not finite has no JSON and is never written as anything else.

#include <nlohmann/json.hpp>
#include <string>

#include "platform/value.h"

namespace pressidor {

// Fails 13 naming `where` ("variable 'x'", "\"v\"") for any other JSON: an object, arrays nested too deep,
// base64 that is none.
Value ValueFromJson(const nlohmann::json& j, const std::string& where);

// Fails 6 for a number that is not finite.
nlohmann::json ValueToJson(const Value& v);

std::string Base64Encode(const std::string& bytes);
// Fails 13 for text that is not base64.
std::string Base64Decode(const std::string& text);

}  // namespace pressidor
