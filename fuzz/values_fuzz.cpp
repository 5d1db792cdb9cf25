// The value conversions and number texts on any value: each gives its result or the classic failure, and the
// results agree with plain arithmetic and read back as they were written.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_values.h"
#include "platform/text_decoding.h"
#include "platform/value.h"

namespace pressidor {
namespace {

// The failure number of a conversion, 0 when it gave a result.
template <class F>
std::int32_t FailureOf(F&& f) {
  try {
    f();
    return 0;
  } catch (const Failure& e) {
    return e.number;
  }
}

constexpr std::int32_t kOverflow = 6, kTypeMismatch = 13, kNull = 94;

Value MakeValue(FuzzedDataProvider& in) {
  const int kind = in.ConsumeIntegralInRange(0, 10);
  if (kind < fuzz::kScalarKinds) return fuzz::MakeScalar(in, kind);
  switch (kind) {
    case 8: return Value::Double(in.ConsumeFloatingPoint<double>());
    case 9: return Value::Array({Value::Integer(1)});
    default: return Value::String(in.ConsumeRandomLengthString(40));
  }
}

// What a value stands for as a number, by the plain rules; false with the failure when it stands for none.
bool PlainNumber(const Value& v, double& d, std::int32_t& failure) {
  switch (v.kind()) {
    case Value::Kind::Empty: d = 0; return true;
    case Value::Kind::Null: failure = kNull; return false;
    case Value::Kind::Array:
    case Value::Kind::Bytes: failure = kTypeMismatch; return false;
    case Value::Kind::String: {
      failure = FailureOf([&] { d = ToDouble(v); });
      return failure == 0;
    }
    default: d = v.RawNumber(); return true;
  }
}

void CheckWholeNumbers(const Value& v) {
  double d = 0;
  std::int32_t failure = 0;
  const bool number = PlainNumber(v, d, failure);
  const double r = std::nearbyint(d);  // to nearest, halves to even
  std::int16_t i16 = 0;
  std::int32_t i32 = 0;
  std::uint8_t u8 = 0;
  const std::int32_t f16 = FailureOf([&] { i16 = ToInt16(v); });
  const std::int32_t f32 = FailureOf([&] { i32 = ToInt32(v); });
  const std::int32_t f8 = FailureOf([&] { u8 = ToByte(v); });
  if (!number) {
    FUZZ_CHECK(f16 == failure && f32 == failure && f8 == failure, v.Debug());
    return;
  }
  const bool fits16 = !std::isnan(d) && r >= -32768 && r <= 32767;
  const bool fits32 = !std::isnan(d) && r >= -2147483648.0 && r <= 2147483647.0;
  const bool fits8 = !std::isnan(d) && r >= 0 && r <= 255;
  FUZZ_CHECK(fits16 ? f16 == 0 && i16 == r : f16 == kOverflow, v.Debug() + " as 16 bits");
  FUZZ_CHECK(fits32 ? f32 == 0 && i32 == r : f32 == kOverflow, v.Debug() + " as 32 bits");
  FUZZ_CHECK(fits8 ? f8 == 0 && u8 == r : f8 == kOverflow, v.Debug() + " as a byte");
  if (fits16) FUZZ_CHECK(RoundToInt16(d) == i16, v.Debug());
  float single = 0;
  const std::int32_t fs = FailureOf([&] { single = ToSingle(v); });
  const bool fits_single = !std::isfinite(d) || std::fabs(d) <= std::numeric_limits<float>::max();
  FUZZ_CHECK(fits_single ? fs == 0 : fs == kOverflow, v.Debug() + " as a single");
  if (fs == 0 && std::isfinite(d)) FUZZ_CHECK(single == static_cast<float>(d), v.Debug());
}

// A text read back as a number; NaN when it does not read. The 15 digits of a number within a hair of the
// largest double round above it, and the text overflows as it always has: it reads back as that number.
double ReadBack(const std::string& text) {
  double d = std::nan("");
  if (FailureOf([&] { d = ToDouble(Value::String(text)); }) == kOverflow &&
      std::isinf(std::strtod(text.c_str(), nullptr)))
    return std::copysign(std::numeric_limits<double>::max(), std::strtod(text.c_str(), nullptr));
  return d;
}

void CheckTexts(const Value& v) {
  std::string text;
  const std::int32_t failure = FailureOf([&] { text = ToStr(v); });
  switch (v.kind()) {
    case Value::Kind::Null: FUZZ_CHECK(failure == kNull, v.Debug()); return;
    case Value::Kind::Array:
    case Value::Kind::Bytes: FUZZ_CHECK(failure == kTypeMismatch, v.Debug()); return;
    case Value::Kind::Empty: FUZZ_CHECK(failure == 0 && text.empty(), v.Debug()); return;
    case Value::Kind::String: FUZZ_CHECK(failure == 0 && text == v.RawString(), v.Debug()); return;
    case Value::Kind::Boolean:
      FUZZ_CHECK(failure == 0 && text == (v.RawNumber() != 0 ? "True" : "False"), v.Debug());
      FUZZ_CHECK(ToBool(Value::String(text)) == (v.RawNumber() != 0), text);
      return;
    default: break;
  }
  FUZZ_CHECK(failure == 0, v.Debug());
  const double d = v.RawNumber();
  if (!std::isfinite(d)) return;
  // 15 significant digits (7 for a single) read back within their precision.
  const double precision = v.kind() == Value::Kind::Single ? 1e-6 : 1e-14;
  const double back = ReadBack(text);
  FUZZ_CHECK(std::fabs(back - d) <= precision * std::fabs(d), v.Debug() + " as \"" + text + "\"");
  FUZZ_CHECK(text.find(' ') == std::string::npos && text.find(',') == std::string::npos, text);

  const std::string number = NumberText(d);
  FUZZ_CHECK(!number.empty() && (number[0] == ' ') == (d >= 0), number);
  const double read = ReadBack(number);
  FUZZ_CHECK(std::fabs(read - d) <= 1e-14 * std::fabs(d), std::to_string(d) + " as \"" + number + "\"");
  if (d == std::trunc(d) && std::fabs(d) < 9e15) {
    const auto n = static_cast<std::int64_t>(d);
    FUZZ_CHECK(DecimalText(n) == std::to_string(n), DecimalText(n));
    FUZZ_CHECK(ReadBack(DecimalText(n)) == d, DecimalText(n));
  }
}

void CheckTextRules(const std::string& s) {
  // Upper case keeps valid text valid, is stable, and changes ASCII as the C locale does.
  const std::string upper = UpperCase(s);
  if (IsValidUtf8(s)) FUZZ_CHECK(IsValidUtf8(upper), s);
  FUZZ_CHECK(UpperCase(upper) == upper, s);
  bool ascii = true;
  for (char c : s) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    std::string plain = s;
    for (char& c : plain)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    FUZZ_CHECK(upper == plain, s);
  }
  // Flags from text: "true" and "false" in any case and with blanks around, otherwise a number.
  bool flag = false;
  const std::int32_t failure = FailureOf([&] { flag = ToBool(Value::String(s)); });
  double d = 0;
  const std::int32_t number = FailureOf([&] { d = ToDouble(Value::String(s)); });
  std::string t = s;
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.erase(0, 1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
  std::string lower;
  for (char c : t) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (lower == "true" || lower == "false") {
    FUZZ_CHECK(failure == 0 && flag == (lower == "true"), s);
  } else {
    FUZZ_CHECK(failure == number, s);
    if (failure == 0) FUZZ_CHECK(flag == (d != 0), s);
  }
}

}  // namespace
}  // namespace pressidor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pressidor;
  FuzzedDataProvider in(data, size);
  const Value v = MakeValue(in);
  CheckWholeNumbers(v);
  CheckTexts(v);
  CheckTextRules(in.ConsumeRemainingBytesAsString());
  return 0;
}
