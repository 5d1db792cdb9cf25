/*
 * Turns a JSON text or file into HMI variables. LoadVariablesFile reads the whole file and passes
 * it to VariablesFromJson with the path as its name in error texts. Both give back a complete map
 * or fail, so a caller never gets part of a file.
 */
#include "platform/memory/json_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/bounded_json.h"

namespace pressidor {

namespace {

constexpr const char* kSource = "MemoryVariables";

[[noreturn]] void Mismatch(const std::string& what) {
  Fail(ErrorNumber::TypeMismatch, "Type mismatch (" + what + ")", kSource);
}

}  // namespace

std::map<std::string, Value> VariablesFromJson(const std::string& text, const std::string& where) {
  nlohmann::json j;
  try {
    // Only the parser's own exceptions become a type mismatch here; another exception passes
    // through as it is.
    j = ParseJson(text);
  } catch (const nlohmann::json::exception& e) {
    // A syntax error, a document nested too deep, and also a number that no double holds.
    Mismatch(where + ": " + e.what());
  }
  if (!j.is_object()) Mismatch(where + ": expected an object of variable name -> value");
  std::map<std::string, Value> values;
  // Each value is converted under its variable's name, so that a bad one can be found in a large
  // file.
  for (auto it = j.begin(); it != j.end(); ++it)
    values[it.key()] = ValueFromJson(it.value(), "variable '" + it.key() + "'");
  return values;
}

std::map<std::string, Value> LoadVariablesFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(ErrorNumber::FileNotFound, "File not found ('" + path + "')", kSource);
  std::ostringstream text;
  text << in.rdbuf();
  return VariablesFromJson(text.str(), path);
}

}  // namespace pressidor
