#pragma once
// The message of a variable: JSON {"v": value, "ts": epoch milliseconds}.
//
// The value is written as every file and message writes one (platform/value_json.h), arrays always whole; an
// Empty value is the message without "v".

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

// Milliseconds since 1970-01-01 UTC, now.
std::int64_t NowMs();

}  // namespace pressidor::mqtt
