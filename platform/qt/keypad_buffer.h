#pragma once
// The number being typed on the keypad, without any widget: the keys edit a text, and the text is a
// number or not yet one ("", "-", "12.").

#include <optional>
#include <string>

#include "platform/value.h"

namespace pressidor::qt {

// Sign is the keypad's ± key: it changes the sign of what is shown. Minus is the keyboard's "-": typed on the
// start value or on nothing it begins a negative number ("-" then "50" gives -50); later it acts as ±.
enum class PadKey { Digit, Point, Sign, Minus, Backspace, Clear };

class KeypadBuffer {
 public:
  static constexpr std::size_t kMaxDigits = 9;  // digits in all, so every number fits a 32-bit integer

  // Starts over on a value: it is shown, and the first digit or point typed replaces it.
  void Start(const std::string& text);
  // Applies one key; false when the key is refused (a second point, too many digits) and nothing changed.
  bool Press(PadKey key, char digit = 0);

  const std::string& Text() const { return text_; }
  // The number the text stands for; nullopt while it is none ("", "-", ".").
  std::optional<double> Number() const;

 private:
  std::string text_;
  bool fresh_ = false;  // the text is the value the entry started on
};

// A number as the field and the keypad show it: whole numbers without a point, others with at most
// three decimals and no trailing zeros ("250", "-5", "2.5").
std::string FormatNumber(double d);
// A value as the field and the remarks beside it write it: a number so, a text as it stands, anything else in its
// debug form.
std::string ValueText(const Value& v);
// A number text as the setpoint field's bounds come: leading and trailing blanks allowed, "." as the point;
// nullopt for anything else, an empty text included.
std::optional<double> ParseNumberText(const std::string& text);
// The value the keypad gives a field: a 16-bit or 32-bit integer for a whole number that fits, else a double.
Value NumberValue(double d);

}  // namespace pressidor::qt
