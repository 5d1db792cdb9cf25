// The MQTT payload and topic codec: any message decodes or fails 13, what decodes encodes and decodes again to
// the same value; any value encodes to what decodes back to it, in the kinds the format promises; every
// variable name has one topic level and back, and only canonical levels decode.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_values.h"
#include "platform/mqtt/payload.h"
#include "platform/mqtt/topic_names.h"
#include "platform/text_decoding.h"

namespace pressidor {
namespace {

using mqtt::DecodePayload;
using mqtt::EncodePayload;

// A value with arrays nested up to 20 deep; depth counts the arrays around it, deepest the arrays around the
// innermost array (byte arrays go as base64 text, not as arrays).
Value MakeValue(FuzzedDataProvider& in, int depth, int& deepest) {
  const int kind = in.ConsumeIntegralInRange(0, depth >= 20 ? 8 : 10);
  if (kind < fuzz::kScalarKinds) return fuzz::MakeScalar(in, kind);
  switch (kind) {
    case 8: return Value::String(in.ConsumeRandomLengthString(24));
    case 9: {
      std::vector<std::uint8_t> bytes = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 8));
      return Value::Bytes(std::move(bytes));
    }
    default: {
      deepest = std::max(deepest, depth);
      std::vector<Value> elements;
      const int n = in.ConsumeIntegralInRange(0, 4);
      for (int i = 0; i < n && in.remaining_bytes() > 0; ++i) elements.push_back(MakeValue(in, depth + 1, deepest));
      return Value::Array(std::move(elements));
    }
  }
}

// Whether JSON can carry the value: every text valid UTF-8, every number finite. Empty inside an array goes as
// null.
bool Sendable(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::String: return IsValidUtf8(v.RawString());
    case Value::Kind::Single:
    case Value::Kind::Double: return std::isfinite(v.RawNumber());
    case Value::Kind::Array:
      for (const Value& e : v.Elements())
        if (!Sendable(e)) return false;
      return true;
    default: return true;
  }
}

Value Whole(std::int64_t n) {
  if (n >= -32768 && n <= 32767) return Value::Integer(static_cast<std::int16_t>(n));
  if (n >= INT32_MIN && n <= INT32_MAX) return Value::Long(static_cast<std::int32_t>(n));
  return Value::Double(static_cast<double>(n));
}

// What the receiver gets back for a value that is neither a single nor an array, by the format's rules.
Value Received(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Byte:
    case Value::Kind::Integer:
    case Value::Kind::Long: return Whole(static_cast<std::int64_t>(v.RawNumber()));
    default: return v;  // bytes go as base64 and come back as bytes
  }
}

bool SameReceived(const Value& got, const Value& sent) {
  // A single goes with the digits a float has, so it comes back as the double nearest to that text.
  if (sent.kind() == Value::Kind::Single)
    return got.kind() == Value::Kind::Double &&
           static_cast<float>(got.RawNumber()) == static_cast<float>(sent.RawNumber());
  if (sent.kind() == Value::Kind::Array && got.kind() == Value::Kind::Array) {
    if (got.Elements().size() != sent.Elements().size()) return false;
    for (std::size_t i = 0; i < got.Elements().size(); ++i) {
      const Value& s = sent.Elements()[i];
      const Value& g = got.Elements()[i];
      if (!(s.kind() == Value::Kind::Empty ? g.IsNull() : SameReceived(g, s))) return false;
    }
    return true;
  }
  return got == Received(sent);
}

void CheckMessage(const std::string& text) {
  mqtt::Payload p;
  try {
    p = DecodePayload(text);
  } catch (const Failure& f) {
    FUZZ_CHECK(f.number == 13, f.description);
    return;
  }
  const std::string again = EncodePayload(p.value, p.timestamp_ms);
  const mqtt::Payload q = DecodePayload(again);
  FUZZ_CHECK(q.value == p.value && q.timestamp_ms == p.timestamp_ms, p.value.Debug() + " as " + again);
}

void CheckValue(FuzzedDataProvider& in) {
  int deepest = -1;
  const Value v = MakeValue(in, 0, deepest);
  const std::int64_t ts = in.ConsumeIntegral<std::int64_t>();
  std::string text;
  try {
    text = EncodePayload(v, ts);
  } catch (const Failure& f) {
    FUZZ_CHECK(!Sendable(v), v.Debug() + ": " + f.description);
    return;
  }
  FUZZ_CHECK(Sendable(v), v.Debug() + " was sent as " + text);
  mqtt::Payload p;
  try {
    p = DecodePayload(text);
  } catch (const Failure& f) {
    FUZZ_CHECK(deepest >= 16, v.Debug() + " as " + text + ": " + f.description);
    return;
  }
  FUZZ_CHECK(deepest < 16, "an array inside " + std::to_string(deepest) + " arrays was taken");
  FUZZ_CHECK(p.timestamp_ms == ts, text);
  FUZZ_CHECK(SameReceived(p.value, v), v.Debug() + " came back as " + p.value.Debug());
}

void CheckTopics(FuzzedDataProvider& in) {
  const std::string name = in.ConsumeRandomLengthString(32);
  const std::string level = mqtt::EncodeTopicLevel(name);
  FUZZ_CHECK(level.find_first_of("/+#") == std::string::npos, level);
  FUZZ_CHECK(IsValidUtf8(level), level);
  for (char c : level) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, level);
  const auto back = mqtt::DecodeTopicLevel(level);
  FUZZ_CHECK(back && *back == name, name + " -> " + level);

  const std::string any = in.ConsumeRandomLengthString(32);
  if (const auto decoded = mqtt::DecodeTopicLevel(any)) FUZZ_CHECK(mqtt::EncodeTopicLevel(*decoded) == any, any);

  const std::string prefix = in.ConsumeRandomLengthString(16);
  if (mqtt::IsValidPrefix(prefix)) {
    const auto of = mqtt::VariableOfTopic(prefix, mqtt::VariableTopic(prefix, name));
    FUZZ_CHECK(of && *of == name, prefix + " / " + name);
    FUZZ_CHECK(!mqtt::VariableOfTopic(prefix, mqtt::StatusTopic(prefix, name)), prefix);
  }
}

}  // namespace
}  // namespace pressidor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pressidor;
  if (size == 0) return 0;
  // The first byte picks: a message as it comes from the broker, a value to send, or names and topics.
  FuzzedDataProvider in(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: CheckMessage(std::string(reinterpret_cast<const char*>(data + 1), size - 1)); break;
    case 1: CheckValue(in); break;
    default: CheckTopics(in); break;
  }
  return 0;
}
