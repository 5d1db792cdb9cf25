#include "platform/mqtt/payload.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/bounded_json.h"

namespace pressidor::mqtt {

namespace {

using nlohmann::json;

constexpr const char* kSource = "HmiVariables";

json ToJson(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Empty:
    case Value::Kind::Null: return nullptr;
    case Value::Kind::Boolean: return v.RawNumber() != 0;
    case Value::Kind::Byte:
    case Value::Kind::Integer:
    case Value::Kind::Long: return static_cast<std::int64_t>(v.RawNumber());
    case Value::Kind::Single: {
      if (!std::isfinite(v.RawNumber()))
        Fail(ErrorNumber::Overflow, "A value that is not a finite number cannot be sent", kSource);
      // The shortest text that gives back the same float, read as a double: 0.1f goes as 0.1.
      char buf[32];
      const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v.RawNumber()));
      double d = 0;
      std::from_chars(buf, r.ptr, d);
      return d;
    }
    case Value::Kind::Double:
      if (!std::isfinite(v.RawNumber()))
        Fail(ErrorNumber::Overflow, "A value that is not a finite number cannot be sent", kSource);
      return v.RawNumber();
    case Value::Kind::String: return v.RawString();
    case Value::Kind::Array: {
      json a = json::array();
      for (const auto& e : v.Elements()) a.push_back(ToJson(e));
      return a;
    }
    case Value::Kind::Bytes: {
      json a = json::array();
      for (auto b : v.ByteArray()) a.push_back(b);
      return a;
    }
  }
  return nullptr;
}

Value WholeNumber(std::int64_t n) {
  if (n >= std::numeric_limits<std::int16_t>::min() && n <= std::numeric_limits<std::int16_t>::max())
    return Value::Integer(static_cast<std::int16_t>(n));
  if (n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max())
    return Value::Long(static_cast<std::int32_t>(n));
  return Value::Double(static_cast<double>(n));
}

[[noreturn]] void Malformed(const std::string& why) {
  Fail(ErrorNumber::TypeMismatch, "Malformed variable message: " + why, kSource);
}

Value FromJson(const json& j, int depth) {
  switch (j.type()) {
    case json::value_t::null: return Value::Null();
    case json::value_t::boolean: return Value::Boolean(j.get<bool>());
    case json::value_t::number_integer: return WholeNumber(j.get<std::int64_t>());
    case json::value_t::number_unsigned: {
      const auto u = j.get<std::uint64_t>();
      return u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                 ? WholeNumber(static_cast<std::int64_t>(u))
                 : Value::Double(static_cast<double>(u));
    }
    case json::value_t::number_float: return Value::Double(j.get<double>());
    case json::value_t::string: return Value::String(j.get<std::string>());
    case json::value_t::array: {
      if (depth >= kMaxArrayNesting) Malformed("arrays nested too deep");
      std::vector<Value> elements;
      elements.reserve(j.size());
      for (const auto& e : j) elements.push_back(FromJson(e, depth + 1));
      return Value::Array(std::move(elements));
    }
    default: Malformed("\"v\" is an object");
  }
}

}  // namespace

nlohmann::json ValueToJson(const Value& value) { return ToJson(value); }

Value ValueFromJson(const nlohmann::json& j) { return FromJson(j, 0); }

std::string EncodePayload(const Value& value, std::int64_t timestamp_ms, const std::string& source) {
  json j = json::object();
  if (!value.IsEmpty()) j["v"] = ToJson(value);
  j["ts"] = timestamp_ms;
  if (!source.empty()) j["src"] = source;
  try {
    return j.dump();  // strict: invalid UTF-8 throws rather than being replaced
  } catch (const json::exception&) {
    Fail(ErrorNumber::TypeMismatch, "A text that is not valid UTF-8 cannot be sent", kSource);
  }
}

Payload DecodePayload(const std::string& text) {
  json j;
  try {
    j = ParseJson(text);
  } catch (const json::exception& e) {
    Malformed(e.what());
  }
  if (!j.is_object()) Malformed("not a JSON object");
  Payload p;
  if (const auto ts = j.find("ts"); ts != j.end()) {
    if (!ts->is_number_integer()) Malformed("\"ts\" is not a whole number");
    p.timestamp_ms = ts->get<std::int64_t>();
  }
  if (const auto src = j.find("src"); src != j.end()) {
    if (!src->is_string()) Malformed("\"src\" is not a text");
    p.source = src->get<std::string>();
  }
  if (const auto v = j.find("v"); v != j.end()) p.value = FromJson(*v, 0);
  return p;
}

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace pressidor::mqtt
