#include "platform/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace pressidor {
namespace {

// Either the converted result or the error number the conversion fails with.
template <class T>
struct Expect {
  std::optional<T> result;
  int error = 0;
};
template <class T>
Expect<T> Ok(T v) {
  return {v, 0};
}
template <class T>
Expect<T> Err(ErrorNumber n) {
  return {std::nullopt, static_cast<int>(n)};
}

template <class T>
void Check(const char* what, const Value& in, const Expect<T>& want, T (*convert)(const Value&)) {
  SCOPED_TRACE(std::string(what) + " of " + in.Debug());
  try {
    const T got = convert(in);
    ASSERT_TRUE(want.result.has_value()) << "expected error " << want.error << ", got a result";
    EXPECT_EQ(*want.result, got);
  } catch (const Failure& f) {
    EXPECT_FALSE(want.result.has_value()) << "unexpected failure " << f.number << " " << f.description;
    EXPECT_EQ(want.error, f.number);
  }
}

TEST(ValueConversion, ToInt16) {
  const struct {
    Value in;
    Expect<std::int16_t> want;
  } rows[] = {
      {Value(), Ok<std::int16_t>(0)},
      {Value::Null(), Err<std::int16_t>(ErrorNumber::InvalidUseOfNull)},
      {Value::Boolean(true), Ok<std::int16_t>(-1)},
      {Value::Boolean(false), Ok<std::int16_t>(0)},
      {Value::Byte(255), Ok<std::int16_t>(255)},
      {Value::Long(32767), Ok<std::int16_t>(32767)},
      {Value::Long(32768), Err<std::int16_t>(ErrorNumber::Overflow)},
      {Value::Long(-32768), Ok<std::int16_t>(-32768)},
      {Value::Double(-32768.5), Ok<std::int16_t>(-32768)},  // halves to even
      {Value::Double(-32769), Err<std::int16_t>(ErrorNumber::Overflow)},
      {Value::Double(32767.5), Err<std::int16_t>(ErrorNumber::Overflow)},
      {Value::Double(2.5), Ok<std::int16_t>(2)},
      {Value::Double(3.5), Ok<std::int16_t>(4)},
      {Value::Double(-2.5), Ok<std::int16_t>(-2)},
      {Value::Double(2.5000001), Ok<std::int16_t>(3)},
      {Value::Single(0.5f), Ok<std::int16_t>(0)},
      {Value::Single(1.5f), Ok<std::int16_t>(2)},
      {Value::Double(std::nan("")), Err<std::int16_t>(ErrorNumber::Overflow)},
      {Value::String("12"), Ok<std::int16_t>(12)},
      {Value::String(" -3 "), Ok<std::int16_t>(-3)},
      {Value::String("2.5"), Ok<std::int16_t>(2)},
      {Value::String("1e3"), Ok<std::int16_t>(1000)},
      {Value::String("abc"), Err<std::int16_t>(ErrorNumber::TypeMismatch)},
      {Value::String(""), Err<std::int16_t>(ErrorNumber::TypeMismatch)},
      {Value::String("12abc"), Err<std::int16_t>(ErrorNumber::TypeMismatch)},
      {Value::String("40000"), Err<std::int16_t>(ErrorNumber::Overflow)},
      {Value::Array({Value::Integer(1)}), Err<std::int16_t>(ErrorNumber::TypeMismatch)},
      {Value::Bytes({1, 2}), Err<std::int16_t>(ErrorNumber::TypeMismatch)},
  };
  for (const auto& r : rows) Check("ToInt16", r.in, r.want, &ToInt16);
}

TEST(ValueConversion, ToByte) {
  const struct {
    Value in;
    Expect<std::uint8_t> want;
  } rows[] = {
      {Value(), Ok<std::uint8_t>(0)},
      {Value::Integer(255), Ok<std::uint8_t>(255)},
      {Value::Integer(256), Err<std::uint8_t>(ErrorNumber::Overflow)},
      {Value::Integer(-1), Err<std::uint8_t>(ErrorNumber::Overflow)},
      {Value::Double(-0.5), Ok<std::uint8_t>(0)},
      {Value::Double(4.5), Ok<std::uint8_t>(4)},
      {Value::String("7"), Ok<std::uint8_t>(7)},
      {Value::Null(), Err<std::uint8_t>(ErrorNumber::InvalidUseOfNull)},
  };
  for (const auto& r : rows) Check("ToByte", r.in, r.want, &ToByte);
}

TEST(ValueConversion, ToBool) {
  const struct {
    Value in;
    Expect<bool> want;
  } rows[] = {
      {Value(), Ok(false)},
      {Value::Null(), Err<bool>(ErrorNumber::InvalidUseOfNull)},
      {Value::Integer(0), Ok(false)},
      {Value::Integer(7), Ok(true)},
      {Value::Double(-0.1), Ok(true)},
      {Value::Boolean(true), Ok(true)},
      {Value::String("True"), Ok(true)},
      {Value::String("tRUE"), Ok(true)},
      {Value::String("FALSE"), Ok(false)},
      {Value::String("1"), Ok(true)},
      {Value::String("0"), Ok(false)},
      {Value::String("-1"), Ok(true)},
      {Value::String("yes"), Err<bool>(ErrorNumber::TypeMismatch)},
      {Value::String(""), Err<bool>(ErrorNumber::TypeMismatch)},
      {Value::Array({}), Err<bool>(ErrorNumber::TypeMismatch)},
  };
  for (const auto& r : rows) Check("ToBool", r.in, r.want, &ToBool);
}

TEST(ValueConversion, ToStr) {
  const struct {
    Value in;
    Expect<std::string> want;
  } rows[] = {
      {Value(), Ok<std::string>("")},
      {Value::Null(), Err<std::string>(ErrorNumber::InvalidUseOfNull)},
      {Value::Boolean(true), Ok<std::string>("True")},
      {Value::Boolean(false), Ok<std::string>("False")},
      {Value::Integer(-3), Ok<std::string>("-3")},
      {Value::Long(123456), Ok<std::string>("123456")},
      {Value::Double(2.5), Ok<std::string>("2.5")},
      {Value::Double(0.1), Ok<std::string>("0.1")},
      {Value::Single(0.1f), Ok<std::string>("0.1")},
      {Value::Double(1e20), Ok<std::string>("1E+20")},
      {Value::String("A"), Ok<std::string>("A")},
      {Value::Array({}), Err<std::string>(ErrorNumber::TypeMismatch)},
  };
  for (const auto& r : rows) Check("ToStr", r.in, r.want, &ToStr);
}

TEST(ValueConversion, ToDoubleAndSingle) {
  Check("ToDouble", Value::String(" 12.5 "), Ok(12.5), &ToDouble);
  Check("ToDouble", Value(), Ok(0.0), &ToDouble);
  Check("ToDouble", Value::Boolean(true), Ok(-1.0), &ToDouble);
  Check("ToDouble", Value::Null(), Err<double>(ErrorNumber::InvalidUseOfNull), &ToDouble);
  Check("ToDouble", Value::String("1e999"), Err<double>(ErrorNumber::Overflow), &ToDouble);
  Check("ToDouble", Value::String("."), Err<double>(ErrorNumber::TypeMismatch), &ToDouble);
  Check("ToSingle", Value::Double(1e39), Err<float>(ErrorNumber::Overflow), &ToSingle);
  Check("ToSingle", Value::Integer(5), Ok(5.0f), &ToSingle);
}

TEST(ValueText, DecimalAndNumberText) {
  EXPECT_EQ("7", DecimalText(7));
  EXPECT_EQ("-3", DecimalText(-3));
  EXPECT_EQ("12", DecimalText(12));
  const struct {
    double in;
    const char* want;
  } rows[] = {{1000, " 1000"}, {0, " 0"}, {-100, "-100"}, {2.5, " 2.5"}, {-0.25, "-0.25"}, {950.75, " 950.75"}};
  for (const auto& r : rows) EXPECT_EQ(r.want, NumberText(r.in)) << r.in;
}

TEST(ValueArray, IndexingFailsTheClassicWay) {
  Value a = Value::Array({Value::Integer(1), Value::Integer(2)});
  EXPECT_EQ(Value::Integer(2), a.At(1));
  a.At(0) = Value::String("x");
  EXPECT_EQ(Value::String("x"), a.At(0));
  try {
    a.At(2);
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(9, f.number);
  }
  try {
    Value().At(0);  // an unread array is Empty
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(13, f.number);
  }
}

TEST(ValueText, UpperCaseIsUnicodeAware) {
  EXPECT_EQ("MACHINE1", UpperCase("machine1"));
  EXPECT_EQ("ÜBERSCHRIFT", UpperCase("überschrift"));
  EXPECT_EQ("ÉTÉ", UpperCase("été"));
  EXPECT_EQ(std::string("A\xff"), UpperCase(std::string("a\xff")));  // invalid bytes pass through
}

}  // namespace
}  // namespace pressidor
