// The INI input dialog for a gauge's bounds and access level.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include "platform/qt/qt_ini_eingabe.h"
#include "platform/qt/qt_sollwert.h"
#include "tests/qt/child_fixture.h"

namespace pressidor::qt {
namespace {

using namespace testing;

struct BoundsDialogTest : ::testing::Test {
  Surface surface;
  Events events;
  TextCatalogue texts;
  QtIniEingabe dialog{Row(ChildKind::IniEingabe, "IniEingabe", 0, "IniEingabe", 0, 2235, 7530, 4920),
                      {},
                      events.Sink(),
                      texts,
                      &surface.page};
  QWidget other{&surface.page};

  void SetUp() override {
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    Open(0, 1000, 100, 900, 2);
  }
  void Open(double abs_min, double abs_max, double min, double max, std::int16_t pass) {
    dialog.SetAktiv(false);
    dialog.SetAbsMinWert(abs_min);
    dialog.SetAbsMaxWert(abs_max);
    dialog.SetMinWert(min);
    dialog.SetMaxWert(max);
    dialog.SetPassWert(pass);
    dialog.SetAktiv(true);
    dialog.SetVisible(true);
  }
};

TEST_F(BoundsDialogTest, ShowsTheAbsoluteRangeAndTheValues) {
  EXPECT_EQ(dialog.RangeText(), QString::fromUtf8("0 \u2026 1000"));
  EXPECT_EQ(dialog.ShownMin(), 100);
  EXPECT_EQ(dialog.ShownMax(), 900);
  EXPECT_EQ(dialog.ShownPass(), 2);
  Open(-100, 0, -80, -10, 5);
  EXPECT_EQ(dialog.RangeText(), QString::fromUtf8("-100 \u2026 0"));
  EXPECT_EQ(dialog.ShownMin(), -80);
}

TEST_F(BoundsDialogTest, OkTakesTheEnteredValues) {
  dialog.EnterMin(150);
  dialog.EnterMax(850.5);
  dialog.EnterPass(4);
  EXPECT_EQ(dialog.MinWert(), Value::Double(100));  // nothing taken before OK
  dialog.PressOk();
  EXPECT_EQ(events.Count(EventKind::IniEingabe_EingabeFertig), 1);
  EXPECT_EQ(dialog.MinWert(), Value::Double(150));
  EXPECT_EQ(dialog.MaxWert(), Value::Double(850.5));
  EXPECT_EQ(dialog.PassWert(), Value::Integer(4));
}

TEST_F(BoundsDialogTest, ValuesAreHeldWithinTheAbsoluteRange) {
  struct Case {
    const char* name;
    double min, max;
    int pass;
    double shown_min, shown_max;
    int shown_pass;
  } cases[] = {
      {"min below", -50, 900, 2, 0, 900, 2},
      {"max above", 100, 5000, 2, 100, 1000, 2},
      {"pass below 0", 100, 900, -3, 100, 900, 0},
  };
  for (const auto& c : cases) {
    Open(0, 1000, 100, 900, 2);
    dialog.EnterMin(c.min);
    dialog.EnterMax(c.max);
    dialog.EnterPass(c.pass);
    dialog.PressOk();
    EXPECT_EQ(dialog.MinWert(), Value::Double(c.shown_min)) << c.name;
    EXPECT_EQ(dialog.MaxWert(), Value::Double(c.shown_max)) << c.name;
    EXPECT_EQ(dialog.PassWert(), Value::Integer(static_cast<std::int16_t>(c.shown_pass))) << c.name;
  }
}

TEST_F(BoundsDialogTest, MinAboveMaxIsRefusedWithAHint) {
  dialog.EnterMin(700);
  dialog.EnterMax(600);
  dialog.PressOk();
  EXPECT_EQ(events.Count(EventKind::IniEingabe_EingabeFertig), 0);
  EXPECT_NE(dialog.HintText(), "");
  EXPECT_EQ(dialog.MinWert(), Value::Double(100));
  dialog.EnterMax(700);
  EXPECT_EQ(dialog.HintText(), "");
  dialog.PressOk();
  EXPECT_EQ(events.Count(EventKind::IniEingabe_EingabeFertig), 1);
}

TEST_F(BoundsDialogTest, TypedTextCountsOnOk) {
  auto* edit = dialog.findChildren<QDoubleSpinBox*>().at(0)->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTest::keyClicks(edit, "123");
  dialog.PressOk();
  EXPECT_EQ(dialog.MinWert(), Value::Double(123));
}

TEST_F(BoundsDialogTest, CancelKeepsTheGivenValues) {
  dialog.EnterMin(300);
  dialog.EnterPass(0);
  dialog.PressCancel();
  EXPECT_EQ(events.Count(EventKind::IniEingabe_EingabeFertig), 1);
  EXPECT_EQ(dialog.MinWert(), Value::Double(100));
  EXPECT_EQ(dialog.PassWert(), Value::Integer(2));
  EXPECT_EQ(dialog.ShownMin(), 100);
}

TEST_F(BoundsDialogTest, GivenValuesOutsideTheRangeAreKeptUntilOk) {
  Open(0, 1000, -20, 1200, 1);
  EXPECT_EQ(dialog.MinWert(), Value::Double(-20));
  dialog.PressOk();
  EXPECT_EQ(dialog.MinWert(), Value::Double(0));
  EXPECT_EQ(dialog.MaxWert(), Value::Double(1000));
}

TEST_F(BoundsDialogTest, LosingTheFocusToAnotherWidgetIsReported) {
  surface.page.activateWindow();
  dialog.SetFocus();
  QApplication::processEvents();
  ASSERT_TRUE(dialog.isAncestorOf(QApplication::focusWidget()));
  other.setFocus();
  QApplication::processEvents();
  EXPECT_EQ(events.Count(EventKind::IniEingabe_LostFocus), 1);
  // Moving within the dialog is no loss.
  dialog.SetFocus();
  dialog.findChildren<QSpinBox*>().at(0)->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(events.Count(EventKind::IniEingabe_LostFocus), 1);
}

TEST_F(BoundsDialogTest, InactiveDialogRaisesNothing) {
  dialog.SetAktiv(false);
  dialog.PressOk();
  dialog.PressCancel();
  EXPECT_EQ(events.Count(EventKind::IniEingabe_EingabeFertig), 0);
}

TEST_F(BoundsDialogTest, DesignSwitchesHideTheirFields) {
  ChildDesign d = Row(ChildKind::IniEingabe, "IniEingabe", 0, "IniEingabe", 0, 2235, 7530, 4920);
  d.passwort = false;
  QtIniEingabe no_pass(d, {}, {}, texts, &surface.page);
  EXPECT_FALSE(no_pass.findChildren<QSpinBox*>().at(0)->isVisibleTo(&no_pass));
  EXPECT_TRUE(no_pass.findChildren<QDoubleSpinBox*>().at(0)->isVisibleTo(&no_pass));
}

}  // namespace
}  // namespace pressidor::qt
