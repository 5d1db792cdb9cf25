/*
 * Converts between a variable's value, with its timestamp and source, and the JSON text that
 * carries them. EncodePayload builds an object and dumps it. DecodePayload parses the text, checks
 * the members it knows and ignores others; errors from parsing and from converting the value both
 * leave through Malformed, so its callers meet one kind of failure. No state is kept between
 * calls.
 */
#include "platform/mqtt/payload.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/bounded_json.h"
#include "platform/value_json.h"

namespace pressidor::mqtt {

namespace {

using nlohmann::json;

constexpr const char* kSource = "HmiVariables";

[[noreturn]] void Malformed(const std::string& why) {
  Fail(ErrorNumber::TypeMismatch, "Malformed variable message: " + why, kSource);
}

}  // namespace

std::string EncodePayload(const Value& value, std::int64_t timestamp_ms, const std::string& source) {
  json j = json::object();
  try {
    if (!value.IsEmpty()) j["v"] = ValueToJson(value);
  } catch (const Failure& f) {
    Fail(ErrorNumber::Overflow, "A value that is not a finite number cannot be sent", kSource);
  }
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
    // nlohmann reads 1.0 as a floating-point number, so it is refused here although its value is
    // whole.
    if (!ts->is_number_integer()) Malformed("\"ts\" is not a whole number");
    p.timestamp_ms = ts->get<std::int64_t>();
  }
  if (const auto src = j.find("src"); src != j.end()) {
    if (!src->is_string()) Malformed("\"src\" is not a text");
    p.source = src->get<std::string>();
  }
  if (const auto v = j.find("v"); v != j.end()) {
    try {
      p.value = ValueFromJson(*v, "\"v\"");
    } catch (const Failure& f) {
      Malformed(f.description);
    }
  }
  return p;
}

std::int64_t NowMs() {
  using namespace std::chrono;
  // Wall-clock time can step back when the system clock is set, so the difference of two results
  // need not be the time elapsed.
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace pressidor::mqtt
