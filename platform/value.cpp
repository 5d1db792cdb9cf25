/*
 * Implements a value that carries its kind, and the conversions between kinds. The number kinds
 * share one number field, so the numeric conversions first reduce a value to a double with
 * NumberOf and then round or range-check it for the target type. Text comes in through ParseNumber
 * and goes out through FormatSignificant, both independent of the process's locale. A conversion
 * that cannot be made throws a standard error instead of returning a substitute. The last part
 * upper-cases and compares UTF-8 text, with a short path for pure ASCII.
 */
#include "platform/value.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <limits>
#include <locale>
#include <ostream>

namespace pressidor {

const char* StandardDescription(ErrorNumber n) {
  switch (n) {
    case ErrorNumber::InvalidProcedureCall: return "Invalid procedure call or argument";
    case ErrorNumber::Overflow: return "Overflow";
    case ErrorNumber::OutOfMemory: return "Out of memory";
    case ErrorNumber::SubscriptOutOfRange: return "Subscript out of range";
    case ErrorNumber::DivisionByZero: return "Division by zero";
    case ErrorNumber::TypeMismatch: return "Type mismatch";
    case ErrorNumber::FileNotFound: return "File not found";
    case ErrorNumber::FileAlreadyOpen: return "File already open";
    case ErrorNumber::BadFileName: return "Bad file name or number";
    case ErrorNumber::InputPastEndOfFile: return "Input past end of file";
    case ErrorNumber::DeviceIoError: return "Device I/O error";
    case ErrorNumber::PermissionDenied: return "Permission denied";
    case ErrorNumber::PathFileAccessError: return "Path/File access error";
    case ErrorNumber::PathNotFound: return "Path not found";
    case ErrorNumber::InvalidUseOfNull: return "Invalid use of Null";
    case ErrorNumber::InvalidPropertyValue: return "Invalid property value";
    case ErrorNumber::InvalidPicture: return "Invalid picture";
    case ErrorNumber::ObjectRequired: return "Object required";
    case ErrorNumber::ObjectDoesntSupportProperty: return "Object doesn't support this property or method";
    case ErrorNumber::AutomationError: return "Automation error";
    case ErrorNumber::InternalError: return "Internal error";
    case ErrorNumber::NotAvailable: return "Not available";
    case ErrorNumber::WriteConflict: return "The data has been changed by another writer";
    case ErrorNumber::WriteNotConfirmed: return "The write was not confirmed";
  }
  // Reached by a number that is none of the named ones, which a cast can put into the enum.
  return "Application-defined or object-defined error";
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Parses a number text the classic way: blanks around, optional sign, digits
// with one ".", optional exponent. Fails 13 for anything else, 6 beyond double.
double ParseNumber(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  const std::string t = s.substr(b, e - b);
  if (t.empty()) FailStandard(ErrorNumber::TypeMismatch);
  std::size_t i = 0;
  if (t[i] == '+' || t[i] == '-') ++i;
  // Set by a digit on either side of the point, so "5." and ".5" pass while "." and "+" fail.
  bool digits = false;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, digits = true;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, digits = true;
  }
  if (!digits) FailStandard(ErrorNumber::TypeMismatch);
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    bool exp = false;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, exp = true;
    // An exponent letter needs digits behind it: "1e5" passes, "1e" and "1e+" fail.
    if (!exp) FailStandard(ErrorNumber::TypeMismatch);
  }
  // The whole text must be used up, so "1,5" and "12 3" fail. This also keeps strtod from seeing
  // forms it would accept itself, such as "0x10", "inf" or "nan".
  if (i != t.size()) FailStandard(ErrorNumber::TypeMismatch);
  // strtod takes the decimal point of the process's locale, which Qt sets to the user's (a comma in German):
  // the number text's is the C locale's.
  static const locale_t c_numbers = newlocale(LC_NUMERIC_MASK, "C", nullptr);
  errno = 0;
  const double d = strtod_l(t.c_str(), nullptr, c_numbers);
  // ERANGE is reported for underflow as well, so infinity is tested too: "1e400" fails with
  // Overflow, while "1e-400" simply becomes 0.
  if (errno == ERANGE && std::isinf(d)) FailStandard(ErrorNumber::Overflow);
  return d;
}

// The number a value stands for, before range checks.
double NumberOf(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Empty: return 0;
    // This case relies on FailStandard not returning; otherwise Null would run on into the text
    // case.
    case Value::Kind::Null: FailStandard(ErrorNumber::InvalidUseOfNull);
    case Value::Kind::String: return ParseNumber(v.RawString());
    case Value::Kind::Array:
    case Value::Kind::Bytes: FailStandard(ErrorNumber::TypeMismatch);
    default: return v.RawNumber();
  }
}

double RoundHalfEven(double d) { return std::nearbyint(d); }  // default rounding mode is to nearest even

std::string FormatSignificant(double d, int digits) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d < 0 ? "-Inf" : "Inf";
  // As printf's %.*g writes it in the C locale, whatever locale the process has, and without printf's cost.
  char buf[64];
  // to_chars writes no terminating zero, hence the pointer pair. With the 7 or 15 digits used here
  // the longest text is far below 64 characters, so its error code needs no check. At 15 digits
  // 0.1 + 0.2 gives "0.3", and 1e15 already takes the exponent form "1E+15".
  std::string s(buf, std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, digits).ptr);
  // %g writes "1e+20"; the classic form is "1E+20".
  for (char& c : s)
    if (c == 'e') c = 'E';
  // A negative zero must not show its sign.
  if (s == "-0") s = "0";
  return s;
}

}  // namespace

Value Value::Null() { return Value(Kind::Null); }
// True is -1, so converting it to a whole number gives -1, not 1; ToByte therefore fails on it
// with Overflow.
Value Value::Boolean(bool b) { return Value(Kind::Boolean, b ? -1 : 0); }
Value Value::Byte(std::uint8_t b) { return Value(Kind::Byte, b); }
Value Value::Integer(std::int16_t i) { return Value(Kind::Integer, i); }
Value Value::Long(std::int32_t l) { return Value(Kind::Long, l); }
// Widening a float is exact, so ToSingle gives the same value back.
Value Value::Single(float f) { return Value(Kind::Single, f); }
Value Value::Double(double d) { return Value(Kind::Double, d); }
Value Value::String(std::string s) {
  Value v(Kind::String);
  v.text_ = std::move(s);
  return v;
}
Value Value::Array(std::vector<Value> e) {
  Value v(Kind::Array);
  v.elements_ = std::move(e);
  return v;
}
Value Value::Bytes(std::vector<std::uint8_t> b) {
  Value v(Kind::Bytes);
  v.bytes_ = std::move(b);
  return v;
}

bool Value::IsNumeric() const {
  switch (kind_) {
    case Kind::Boolean:
    case Kind::Byte:
    case Kind::Integer:
    case Kind::Long:
    case Kind::Single:
    case Kind::Double: return true;
    default: return false;
  }
}

const Value& Value::At(std::int64_t i) const {
  if (kind_ != Kind::Array) FailStandard(ErrorNumber::TypeMismatch);
  if (i < 0 || i >= static_cast<std::int64_t>(elements_.size())) FailStandard(ErrorNumber::SubscriptOutOfRange);
  return elements_[static_cast<std::size_t>(i)];
}

// Casting the const away is allowed because this overload is only chosen for an object that is not
// const; the checks stay in one place.
Value& Value::At(std::int64_t i) { return const_cast<Value&>(static_cast<const Value&>(*this).At(i)); }

const std::vector<Value>& Value::Elements() const {
  if (kind_ != Kind::Array) FailStandard(ErrorNumber::TypeMismatch);
  return elements_;
}

const std::vector<std::uint8_t>& Value::ByteArray() const {
  if (kind_ != Kind::Bytes) FailStandard(ErrorNumber::TypeMismatch);
  return bytes_;
}

// Kinds are compared first, so Long 1 and Double 1 differ, as do Empty and Null. Two Nulls are
// equal, unlike in SQL, and a NaN is unequal even to itself.
bool Value::operator==(const Value& o) const {
  if (kind_ != o.kind_) return false;
  switch (kind_) {
    case Kind::Empty:
    case Kind::Null: return true;
    case Kind::String: return text_ == o.text_;
    case Kind::Array: return elements_ == o.elements_;
    case Kind::Bytes: return bytes_ == o.bytes_;
    default: return number_ == o.number_;
  }
}

// Unlike ToStr, this has a text for Null, arrays and bytes instead of failing. Quotes tell the
// String "1" from the number 1.
std::string Value::Debug() const {
  switch (kind_) {
    case Kind::Empty: return "Empty";
    case Kind::Null: return "Null";
    case Kind::Boolean: return number_ != 0 ? "True" : "False";
    case Kind::String: return "\"" + text_ + "\"";
    case Kind::Array: {
      std::string s = "{";
      // Elements are written by the same method, so nested arrays nest their braces: {1, "a",
      // {Null}}.
      for (std::size_t i = 0; i < elements_.size(); ++i) s += (i ? ", " : "") + elements_[i].Debug();
      return s + "}";
    }
    case Kind::Bytes: return "<" + std::to_string(bytes_.size()) + " bytes>";
    // A float carries about 7 digits; at 15 digits 0.1 as a Single would show as
    // 0.100000001490116.
    case Kind::Single: return FormatSignificant(number_, 7);
    default: return FormatSignificant(number_, 15);
  }
}

std::ostream& operator<<(std::ostream& os, const Value& v) { return os << v.Debug(); }

namespace {

// Rounded half to even into the whole-number type; fails 6 for NaN and beyond the type's range.
template <class Whole>
Whole RoundTo(double d) {
  // Tested apart because comparisons with NaN are false: it would slip through the range check
  // into a cast with undefined behaviour.
  if (std::isnan(d)) FailStandard(ErrorNumber::Overflow);
  // Rounding comes before the range check: 2.5 gives 2 and 3.5 gives 4, 32767.4 still fits an
  // Int16, and 32767.5 becomes 32768 and overflows.
  const double r = RoundHalfEven(d);
  // A double holds these bounds exactly for types of up to 32 bits. The highest 64-bit value would
  // be rounded up, and the check would let one value too many through.
  constexpr double lowest = std::numeric_limits<Whole>::min(), highest = std::numeric_limits<Whole>::max();
  if (r < lowest || r > highest) FailStandard(ErrorNumber::Overflow);
  return static_cast<Whole>(r);
}

}  // namespace

std::int16_t RoundToInt16(double d) { return RoundTo<std::int16_t>(d); }
std::int32_t RoundToInt32(double d) { return RoundTo<std::int32_t>(d); }

std::int16_t ToInt16(const Value& v) { return RoundToInt16(NumberOf(v)); }
std::int32_t ToInt32(const Value& v) { return RoundToInt32(NumberOf(v)); }
std::uint8_t ToByte(const Value& v) { return RoundTo<std::uint8_t>(NumberOf(v)); }

bool ToBool(const Value& v) {
  // Text may be a word or a number: " TRUE " and "-3" are true, "0.0" is false, and "yes" or an
  // empty text fails with TypeMismatch.
  if (v.kind() == Value::Kind::String) {
    std::string t = v.RawString();
    std::size_t b = 0, e = t.size();
    while (b < e && IsBlank(t[b])) ++b;
    while (e > b && IsBlank(t[e - 1])) --e;
    t = t.substr(b, e - b);
    std::string lower;
    for (char c : t) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true") return true;
    if (lower == "false") return false;
    return ParseNumber(t) != 0;
  }
  // Nothing is rounded here, so 0.4 is true although ToInt32 makes it 0.
  return NumberOf(v) != 0;
}

double ToDouble(const Value& v) { return NumberOf(v); }

float ToSingle(const Value& v) {
  const double d = NumberOf(v);
  // Only finite numbers can overflow: 1e39 fails, while infinity and NaN pass into the float as
  // they are.
  if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) FailStandard(ErrorNumber::Overflow);
  return static_cast<float>(d);
}

std::string ToStr(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Empty: return "";
    case Value::Kind::Null: FailStandard(ErrorNumber::InvalidUseOfNull);
    case Value::Kind::Boolean: return v.RawNumber() != 0 ? "True" : "False";
    case Value::Kind::String: return v.RawString();
    case Value::Kind::Array:
    case Value::Kind::Bytes: FailStandard(ErrorNumber::TypeMismatch);
    case Value::Kind::Single: return FormatSignificant(v.RawNumber(), 7);
    // The whole-number kinds have at most 10 digits, so they are written in full and never with an
    // exponent.
    default: return FormatSignificant(v.RawNumber(), 15);
  }
}

// Writes all digits of a 64-bit number: 1234567890123456 stays as it is, where 15 significant
// digits would give "1.23456789012346E+15".
std::string DecimalText(std::int64_t n) { return std::to_string(n); }

std::string NumberText(double d) {
  const std::string s = FormatSignificant(d, 15);
  // A blank stands where the minus sign would: 5 gives " 5" and -5 gives "-5". Negative zero
  // counts as not below zero and gives " 0".
  return (d >= 0 || std::isnan(d)) ? " " + s : s;
}

namespace {

bool IsAscii(const std::string& s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// In ASCII only a to z change, whatever the locale's wide-character table says of the rest.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// The second text must already be in upper case: "ab" equals "AB" but not "ab". ASCII text is
// compared in place, without building a new string.
bool UpperCaseEquals(const std::string& text, const std::string& upper) {
  if (!IsAscii(text)) return UpperCase(text) == upper;
  // Sizes can be compared first only for ASCII, where upper-casing keeps the length.
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (AsciiUpper(text[i]) != upper[i]) return false;
  return true;
}

std::string UpperCase(const std::string& s) {
  if (IsAscii(s)) {
    std::string out = s;
    for (char& c : out) c = AsciiUpper(c);
    return out;
  }
  // Decode UTF-8 by hand so that invalid bytes pass through unchanged.
  static const std::locale utf8 = [] {
    // Made once, on the first text that is not ASCII. A system without this locale gets the
    // classic one instead of a failure.
    try {
      return std::locale("C.UTF-8");
    } catch (...) {
      return std::locale::classic();
    }
  }();
  const auto& ctype = std::use_facet<std::ctype<wchar_t>>(utf8);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the sequence length; 0 marks a byte that cannot start a
    // character.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out += s[i++];
      continue;
    }
    // Collects the payload bits: for C3 BC, 3 from the lead byte and 3C from the next make U+00FC.
    // Its upper case U+00DC is written back as C3 9C.
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (std::size_t k = 1; k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 0x2) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      // Only one byte is passed on, so a good character behind a broken one is still found: C3
      // followed by "a" gives C3 and "A".
      out += s[i++];
      continue;
    }
    // One character becomes exactly one, and it is encoded by its own size, which can differ from
    // the size read: dotless i, U+0131, takes two bytes and its upper case "I" takes one.
    const char32_t up = static_cast<char32_t>(ctype.toupper(static_cast<wchar_t>(cp)));
    if (up < 0x80) {
      out += static_cast<char>(up);
    } else if (up < 0x800) {
      out += static_cast<char>(0xC0 | (up >> 6));
      out += static_cast<char>(0x80 | (up & 0x3F));
    } else if (up < 0x10000) {
      out += static_cast<char>(0xE0 | (up >> 12));
      out += static_cast<char>(0x80 | ((up >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (up & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (up >> 18));
      out += static_cast<char>(0x80 | ((up >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((up >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (up & 0x3F));
    }
    // Advances by the length read, not by the length written.
    i += len;
  }
  return out;
}

}  // namespace pressidor
