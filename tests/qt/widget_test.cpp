// The component's site: size in twips, the drawing surface, the timer and the routing of child events.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "platform/element_changes.h"
#include "platform/qt/footer_key.h"
#include "platform/qt/page_note.h"
#include "platform/qt/panel_message_box.h"
#include "platform/qt/qt_eingabemaske.h"
#include "platform/qt/qt_fusszeile.h"
#include "platform/qt/qt_header.h"
#include "platform/qt/qt_ini_eingabe.h"
#include "platform/qt/qt_label.h"
#include "platform/qt/qt_sollwert.h"
#include "platform/qt/qt_tacho.h"
#include "platform/qt/setpoint_remark.h"
#include "tests/qt/child_fixture.h"
#include "tests/qt/page_fixture.h"
#include "tests/support/exec_sql.h"

namespace pressidor::qt {
namespace {

using fixtures::Page;
using fixtures::PageOptions;

// An inch has 1440 twips, so a logical dpi of 96 gives 15 twips per pixel. The fixed twip numbers
// in the tests below rest on that ratio.
TEST(PressidorWidgetTest, TwipsPerPixelFromTheLogicalDpi) {
  Page page;
  EXPECT_FLOAT_EQ(page.widget().TwipsPerPixelX(), 1440.0f / static_cast<float>(page.widget().logicalDpiX()));
  EXPECT_FLOAT_EQ(page.widget().TwipsPerPixelY(), 1440.0f / static_cast<float>(page.widget().logicalDpiY()));
}

TEST(PressidorWidgetTest, SizesInTwips) {
  // The twips are the pixels times 15: 1280 x 15 = 19200 and 1024 x 15 = 15360.
  struct Case {
    const char* name;
    int resolution;
    QSize pixels;
    float width_twips, height_twips;
  } cases[] = {{"At1280", 1280, {1280, 1024}, 19200, 15360},
               {"At1024", 1024, {1024, 768}, 15360, 11520},
               {"At800", 800, {800, 600}, 12000, 9000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Page page(PageOptions{.resolution = c.resolution});
    EXPECT_EQ(page.widget().size(), c.pixels);
    EXPECT_FLOAT_EQ(page.widget().Width(), c.width_twips);
    EXPECT_FLOAT_EQ(page.widget().Height(), c.height_twips);
  }
}

TEST(PressidorWidgetTest, ChildrenStandWhereTheComponentPutThem) {
  Page page(PageOptions{.resolution = 1024});
  auto* dial = page.widget().Find<QtTacho>("Tacho(2)");
  // 10995 x 0.8 and 3015 x 0.75, each cut down to whole pixels.
  EXPECT_EQ(dial->pos(), QPoint(586, 150));
  // Left gives back the position after the cut to pixels, not the one asked for: 10995 x 0.8 =
  // 8796 twips, 8796 / 15 = 586.4, cut to 586, and 586 x 15 = 8790.
  EXPECT_FLOAT_EQ(dial->Left(), 8790);
  auto* divider = page.widget().Find<QtTacho>("Feld(1)");
  EXPECT_EQ(divider, nullptr);  // a frame line is no dial
}

TEST(PressidorWidgetTest, ResizeFromOutsideSnapsBack) {
  Page page;
  page.widget().resize(900, 700);
  // Events are run before the size is read, so a correction that arrives through the event loop
  // has been made by then.
  QApplication::processEvents();
  EXPECT_EQ(page.widget().size(), QSize(1280, 1024));
  EXPECT_FLOAT_EQ(page.widget().Width(), 19200);
}

TEST(PressidorWidgetTest, NegativeSizeFails) {
  Page page;
  EXPECT_THROW(page.widget().SetWidth(-15), Failure);
  // The refused call must leave the old width in place: 1280 x 15 = 19200.
  EXPECT_FLOAT_EQ(page.widget().Width(), 19200);
}

TEST(PressidorWidgetTest, KeptDrawingPersistsAndTheRestIsLost) {
  Page page;
  PressidorWidget& w = page.widget();
  w.SetAutoRedraw(true);
  w.Line(150, 150, 1500, 150, kBlack);      // pixels (10,10)-(100,10)
  // The colour number holds red in its lowest byte, so 0x0000FF reads back as (255, 0, 0). The
  // corners are 3000 / 15 = 200 and 4500 / 15 = 300.
  w.Box(3000, 3000, 4500, 4500, 0x0000FF);  // red outline (200,200)-(300,300)
  // From here on a line still reaches the surface but is not added to the kept drawing. Both lines
  // are therefore visible at first, and only the redraw after the resize tells them apart.
  w.SetAutoRedraw(false);
  w.Line(150, 300, 1500, 300, kBlack);  // not kept
  QImage s = w.Surface();
  EXPECT_EQ(s.pixelColor(50, 10), QColor(Qt::black));
  EXPECT_EQ(s.pixelColor(200, 250), QColor(255, 0, 0));
  EXPECT_EQ(s.pixelColor(300, 250), QColor(255, 0, 0));
  // The middle of the box keeps the page's grey, which shows that Box draws an outline and does
  // not fill.
  EXPECT_EQ(s.pixelColor(250, 250), QColor(192, 192, 192));
  EXPECT_EQ(s.pixelColor(50, 20), QColor(Qt::black));
  w.resize(900, 700);  // snaps back; the window was redrawn
  QApplication::processEvents();
  s = w.Surface();
  EXPECT_EQ(s.pixelColor(50, 10), QColor(Qt::black));
  EXPECT_EQ(s.pixelColor(50, 20), QColor(192, 192, 192));
}

TEST(PressidorWidgetTest, BackgroundPictureAtTheTopLeft) {
  Page page;
  QImage picture(20, 10, QImage::Format_RGB32);
  picture.fill(QColor(0, 0, 255));
  page.widget().SetPicture(std::make_shared<QtPicture>("bg.bmp", picture));
  const QImage s = page.widget().Surface();
  // In a picture 20 pixels wide, x = 19 is the last column and x = 20 the first one outside. The
  // grey there shows that the picture is neither stretched nor repeated.
  EXPECT_EQ(s.pixelColor(19, 9), QColor(0, 0, 255));
  EXPECT_EQ(s.pixelColor(20, 9), QColor(192, 192, 192));
  page.widget().SetPicture(nullptr);
  EXPECT_EQ(page.widget().Surface().pixelColor(0, 0), QColor(192, 192, 192));
}

// A picture of the page's own size is the surface, in 32 bits or in its palette: drawing on it later, and a
// resize, leave the picture as it was loaded, and the page shows the same pixels either way.
TEST(PressidorWidgetTest, APictureOfThePagesSizeStaysAsLoadedWhateverIsDrawnOnTheSurface) {
  Page page;
  PressidorWidget& w = page.widget();
  QImage rgb(w.size(), QImage::Format_RGB32);
  rgb.fill(QColor(0, 0, 255));
  // One pixel of another colour in the last corner gives the palette a second entry and lets the
  // comparison of the two grabs notice a shift that plain blue would hide.
  rgb.setPixelColor(w.width() - 1, w.height() - 1, QColor(0, 255, 0));
  const QImage palette = rgb.convertToFormat(QImage::Format_Indexed8);
  ASSERT_EQ(palette.format(), QImage::Format_Indexed8);
  std::vector<QImage> shown;
  for (QImage picture : {rgb, palette}) {
    SCOPED_TRACE(picture.format());
    // copy() duplicates the pixels. A plain assignment would share them with the picture, and
    // drawing into the shared memory would then change both sides of the later comparison and go
    // unnoticed.
    const QImage as_loaded = picture.copy();
    w.SetPicture(std::make_shared<QtPicture>("bg.bmp", picture));
    EXPECT_EQ(w.Surface().pixelColor(639, 511), QColor(0, 0, 255));
    // Grabbed before the line is drawn, and brought to one format, so that the 32-bit and the
    // palette picture can be compared pixel by pixel after the loop.
    shown.push_back(w.grab().toImage().convertToFormat(QImage::Format_RGB32));
    w.SetAutoRedraw(true);
    w.Line(150, 150, 1500, 150, kBlack);  // pixels (10,10)-(100,10), kept
    w.SetAutoRedraw(false);
    EXPECT_EQ(w.Surface().pixelColor(50, 10), QColor(Qt::black));
    EXPECT_EQ(w.Surface().pixelColor(50, 11), QColor(0, 0, 255));
    EXPECT_EQ(picture, as_loaded);
    w.resize(w.width() + 10, w.height());  // snaps back, redrawn from the picture and the kept drawing
    QApplication::processEvents();
    EXPECT_EQ(w.Surface().pixelColor(50, 10), QColor(Qt::black));
    EXPECT_EQ(w.Surface().pixelColor(w.width() - 1, 500), QColor(0, 0, 255));
    w.SetPicture(std::make_shared<QtPicture>("bg.bmp", picture));  // starts over: the line is gone
    EXPECT_EQ(w.Surface().pixelColor(50, 10), QColor(0, 0, 255));
    EXPECT_EQ(picture, as_loaded);
  }
  EXPECT_EQ(shown[0], shown[1]);
}

TEST(PressidorWidgetTest, RelievedFrameIsOnTheSurfaceAfterShow) {
  Page page;
  // The frame's top edge at 2235 twips: white from x = 2 twips on.
  const QImage s = page.widget().Surface();
  // 2235 / 15 = 149 gives the row, and x = 640 is the middle of the page, well away from the
  // frame's corners.
  EXPECT_EQ(s.pixelColor(640, 149), QColor(Qt::white));
}

TEST(PressidorWidgetTest, TimerRunsFromCreationAndRefreshes) {
  Page page;
  // Asked before start() is called, since starting the timer here would hide that it had not been
  // running from creation.
  EXPECT_TRUE(page.TimerRanFromCreation());
  page.widget().Timer().start();
  EXPECT_EQ(page.widget().Timer().interval(), 1000);
  page.variables().Update(names::ActualArray(Page::kMachine), [](Value& v) { v.At(0) = Value::Integer(123); });
  auto* dial = page.widget().Find<QtTacho>("Tacho(1)");
  // The wait keeps the event loop running, which the timer needs in order to fire. 2500 ms leave
  // room for two full intervals of 1000 ms.
  EXPECT_TRUE(QTest::qWaitFor([&] { return dial->Snapshot().istwert == 123; }, 2500));
}

TEST(PressidorWidgetTest, ShowingThePageTicksAtOnceAndTheTimerKeepsItsSecond) {
  Page page;
  // A widget already visible gets no new show event, so the page has to be hidden before show()
  // can have any effect.
  page.widget().hide();
  page.variables().Update(names::ActualArray(Page::kMachine), [](Value& v) { v.At(0) = Value::Integer(123); });
  auto* dial = page.widget().Find<QtTacho>("Tacho(1)");
  // Makes sure that the changed variable has not reached the dial by itself; otherwise the 123
  // below would prove nothing about showing the page.
  ASSERT_NE(dial->Snapshot().istwert, 123);
  page.widget().Timer().start();
  page.widget().show();
  // No events are run since show(), so the tick must have happened inside that call and not
  // through the timer.
  EXPECT_EQ(dial->Snapshot().istwert, 123);
  EXPECT_TRUE(page.widget().Timer().isActive());
  // The timer was started a moment ago, so more than 900 of its 1000 ms must be left. A tick
  // brought about by a shortened interval would fail here.
  EXPECT_GT(page.widget().Timer().remainingTime(), 900);

  // A stopped timer is the host's choice: showing the page does not tick then.
  page.widget().hide();
  page.widget().Timer().stop();
  page.variables().Update(names::ActualArray(Page::kMachine), [](Value& v) { v.At(0) = Value::Integer(321); });
  page.widget().show();
  EXPECT_EQ(dial->Snapshot().istwert, 123);
}

// An actual-value variable that holds no array gives the dials no value: they show none at the next tick, not
// the last numbers for another three seconds, and the next values bring them back.
TEST(PressidorWidgetTest, DialsShowNoValueOnceTheRefreshHasNoneAndRecoverWithItsNextValue) {
  Page page;
  fixtures::ManualClock clock;
  std::vector<QtTacho*> dials;
  for (int k = 1; k <= 4; ++k) {
    dials.push_back(page.widget().Find<QtTacho>("Tacho(" + std::to_string(k) + ")"));
    dials.back()->SetClock(clock.Fn());
  }
  auto stale = [&] {
    std::string out;
    for (QtTacho* d : dials) out += d->Snapshot().stale ? "S" : "-";
    return out;
  };
  const Value actual = *page.variables().Get(names::ActualArray(Page::kMachine));
  page.widget().Tick();
  EXPECT_EQ(stale(), "----");

  page.variables().Define(names::ActualArray(Page::kMachine), Value::Null());
  page.widget().Tick();
  EXPECT_EQ(stale(), "SSSS");

  page.variables().Define(names::ActualArray(Page::kMachine), actual);
  page.widget().Tick();
  EXPECT_EQ(stale(), "----");
}

// A text in the setpoint array: the dial keeps its 0 to 1000 scale and its actual value, and shows the marker
// greyed where it stood, instead of going over to the -100 to 0 scale without a marker.
TEST(PressidorWidgetTest, ATextSetpointLeavesTheScaleAndGreysTheMarker) {
  Page page;
  auto* dial = page.widget().Find<QtTacho>("Tacho(1)");
  page.widget().Tick();
  ASSERT_EQ(dial->Snapshot().scale, DialScale::Positive());
  ASSERT_EQ(dial->Snapshot().marker, 400);
  Value setpoints = *page.variables().Get(names::SetpointArray(Page::kMachine));
  setpoints.At(0) = Value::String("abc");
  page.variables().Define(names::SetpointArray(Page::kMachine), setpoints);
  page.component().SeiteWechseln();
  page.widget().Tick();
  const DialSnapshot s = dial->Snapshot();
  EXPECT_EQ(s.scale, DialScale::Positive());
  EXPECT_EQ(s.marker, 400);
  EXPECT_TRUE(s.marker_stale);
  EXPECT_EQ(s.istwert, 500);
  EXPECT_FALSE(s.stale);
  EXPECT_FALSE(page.widget().Find<QtTacho>("Tacho(2)")->Snapshot().marker_stale);
}

TEST(PressidorWidgetTest, ClickOnARightFieldOpensTheKeypadOverTheLeftColumn) {
  Page page;
  auto* field = page.widget().Find<QtSollwert>("Sollwert(2)");
  auto* mask = page.widget().Find<QtEingabemaske>("Eingabemaske");
  QTest::mouseClick(field, Qt::LeftButton);
  ASSERT_TRUE(mask->isVisible()) << fixtures::ReportLines(page.reports());
  // QRect::right() is left + width - 1, so one is added to get the edge itself: 9615 / 15 = 641.
  EXPECT_EQ(mask->geometry().right() + 1, 641);  // ends at 9615 twips
  EXPECT_TRUE(field->Editing());
  QTest::keyClicks(mask, "700");
  QTest::keyClick(mask, Qt::Key_Return);
  EXPECT_FALSE(mask->isVisible());
  EXPECT_EQ(field->Value(), Value::Integer(700));
  EXPECT_EQ(field->ForeColor(), kFieldGreen);  // kept green while the change is pending
  EXPECT_TRUE(page.component().state().ValuesChanged);
  EXPECT_EQ(fixtures::ReportLines(page.reports()), "");
}

TEST(PressidorWidgetTest, EscAfterTypingLeavesNothingPending) {
  Page page;
  auto* field = page.widget().Find<QtSollwert>("Sollwert(2)");
  auto* mask = page.widget().Find<QtEingabemaske>("Eingabemaske");
  auto* footer = page.widget().Find<QtFußzeile>("Fußzeile");
  QTest::mouseClick(field, Qt::LeftButton);
  ASSERT_TRUE(mask->isVisible());
  QTest::keyClicks(mask, "700");
  QTest::keyClick(mask, Qt::Key_Escape);
  EXPECT_FALSE(mask->isVisible());
  // The typed 700 stayed in the keypad. With Return, as in the test above, the field would now
  // hold 700, be green and have ValuesChanged set.
  EXPECT_EQ(field->Value(), Value::Integer(600));
  EXPECT_EQ(field->ForeColor(), kBlack);
  EXPECT_FALSE(page.component().state().ValuesChanged);
  EXPECT_FALSE(page.component().state().ConfirmPending);
  EXPECT_TRUE(footer->Key(6).isEnabled());  // the footer is unlocked: nothing waits for key 10 or 11
  EXPECT_EQ(footer->TastenBild(10), "Standard\\F_OK_1280.gif");  // its own function, not accept
  EXPECT_EQ(fixtures::ReportLines(page.reports()), "");
}

// The remarks beside the fields that stand on the page. They have no meta-object of their own: told apart by type.
std::vector<const SetpointRemark*> ShownRemarks(PressidorWidget& page) {
  std::vector<const SetpointRemark*> shown;
  for (QWidget* w : page.findChildren<QWidget*>())
    if (auto* r = dynamic_cast<SetpointRemark*>(w); r && r->isVisible()) shown.push_back(r);
  return shown;
}

// Another writer changes the setpoint of a field the operator has edited and not yet accepted: the field keeps the
// edit, a remark beside it says what the setpoint is now, and it goes with the edit.
TEST(PressidorWidgetTest, AChangeMadeElsewhereShowsBesideTheEditedFieldUntilTheEditEnds) {
  Page page;
  auto* field = page.widget().Find<QtSollwert>("Sollwert(2)");
  auto* mask = page.widget().Find<QtEingabemaske>("Eingabemaske");
  QTest::mouseClick(field, Qt::LeftButton);
  QTest::keyClicks(mask, "700");
  QTest::keyClick(mask, Qt::Key_Return);
  ASSERT_TRUE(page.component().state().ConfirmPending) << fixtures::ReportLines(page.reports());
  EXPECT_TRUE(ShownRemarks(page.widget()).empty());

  page.variables().Update(names::SetpointArray(Page::kMachine), [](Value& a) { a.At(1) = Value::Integer(650); });
  page.widget().Tick();
  EXPECT_EQ(field->Value(), Value::Integer(700));
  const std::vector<const SetpointRemark*> shown = ShownRemarks(page.widget());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->Text(), "changed to 650 elsewhere");
  EXPECT_EQ(shown[0]->geometry().center().y(), field->geometry().center().y());  // on the field's line
  EXPECT_LT(shown[0]->geometry().right(), field->geometry().left());             // before it

  QTest::mouseClick(&page.widget().Find<QtFußzeile>("Fußzeile")->Key(11), Qt::LeftButton);  // discard
  page.widget().Tick();
  EXPECT_EQ(field->Value(), Value::Integer(650));
  EXPECT_TRUE(ShownRemarks(page.widget()).empty());
  EXPECT_EQ(fixtures::ReportLines(page.reports()), "");
}

// Accepting over another writer's change writes nothing: the remark beside the field turns into what stands now,
// the note says so, the edit stays; accepting again, now against the value that stands, writes it.
TEST(PressidorWidgetTest, AnAcceptOverAChangeMadeElsewhereIsShownAsAConflictAndTheEditStays) {
  Page page;
  auto* field = page.widget().Find<QtSollwert>("Sollwert(2)");
  auto* mask = page.widget().Find<QtEingabemaske>("Eingabemaske");
  auto& accept = page.widget().Find<QtFußzeile>("Fußzeile")->Key(10);
  const auto element = [&] { return page.variables().Read(names::SetpointArray(Page::kMachine)).At(1); };
  QTest::mouseClick(field, Qt::LeftButton);
  QTest::keyClicks(mask, "700");
  QTest::keyClick(mask, Qt::Key_Return);
  page.variables().Update(names::SetpointArray(Page::kMachine), [](Value& a) { a.At(1) = Value::Integer(650); });
  page.widget().Tick();
  ASSERT_EQ(ShownRemarks(page.widget()).size(), 1u);

  QTest::mouseClick(&accept, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return page.component().state().Write.Outcome == WriteState::Conflict; }, 5000));
  EXPECT_EQ(page.widget().Note().Text(),
            "Not written: a setpoint was changed elsewhere meanwhile. Check it, then accept again or discard.");
  std::vector<const SetpointRemark*> shown = ShownRemarks(page.widget());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->Text(), "not written: 650 set elsewhere");
  EXPECT_EQ(field->Value(), Value::Integer(700));
  EXPECT_TRUE(page.component().state().ConfirmPending);
  EXPECT_EQ(element(), Value::Integer(650));

  QTest::mouseClick(&accept, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return page.component().state().Write.Outcome == WriteState::Done; }, 5000))
      << fixtures::ReportLines(page.reports());
  EXPECT_TRUE(SameValue(element(), Value::Integer(700))) << element().Debug();
  EXPECT_FALSE(page.component().state().ConfirmPending);
  EXPECT_TRUE(ShownRemarks(page.widget()).empty());
  EXPECT_EQ(fixtures::ReportLines(page.reports()), "");
}

TEST(PressidorWidgetTest, RefusedValueNamesTheBoundsLegiblyOnThe800Panel) {
  Page page(PageOptions{.resolution = 800});
  auto* mask = page.widget().Find<QtEingabemaske>("Eingabemaske");
  QTest::mouseClick(page.widget().Find<QtSollwert>("Sollwert(1)"), Qt::LeftButton);
  ASSERT_TRUE(mask->isVisible());
  // 950 is above the upper bound of 900, so Return must neither take the value nor close the
  // keypad.
  QTest::keyClicks(mask, "950");
  QTest::keyClick(mask, Qt::Key_Return);
  EXPECT_TRUE(mask->isVisible());
  EXPECT_EQ(mask->HintText(), QString::fromUtf8("Allowed: 100 \u2026 900"));
  QLabel* hint = nullptr;
  // HintText() gives only the text, so the label that shows it is found by comparing texts; its
  // font and height are needed below.
  for (auto* l : mask->findChildren<QLabel*>())
    if (l->text() == mask->HintText()) hint = l;
  ASSERT_NE(hint, nullptr);
  EXPECT_GE(QFontInfo(hint->font()).pixelSize(), 12);
  // heightForWidth is the height the wrapped text needs at the label's present width; a lower
  // label would cut off its last line.
  EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));  // the whole line shows
}

// A technician's round by touch: service mode on, the bounds dialog opened and cancelled, service mode off, page
// 2. Key 4 is grey there, as service mode is off, and a touch on a field opens the keypad, not the bounds dialog.
TEST(PressidorWidgetTest, TheServiceKeyIsGreyOnPage2AfterServiceModeWasLeft) {
  Page page(PageOptions{.level = 5});
  auto* footer = page.widget().Find<QtFußzeile>("Fußzeile");
  auto* dialog = page.widget().Find<QtIniEingabe>("IniEingabe");
  auto* keypad = page.widget().Find<QtEingabemaske>("Eingabemaske");
  auto touch = [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); };
  const QColor green(0, 255, 0), grey(192, 192, 192);  // the page's BGR &HFF00 and &HC0C0C0

  touch(&footer->Key(4));
  ASSERT_TRUE(page.component().state().ServiceMode) << fixtures::ReportLines(page.reports());
  EXPECT_EQ(footer->Key(4).Colour(), green);
  touch(page.widget().Find<QtSollwert>("Sollwert(1)"));
  ASSERT_TRUE(dialog->isVisible());
  dialog->PressCancel();
  ASSERT_FALSE(dialog->isVisible());
  EXPECT_EQ(footer->Key(4).Colour(), green);
  touch(&footer->Key(4));
  ASSERT_FALSE(page.component().state().ServiceMode);
  touch(&footer->Key(6));
  ASSERT_EQ(page.component().state().PageOffset, 4);

  EXPECT_EQ(footer->Key(4).Colour(), grey);
  touch(page.widget().Find<QtSollwert>("Sollwert(1)"));
  EXPECT_TRUE(keypad->isVisible());
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(page.reports().Reports().empty()) << fixtures::ReportLines(page.reports());
}

TEST(PressidorWidgetTest, BoundsDialogInServiceModeWritesTheDatabase) {
  Page page(PageOptions{.level = 5});
  auto* footer = page.widget().Find<QtFußzeile>("Fußzeile");
  // Has to come before the click on the field: in service mode that click opens the bounds dialog,
  // otherwise the keypad.
  footer->Click(4);  // service mode
  ASSERT_TRUE(page.component().state().ServiceMode) << fixtures::ReportLines(page.reports());
  QTest::mouseClick(page.widget().Find<QtSollwert>("Sollwert(1)"), Qt::LeftButton);
  auto* dialog = page.widget().Find<QtIniEingabe>("IniEingabe");
  ASSERT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->geometry().left(), 640);  // over the right column, from 9600 twips
  // The page's own focusWidget() is asked, not the application's, so the check does not depend on
  // the window being active.
  EXPECT_TRUE(dialog->isAncestorOf(page.widget().focusWidget()));
  dialog->EnterMin("120");
  dialog->EnterMax("880");
  dialog->EnterPass("4");
  // Only when the variable names a file is the page saved as a picture, and that before OK, while
  // the dialog still shows what was entered.
  if (const char* out = std::getenv("PRESSIDOR_QT_SNAPSHOT_DIALOG")) page.widget().grab().save(out);
  dialog->PressOk();
  EXPECT_FALSE(dialog->isVisible());
  // Rows count from 0 and fields from 1, so row 0 belongs to Sollwert(1). Reading it back shows
  // that the values reached the database and not just the page.
  const Page::Row row = page.ReadRow(0);
  EXPECT_EQ(row.min, 120);
  EXPECT_EQ(row.max, 880);
  EXPECT_EQ(row.pass, 4);
  EXPECT_EQ(page.widget().Note().Text(), "Saved");
  EXPECT_EQ(page.widget().Note().CurrentTone(), PageNote::Tone::Success);
  EXPECT_EQ(fixtures::ReportLines(page.reports()), "");
}

TEST(PressidorWidgetTest, BoundsThatCouldNotBeWrittenAreSaidToBeLost) {
  Page page(PageOptions{.level = 5});
  page.widget().Find<QtFußzeile>("Fußzeile")->Click(4);
  QTest::mouseClick(page.widget().Find<QtSollwert>("Sollwert(2)"), Qt::LeftButton);
  auto* dialog = page.widget().Find<QtIniEingabe>("IniEingabe");
  // The dialog must have opened while the database was still there, so that the note below can
  // come only from the failed write.
  ASSERT_TRUE(dialog->isVisible());
  std::filesystem::remove(page.database());  // gone while the dialog was open
  dialog->EnterMin("150");
  dialog->PressOk();
  EXPECT_EQ(page.widget().Note().Text(), "Not saved: the preset database could not be written");
  EXPECT_EQ(page.widget().Note().CurrentTone(), PageNote::Tone::Failure);
}

// Another panel raised gauge 1's level while the dialog was open: nothing is stored, the note says why, and the
// field shows the stored bounds.
TEST(PressidorWidgetTest, BoundsChangedElsewhereAreSaidToBeSo) {
  Page page(PageOptions{.level = 5});
  page.widget().Find<QtFußzeile>("Fußzeile")->Click(4);
  QTest::mouseClick(page.widget().Find<QtSollwert>("Sollwert(1)"), Qt::LeftButton);
  auto* dialog = page.widget().Find<QtIniEingabe>("IniEingabe");
  ASSERT_TRUE(dialog->isVisible());
  testing_support::ExecSql(page.database(), "UPDATE PRESET_DEFS SET Pass = 5 WHERE offset_or_bitno = 0");
  dialog->EnterMin("150");
  dialog->PressOk();
  EXPECT_EQ(page.widget().Note().Text(), "Not saved: changed elsewhere meanwhile; the stored values are shown");
  EXPECT_EQ(page.widget().Note().CurrentTone(), PageNote::Tone::Failure);
  const Page::Row row = page.ReadRow(0);
  EXPECT_EQ(row.min, 100);
  EXPECT_EQ(row.pass, 5);
  EXPECT_EQ(page.component().state().GaugeDefs[0].Pass, 5);
}

TEST(PressidorWidgetTest, CancelInTheBoundsDialogSaysNothing) {
  Page page(PageOptions{.level = 5});
  page.widget().Find<QtFußzeile>("Fußzeile")->Click(4);
  QTest::mouseClick(page.widget().Find<QtSollwert>("Sollwert(1)"), Qt::LeftButton);
  page.widget().Find<QtIniEingabe>("IniEingabe")->PressCancel();
  // Leaving without OK writes nothing, so neither "Saved" nor the failure text may appear.
  EXPECT_EQ(page.widget().Note().Text(), "");
}

TEST(PressidorWidgetTest, ALockedFieldShowsItsLockAndSaysWhyOnAClick) {
  Page page(PageOptions{.level = 0});  // every gauge of page 1 needs level 1
  auto* field = page.widget().Find<QtSollwert>("Sollwert(3)");
  EXPECT_TRUE(field->Locked());
  // The lock is drawn in the field's left part, in the grey of a locked field.
  const QImage shown = field->grab().toImage();
  int grey = 0;
  // Counts the pixels of exactly this grey in the left third of the field; each match adds 1. More
  // than 20 are asked for, so that a few stray pixels do not pass for a lock.
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width() / 3; ++x) grey += shown.pixelColor(x, y) == QColor(128, 128, 128);
  EXPECT_GT(grey, 20);
  QTest::mouseClick(field, Qt::LeftButton);
  EXPECT_FALSE(page.widget().Find<QtEingabemaske>("Eingabemaske")->isVisible());
  EXPECT_EQ(page.widget().Note().Text(), "Access level 1 required");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // a note in the page, nothing to confirm
  EXPECT_TRUE(page.messages().Shown().empty());
  // The note stands near the field, within the page.
  EXPECT_TRUE(page.widget().rect().contains(page.widget().Note().geometry()));
  EXPECT_LT(std::abs(page.widget().Note().geometry().center().x() - field->geometry().center().x()), 200);
}

TEST(PressidorWidgetTest, AGaugeWithoutItsPresetIsLockedAndSaysSo) {
  // The second argument holds the building of the page back until Build(), so the row can be
  // deleted before the page looks for its presets.
  Page page(PageOptions{.level = 5}, false);
  // Offsets count from 0, so offset 2 is the preset of Sollwert(3).
  testing_support::ExecSql(page.database(), "DELETE FROM PRESET_DEFS WHERE offset_or_bitno = 2");
  page.Build();
  auto* field = page.widget().Find<QtSollwert>("Sollwert(3)");
  EXPECT_TRUE(field->Locked());  // even at level 5
  QTest::mouseClick(field, Qt::LeftButton);
  EXPECT_FALSE(page.widget().Find<QtEingabemaske>("Eingabemaske")->isVisible());
  EXPECT_EQ(page.widget().Note().Text(), "No preset for this gauge");
}

TEST(PressidorWidgetTest, AFreeFieldHasNoLockAndAClickSaysNothing) {
  Page page(PageOptions{.level = 2});
  auto* field = page.widget().Find<QtSollwert>("Sollwert(1)");
  EXPECT_FALSE(field->Locked());
  QTest::mouseClick(field, Qt::LeftButton);
  EXPECT_TRUE(page.widget().Find<QtEingabemaske>("Eingabemaske")->isVisible());
  // With the keypad open every field is disabled, but none is locked: no lock, no note.
  auto* other = page.widget().Find<QtSollwert>("Sollwert(2)");
  // Disabled and locked are separate states: the open keypad disables the second field, while its
  // lock depends on access level and preset.
  EXPECT_FALSE(other->isEnabled());
  EXPECT_FALSE(other->Locked());
  QTest::mouseClick(other, Qt::LeftButton);
  EXPECT_EQ(page.widget().Note().Text(), "");
}

TEST(PressidorWidgetTest, MessageBoxIsCentredWithFingerSizedButtons) {
  for (int resolution : {800, 1280}) {
    Page page(PageOptions{.resolution = resolution, .entry_permitted = false});
    // Without automatic confirmation the box really opens and waits for its button, which is what
    // the measurements below need.
    page.messages().SetAutoConfirm(false);
    page.widget().activateWindow();
    struct Seen {
      bool shown = false;
      int button_height = 0;
      QPoint centre;
      int text_pixels = 0;
      QString text, button;
    } seen;
    // Must be set before the click, because mouseClick does not return while the box is open. The
    // timer fires inside the box's own event loop, copies what is needed into seen and presses the
    // button to end the wait. If no box is up, seen.shown stays false and the test stops at the
    // assertion.
    QTimer::singleShot(0, [&] {
      auto* box = dynamic_cast<PanelMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      seen.shown = true;
      seen.button_height = box->Buttons().at(0)->height();
      seen.button = box->Buttons().at(0)->text();
      seen.centre = box->geometry().center();
      seen.text = box->Text();
      seen.text_pixels = QFontInfo(box->findChild<QLabel*>()->font()).pixelSize();
      box->Buttons().at(0)->click();
    });
    QTest::mouseClick(page.widget().Find<QtSollwert>("Sollwert(1)"), Qt::LeftButton);
    ASSERT_TRUE(seen.shown) << resolution;
    EXPECT_EQ(seen.text, "Eingabe gesperrt") << resolution;
    EXPECT_EQ(seen.button, "OK") << resolution;
    EXPECT_GE(seen.button_height, 48) << resolution;
    const QPoint page_centre = page.widget().mapToGlobal(page.widget().rect().center());
    // The box's position is in screen coordinates, so the page's centre is mapped to them first.
    // Up to 4 pixels, both directions added, are allowed for rounding and placement.
    EXPECT_LE((seen.centre - page_centre).manhattanLength(), 4) << resolution;
    const QFont label = page.widget().Find<QtLanguageLabel>("Beschriftung(1)")->font();
    // The text is measured against a label of the same page, so it has to follow the resolution
    // instead of keeping one fixed size.
    EXPECT_EQ(seen.text_pixels, QFontInfo(label).pixelSize()) << resolution;
  }
}

TEST(PressidorWidgetTest, PageGoesWhileTheBoundsDialogHoldsTheFocus) {
  // Held by pointer so that the page can be destroyed in the middle of the test, while the dialog
  // still has the focus.
  auto page = std::make_unique<Page>(PageOptions{.level = 5});
  page->widget().activateWindow();
  // QApplication::focusWidget() is null as long as no window of the application is active, so the
  // check of the dialog's focus has to wait for this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&page->widget()));
  page->widget().Find<QtFußzeile>("Fußzeile")->Click(4);
  QTest::mouseClick(page->widget().Find<QtSollwert>("Sollwert(3)"), Qt::LeftButton);
  ASSERT_TRUE(page->widget().Find<QtIniEingabe>("IniEingabe")->isAncestorOf(QApplication::focusWidget()));
  page.reset();  // the focus moves while the children go; no event may reach a child half destroyed
  EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

TEST(PressidorWidgetTest, RefusedEntryShowsItsMessageWithoutBlocking) {
  Page page(PageOptions{.entry_permitted = false});
  QTest::mouseClick(page.widget().Find<QtSollwert>("Sollwert(1)"), Qt::LeftButton);
  // Automatic confirmation is left as the fixture sets it, so the click returns with no button
  // pressed, and the message is read from the list of those shown.
  ASSERT_EQ(page.messages().Shown().size(), 1u);
  EXPECT_EQ(page.messages().Shown()[0], "Eingabe gesperrt");
  EXPECT_FALSE(page.widget().Find<QtEingabemaske>("Eingabemaske")->isVisible());
}

TEST(PressidorWidgetTest, ArabicLayoutMirrorsTheLabels) {
  Page page(PageOptions{.arabic = true});
  // Mirroring depends on the kind of label: this one changes to 3, while the limit's label keeps
  // 0.
  EXPECT_EQ(page.widget().Find<QtLanguageLabel>("Beschriftung(1)")->Alignment(), 3);
  EXPECT_EQ(page.widget().Find<QtLanguageLabel>("BeschriftungGrenzwert(1)")->Alignment(), 0);  // kept
}

// The regions of the paint events a widget gets.
class PaintedRegions : public QObject {
 public:
  // Counting starts with construction, so paints that were handled earlier are not in the list.
  explicit PaintedRegions(QWidget& w) { w.installEventFilter(this); }
  std::vector<QRegion> regions;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(e)->region());
    // False passes the event on to the widget. True would swallow it, and the widget would never
    // be painted.
    return false;
  }
};

TEST(PressidorWidgetTest, HeaderClockFollowsTheSiteTickAndRepaintsOnlyItself) {
  Page page;
  auto* header = page.widget().Find<QtHeader>("Header");
  QDateTime now(QDate(2024, 4, 30), QTime(23, 59, 59));  // every digit changes
  header->SetClock([&] { return now; });
  QApplication::processEvents();
  // The second tick draws its clock on the ground the first one kept.
  for (const char* shown : {"01.05.2024  00:00:00", "01.05.2024  00:00:01"}) {
    SCOPED_TRACE(shown);
    PaintedRegions painted(*header);
    now = now.addSecs(1);
    page.widget().Tick();
    QApplication::processEvents();
    EXPECT_EQ(header->ClockText(), shown);
    ASSERT_EQ(painted.regions.size(), 1u);
    const QRect repainted = painted.regions[0].boundingRect();
    EXPECT_TRUE(header->ClockRect().contains(repainted));
    EXPECT_LT(repainted.width(), header->width() / 3);
    // What the screen shows is what a whole repaint draws.
    const QImage screen =
        QGuiApplication::primaryScreen()
            ->grabWindow(page.widget().winId(), header->x(), header->y(), header->width(), header->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(screen, header->grab().toImage().convertToFormat(QImage::Format_RGB32));
  }
}

// The broker's status stands between the designation and the clock at every width, cut where it does not fit:
// the clock and the designation look as they do without it, and the status shows (in amber) beside them.
TEST(PressidorWidgetTest, HeaderStatusNeverRunsIntoTheClockOrTheDesignation) {
  for (int resolution : {800, 1024, 1280}) {
    SCOPED_TRACE(resolution);
    Page page(PageOptions{.resolution = resolution});
    page.widget().SetMachineDesignation("Presse 12 Linie Nord");
    auto* header = page.widget().Find<QtHeader>("Header");
    header->SetClock([] { return QDateTime(QDate(2024, 4, 30), QTime(23, 59, 59)); });
    const QImage plain = header->grab().toImage().convertToFormat(QImage::Format_RGB32);
    header->SetStatus("Broker mqtt://broker-with-a-long-name.plant.example.com:1883/pressidor/hall-7 not connected");
    const QImage with_status = header->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect clock = header->ClockRect();
    int amber = 0, amber_on_the_clock = 0, changed_on_the_left = 0;
    for (int y = 0; y < plain.height(); ++y)
      for (int x = 0; x < plain.width(); ++x) {
        const QColor c = with_status.pixelColor(x, y);
        const bool is_amber = c.red() > 200 && c.green() > 120 && c.blue() < 80;
        amber += is_amber;
        amber_on_the_clock += is_amber && clock.contains(x, y);
        // The designation's text stands in the left part.
        changed_on_the_left += x < header->width() / 6 && with_status.pixel(x, y) != plain.pixel(x, y);
      }
    EXPECT_GT(amber, 20);
    EXPECT_EQ(amber_on_the_clock, 0);
    EXPECT_EQ(changed_on_the_left, 0);
    EXPECT_EQ(with_status.copy(clock), plain.copy(clock));
  }
}

TEST(PressidorWidgetTest, HeaderShowsTheDesignationTheHostGives) {
  Page page;
  page.widget().SetMachineDesignation("Presse A");
  EXPECT_EQ(page.widget().Find<QtHeader>("Header")->Designation(), "Presse A");
}

}  // namespace
}  // namespace pressidor::qt
