#pragma once
// The message of a variable: JSON {"v": value, "ts": epoch milliseconds}.
//
// The value is a number, text, boolean, null or an array of these (nested arrays too), arrays always whole.
// Numbers carry no kind: a whole number comes back as a 16-bit Integer when it fits, as a 32-bit Long when
// that holds it, and as a Double otherwise; a number written with a fraction or exponent ("5.0", "1e3")
// comes back as a Double. Single values are sent with the digits a float has (0.1f as 0.1). An Empty value
// is the message without "v"; a byte array goes as an array of numbers 0-255.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/value.h"

namespace pressidor::mqtt {

// A message beyond this is no variable of ours.
inline constexpr std::size_t kMaxPayloadBytes = 1 << 20;

// Fails 13 for text that is not valid UTF-8 and 6 for a number that is not finite: JSON cannot carry them. A
// source names the client whose heartbeat vouches for the value ("src"); empty: none, a parameter.
std::string EncodePayload(const Value& value, std::int64_t timestamp_ms, const std::string& source = "");

struct Payload {
  Value value;
  std::int64_t timestamp_ms = 0;  // 0 when the sender gave none
  std::string source;             // empty when the sender named none
};

// Fails 13 for anything but a JSON object whose "v" is one of the forms above, nested at most 16 deep, and whose
// "ts" and "src" (when there) are a whole number and a text.
Payload DecodePayload(const std::string& text);

// A value as JSON, and back, with the rules above; for the messages that carry values inside them (protocol.h).
nlohmann::json ValueToJson(const Value& value);
Value ValueFromJson(const nlohmann::json& j);

// Milliseconds since 1970-01-01 UTC, now.
std::int64_t NowMs();

}  // namespace pressidor::mqtt
