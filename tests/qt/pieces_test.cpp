// The small pieces beneath the widgets: colours, twips, keypad editing, marker codes, the scale, the bounds
// rules, number texts.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "platform/qt/bounds_rules.h"
#include "platform/qt/colour.h"
#include "platform/qt/dial_scale.h"
#include "platform/qt/keypad_buffer.h"
#include "platform/qt/lock_reason.h"
#include "platform/qt/marker_code.h"
#include "platform/qt/twips.h"
#include "tests/support/decimal_comma.h"

namespace pressidor::qt {
namespace {

// Checks both directions of the conversion. Greens and greys read the same with red and blue
// swapped; only cases whose outer bytes differ reveal a swap. In 0x123456 red is the low byte
// 0x56, green 0x34 and blue 0x12.
TEST(ColourTest, BgrRedIsTheLowByte) {
  struct Case {
    const char* name;
    Colour bgr;
    QColor rgb;
  } cases[] = {
      {"Red", 0x0000FF, QColor(255, 0, 0)},          {"ServiceGreen", 0x00FF00, QColor(0, 255, 0)},
      {"Blue", 0xFF0000, QColor(0, 0, 255)},         {"FieldGreen", 0x008000, QColor(0, 128, 0)},
      {"PageGrey", 0xC0C0C0, QColor(192, 192, 192)}, {"EachByteItsOwn", 0x123456, QColor(0x56, 0x34, 0x12)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToQColor(c.bgr), c.rgb);
    EXPECT_EQ(FromQColor(c.rgb), c.bgr);
  }
}

// The top byte 0x80 is dropped and the remaining 0x0000FF is read as plain BGR, giving red.
TEST(ColourTest, SystemColourFlagIsIgnored) {
  EXPECT_EQ(ToQColor(static_cast<Colour>(0x800000FFu)), QColor(255, 0, 0));
}

// Pixels are twips divided by the scale: 19200 / 15 = 1280, and with 12 twips per pixel 19200 / 12
// = 1600.
TEST(TwipsTest, PixelsOnAScreenOf96And120Dpi) {
  const TwipsScale s96;  // 15 twips per pixel
  EXPECT_EQ(s96.ToPixelsX(19200), 1280);
  EXPECT_EQ(s96.ToPixelsY(15360), 1024);
  EXPECT_EQ(s96.ToPixelsX(7485), 499);
  EXPECT_FLOAT_EQ(s96.ToTwipsX(1024), 15360);
  const TwipsScale s120{12, 12};
  EXPECT_EQ(s120.ToPixelsX(19200), 1600);
}

TEST(TwipsTest, NeighboursStayFlush) {
  // Feld(2) of the design ends where Feld(1) begins once joined; rounding must not open a gap.
  const TwipsScale s{15, 15};
  // The right edge lies at 120 + 9247.5 = 9367.5 twips, which is 624.5 pixels. Falling between two
  // pixels, it must round the same way here as it does for the left edge of b.
  const QRect a = s.ToPixels(120, 7920, 9247.5f, 135);
  const QRect b = s.ToPixels(9367.5f, 7920, 100, 135);
  // QRect::right() is the last column inside the rectangle, left + width - 1, hence the + 1.
  EXPECT_EQ(a.right() + 1, b.left());
}

// The start value counts as untouched until a key is pressed: the first digit replaces it, and
// backspace clears it whole. The sign key and the typed minus differ on such a value. Sign negates
// what is shown, so "s5" on -40 goes to 40 and then 5, while minus begins a new negative number,
// so "m50" on -40 gives -50. After digits have been typed, minus changes their sign instead.
TEST(KeypadBufferTest, KeySequences) {
  struct Case {
    const char* name;
    const char* start;
    const char* keys;  // digits, '.', 's' the sign key, 'm' a typed minus, 'b' backspace, 'c' clear
    const char* text;
    // Empty when the text is no number yet, as with a lone "-".
    std::optional<double> number;
  } cases[] = {
      {"first digit replaces the value", "500", "2", "2", 2},
      {"digits append after the first", "500", "250", "250", 250},
      {"point first gives 0.", "500", ".5", "0.5", 0.5},
      {"second point is refused", "", "1.2.3", "1.23", 1.23},
      {"leading zero is replaced", "", "007", "7", 7},
      {"sign negates the value shown", "500", "s", "-500", -500},
      {"sign then digits keeps the sign", "500", "s4", "-4", -4},
      {"sign twice gives the value back", "12", "ss", "12", 12},
      {"sign on a negative value shows it positive", "-40", "s5", "5", 5},
      {"typed minus starts a negative number", "500", "m50", "-50", -50},
      {"typed minus on a negative value too", "-40", "m50", "-50", -50},
      {"typed minus on nothing", "", "m7", "-7", -7},
      {"typed minus after digits changes the sign", "", "12m", "-12", -12},
      {"typed minus then point", "500", "m.5", "-0.5", -0.5},
      {"backspace on the start value clears it", "500", "b", "", std::nullopt},
      {"backspace removes the last digit", "", "123b", "12", 12},
      {"clear empties", "", "12c", "", std::nullopt},
      {"a lone sign is no number", "", "s", "-", std::nullopt},
      {"nine digits at most", "", "1234567890", "123456789", 123456789},
      {"negative fraction", "", "s.25", "-0.25", -0.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeypadBuffer b;
    // Each case gets a fresh buffer, so no keys carry over from the one before.
    b.Start(c.start);
    for (const char* k = c.keys; *k; ++k) {
      if (*k >= '0' && *k <= '9') b.Press(PadKey::Digit, *k);
      if (*k == '.') b.Press(PadKey::Point);
      if (*k == 's') b.Press(PadKey::Sign);
      if (*k == 'm') b.Press(PadKey::Minus);
      if (*k == 'b') b.Press(PadKey::Backspace);
      if (*k == 'c') b.Press(PadKey::Clear);
    }
    EXPECT_EQ(b.Text(), c.text);
    EXPECT_EQ(b.Number(), c.number);
  }
}

// Blanks around the number are allowed, but the rest of the text must be used up: "1e3x" gives
// nothing rather than 1000. A decimal comma is refused here, unlike in ParseTypedNumber.
TEST(NumberTextTest, ParsesTheFieldBounds) {
  struct Case {
    const char* name;
    const char* text;
    std::optional<double> number;
  } cases[] = {
      {"LeadingBlank", " 1000", 1000},
      {"Negative", "-100", -100},
      {"Fraction", " 2.5", 2.5},
      {"Zero", "0", 0},
      {"TrailingPointAndBlank", " 12. ", 12},
      {"Empty", "", std::nullopt},
      {"Blanks", "   ", std::nullopt},
      {"DecimalComma", "1,5", std::nullopt},
      {"Letters", "abc", std::nullopt},
      {"TrailingLetter", "1e3x", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseNumberText(c.text), c.number);
  }
}

TEST(NumberTextTest, FormatsAsTheFieldShows) {
  EXPECT_EQ(FormatNumber(250), "250");
  EXPECT_EQ(FormatNumber(-5), "-5");
  EXPECT_EQ(FormatNumber(2.5), "2.5");
  // The sum is 0.30000000000000004 as a double, so the text has to be rounded to fewer digits.
  EXPECT_EQ(FormatNumber(0.1 + 0.2), "0.3");
  // A negative zero must not show as "-0".
  EXPECT_EQ(FormatNumber(-0.0), "0");
}

// Qt sets the process's locale to the user's: a German panel's field, dial and keypad still show a point, and
// the keypad reads back the value it starts on.
TEST(NumberTextTest, KeepsThePointInALocaleWithADecimalComma) {
  const testing_support::DecimalComma german;
  if (!german.Made()) GTEST_SKIP() << "no German locale can be made here (Debian: locales)";
  // setlocale returns null when it cannot switch. Without this check the cases would run in a
  // locale with a point and prove nothing.
  ASSERT_NE(::setlocale(LC_NUMERIC, german.kLocale), nullptr);
  const struct {
    double number;
    // 1234.5678 is cut to seven significant digits, while 1e15 + 0.5 keeps all seventeen.
    const char* text;
  } cases[] = {
      {2.5, "2.5"}, {-0.25, "-0.25"}, {1234.5678, "1234.568"}, {250, "250"}, {1e15 + 0.5, "1000000000000000.5"}};
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.number), c.text);
  KeypadBuffer pad;
  // No key is pressed, so Number() has to read the start text itself, under the comma locale.
  pad.Start(FormatNumber(2.5));
  EXPECT_EQ(pad.Number(), 2.5);
}

// The kind follows the value: 250 fits 16 bits and becomes an Integer, 100000 exceeds 32767 and
// becomes a Long, and a fraction makes a Double.
TEST(NumberTextTest, KeypadValuesKeepWholeNumbersWhole) {
  EXPECT_EQ(NumberValue(250).kind(), Value::Kind::Integer);
  EXPECT_EQ(NumberValue(100000).kind(), Value::Kind::Long);
  EXPECT_EQ(NumberValue(2.5).kind(), Value::Kind::Double);
}

// One 16-bit code carries both range and marker. On the positive range the setpoint is offset by
// 10000, so 10400 means 400; a negative code is the setpoint itself. The exception is -100, which
// means no marker, and 0 leaves the range as it was.
TEST(MarkerCodeTest, CodesTellScaleAndMarker) {
  using R = MarkerReading::Range;
  struct Case {
    const char* name;
    std::int16_t code;
    R range;
    std::optional<double> marker;
  } cases[] = {
      {"PositiveZero", 10000, R::Positive, 0},  // setpoint 0 on a 0..1000 gauge
      {"PositiveMiddle", 10400, R::Positive, 400},
      {"PositiveEnd", 11000, R::Positive, 1000},
      {"NoMarker", -100, R::Negative, std::nullopt},  // on a negative-range gauge
      {"NegativeMiddle", -50, R::Negative, -50},
      {"NegativeNearZero", -1, R::Negative, -1},
      {"BeyondTheNegativeEnd", -150, R::Negative, -150},  // drawn at the scale's end
      {"ZeroFromBelow", 0, R::Unchanged, 0},              // a setpoint rounding to 0 from below
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MarkerReading r = DecodeSollMarke(c.code);
    EXPECT_EQ(r.range, c.range);
    EXPECT_EQ(r.marker, c.marker);
  }
}

// Both scales sweep 240 degrees clockwise from 210 to -30, so the middle value lands at 210 - 120
// = 90.
TEST(DialScaleTest, ValueToAngle) {
  const DialScale pos = DialScale::Positive(), neg = DialScale::Negative();
  EXPECT_DOUBLE_EQ(pos.AngleOf(0), 210);
  EXPECT_DOUBLE_EQ(pos.AngleOf(500), 90);  // straight up
  EXPECT_DOUBLE_EQ(pos.AngleOf(1000), -30);
  EXPECT_DOUBLE_EQ(neg.AngleOf(-100), 210);
  EXPECT_DOUBLE_EQ(neg.AngleOf(-50), 90);
  // Beyond the ends the needle stops a little past them.
  EXPECT_DOUBLE_EQ(pos.AngleOf(5000), 210 - 240 * (1 + DialScale::kOverrun));
  // The lowest 16-bit value: the needle must still stop just before the start and not wind round
  // the dial.
  EXPECT_DOUBLE_EQ(pos.AngleOf(-32768), 210 + 240 * DialScale::kOverrun);
}

TEST(DialScaleTest, TicksCoverTheRange) {
  const DialScale pos = DialScale::Positive();
  ASSERT_EQ(pos.MajorTicks().size(), 11u);
  EXPECT_EQ(pos.MajorTicks().front(), 0);
  EXPECT_EQ(pos.MajorTicks().back(), 1000);
  // Steps of 20 from 0 to 1000 make 51 ticks; without the 11 majors 40 remain.
  EXPECT_EQ(pos.MinorTicks().size(), 40u);  // every 20, the majors left out
  EXPECT_EQ(DialScale::Negative().MajorTicks().front(), -100);
}

// The bounds are inclusive and may be equal; pass must be a whole number from 0 to 5. The case
// with 40000 checks that the range is judged before any narrowing, as 40000 would wrap to -25536
// in 16 bits.
TEST(BoundsRulesTest, FirstBrokenRule) {
  // Comparisons such as < and > are false for NaN, so it would slip through the range checks and
  // needs a result of its own.
  const double nan = std::nan("");
  struct Case {
    const char* name;
    double min, max, pass, abs_min, abs_max;
    BoundsProblem problem;
  } cases[] = {
      {"inside", 100, 900, 2, 0, 1000, BoundsProblem::None},
      {"at the absolute ends", 0, 1000, 0, 0, 1000, BoundsProblem::None},
      {"equal bounds", 500, 500, 0, 0, 1000, BoundsProblem::None},
      {"negative range", -80, -10, 5, -100, 0, BoundsProblem::None},
      {"min below absolute", -1, 900, 2, 0, 1000, BoundsProblem::MinBelowAbsolute},
      {"max above absolute", 100, 1001, 2, 0, 1000, BoundsProblem::MaxAboveAbsolute},
      {"min above max", 600, 500, 2, 0, 1000, BoundsProblem::MinAboveMax},
      {"pass with a fraction", 100, 900, 2.5, 0, 1000, BoundsProblem::PassNotWhole},
      {"pass below 0", 100, 900, -1, 0, 1000, BoundsProblem::PassOutOfRange},
      {"pass 5, the highest level", 100, 900, 5, 0, 1000, BoundsProblem::None},
      {"pass above 5", 100, 900, 6, 0, 1000, BoundsProblem::PassOutOfRange},
      {"pass beyond 16 bits", 100, 900, 40000, 0, 1000, BoundsProblem::PassOutOfRange},
      {"not a number", nan, 900, 2, 0, 1000, BoundsProblem::NotANumber},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckBounds(c.min, c.max, c.pass, c.abs_min, c.abs_max), c.problem);
  }
}

// Typed input may use a comma or a point for the fraction, so "12,5" is 12.5. Text that is not one
// whole number, such as "1.2.3", gives nothing.
TEST(BoundsRulesTest, TypedNumbers) {
  struct Case {
    const char* name;
    const char* text;
    std::optional<double> number;
  } cases[] = {{"Whole", "2000", 2000},
               {"Negative", "-50", -50},
               {"BlanksAround", " 12.5 ", 12.5},
               {"DecimalComma", "12,5", 12.5},
               {"Empty", "", std::nullopt},
               {"SignAlone", "-", std::nullopt},
               {"TwoPoints", "1.2.3", std::nullopt},
               {"Word", "zehn", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseTypedNumber(c.text), c.number);
  }
}

}  // namespace
}  // namespace pressidor::qt

namespace pressidor::qt {
namespace {

// A missing preset outranks the level: with pass 0 and level 5 the reason is still the preset. The
// gauge is the page offset plus the slot, so slot 1 at offset 4 is gauge 5.
TEST(LockReasonTest, NamesWhatTheHeldStateSays) {
  struct Case {
    const char* name;
    bool loaded;
    std::int16_t pass, level;
    std::uint8_t page_offset;
    int slot;
    std::optional<std::string> reason;
  } cases[] = {
      {"level too low", true, 4, 2, 0, 1, "Access level 4 required"},
      {"level enough", true, 2, 2, 0, 1, std::nullopt},
      {"not loaded, whatever the level", false, 0, 5, 0, 1, "No preset for this gauge"},
      {"on page 2 the slot shows gauge 5", true, 3, 1, 4, 1, "Access level 3 required"},
      {"no such slot", true, 4, 0, 0, 5, std::nullopt},
  };
  // Left without texts for the loop, so the cases see the English wording used when the catalogue
  // has none.
  TextCatalogue texts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    State st;
    // Everything else is loaded, so a lookup of the wrong gauge shows up as a wrong reason.
    for (auto& d : st.GaugeDefs) d.Loaded = true;
    // Slot 5 has no gauge, so its case prepares slot 4 to keep the index valid: 0 + 4 - 1 = 3.
    // LockReason below still gets the 5.
    PresetDef& d = st.GaugeDefs.at(static_cast<std::size_t>(c.page_offset + std::min(c.slot, 4) - 1));
    d.Loaded = c.loaded;
    d.Pass = c.pass;
    st.PasswordLevel = c.level;
    st.PageOffset = c.page_offset;
    EXPECT_EQ(LockReason(st, c.slot, texts), c.reason);
  }
  // Set only after the loop, whose cases expect the English wording. %1 is replaced by the level
  // the gauge requires, here 4.
  texts.Set("Sollwert.LevelRequired", "Zugriffsstufe %1 erforderlich");
  State st;
  st.GaugeDefs[0].Pass = 4;
  st.GaugeDefs[0].Loaded = true;
  EXPECT_EQ(LockReason(st, 1, texts), "Zugriffsstufe 4 erforderlich");
}

}  // namespace
}  // namespace pressidor::qt
