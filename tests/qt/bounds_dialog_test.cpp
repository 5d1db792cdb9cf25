// The INI input dialog for a gauge's bounds and access level.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/qt/qt_ini_eingabe.h"
#include "platform/qt/qt_sollwert.h"
#include "tests/qt/child_fixture.h"

namespace pressidor::qt {
namespace {

using namespace fixtures;

// Sets up one dialog bound to one setpoint field on a shared page, with its events recorded. The
// page is declared first so that it is destroyed last: the widgets are members, and a parent that
// died before them would try to delete them itself.
struct BoundsDialogTest : ::testing::Test {
  Surface surface;
  Events events;
  TextCatalogue texts;
  // Index 2 is the slot number that the caption source is later expected to receive.
  QtSollwert field{Row(ChildKind::Sollwert, "Sollwert", 2, "VWSVarIn", 16455, 7275, 1125, 525), {}, {}, &surface.page};
  QtIniEingabe dialog{Row(ChildKind::IniEingabe, "IniEingabe", 0, "IniEingabe", 0, 2235, 7530, 4920),
                      {},
                      events.Sink(),
                      texts,
                      &surface.page};
  // Lies outside the dialog, to take the focus away from it.
  QWidget other{&surface.page};

  void SetUp() override {
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    // 600 lies within the opening bounds of 100 to 900, so no warning shows until a test moves a
    // bound past it.
    field.SetValue(Value::Integer(600));
    dialog.SetZielfeld(field);
    Open(0, 1000, 100, 900, 2);
  }
  // Gives the values while the dialog is inactive and then activates it, so each call is a fresh
  // opening even after an earlier one. Clearing the events last drops whatever the opening raised,
  // and the counts cover only what the test does afterwards.
  void Open(double abs_min, double abs_max, double min, double max, std::int16_t pass) {
    dialog.SetAktiv(false);
    dialog.SetAbsMinWert(abs_min);
    dialog.SetAbsMaxWert(abs_max);
    dialog.SetMinWert(min);
    dialog.SetMaxWert(max);
    dialog.SetPassWert(pass);
    dialog.SetAktiv(true);
    dialog.SetVisible(true);
    events.raised.clear();
  }
  // The tests index this list, so it relies on the dialog creating its fields in this order.
  QList<QLineEdit*> Edits() { return dialog.findChildren<QLineEdit*>(); }  // Min, Max, Pass
  // Counts OK and Cancel alike; Confirmed() tells which of them ended the input.
  int Finished() const { return events.Count(EventKind::IniEingabe_EingabeFertig); }
};

TEST_F(BoundsDialogTest, ShowsTheAbsoluteRangeAndTheValues) {
  EXPECT_EQ(dialog.RangeText(), QString::fromUtf8("0 \u2026 1000"));
  EXPECT_EQ(dialog.ShownMin(), "100");
  EXPECT_EQ(dialog.ShownMax(), "900");
  EXPECT_EQ(dialog.ShownPass(), "2");
  EXPECT_EQ(dialog.HintText(), "");
  Open(-100, 0, -80, -10, 5);
  EXPECT_EQ(dialog.RangeText(), QString::fromUtf8("-100 \u2026 0"));
  EXPECT_EQ(dialog.ShownMin(), "-80");
}

TEST_F(BoundsDialogTest, OkTakesTheEnteredValues) {
  dialog.EnterMin("150");
  dialog.EnterMax("850,5");  // a German technician's point
  dialog.EnterPass("4");
  EXPECT_EQ(dialog.MinWert(), Value::Double(100));  // nothing taken before OK
  dialog.PressOk();
  EXPECT_EQ(Finished(), 1);
  EXPECT_TRUE(dialog.Confirmed());
  // The bounds are expected as Double even when a whole number was entered, the access level as
  // Integer.
  EXPECT_EQ(dialog.MinWert(), Value::Double(150));
  EXPECT_EQ(dialog.MaxWert(), Value::Double(850.5));
  EXPECT_EQ(dialog.PassWert(), Value::Integer(4));
}

// Uses real key events because they pass through the line edit's own input handling, where a
// validator could drop characters as they are typed.
TEST_F(BoundsDialogTest, TypedTextStaysAsTyped) {
  // With a range of 0 to 1000, 2000 must not become 200, nor -50 become 0 or 50.
  auto* min = Edits().at(0);
  auto* max = Edits().at(1);
  auto* pass = Edits().at(2);
  // Selecting first makes the typing replace the shown 900 instead of adding to it.
  max->selectAll();
  QTest::keyClicks(max, "2000");
  min->selectAll();
  QTest::keyClicks(min, "-50");
  pass->selectAll();
  QTest::keyClicks(pass, "9");
  EXPECT_EQ(dialog.ShownMax(), "2000");
  EXPECT_EQ(dialog.ShownMin(), "-50");
  EXPECT_EQ(dialog.ShownPass(), "9");
  // Return in a field acts like OK, so it has to run into the same refusal.
  QTest::keyClick(max, Qt::Key_Return);
  EXPECT_EQ(Finished(), 0);
  EXPECT_TRUE(dialog.HintRefuses());
  EXPECT_EQ(dialog.ShownMax(), "2000");  // still there to be mended
  EXPECT_EQ(dialog.MinWert(), Value::Double(100));
}

// Each case breaks a single rule, so hint and focus can be tied to one field. Where Min exceeds
// Max, Min is the one marked, although either could be changed.
TEST_F(BoundsDialogTest, RefusesWhatBreaksARuleAndSaysWhich) {
  struct Case {
    const char* name;
    const char *min, *max, *pass;
    const char* hint;
    int marked;  // the field refused: 0 Min, 1 Max, 2 Pass
  } cases[] = {
      {"max above the range", "100", "2000", "2", "Max: allowed 0 \u2026 1000", 1},
      {"min below the range", "-50", "900", "2", "Min: allowed 0 \u2026 1000", 0},
      {"min above max", "700", "600", "2", "Min must not exceed Max", 0},
      {"access level 9", "100", "900", "9", "Access level: allowed 0 \u2026 5", 2},
      {"access level -1", "100", "900", "-1", "Access level: allowed 0 \u2026 5", 2},
      {"access level 2.5", "100", "900", "2.5", "Access level: allowed 0 \u2026 5", 2},
      {"min no number", "zehn", "900", "2", "Min: Enter a number", 0},
      {"max empty", "100", "", "2", "Max: Enter a number", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reopening puts back 100, 900 and 2, so that texts and hint of the previous case cannot carry
    // over.
    Open(0, 1000, 100, 900, 2);
    dialog.EnterMin(c.min);
    dialog.EnterMax(c.max);
    dialog.EnterPass(c.pass);
    dialog.PressOk();
    EXPECT_EQ(Finished(), 0);
    EXPECT_EQ(dialog.HintText(), QString::fromUtf8(c.hint));
    EXPECT_TRUE(dialog.HintRefuses());
    EXPECT_TRUE(Edits().at(c.marked)->hasFocus());
    // A refusal takes over nothing, not even the fields that were valid, while the entered text
    // stays visible.
    EXPECT_EQ(dialog.MinWert(), Value::Double(100));
    EXPECT_EQ(dialog.PassWert(), Value::Integer(2));
    EXPECT_EQ(dialog.ShownMin(), QString::fromUtf8(c.min));
  }
}

TEST_F(BoundsDialogTest, SteppersKeepWithinTheRange) {
  std::vector<QPushButton*> plus;  // Min, Max, Pass
  for (auto* b : dialog.findChildren<QPushButton*>())
    if (b->text() == "+") plus.push_back(b);
  // Guards the indexing below; the buttons come in the same order as the fields.
  ASSERT_EQ(plus.size(), 3u);
  dialog.EnterMax("995");
  QTest::mouseClick(plus[1], Qt::LeftButton);
  // One step is a hundredth of the range, here 10. From 995 that would give 1005, which is held at
  // 1000.
  EXPECT_EQ(dialog.ShownMax(), "1000");
  QTest::mouseClick(plus[1], Qt::LeftButton);
  EXPECT_EQ(dialog.ShownMax(), "1000");  // a hundredth of the range per key, never beyond it
  dialog.EnterPass("4");
  dialog.StepPass(1);
  EXPECT_EQ(dialog.ShownPass(), "5");
  dialog.StepPass(1);
  EXPECT_EQ(dialog.ShownPass(), "5");  // no level beyond 5 is offered
  dialog.EnterPass("0");
  dialog.StepPass(-1);
  EXPECT_EQ(dialog.ShownPass(), "0");
  dialog.EnterPass("9");  // typed beyond: a step brings it back into the range
  dialog.StepPass(1);
  // The step is applied first and then limited: 9 + 1 = 10 becomes 5.
  EXPECT_EQ(dialog.ShownPass(), "5");
}

// Cancel ends the input with the same event as OK, so a caller has to ask Confirmed() before
// storing anything. The shown text also returns to the given value.
TEST_F(BoundsDialogTest, CancelKeepsTheGivenValues) {
  dialog.EnterMin("300");
  dialog.EnterPass("0");
  dialog.PressCancel();
  EXPECT_EQ(Finished(), 1);
  EXPECT_FALSE(dialog.Confirmed());
  EXPECT_EQ(dialog.MinWert(), Value::Double(100));
  EXPECT_EQ(dialog.PassWert(), Value::Integer(2));
  EXPECT_EQ(dialog.ShownMin(), "100");
}

// Values given from outside are shown unchanged, not pulled into the range, and OK checks them
// even if nobody edited them. The corrected entries are the limits themselves, which are allowed.
TEST_F(BoundsDialogTest, GivenValuesOutsideTheRangeAreRefusedUntilMended) {
  Open(0, 1000, -20, 1200, 9);
  EXPECT_EQ(dialog.ShownMin(), "-20");
  EXPECT_EQ(dialog.ShownPass(), "9");
  dialog.PressOk();
  EXPECT_EQ(Finished(), 0);
  dialog.EnterMin("0");
  dialog.EnterMax("1000");
  dialog.EnterPass("5");
  dialog.PressOk();
  EXPECT_EQ(Finished(), 1);
  EXPECT_EQ(dialog.PassWert(), Value::Integer(5));
}

// The hint follows each entry without waiting for OK. A Max of 500 is below the setpoint of 600
// and warns, 700 clears it, and a Min of 650 warns again from the other side. HintRefuses()
// separates such a warning from a refusal.
TEST_F(BoundsDialogTest, WarnsWithoutBlockingWhenTheSetpointFallsOutside) {
  dialog.EnterMax("500");  // the setpoint is 600
  EXPECT_NE(dialog.HintText().indexOf("600"), -1) << dialog.HintText().toStdString();
  EXPECT_FALSE(dialog.HintRefuses());
  dialog.EnterMax("700");
  EXPECT_EQ(dialog.HintText(), "");
  dialog.EnterMin("650");
  EXPECT_EQ(dialog.HintText(), QString::fromUtf8("The setpoint 600 lies outside these bounds"));
  dialog.PressOk();
  EXPECT_EQ(Finished(), 1);
  EXPECT_EQ(dialog.MinWert(), Value::Double(650));
}

TEST_F(BoundsDialogTest, NamesTheGaugeAndMarksItsField) {
  // SetUp has already opened the dialog; the title is asked for on activation, so the source must
  // be set before the next one.
  dialog.SetAktiv(false);
  EXPECT_FALSE(field.Editing());
  dialog.SetCaptionSource([](int slot) { return QString("Gauge in slot %1").arg(slot); });
  dialog.SetAktiv(true);
  EXPECT_EQ(dialog.Title(), "Gauge in slot 2");
  EXPECT_TRUE(field.Editing());
  dialog.PressOk();
  dialog.SetAktiv(false);  // as the page closes it
  // The field's mark belongs to the time the dialog is active and must be gone once it is closed.
  EXPECT_FALSE(field.Editing());
}

TEST_F(BoundsDialogTest, WordsComeFromTheCatalogue) {
  texts.Set("IniEingabe.Range", "\u0627\u0644\u0646\u0637\u0627\u0642");
  texts.Set("IniEingabe.Max", "\u0627\u0644\u062d\u062f \u0627\u0644\u0623\u0642\u0635\u0649");
  texts.Set("IniEingabe.OK", "\u0645\u0648\u0627\u0641\u0642");
  texts.Set("IniEingabe.OutOfRange", "\u0627\u0644\u0645\u0633\u0645\u0648\u062d %1 \u2026 %2");
  // The dialog was built with the words then in the catalogue, so new ones appear only after this
  // call.
  dialog.Retranslate();
  QStringList shown;
  for (auto* l : dialog.findChildren<QLabel*>()) shown << l->text();
  for (auto* b : dialog.findChildren<QPushButton*>()) shown << b->text();
  for (const char* word :
       {"\u0627\u0644\u0646\u0637\u0627\u0642", "\u0627\u0644\u062d\u062f \u0627\u0644\u0623\u0642\u0635\u0649",
        "\u0645\u0648\u0627\u0641\u0642", "Cancel"})  // no Arabic for Cancel: English stands in
    EXPECT_TRUE(shown.contains(QString::fromUtf8(word))) << word;
  dialog.EnterMax("2000");
  dialog.PressOk();
  // The message is put together from the translated field name and the translated pattern, with 0
  // and 1000 filled in for %1 and %2.
  EXPECT_EQ(dialog.HintText(), QString::fromUtf8("\u0627\u0644\u062d\u062f \u0627\u0644\u0623\u0642\u0635\u0649: "
                                                 "\u0627\u0644\u0645\u0633\u0645\u0648\u062d 0 \u2026 1000"));
}

TEST_F(BoundsDialogTest, LosingTheFocusToAnotherWidgetIsReported) {
  // Qt gives the keyboard focus only within an active window, and the events must be processed
  // before the change can be seen.
  surface.page.activateWindow();
  dialog.SetFocus();
  QApplication::processEvents();
  // Without the focus inside the dialog first, there would be no loss to report.
  ASSERT_TRUE(dialog.isAncestorOf(QApplication::focusWidget()));
  other.setFocus();
  QApplication::processEvents();
  EXPECT_EQ(events.Count(EventKind::IniEingabe_LostFocus), 1);
  // Moving within the dialog is no loss.
  dialog.SetFocus();
  Edits().at(2)->setFocus();
  QApplication::processEvents();
  // Still 1, the count from the earlier loss: neither regaining the focus nor passing it between
  // the dialog's own fields adds an event.
  EXPECT_EQ(events.Count(EventKind::IniEingabe_LostFocus), 1);
}

// Calls the button handlers directly, so the dialog itself has to ignore them while inactive.
TEST_F(BoundsDialogTest, InactiveDialogRaisesNothing) {
  dialog.SetAktiv(false);
  dialog.PressOk();
  dialog.PressCancel();
  EXPECT_EQ(Finished(), 0);
}

TEST_F(BoundsDialogTest, DesignSwitchesHideTheirFields) {
  ChildDesign d = Row(ChildKind::IniEingabe, "IniEingabe", 0, "IniEingabe", 0, 2235, 7530, 4920);
  d.passwort = false;
  // Needs a dialog of its own because the design is handed over at construction.
  QtIniEingabe no_pass(d, {}, {}, texts, &surface.page);
  const auto edits = no_pass.findChildren<QLineEdit*>();
  EXPECT_TRUE(edits.at(0)->isVisibleTo(&no_pass));
  // The field is hidden but still exists, so the indexes stay the same. isVisibleTo is needed
  // because this dialog is not shown, and isVisible would be false for both fields.
  EXPECT_FALSE(edits.at(2)->isVisibleTo(&no_pass));
}

}  // namespace
}  // namespace pressidor::qt
