// The input mask editing its target field.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "platform/qt/qt_eingabemaske.h"
#include "platform/qt/qt_sollwert.h"
#include "tests/qt/child_fixture.h"

namespace pressidor::qt {
namespace {

using namespace fixtures;

// Edits a setpoint field through the input mask, by the mask's methods, a keyboard and its
// buttons, and checks the field and the events raised. Open ties the mask to the field and starts
// an edit; Type then plays a string of key codes. What is typed stays in the mask's display, and
// the field keeps its value until an accepted Enter. A changed value raises EingabeAenderung and
// then Eingabefertig, an unchanged one or Escape just Eingabefertig, and a refused Enter neither.
struct KeypadTest : ::testing::Test {
  Surface surface;
  Events events;
  TextCatalogue texts;
  // Declared before the mask that edits it, so the field is still there when the mask is
  // destroyed.
  QtSollwert field{Row(ChildKind::Sollwert, "Sollwert", 2, "VWSVarIn", 16455, 7275, 1125, 525), {}, {}, &surface.page};
  QtEingabemaske mask{Row(ChildKind::Eingabemaske, "Eingabemaske", 0, "Eingabemaske", 0, 2235, 4200, 9315),
                      {},
                      events.Sink(),
                      texts,
                      &surface.page};

  void SetUp() override { Open(Value::Integer(500), " 100", " 900"); }
  void Open(const Value& value, const char* lower, const char* upper) {
    // Ends any former edit, so that a second Open in one test starts anew. Value and bounds are
    // set before the mask becomes active, because it opens on them.
    mask.SetAktiv(false);
    field.SetValue(value);
    field.SetForeColor(kBlack);
    field.SetLowerLimit(lower);
    field.SetUpperLimit(upper);
    mask.SetZielfeld(field);
    mask.SetAktiv(true);
    mask.SetVisible(true);
    // Drops whatever the opening raised, so the counts hold just the events caused by the test's
    // own keys.
    events.raised.clear();
  }
  // Digits, '.', 's' the ± key, 'm' a typed minus, 'b' backspace, 'c' clear, 'E' Enter, 'X' Escape.
  void Type(const char* keys) {
    for (const char* k = keys; *k; ++k) {
      switch (*k) {
        case '.': mask.PressPoint(); break;
        case 's': mask.PressSign(); break;
        case 'm': mask.PressMinus(); break;
        case 'b': mask.PressBackspace(); break;
        case 'c': mask.PressClear(); break;
        case 'E': mask.PressEnter(); break;
        case 'X': mask.PressEscape(); break;
        // Whatever is not listed above goes to PressDigit unchecked, so a key string may hold
        // nothing else but digits.
        default: mask.PressDigit(*k); break;
      }
    }
  }
  // Finds a button by its caption. The nullptr for no match also serves to show that a caption has
  // gone.
  QPushButton* Key(const QString& text) {
    for (auto* b : mask.findChildren<QPushButton*>())
      if (b->text() == text) return b;
    return nullptr;
  }
};

TEST_F(KeypadTest, OpensOnTheFieldsValue) {
  EXPECT_EQ(mask.Display(), "500");
  // The bounds were given as " 100" and " 900"; their leading blanks do not reach the hint.
  EXPECT_EQ(mask.HintText(), QString::fromUtf8("100 \u2026 900"));
  EXPECT_TRUE(field.Editing());
  EXPECT_TRUE(mask.hasFocus());
}

TEST_F(KeypadTest, OnlyEnterCommitsAndOnlyAChangeIsReported) {
  // The first digit replaces the opening value: 250 typed over 500 gives 250, not 500250. In
  // "1E50E" Enter refuses 1 as below 100 but leaves it on display, and 50 then makes it 150. An
  // opening value of 950 may be left with Enter although it exceeds 900, since nothing was
  // changed.
  struct Case {
    const char* name;
    Value start;
    const char *lower, *upper;
    const char* keys;
    Value field;  // the field's value afterwards
    bool green;
    int changes, finished;
  } cases[] = {
      {"typed and committed", Value::Integer(500), " 100", " 900", "250E", Value::Integer(250), true, 1, 1},
      {"typed, then Esc", Value::Integer(500), " 100", " 900", "300X", Value::Integer(500), false, 0, 1},
      {"Enter on the opening value", Value::Integer(500), " 100", " 900", "E", Value::Integer(500), false, 0, 1},
      {"the opening value typed again", Value::Integer(500), " 100", " 900", "500E", Value::Integer(500), false, 0, 1},
      {"outside the bounds", Value::Integer(500), " 100", " 900", "950E", Value::Integer(500), false, 0, 0},
      {"nothing typed", Value::Integer(500), " 100", " 900", "cE", Value::Integer(500), false, 0, 0},
      {"a lone minus", Value::Integer(500), " 100", " 900", "mE", Value::Integer(500), false, 0, 0},
      {"an opening value outside the bounds", Value::Integer(950), " 100", " 900", "E", Value::Integer(950), false, 0,
       1},
      {"typed minus on a negative gauge", Value::Integer(-40), "-100", " 0", "m50E", Value::Integer(-50), true, 1, 1},
      {"typed minus and a fraction", Value::Integer(-40), "-100", " 0", "m2.5E", Value::Double(-2.5), true, 1, 1},
      {"refused, mended, committed", Value::Integer(500), " 100", " 900", "1E50E", Value::Integer(150), true, 1, 1},
      {"refused, then Esc", Value::Integer(500), " 100", " 900", "950EX", Value::Integer(500), false, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.start, c.lower, c.upper);
    Type(c.keys);
    EXPECT_EQ(field.Value(), c.field) << ": " << field.Value().Debug();
    // Green marks a value changed by the mask; in the other rows the black set by Open must
    // remain.
    EXPECT_EQ(field.ForeColor(), c.green ? kFieldGreen : kBlack);
    EXPECT_EQ(events.Count(EventKind::Eingabemaske_EingabeAenderung), c.changes);
    EXPECT_EQ(events.Count(EventKind::Eingabemaske_Eingabefertig), c.finished);
    // Just rows with a change are sure to have a first event to look at.
    if (c.changes) {
      EXPECT_EQ(events.raised.front().kind, EventKind::Eingabemaske_EingabeAenderung) << ": change first";
    }
  }
}

TEST_F(KeypadTest, RefusedEnterSaysWhyAndEnterLooksDisabled) {
  QPushButton* enter = Key("Enter");
  ASSERT_NE(enter, nullptr);
  const QColor ready = enter->palette().color(QPalette::ButtonText);
  // The display runs through 95, 950, back over 95 to 9, then 90 and 900. The last is accepted, so
  // the upper bound itself is allowed.
  Type("95");
  EXPECT_FALSE(mask.EnterReady());
  EXPECT_TRUE(mask.Refused());  // the value shows red while typing
  // Enter takes the look of a disabled key but must still accept clicks: a button that is really
  // disabled would swallow the click below, and the reason would not be shown.
  EXPECT_NE(enter->palette().color(QPalette::ButtonText), ready);
  EXPECT_EQ(mask.HintText(), QString::fromUtf8("100 \u2026 900"));  // no reproach before Enter
  Type("0E");
  EXPECT_EQ(mask.HintText(), QString::fromUtf8("Allowed: 100 \u2026 900"));
  QTest::mouseClick(enter, Qt::LeftButton);  // a click on the greyed key says the same
  EXPECT_EQ(mask.HintText(), QString::fromUtf8("Allowed: 100 \u2026 900"));
  EXPECT_EQ(events.Count(EventKind::Eingabemaske_Eingabefertig), 0);
  Type("bb");  // 9: still outside, the reproach goes with the next key
  EXPECT_EQ(mask.HintText(), QString::fromUtf8("100 \u2026 900"));
  Type("00");
  EXPECT_TRUE(mask.EnterReady());
  EXPECT_FALSE(mask.Refused());
  EXPECT_EQ(enter->palette().color(QPalette::ButtonText), ready);
}

TEST_F(KeypadTest, WordsComeFromTheCatalogue) {
  texts.Set("Eingabemaske.Enter", "\u0625\u062f\u062e\u0627\u0644");
  texts.Set("Eingabemaske.Esc", "\u0625\u0644\u063a\u0627\u0621");
  texts.Set("Eingabemaske.Clear", "\u0645\u0633\u062d");
  texts.Set("Eingabemaske.Allowed", "\u0627\u0644\u0645\u0633\u0645\u0648\u062d: %1 \u2026 %2");
  // The mask was built before these texts were set, so its captions have to be fetched again.
  mask.Retranslate();
  for (const char* word : {"\u0625\u062f\u062e\u0627\u0644", "\u0625\u0644\u063a\u0627\u0621", "\u0645\u0633\u062d"})
    EXPECT_NE(Key(QString::fromUtf8(word)), nullptr) << word;
  // The old caption must be gone, which shows that the key was relabelled and not joined by a
  // second one.
  EXPECT_EQ(Key("Enter"), nullptr);
  Type("95E");
  EXPECT_EQ(mask.HintText(), QString::fromUtf8("\u0627\u0644\u0645\u0633\u0645\u0648\u062d: 100 \u2026 900"));
}

TEST_F(KeypadTest, PhysicalKeyboard) {
  QTest::keyClicks(&mask, "42");
  // Takes the 2 off 42, and the 10 typed next joins the 4 to make 410.
  QTest::keyClick(&mask, Qt::Key_Backspace);
  QTest::keyClicks(&mask, "10");
  EXPECT_EQ(mask.Display(), "410");
  EXPECT_EQ(field.Value(), Value::Integer(500));
  QTest::keyClick(&mask, Qt::Key_Return);
  EXPECT_EQ(field.Value(), Value::Integer(410));
  EXPECT_EQ(events.Count(EventKind::Eingabemaske_Eingabefertig), 1);
  // Enter has left the mask active, or this Escape would be ignored as in InactiveMaskTakesNoKeys.
  // Hence a second Eingabefertig.
  QTest::keyClick(&mask, Qt::Key_Escape);
  EXPECT_EQ(events.Count(EventKind::Eingabemaske_Eingabefertig), 2);
  // A typed minus begins a negative number, whatever sign the value had.
  Open(Value::Integer(-40), "-100", " 0");
  QTest::keyClicks(&mask, "-50");
  EXPECT_EQ(mask.Display(), "-50");
  // Qt tells the Enter of the number block from the main Return key used above; both must commit.
  QTest::keyClick(&mask, Qt::Key_Enter);
  EXPECT_EQ(field.Value(), Value::Integer(-50));
}

TEST_F(KeypadTest, KeypadButtonsClick) {
  for (const char* text : {"7", "0", "0", "Enter"}) {
    QPushButton* b = Key(text);
    // Ends the test when a key is missing, since the click needs a button to go to.
    ASSERT_NE(b, nullptr) << text;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  EXPECT_EQ(field.Value(), Value::Integer(700));
  EXPECT_EQ(events.Count(EventKind::Eingabemaske_Eingabefertig), 1);
}

TEST_F(KeypadTest, InactiveMaskTakesNoKeys) {
  mask.SetAktiv(false);
  // Switching the mask off also releases the field from editing, without any key being pressed.
  EXPECT_FALSE(field.Editing());
  Type("300EX");
  EXPECT_EQ(field.Value(), Value::Integer(500));
  // Open emptied the list, so this covers the switching off as well as the keys: not even Escape
  // reports an end of input now.
  EXPECT_TRUE(events.raised.empty());
}

}  // namespace
}  // namespace pressidor::qt
