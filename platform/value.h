#pragma once
// The one value type for what HMI variables, children and the preset database
// deliver, with the classic conversions. Every conversion either gives its
// result or throws a Failure (overflow 6, type mismatch 13, invalid use of
// Null 94); array access fails with 13 on a non-array and 9 out of bounds.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/failure.h"

namespace pressidor {

// The deepest nesting of arrays a value taken in from outside may have (a variables file, a message, a
// scenario); deeper ones are refused where they are read.
inline constexpr int kMaxArrayNesting = 16;

class Value {
 public:
  enum class Kind { Empty, Null, Boolean, Byte, Integer, Long, Single, Double, String, Array, Bytes };

  Value() = default;  // Empty
  static Value Null();
  static Value Boolean(bool b);
  static Value Byte(std::uint8_t b);
  static Value Integer(std::int16_t i);
  static Value Long(std::int32_t l);
  static Value Single(float f);
  static Value Double(double d);
  static Value String(std::string s);
  static Value Array(std::vector<Value> elements);
  static Value Bytes(std::vector<std::uint8_t> bytes);

  Kind kind() const { return kind_; }
  bool IsEmpty() const { return kind_ == Kind::Empty; }
  bool IsNull() const { return kind_ == Kind::Null; }
  bool IsArray() const { return kind_ == Kind::Array; }
  bool IsNumeric() const;  // Boolean, Byte, Integer, Long, Single, Double

  // Element i of an array value; fails 13 when this is no array, 9 when i is out of bounds.
  const Value& At(std::int64_t i) const;
  Value& At(std::int64_t i);
  const std::vector<Value>& Elements() const;          // fails 13 when no array
  const std::vector<std::uint8_t>& ByteArray() const;  // fails 13 when no byte array

  // Raw access without conversion; meaningful only for the matching kind.
  double RawNumber() const { return number_; }
  const std::string& RawString() const { return text_; }

  bool operator==(const Value& other) const;

  // Human-readable form for logs and tests, never fails ("Empty", "Null", "{1, 2}", "\"A\"").
  std::string Debug() const;

 private:
  explicit Value(Kind kind, double number = 0) : kind_(kind), number_(number) {}

  Kind kind_ = Kind::Empty;
  double number_ = 0;  // every numeric kind, booleans as 0 / -1
  std::string text_;
  std::vector<Value> elements_;
  std::vector<std::uint8_t> bytes_;
};

// Writes the Debug form; also what test frameworks print.
std::ostream& operator<<(std::ostream& os, const Value& v);

// Conversions with the classic rules. Numbers round to nearest, halves to even.
std::int16_t ToInt16(const Value& v);
std::int32_t ToInt32(const Value& v);
std::uint8_t ToByte(const Value& v);
bool ToBool(const Value& v);
double ToDouble(const Value& v);
float ToSingle(const Value& v);
std::string ToStr(const Value& v);

// Rounding of a double into a 16-bit integer with the same rules; fails 6 outside the range.
std::int16_t RoundToInt16(double d);
std::int32_t RoundToInt32(double d);

// The decimal text of a whole number without blanks: "7", "-3", "12". Every number that becomes part of a
// variable name, INI section or key, text key or file name is written so.
std::string DecimalText(std::int64_t n);

// The text form of a bound handed to a setpoint field: decimal point ".", one
// leading blank for a value that is not negative (" 1000", "-100", " 2.5").
std::string NumberText(double d);

// Upper case of the whole string by the locale-aware Unicode rules (UTF-8 in, UTF-8 out).
std::string UpperCase(const std::string& s);
// Whether UpperCase(text) is upper; plain ASCII text is compared in place, without building its upper case.
bool UpperCaseEquals(const std::string& text, const std::string& upper);

}  // namespace pressidor
