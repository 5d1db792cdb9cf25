/*
 * Keeps the typed number as text and turns it to and from a double or a Value. Start sets the text
 * and marks it fresh; Press then edits it key by key, and while it is fresh a digit or a point
 * replaces it. Number reads the text back through ParseNumberText, which like FormatNumber uses a
 * point in any locale.
 */
#include "platform/qt/keypad_buffer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace pressidor::qt {

void KeypadBuffer::Start(const std::string& text) {
  text_ = text;
  fresh_ = true;
}

bool KeypadBuffer::Press(PadKey key, char digit) {
  // The mark is cleared up front, since an edit makes the text the operator's own; Sign puts it
  // back.
  const bool fresh = fresh_;
  fresh_ = false;
  const bool negative = !text_.empty() && text_[0] == '-';
  switch (key) {
    case PadKey::Digit: {
      if (digit < '0' || digit > '9') return false;
      // A fresh text gives way to the digit but keeps its minus: a start of "-12.5" and then 7
      // gives "-7".
      std::string base = fresh ? std::string(negative ? "-" : "") : text_;
      const auto digits = std::count_if(base.begin(), base.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (static_cast<std::size_t>(digits) >= kMaxDigits) {
        fresh_ = fresh;
        return false;
      }
      // "0" followed by a digit becomes that digit, not "07".
      if (base == "0" || base == "-0") base.pop_back();
      text_ = base + digit;
      return true;
    }
    case PadKey::Point: {
      std::string base = fresh ? std::string(negative ? "-" : "") : text_;
      if (base.find('.') != std::string::npos) {
        fresh_ = fresh;
        return false;
      }
      // The point gets a zero before it, and that zero stays when digits follow: "-", point, 5
      // gives "-0.5".
      if (base.empty() || base == "-") base += '0';
      text_ = base + '.';
      return true;
    }
    case PadKey::Minus:
      if (fresh || text_.empty()) {
        text_ = "-";
        return true;
      }
      text_ = negative ? text_.substr(1) : "-" + text_;
      return true;
    case PadKey::Sign:
      // The sign applies to what is shown, the value the entry started on included.
      fresh_ = fresh;
      text_ = negative ? text_.substr(1) : "-" + text_;
      return true;
    case PadKey::Backspace:
      if (text_.empty()) return false;
      if (fresh) {
        text_.clear();
        return true;
      }
      text_.pop_back();
      return true;
    case PadKey::Clear:
      if (text_.empty()) return false;
      text_.clear();
      return true;
  }
  return false;
}

std::optional<double> KeypadBuffer::Number() const { return ParseNumberText(text_); }

std::string FormatNumber(double d) {
  if (std::isnan(d)) return "";
  // to_chars writes a point in any locale; printf takes the process's, which Qt sets to the user's (German: a comma).
  char buf[400];  // the longest a double takes with three decimals
  if (d == std::floor(d) && std::fabs(d) < 1e15)
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, d == 0 ? 0.0 : d, std::chars_format::fixed, 0).ptr);
  // Three decimals are written first, so stripping zeros stops at the point and spares those of
  // the whole part: 99.9999 becomes "100.000", then "100". -0.0004 becomes "-0.000", then "-0",
  // then "0".
  std::string s(buf, std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 3).ptr);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string ValueText(const Value& v) {
  if (v.IsNumeric()) return FormatNumber(v.RawNumber());
  if (v.kind() == Value::Kind::String) return v.RawString();
  return v.Debug();
}

std::optional<double> ParseNumberText(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  std::size_t last = text.find_last_not_of(' ');
  const char* b = text.data() + first;
  const char* e = text.data() + last + 1;
  // from_chars takes no '+'; a trailing point ("12.") counts as the whole number.
  double value = 0;
  auto [end, ec] = std::from_chars(b, e, value, std::chars_format::fixed);
  // The whole text must be used up, so "12x" and "1e3" (the fixed format has no exponent) are
  // refused; from_chars also reads "inf" and "nan", which the last test drops.
  if (ec != std::errc() || end != e || !std::isfinite(value)) return std::nullopt;
  return value;
}

Value NumberValue(double d) {
  // The range is tested before each cast, as casting a double that does not fit is undefined:
  // 32767 becomes Integer, 32768 Long, 3000000000 Double.
  if (d == std::floor(d)) {
    if (d >= -32768 && d <= 32767) return Value::Integer(static_cast<std::int16_t>(d));
    if (d >= -2147483648.0 && d <= 2147483647.0) return Value::Long(static_cast<std::int32_t>(d));
  }
  return Value::Double(d);
}

}  // namespace pressidor::qt
