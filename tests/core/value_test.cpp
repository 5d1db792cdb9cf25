/*
 * Pins down how a Value turns into numbers, truth values and text, and with which error number a
 * conversion fails. Tables of inputs run through one checker, which calls the conversion and
 * compares either its result or the number of the Failure it throws. Further tests cover number
 * formatting, array indexing and upper-casing. One test switches the process to a locale with a
 * decimal comma and expects number texts to keep their point.
 */
#include "platform/value.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>

#include "tests/support/decimal_comma.h"

namespace pressidor {
namespace {

// Either the converted result or the error number the conversion fails with.
template <class T>
struct Expect {
  // Set by Ok and left empty by Err; Check decides by it which outcome a row wants.
  std::optional<T> result;
  int error = 0;
};
// T is deduced from the argument, so a literal 0 would give Expect<int>; the integer tables
// therefore name the type, while Ok(false) and Ok(12.5) need not.
template <class T>
Expect<T> Ok(T v) {
  return {v, 0};
}
template <class T>
Expect<T> Err(ErrorNumber n) {
  return {std::nullopt, static_cast<int>(n)};
}

// T comes from both the expectation and the function pointer, so a row whose expected type differs
// from the conversion's return type does not compile.
template <class T>
void Check(const char* what, const Value& in, const Expect<T>& want, T (*convert)(const Value&)) {
  SCOPED_TRACE(std::string(what) + " of " + in.Debug());
  try {
    const T got = convert(in);
    // On a missing failure this leaves Check before the empty optional is read below. It returns
    // from Check only, so the caller's loop goes on with the next row.
    ASSERT_TRUE(want.result.has_value()) << "expected error " << want.error << ", got a result";
    EXPECT_EQ(*want.result, got);
  } catch (const Failure& f) {
    EXPECT_FALSE(want.result.has_value()) << "unexpected failure " << f.number << " " << f.description;
    // If a result was expected, error is 0, so this reports the number mismatch as well.
    EXPECT_EQ(want.error, f.number);
  }
}

TEST(ValueConversion, ToInt16) {
  // Rounding comes before the range check, and halves go to the even neighbour. So -32768.5
  // becomes -32768 and fits, while 32767.5 becomes 32768 and overflows. Text follows the same path
  // once parsed: "2.5" gives 2, and "40000" overflows instead of being a type mismatch.
  const struct {
    const char* name;
    Value in;
    Expect<std::int16_t> want;
  } rows[] = {
      {"EmptyIsZero", Value(), Ok<std::int16_t>(0)},
      {"NullFails", Value::Null(), Err<std::int16_t>(ErrorNumber::InvalidUseOfNull)},
      {"True", Value::Boolean(true), Ok<std::int16_t>(-1)},
      {"False", Value::Boolean(false), Ok<std::int16_t>(0)},
      {"Byte", Value::Byte(255), Ok<std::int16_t>(255)},
      {"LongAtTheTop", Value::Long(32767), Ok<std::int16_t>(32767)},
      {"LongAboveOverflows", Value::Long(32768), Err<std::int16_t>(ErrorNumber::Overflow)},
      {"LongAtTheBottom", Value::Long(-32768), Ok<std::int16_t>(-32768)},
      {"HalfBelowRoundsToEven", Value::Double(-32768.5), Ok<std::int16_t>(-32768)},  // halves to even
      {"DoubleBelowOverflows", Value::Double(-32769), Err<std::int16_t>(ErrorNumber::Overflow)},
      {"HalfAboveOverflows", Value::Double(32767.5), Err<std::int16_t>(ErrorNumber::Overflow)},
      {"HalfRoundsDown", Value::Double(2.5), Ok<std::int16_t>(2)},
      {"HalfRoundsUp", Value::Double(3.5), Ok<std::int16_t>(4)},
      {"NegativeHalfRoundsToEven", Value::Double(-2.5), Ok<std::int16_t>(-2)},
      {"JustAboveHalfRoundsUp", Value::Double(2.5000001), Ok<std::int16_t>(3)},
      {"SingleHalfRoundsToZero", Value::Single(0.5f), Ok<std::int16_t>(0)},
      {"SingleHalfRoundsToTwo", Value::Single(1.5f), Ok<std::int16_t>(2)},
      {"NotANumberOverflows", Value::Double(std::nan("")), Err<std::int16_t>(ErrorNumber::Overflow)},
      {"Text", Value::String("12"), Ok<std::int16_t>(12)},
      {"TextWithBlanks", Value::String(" -3 "), Ok<std::int16_t>(-3)},
      {"TextFraction", Value::String("2.5"), Ok<std::int16_t>(2)},
      {"TextExponent", Value::String("1e3"), Ok<std::int16_t>(1000)},
      {"TextNoNumber", Value::String("abc"), Err<std::int16_t>(ErrorNumber::TypeMismatch)},
      {"EmptyText", Value::String(""), Err<std::int16_t>(ErrorNumber::TypeMismatch)},
      {"TextTrailingLetters", Value::String("12abc"), Err<std::int16_t>(ErrorNumber::TypeMismatch)},
      {"TextTooLarge", Value::String("40000"), Err<std::int16_t>(ErrorNumber::Overflow)},
      {"ArrayFails", Value::Array({Value::Integer(1)}), Err<std::int16_t>(ErrorNumber::TypeMismatch)},
      {"BytesFail", Value::Bytes({1, 2}), Err<std::int16_t>(ErrorNumber::TypeMismatch)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Check("ToInt16", r.in, r.want, &ToInt16);
  }
}

TEST(ValueConversion, ToByte) {
  // The range is 0 to 255 after rounding: -0.5 rounds to zero and passes, while -1 overflows.
  const struct {
    const char* name;
    Value in;
    Expect<std::uint8_t> want;
  } rows[] = {
      {"EmptyIsZero", Value(), Ok<std::uint8_t>(0)},
      {"Highest", Value::Integer(255), Ok<std::uint8_t>(255)},
      {"AboveOverflows", Value::Integer(256), Err<std::uint8_t>(ErrorNumber::Overflow)},
      {"NegativeOverflows", Value::Integer(-1), Err<std::uint8_t>(ErrorNumber::Overflow)},
      {"NegativeHalfRoundsToZero", Value::Double(-0.5), Ok<std::uint8_t>(0)},
      {"HalfRoundsToEven", Value::Double(4.5), Ok<std::uint8_t>(4)},
      {"Text", Value::String("7"), Ok<std::uint8_t>(7)},
      {"NullFails", Value::Null(), Err<std::uint8_t>(ErrorNumber::InvalidUseOfNull)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Check("ToByte", r.in, r.want, &ToByte);
  }
}

TEST(ValueConversion, ToBool) {
  // Numbers are tested against zero without rounding: -0.1 is true, although rounding would make
  // it 0. Text may be True or False in any case, or a number; "yes" is neither and fails.
  const struct {
    const char* name;
    Value in;
    Expect<bool> want;
  } rows[] = {
      {"EmptyIsFalse", Value(), Ok(false)},
      {"NullFails", Value::Null(), Err<bool>(ErrorNumber::InvalidUseOfNull)},
      {"ZeroIsFalse", Value::Integer(0), Ok(false)},
      {"NonZeroIsTrue", Value::Integer(7), Ok(true)},
      {"NegativeFractionIsTrue", Value::Double(-0.1), Ok(true)},
      {"Boolean", Value::Boolean(true), Ok(true)},
      {"TrueText", Value::String("True"), Ok(true)},
      {"TrueTextAnyCase", Value::String("tRUE"), Ok(true)},
      {"FalseText", Value::String("FALSE"), Ok(false)},
      {"OneText", Value::String("1"), Ok(true)},
      {"ZeroText", Value::String("0"), Ok(false)},
      {"MinusOneText", Value::String("-1"), Ok(true)},
      {"OtherTextFails", Value::String("yes"), Err<bool>(ErrorNumber::TypeMismatch)},
      {"EmptyTextFails", Value::String(""), Err<bool>(ErrorNumber::TypeMismatch)},
      {"ArrayFails", Value::Array({}), Err<bool>(ErrorNumber::TypeMismatch)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Check("ToBool", r.in, r.want, &ToBool);
  }
}

TEST(ValueConversion, ToStr) {
  // Empty gives an empty text, but Null fails. A Single is written with the shortest digits that
  // identify the float: 0.1f gives "0.1", where widening it to double first would give
  // 0.10000000149011612.
  const struct {
    const char* name;
    Value in;
    Expect<std::string> want;
  } rows[] = {
      {"EmptyIsEmpty", Value(), Ok<std::string>("")},
      {"NullFails", Value::Null(), Err<std::string>(ErrorNumber::InvalidUseOfNull)},
      {"True", Value::Boolean(true), Ok<std::string>("True")},
      {"False", Value::Boolean(false), Ok<std::string>("False")},
      {"Integer", Value::Integer(-3), Ok<std::string>("-3")},
      {"Long", Value::Long(123456), Ok<std::string>("123456")},
      {"Double", Value::Double(2.5), Ok<std::string>("2.5")},
      {"DoubleShortest", Value::Double(0.1), Ok<std::string>("0.1")},
      {"SingleShortest", Value::Single(0.1f), Ok<std::string>("0.1")},
      {"LargeDoubleInScientific", Value::Double(1e20), Ok<std::string>("1E+20")},
      {"Text", Value::String("A"), Ok<std::string>("A")},
      {"ArrayFails", Value::Array({}), Err<std::string>(ErrorNumber::TypeMismatch)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Check("ToStr", r.in, r.want, &ToStr);
  }
}

TEST(ValueConversion, ToDoubleAndSingle) {
  Check("ToDouble", Value::String(" 12.5 "), Ok(12.5), &ToDouble);
  Check("ToDouble", Value(), Ok(0.0), &ToDouble);
  // True counts as -1 here too, as it does in ToInt16.
  Check("ToDouble", Value::Boolean(true), Ok(-1.0), &ToDouble);
  Check("ToDouble", Value::Null(), Err<double>(ErrorNumber::InvalidUseOfNull), &ToDouble);
  // A number beyond the double range is an overflow, not infinity; the "." below has no digit and
  // so is no number at all.
  Check("ToDouble", Value::String("1e999"), Err<double>(ErrorNumber::Overflow), &ToDouble);
  Check("ToDouble", Value::String("."), Err<double>(ErrorNumber::TypeMismatch), &ToDouble);
  // 1e39 fits a double but exceeds the largest float, about 3.4e38, so the narrowing must fail
  // rather than yield infinity.
  Check("ToSingle", Value::Double(1e39), Err<float>(ErrorNumber::Overflow), &ToSingle);
  Check("ToSingle", Value::Integer(5), Ok(5.0f), &ToSingle);
}

TEST(ValueText, DecimalAndNumberText) {
  EXPECT_EQ("7", DecimalText(7));
  EXPECT_EQ("-3", DecimalText(-3));
  EXPECT_EQ("12", DecimalText(12));
  // NumberText puts a blank where the minus would stand, for zero too, so 1000 gives " 1000" and
  // -100 gives "-100". DecimalText above adds no blank.
  const struct {
    const char* name;
    double in;
    const char* want;
  } rows[] = {{"Whole", 1000, " 1000"},
              {"Zero", 0, " 0"},
              {"Negative", -100, "-100"},
              {"Fraction", 2.5, " 2.5"},
              {"NegativeFraction", -0.25, "-0.25"},
              {"TwoDecimals", 950.75, " 950.75"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.want, NumberText(r.in));
  }
}

TEST(ValueArray, IndexingFailsTheClassicWay) {
  Value a = Value::Array({Value::Integer(1), Value::Integer(2)});
  EXPECT_EQ(Value::Integer(2), a.At(1));
  // At gives access to the element itself, and an element may change its kind: an Integer becomes
  // a String here.
  a.At(0) = Value::String("x");
  EXPECT_EQ(Value::String("x"), a.At(0));
  // Indexes start at 0, so 2 is the first one past the end of two elements. That gives error 9,
  // while indexing something that is no array gives 13 below.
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

// Qt sets the process's locale to the user's, whose decimal point may be a comma (German): the texts the page
// makes and reads of numbers keep the point.
TEST(ValueText, NumbersKeepTheirPointInALocaleWithADecimalComma) {
  const testing_support::DecimalComma german;
  // Without the locale the asserts below would stop the test for a reason that has nothing to do
  // with the conversions.
  if (!german.Made()) GTEST_SKIP() << "no German locale can be made here (Debian: locales)";
  ASSERT_NE(::setlocale(LC_NUMERIC, german.kLocale), nullptr);
  // Proves that the comma is in force; otherwise the expectations below would hold without testing
  // anything.
  ASSERT_STREQ(::localeconv()->decimal_point, ",");

  EXPECT_EQ(NumberText(2.5), " 2.5");
  EXPECT_EQ(NumberText(-0.25), "-0.25");
  EXPECT_EQ(NumberText(1e20), " 1E+20");
  EXPECT_EQ(ToStr(Value::Single(0.5f)), "0.5");
  EXPECT_EQ(ToDouble(Value::String("2.5")), 2.5);
  // Blanks on both sides are ignored and the exponent may be a capital E: -1.25 times 100 is -125.
  EXPECT_EQ(ToDouble(Value::String(" -1.25E2 ")), -125);
  try {
    // A parser that followed the locale would accept this as 2.5.
    ToDouble(Value::String("2,5"));
    FAIL() << "a comma is no decimal point of a number text";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, static_cast<int>(ErrorNumber::TypeMismatch));
  }
}

TEST(ValueText, UpperCaseIsUnicodeAware) {
  EXPECT_EQ("MACHINE1", UpperCase("machine1"));
  EXPECT_EQ("ÜBERSCHRIFT", UpperCase("überschrift"));
  EXPECT_EQ("ÉTÉ", UpperCase("été"));
  // The byte 0xff occurs in no valid UTF-8 text; it is kept as it is, and the letter before it is
  // still raised.
  EXPECT_EQ(std::string("A\xff"), UpperCase(std::string("a\xff")));  // invalid bytes pass through
}

// UpperCaseEquals(text, upper) must answer exactly as UpperCase(text) == upper. Only the first
// argument is raised, so "abc" against "abc" is false: it compares "ABC" with "abc". Lengths alone
// cannot rule out a match, since the two-byte dotless i becomes the single byte "I".
TEST(ValueText, UpperCaseEqualsAsUpperCaseWould) {
  struct Case {
    const char* name;
    std::string text, upper;
    bool equal;
  } cases[] = {
      {"ascii in any case", "Ch1.a_T_pressidor<.ma_druk_soll>", "CH1.A_T_PRESSIDOR<.MA_DRUK_SOLL>", true},
      {"another name", "Ch1.a_T_pressidor<.ma_druk_soll>", "CH1.B_T_PRESSIDOR<.MB_DRUK_SOLL>", false},
      {"a prefix only", "ch1.a", "CH1.AB", false},
      {"upper case not given upper", "abc", "abc", false},
      {"umlauts", "überdruck", "ÜBERDRUCK", true},
      {"umlaut against its base letter", "überdruck", "UBERDRUCK", false},
      {"a letter whose upper case is ascii", "\xc4\xb1", "I", true},  // dotless i
      {"invalid bytes pass through", std::string("a\xff"), std::string("A\xff"), true},
      {"both empty", "", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpperCaseEquals(c.text, c.upper), c.equal) << c.name;
    // Holds each row's expectation against the plain definition, so the two functions cannot drift
    // apart on these cases.
    EXPECT_EQ(UpperCase(c.text) == c.upper, c.equal) << c.name;
  }
}

}  // namespace
}  // namespace pressidor
