// The input mask editing its target field.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "platform/qt/qt_eingabemaske.h"
#include "platform/qt/qt_sollwert.h"
#include "tests/qt/child_fixture.h"

namespace pressidor::qt {
namespace {

using namespace testing;

struct KeypadTest : ::testing::Test {
  Surface surface;
  Events events;
  QtSollwert field{Row(ChildKind::Sollwert, "Sollwert", 2, "VWSVarIn", 16455, 7275, 1125, 525), {}, {}, &surface.page};
  QtEingabemaske mask{Row(ChildKind::Eingabemaske, "Eingabemaske", 0, "Eingabemaske", 0, 2235, 4200, 9315),
                      {},
                      events.Sink(),
                      &surface.page};

  void SetUp() override {
    field.SetValue(Value::Integer(500));
    field.SetLowerLimit(" 100");
    field.SetUpperLimit(" 900");
    mask.SetZielfeld(field);
    mask.SetAktiv(true);
    mask.SetVisible(true);
  }
  void Type(const char* keys) {
    for (const char* k = keys; *k; ++k) {
      if (*k == '.')
        mask.PressPoint();
      else if (*k == 's')
        mask.PressSign();
      else if (*k == 'b')
        mask.PressBackspace();
      else
        mask.PressDigit(*k);
    }
  }
};

TEST_F(KeypadTest, OpensOnTheFieldsValue) {
  EXPECT_EQ(mask.Display(), "500");
  EXPECT_TRUE(field.Editing());
  EXPECT_TRUE(mask.hasFocus());
}

TEST_F(KeypadTest, EachAcceptedKeyChangesTheFieldAndIsReported) {
  Type("25");  // 2 and 25 lie below 100: not put into the field
  EXPECT_EQ(field.Value(), Value::Integer(500));
  EXPECT_TRUE(mask.Refused());
  EXPECT_EQ(events.Count(EventKind::Eingabemaske_EingabeAenderung), 0);
  Type("0");
  EXPECT_FALSE(mask.Refused());
  EXPECT_EQ(field.Value(), Value::Integer(250));
  EXPECT_EQ(field.ForeColor(), kFieldGreen);
  EXPECT_EQ(events.Count(EventKind::Eingabemaske_EingabeAenderung), 1);
  mask.PressEnter();
  EXPECT_EQ(events.Count(EventKind::Eingabemaske_Eingabefertig), 1);
}

TEST_F(KeypadTest, EnterRefusesAValueOutsideTheBounds) {
  Type("950");
  EXPECT_TRUE(mask.Refused());
  mask.PressEnter();
  EXPECT_EQ(events.Count(EventKind::Eingabemaske_Eingabefertig), 0);
  EXPECT_EQ(field.Value(), Value::Integer(500));
  mask.PressBackspace();  // 95, still outside
  mask.PressEnter();
  EXPECT_EQ(events.Count(EventKind::Eingabemaske_Eingabefertig), 0);
}

TEST_F(KeypadTest, EnterRefusesAnEmptyEntry) {
  mask.PressClear();
  mask.PressEnter();
  EXPECT_EQ(events.Count(EventKind::Eingabemaske_Eingabefertig), 0);
  EXPECT_TRUE(mask.Refused());
}

TEST_F(KeypadTest, EnterWithoutTypingFinishesEvenOutsideTheBounds) {
  field.SetValue(Value::Integer(950));
  mask.SetAktiv(false);
  mask.SetAktiv(true);
  mask.PressEnter();
  EXPECT_EQ(events.Count(EventKind::Eingabemaske_Eingabefertig), 1);
  EXPECT_EQ(events.Count(EventKind::Eingabemaske_EingabeAenderung), 0);
}

TEST_F(KeypadTest, EscapeGivesTheFieldItsValueAndColourBack) {
  Type("300");
  ASSERT_EQ(field.Value(), Value::Integer(300));
  mask.PressEscape();
  EXPECT_EQ(field.Value(), Value::Integer(500));
  EXPECT_EQ(field.ForeColor(), kBlack);
  EXPECT_EQ(events.Count(EventKind::Eingabemaske_Eingabefertig), 1);
  EXPECT_EQ(events.Count(EventKind::Eingabemaske_EingabeAenderung), 1);  // only the change itself
}

TEST_F(KeypadTest, FractionsAndSignWithinNegativeBounds) {
  field.SetLowerLimit("-100");
  field.SetUpperLimit(" 0");
  Type("s");  // -500: outside
  EXPECT_TRUE(mask.Refused());
  Type("2.5");
  EXPECT_EQ(field.Value(), Value::Double(-2.5));
}

TEST_F(KeypadTest, PhysicalKeyboard) {
  QTest::keyClicks(&mask, "42");
  QTest::keyClick(&mask, Qt::Key_Backspace);
  QTest::keyClicks(&mask, "10");
  EXPECT_EQ(mask.Display(), "410");
  EXPECT_EQ(field.Value(), Value::Integer(410));
  QTest::keyClick(&mask, Qt::Key_Return);
  EXPECT_EQ(events.Count(EventKind::Eingabemaske_Eingabefertig), 1);
  QTest::keyClick(&mask, Qt::Key_Escape);
  EXPECT_EQ(events.Count(EventKind::Eingabemaske_Eingabefertig), 2);
}

TEST_F(KeypadTest, KeypadButtonsClick) {
  auto buttons = mask.findChildren<QPushButton*>();
  auto click = [&](const QString& text) {
    for (auto* b : buttons)
      if (b->text() == text) return QTest::mouseClick(b, Qt::LeftButton);
    ADD_FAILURE() << "no key " << text.toStdString();
  };
  click("7");
  click("0");
  click("0");
  click("Enter");
  EXPECT_EQ(field.Value(), Value::Integer(700));
  EXPECT_EQ(events.Count(EventKind::Eingabemaske_Eingabefertig), 1);
}

TEST_F(KeypadTest, InactiveMaskTakesNoKeys) {
  mask.SetAktiv(false);
  EXPECT_FALSE(field.Editing());
  Type("300");
  mask.PressEnter();
  mask.PressEscape();
  EXPECT_EQ(field.Value(), Value::Integer(500));
  EXPECT_TRUE(events.raised.empty());
}

}  // namespace
}  // namespace pressidor::qt
