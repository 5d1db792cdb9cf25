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

Value WholeNumber(std::int64_t n) {
  if (n >= std::numeric_limits<std::int16_t>::min() && n <= std::numeric_limits<std::int16_t>::max())
    return Value::Integer(static_cast<std::int16_t>(n));
  if (n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max())
    return Value::Long(static_cast<std::int32_t>(n));
  return Value::Double(static_cast<double>(n));
}

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

namespace {

Value FromJson(const nlohmann::json& j, const std::string& where, int depth) {
  switch (j.type()) {
    case nlohmann::json::value_t::null: return Value::Null();
    case nlohmann::json::value_t::boolean: return Value::Boolean(j.get<bool>());
    case nlohmann::json::value_t::number_integer: return WholeNumber(j.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned: {
      const auto u = j.get<std::uint64_t>();
      return u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                 ? WholeNumber(static_cast<std::int64_t>(u))
                 : Value::Double(static_cast<double>(u));
    }
    case nlohmann::json::value_t::number_float: return Value::Double(j.get<double>());
    case nlohmann::json::value_t::string: return Value::String(j.get<std::string>());
    case nlohmann::json::value_t::array: {
      if (depth >= kMaxArrayNesting)
        Mismatch(where + " nests arrays more than " + std::to_string(kMaxArrayNesting) + " deep");
      std::vector<Value> elements;
      elements.reserve(j.size());
      for (std::size_t i = 0; i < j.size(); ++i)
        elements.push_back(FromJson(j[i], where + "[" + std::to_string(i) + "]", depth + 1));
      return Value::Array(std::move(elements));
    }
    default: Mismatch(where + " is a JSON " + j.type_name() + ", which is no HMI value");
  }
}

}  // namespace

Value ValueFromJson(const nlohmann::json& j, const std::string& where) { return FromJson(j, where, 0); }

nlohmann::json ValueToJson(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Empty:
    case Value::Kind::Null: return nullptr;
    case Value::Kind::Boolean: return v.RawNumber() != 0;
    case Value::Kind::Byte:
    case Value::Kind::Integer:
    case Value::Kind::Long: return static_cast<std::int64_t>(v.RawNumber());
    case Value::Kind::Single: {
      // The float's own shortest digits, so 0.1f shows as 0.1 and not 0.10000000149.
      char buf[32] = "0";
      for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v.RawNumber());
        if (static_cast<float>(std::strtod(buf, nullptr)) == static_cast<float>(v.RawNumber())) break;
      }
      const double d = std::strtod(buf, nullptr);
      if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return static_cast<std::int64_t>(d);
      return d;
    }
    case Value::Kind::Double: {
      const double d = v.RawNumber();
      if (!std::isfinite(d)) return nullptr;
      return d;
    }
    case Value::Kind::String: return v.RawString();
    case Value::Kind::Array: {
      nlohmann::json a = nlohmann::json::array();
      for (const auto& e : v.Elements()) a.push_back(ValueToJson(e));
      return a;
    }
    case Value::Kind::Bytes: {
      const auto& bytes = v.ByteArray();
      return {{"base64", Base64Encode(std::string(bytes.begin(), bytes.end()))}};
    }
  }
  return nullptr;
}

std::map<std::string, Value> VariablesFromJson(const std::string& text, const std::string& where) {
  nlohmann::json j;
  try {
    j = ParseJson(text);
  } catch (const nlohmann::json::exception& e) {
    // A syntax error, a document nested too deep, and also a number that no double holds.
    Mismatch(where + ": " + e.what());
  }
  if (!j.is_object()) Mismatch(where + ": expected an object of variable name -> value");
  std::map<std::string, Value> values;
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

std::string Base64Encode(const std::string& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t chunk = 0;
    for (std::size_t k = 0; k < 3; ++k) chunk = (chunk << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kBase64Alphabet[(chunk >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return out;
}

std::string Base64Decode(const std::string& text) {
  std::string out;
  std::uint32_t chunk = 0;
  int bits = 0;
  std::size_t padding = 0;
  for (const char c : text) {
    if (c == '\n' || c == '\r' || c == ' ') continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    if (padding > 0) Mismatch("base64 text goes on after its padding");
    const char* p = std::strchr(kBase64Alphabet, c);
    if (c == '\0' || p == nullptr) Mismatch(std::string("'") + c + "' is no base64 character");
    chunk = (chunk << 6) | static_cast<std::uint32_t>(p - kBase64Alphabet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((chunk >> bits) & 0xFF);
    }
  }
  if (padding > 2 || bits >= 6) Mismatch("base64 text of a wrong length");
  return out;
}

}  // namespace pressidor
