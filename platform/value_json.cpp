/*
 * Converts between JSON and Value in both directions, with byte arrays carried as base64 text
 * inside a one-key object. Reading descends recursively from depth 0, extending the caller's label
 * with each array index, so that a type mismatch names the element at fault. Writing mirrors it,
 * except that Empty and Null both become null and so read back as Null. Nothing is shared between
 * calls; input that cannot be converted leaves as a Failure.
 */
#include "platform/value_json.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/bounded_json.h"

namespace pressidor {

namespace {

constexpr const char* kSource = "Value";
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

[[noreturn]] void Mismatch(const std::string& what) {
  Fail(ErrorNumber::TypeMismatch, "Type mismatch (" + what + ")", kSource);
}

// Picks the narrowest kind that holds n: 7 becomes an Integer, 70000 a Long, 3000000000 a Double.
// A Byte that was written out therefore comes back as an Integer.
Value WholeNumber(std::int64_t n) {
  if (n >= std::numeric_limits<std::int16_t>::min() && n <= std::numeric_limits<std::int16_t>::max())
    return Value::Integer(static_cast<std::int16_t>(n));
  if (n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max())
    return Value::Long(static_cast<std::int32_t>(n));
  return Value::Double(static_cast<double>(n));
}

double Finite(double d) {
  if (!std::isfinite(d)) Fail(ErrorNumber::Overflow, "A number that is not finite has no JSON", kSource);
  return d;
}

Value FromJson(const nlohmann::json& j, const std::string& where, int depth) {
  using T = nlohmann::json::value_t;
  switch (j.type()) {
    case T::null: return Value::Null();
    case T::boolean: return Value::Boolean(j.get<bool>());
    case T::number_integer: return WholeNumber(j.get<std::int64_t>());
    case T::number_unsigned: {
      const auto u = j.get<std::uint64_t>();
      // Above the signed 64-bit maximum the cast would not keep the value, so such numbers go
      // straight to Double.
      return u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                 ? WholeNumber(static_cast<std::int64_t>(u))
                 : Value::Double(static_cast<double>(u));
    }
    case T::number_float: return Value::Double(j.get<double>());
    case T::string: return Value::String(j.get<std::string>());
    case T::array: {
      // The outermost array has depth 0, so 16 levels pass and a 17th is refused, even when empty.
      // Checking before descending also bounds the recursion.
      if (depth >= kMaxArrayNesting)
        Mismatch(where + " nests arrays more than " + std::to_string(kMaxArrayNesting) + " deep");
      std::vector<Value> elements;
      elements.reserve(j.size());
      for (std::size_t i = 0; i < j.size(); ++i)
        elements.push_back(FromJson(j[i], where + "[" + std::to_string(i) + "]", depth + 1));
      return Value::Array(std::move(elements));
    }
    case T::object:
      // A second key or a base64 entry that is not a string falls through to the mismatch below.
      if (const auto b = j.find("base64"); j.size() == 1 && b != j.end() && b->is_string()) {
        const std::string bytes = Base64Decode(b->get<std::string>());
        return Value::Bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
      }
      break;
    default: break;
  }
  Mismatch(where + " is a JSON " + j.type_name() + ", which is no HMI value");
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
      // The shortest text that gives back the same float, read as a double: 0.1f goes as 0.1.
      char buf[32];
      // Widening the float directly would write 0.1f as 0.10000000149011612. The text is not
      // null-terminated, so r.ptr marks its end.
      const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(Finite(v.RawNumber())));
      double d = 0;
      std::from_chars(buf, r.ptr, d);
      return d;
    }
    case Value::Kind::Double: return Finite(v.RawNumber());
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

std::string Base64Encode(const std::string& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t chunk = 0;
    for (std::size_t k = 0; k < 3; ++k) chunk = (chunk << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    // n input bytes give n + 1 characters, the rest is padding: the single byte 0x41 makes chunk
    // 0x410000, indices 16 and 16, hence "QQ==".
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
    // strchr also finds the alphabet's terminating null, so a null character has to be refused
    // separately.
    if (c == '\0' || p == nullptr) Mismatch(std::string("'") + c + "' is no base64 character");
    chunk = (chunk << 6) | static_cast<std::uint32_t>(p - kBase64Alphabet);
    bits += 6;
    // bits counts the bits not yet written out; older ones stay in chunk until shifted out, and
    // the mask hides them.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((chunk >> bits) & 0xFF);
    }
  }
  // Six bits left over mean a lone last character, too little for a byte; two or three characters
  // leave 4 or 2 bits, which are dropped.
  if (padding > 2 || bits >= 6) Mismatch("base64 text of a wrong length");
  return out;
}

}  // namespace pressidor
