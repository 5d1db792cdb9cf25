// The page as an operator reads and works it on real widgets: with the keyboard alone, with touches on the
// bounds dialog's fields, what a pending setpoint and an unusual one look like, the keys' words and the service
// banner.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QtMath>

#include "platform/qt/colour.h"
#include "platform/qt/footer_key.h"
#include "platform/qt/number_pad.h"
#include "platform/qt/page_keyboard.h"
#include "platform/qt/page_marks.h"
#include "platform/qt/qt_eingabemaske.h"
#include "platform/qt/qt_fusszeile.h"
#include "platform/qt/qt_ini_eingabe.h"
#include "platform/qt/qt_label.h"
#include "platform/qt/qt_picture.h"
#include "platform/qt/qt_sollwert.h"
#include "platform/qt/qt_tacho.h"
#include "tests/qt/page_fixture.h"

namespace pressidor::qt {
namespace {

using fixtures::Page;
using fixtures::PageOptions;

// The page in its own active window, so that the keyboard's focus is real.
struct KeyboardPage {
  explicit KeyboardPage(PageOptions o = {}) : page(o) {
    page.widget().activateWindow();
    active = QTest::qWaitForWindowActive(&page.widget());
  }
  QWidget* Focus() { return page.widget().focusWidget(); }
  // A key as the keyboard sends it: to the widget with the focus, else to the page.
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) {
    QWidget* to = QApplication::focusWidget();
    QTest::keyClick(to ? to : &page.widget(), key, mods);
  }
  QtSollwert* Field(int k) { return page.widget().Find<QtSollwert>("Sollwert(" + std::to_string(k) + ")"); }
  QtFußzeile* Footer() { return page.widget().Find<QtFußzeile>("Fußzeile"); }
  QtEingabemaske* Keypad() { return page.widget().Find<QtEingabemaske>("Eingabemaske"); }
  QtIniEingabe* Bounds() { return page.widget().Find<QtIniEingabe>("IniEingabe"); }
  // The one widget showing a focus ring, or nullptr; more than one fails.
  QWidget* Ring() {
    QWidget* ring = nullptr;
    for (int k = 1; k <= 4; ++k)
      if (Field(k)->FocusRing()) {
        EXPECT_EQ(ring, nullptr);
        ring = Field(k);
      }
    for (int key = 1; key <= 11; ++key)
      if (Footer()->Key(key).FocusRing()) {
        EXPECT_EQ(ring, nullptr);
        ring = &Footer()->Key(key);
      }
    return ring;
  }
  std::vector<int> Setpoints() {
    std::vector<int> out;
    // Held here: a range-for over the elements of Get's temporary would read them after it is gone.
    const Value setpoints = page.variables().Get(names::SetpointArray(Page::kMachine)).value();
    for (const Value& v : setpoints.Elements()) out.push_back(static_cast<int>(ToDouble(v)));
    return out;
  }

  Page page;
  bool active = false;
};

void Touch(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

int PixelsOf(QWidget* w, const QColor& colour) {
  const QImage shown = w->grab().toImage();
  int n = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) n += shown.pixelColor(x, y) == colour;
  return n;
}

// Tab walks the fields, then every key that can be pressed now, and comes round again; the ring is always on the
// one the focus is on, and F1 to F11 press keys 1 to 11 as a touch does.
TEST(PageKeyboardTest, TabAndTheFunctionKeysReachEveryFooterKey) {
  KeyboardPage p(PageOptions{.level = 5});
  ASSERT_TRUE(p.active);
  std::vector<QWidget*> expected;
  for (int k = 1; k <= 4; ++k) expected.push_back(p.Field(k));
  std::vector<int> active_keys;
  for (int key = 1; key <= 11; ++key)
    if (p.Footer()->Key(key).LooksActive()) {
      expected.push_back(&p.Footer()->Key(key));
      active_keys.push_back(key);
    }
  // The fixture's machine offers 1, 3, 4 (level 5), 6 (page 1), 9 and 11; 10 waits for a change.
  ASSERT_EQ(active_keys, (std::vector<int>{1, 3, 4, 6, 9, 11}));
  EXPECT_EQ(p.page.widget().Keyboard().Reachable(), expected);
  for (QWidget* w : expected) {
    p.Key(Qt::Key_Tab);
    EXPECT_EQ(p.Focus(), w);
    EXPECT_EQ(p.Ring(), w);
    EXPECT_GT(PixelsOf(w, kFocusRing), 40);  // drawn, not only set
  }
  EXPECT_EQ(PixelsOf(expected.front(), kFocusRing), 0);
  p.Key(Qt::Key_Tab);
  EXPECT_EQ(p.Focus(), expected.front());
  p.Key(Qt::Key_Backtab);
  EXPECT_EQ(p.Focus(), expected.back());

  std::vector<int> pressed;
  bool by_function_key = false;
  for (int key = 1; key <= 11; ++key)
    QObject::connect(&p.Footer()->Key(key), &QAbstractButton::clicked, [&, key] {
      if (by_function_key) pressed.push_back(key);
    });
  for (int f = 0; f < 11; ++f) {
    by_function_key = true;
    p.Key(static_cast<Qt::Key>(Qt::Key_F1 + f));
    by_function_key = false;
    // Back to page 1 without service mode, so that each key is pressable in its turn.
    if (p.page.component().state().PageOffset == 4) p.Footer()->Click(5);
    if (p.page.component().state().ServiceMode) p.Footer()->Click(4);
  }
  // Key 10 is idle but enabled: F10 presses it as a touch would, and the page does nothing with it.
  EXPECT_EQ(pressed, (std::vector<int>{1, 3, 4, 6, 9, 10, 11}));
}

// The arrows go to the nearest field or key that way, from the fields down into the footer.
TEST(PageKeyboardTest, TheArrowsMoveToTheNearestOneThatWay) {
  KeyboardPage p(PageOptions{.level = 5});
  ASSERT_TRUE(p.active);
  p.Key(Qt::Key_Right);  // from the page itself: to the first field
  EXPECT_EQ(p.Focus(), p.Field(1));
  struct Step {
    Qt::Key key;
    QWidget* then;
  } steps[] = {{Qt::Key_Right, p.Field(2)}, {Qt::Key_Down, p.Field(4)}, {Qt::Key_Left, p.Field(3)},
               {Qt::Key_Up, p.Field(1)},    {Qt::Key_Left, p.Field(1)}, {Qt::Key_Down, p.Field(3)}};
  for (const Step& s : steps) {
    p.Key(s.key);
    EXPECT_EQ(p.Focus(), s.then);
  }
  p.Key(Qt::Key_Down);
  auto* key = dynamic_cast<FooterKey*>(p.Focus());
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->LooksActive());
  EXPECT_EQ(p.Ring(), key);
}

// Enter on a field opens the keypad as a touch does; after the keypad's Enter the focus is back on the field, so
// F10 sends the change at once (and F11 would discard it).
TEST(PageKeyboardTest, EnterOpensAFieldAndAfterTheKeypadF10AcceptsAndF11Discards) {
  for (const Qt::Key key : {Qt::Key_F10, Qt::Key_F11}) {
    SCOPED_TRACE(key == Qt::Key_F10 ? "F10" : "F11");
    KeyboardPage p;
    ASSERT_TRUE(p.active);
    p.Key(Qt::Key_Tab);
    p.Key(Qt::Key_Tab);
    ASSERT_EQ(p.Focus(), p.Field(2));
    p.Key(Qt::Key_Return);
    ASSERT_TRUE(p.Keypad()->isVisible());
    EXPECT_EQ(p.Focus(), p.Keypad());
    EXPECT_EQ(p.Ring(), nullptr);
    for (Qt::Key k : {Qt::Key_7, Qt::Key_0, Qt::Key_0, Qt::Key_Return}) p.Key(k);
    ASSERT_FALSE(p.Keypad()->isVisible());
    EXPECT_EQ(p.Focus(), p.Field(2));
    EXPECT_EQ(p.Ring(), p.Field(2));
    p.Key(key);
    EXPECT_FALSE(p.page.component().state().ValuesChanged);
    EXPECT_EQ(p.Setpoints()[1], key == Qt::Key_F10 ? 700 : 600);
    EXPECT_EQ(p.Field(2)->ShownText(), key == Qt::Key_F10 ? "700" : "600");
    EXPECT_EQ(fixtures::ReportLines(p.page.reports()), "");
  }
}

// A touch takes the ring away: an operator who works by touch never sees one, and nothing is left focused that a
// key would act on unseen.
TEST(PageKeyboardTest, ATouchTakesTheRingAway) {
  KeyboardPage p;
  ASSERT_TRUE(p.active);
  p.Key(Qt::Key_Tab);
  ASSERT_EQ(p.Ring(), p.Field(1));
  Touch(&p.page.widget());
  EXPECT_EQ(p.Ring(), nullptr);
  // A touch on a field opens it without a ring on the way back.
  Touch(p.Field(2));
  ASSERT_TRUE(p.Keypad()->isVisible());
  p.Keypad()->PressEscape();
  EXPECT_EQ(p.Ring(), nullptr);
  EXPECT_FALSE(p.Field(2)->FocusRing());
  p.Key(Qt::Key_F11);  // the keys still reach the page
}

// A touch on a field of the bounds dialog opens a keypad for it, so that any number of the range can be given,
// not only the steps of the ± keys.
TEST(BoundsKeypadTest, ATouchOnAFieldTypesAnyNumberOfTheRange) {
  struct Case {
    const char* name;
    int row;
    const char* keys;  // digits and '.', 'E' the keypad's Enter, 'X' its Esc
    bool stays_open;
    QString min, max, pass;  // what the dialog shows then
  } cases[] = {
      {"Max 962.5", 1, "962.5E", false, "100", "962.5", "1"},
      {"Min 955 on the keyboard", 0, "955E", false, "955", "900", "1"},
      {"Max beyond the range is refused", 1, "2000E", true, "100", "900", "1"},
      {"Esc leaves the value", 1, "5X", false, "100", "900", "1"},
      {"the level", 2, "3E", false, "100", "900", "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyboardPage p(PageOptions{.level = 5});
    p.Footer()->Click(4);
    Touch(p.Field(1));
    QtIniEingabe* dialog = p.Bounds();
    ASSERT_TRUE(dialog->isVisible());
    Touch(dialog->findChildren<QLineEdit*>().at(c.row));
    ASSERT_TRUE(dialog->PadOpen());
    const bool keyboard = std::string(c.name).find("keyboard") != std::string::npos;
    for (const char* k = c.keys; *k; ++k) {
      if (keyboard) {
        QTest::keyClick(dialog, *k == 'E' ? Qt::Key_Return : *k == 'X' ? Qt::Key_Escape : Qt::Key(*k));
        continue;
      }
      const QString label = *k == 'E' ? QString("Enter") : *k == 'X' ? QString("Esc") : QString(QChar(*k));
      QPushButton* key = nullptr;
      for (QPushButton* b : dialog->Pad().Keys())
        if (b->text() == label) key = b;
      ASSERT_NE(key, nullptr) << label.toStdString();
      Touch(key);
    }
    EXPECT_EQ(dialog->PadOpen(), c.stays_open);
    if (c.stays_open) {
      EXPECT_EQ(dialog->PadHint(), QString::fromUtf8("allowed 0 \u2026 1000"));
    }
    EXPECT_EQ(dialog->ShownMin(), c.min);
    EXPECT_EQ(dialog->ShownMax(), c.max);
    EXPECT_EQ(dialog->ShownPass(), c.pass);
  }
}

TEST(BoundsKeypadTest, AValueTypedOnTheKeypadIsStored) {
  KeyboardPage p(PageOptions{.level = 5});
  p.Footer()->Click(4);
  Touch(p.Field(1));
  QtIniEingabe* dialog = p.Bounds();
  Touch(dialog->findChildren<QLineEdit*>().at(1));
  for (Qt::Key k : {Qt::Key_9, Qt::Key_6, Qt::Key_2, Qt::Key_Period, Qt::Key_5, Qt::Key_Return})
    QTest::keyClick(dialog, k);
  dialog->PressOk();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(p.page.ReadRow(0).max, 962.5);
  EXPECT_EQ(fixtures::ReportLines(p.page.reports()), "");
}

// Every key a finger uses is at least 40 pixels square on the 800 panel: footer, keypad, bounds dialog and its
// keypad.
TEST(TouchTargetTest, EveryKeyIsAtLeast40PixelsSquareAt800) {
  KeyboardPage p(PageOptions{.resolution = 800, .level = 5});
  auto check = [](const QWidget* w, const std::string& what) {
    EXPECT_GE(w->width(), 40) << what;
    EXPECT_GE(w->height(), 40) << what;
  };
  for (int key = 1; key <= 11; ++key) check(&p.Footer()->Key(key), "footer key " + std::to_string(key));
  Touch(p.Field(1));
  ASSERT_TRUE(p.Keypad()->isVisible());
  for (const QPushButton* b : p.Keypad()->Pad().Keys()) check(b, "keypad " + b->text().toStdString());
  p.Keypad()->PressEscape();
  p.Footer()->Click(4);
  Touch(p.Field(2));
  QtIniEingabe* dialog = p.Bounds();
  ASSERT_TRUE(dialog->isVisible());
  QApplication::processEvents();
  for (const QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->isVisible()) check(b, "bounds dialog " + b->text().toStdString());
  for (const QLineEdit* e : dialog->findChildren<QLineEdit*>()) check(e, "bounds field");
  Touch(dialog->findChildren<QLineEdit*>().at(0));
  ASSERT_TRUE(dialog->PadOpen());
  for (const QPushButton* b : dialog->Pad().Keys()) check(b, "bounds keypad " + b->text().toStdString());
  // The dialog stays above the footer.
  EXPECT_LE(dialog->geometry().bottom(), p.Footer()->geometry().top());
}

// Keys 10 and 11 say two verbs while a change waits for them, and key 10 looks disabled while none does.
TEST(FooterWordsTest, AcceptAndDiscardReadDifferentlyAndKey10IsIdleWithoutAChange) {
  KeyboardPage p;
  FooterKey& accept = p.Footer()->Key(10);
  FooterKey& discard = p.Footer()->Key(11);
  EXPECT_TRUE(accept.isEnabled());  // the machine's INI gives key 10 a function
  EXPECT_TRUE(accept.Idle());
  EXPECT_FALSE(accept.LooksActive());
  EXPECT_EQ(discard.Caption(), "Ende");
  Touch(p.Field(1));
  for (char d : std::string("450")) p.Keypad()->PressDigit(d);
  p.Keypad()->PressEnter();
  EXPECT_EQ(accept.Caption(), "Accept");
  EXPECT_EQ(discard.Caption(), "Discard");
  EXPECT_TRUE(accept.LooksActive());
  // Drawn as it looks: the idle key's caption is faint, the active one's black.
  auto darkest = [](FooterKey& key) {
    const QImage shown = key.grab().toImage();
    int darkest = 255;
    const QRect caption = key.CaptionRect();
    for (int y = caption.top(); y <= caption.bottom(); ++y)
      for (int x = caption.left(); x <= caption.right(); ++x) darkest = std::min(darkest, qGray(shown.pixel(x, y)));
    return darkest;
  };
  EXPECT_LT(darkest(accept), 40);
  p.Footer()->Click(11);
  EXPECT_EQ(accept.Caption(), "");  // the fixture's texts have no 1110
  EXPECT_TRUE(accept.Idle());
  accept.SetCaption("Speichern");
  EXPECT_GT(darkest(accept), 100);
}

// A caption longer than its key takes a smaller font on one line rather than a second line the key cannot show.
TEST(FooterWordsTest, ALongCaptionShrinksOntoOneLine) {
  KeyboardPage p(PageOptions{.resolution = 800});
  FooterKey& key = p.Footer()->Key(1);
  struct Case {
    const char* caption;
    bool shrinks;
  } cases[] = {{"Hilfe", false}, {"Übernehmen", true}, {"القيم المطلوبة", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    key.SetCaption(QString::fromUtf8(c.caption));
    const QFont f = key.CaptionFont();
    EXPECT_LE(QFontMetrics(f).horizontalAdvance(key.Caption()), key.CaptionRect().width());
    EXPECT_LE(QFontMetrics(f).height(), key.CaptionRect().height() + 4);
    EXPECT_EQ(f.pixelSize() < key.CaptionRect().height() * 4 / 5, c.shrinks);
  }
}

// The centre of the setpoint marker at a value, in the dial's pixels.
QPoint MarkerCentre(const QtTacho& dial, double value) {
  const DialGeometry g = DialGeometry::For(dial.size());
  const double a = qDegreesToRadians(dial.Snapshot().scale.AngleOf(value));
  const double r = g.radius * 0.93;  // between the triangle's tip and its base
  return QPointF(g.centre.x() + r * std::cos(a), g.centre.y() - r * std::sin(a)).toPoint();
}

// Within a second of the keypad's Enter the dial shows the value not yet sent as a hollow marker beside the
// solid one of what the HMI holds; once key 10 sent it, that is the solid one.
TEST(PendingMarkerTest, ThePendingSetpointIsHollowBesideTheHeldOne) {
  KeyboardPage p;
  auto* dial = p.page.widget().Find<QtTacho>("Tacho(2)");
  Touch(p.Field(2));
  for (char d : std::string("800")) p.Keypad()->PressDigit(d);
  p.Keypad()->PressEnter();
  p.page.widget().Tick();
  DialSnapshot s = dial->Snapshot();
  EXPECT_EQ(s.marker, 800);
  EXPECT_EQ(s.held_marker, 600);
  auto filled = [&](double value) {
    const QColor c = dial->grab().toImage().pixelColor(MarkerCentre(*dial, value));
    return c.green() > 120 && c.red() < 60 && c.blue() < 120;  // the marker's green fill
  };
  EXPECT_TRUE(filled(600));
  EXPECT_FALSE(filled(800));
  // The other dials have nothing pending.
  EXPECT_EQ(p.page.widget().Find<QtTacho>("Tacho(1)")->Snapshot().held_marker, std::nullopt);

  p.Footer()->Click(10);
  p.page.widget().Tick();
  s = dial->Snapshot();
  EXPECT_EQ(s.marker, 800);
  EXPECT_EQ(s.held_marker, std::nullopt);
  EXPECT_TRUE(filled(800));
  EXPECT_FALSE(filled(600));
}

TEST(PendingMarkerTest, TheHeldMarkerFollowsTheRuleOfEachRange) {
  State st;
  st.ValuesChanged = true;
  st.NegativeRange[3] = true;
  st.ShownSetpoints = {Value::Integer(400), Value::Integer(600), Value::String("x"), Value::Integer(-50)};
  struct Case {
    const char* name;
    int slot;
    Value field;
    std::optional<std::int16_t> code;
  } cases[] = {
      {"changed on the 0 to 1000 scale", 1, Value::Integer(450), 10400},
      {"unchanged", 2, Value::Double(600.0), std::nullopt},
      {"the held value is no number", 3, Value::Integer(5), std::nullopt},
      {"the field is no number", 1, Value::String("4x"), std::nullopt},
      {"negative range", 4, Value::Integer(-20), -50},
  };
  State elsewhere = st;
  elsewhere.ChangedElsewhere[1] = Value::Integer(450);  // another panel set 450 while 700 waits here
  EXPECT_EQ(HeldMarkerCode(elsewhere, 2, Value::Integer(700)), 10450);
  EXPECT_EQ(HeldMarkerCode(elsewhere, 2, Value::Integer(600)), 10450);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HeldMarkerCode(st, c.slot, c.field), c.code);
  }
  st.ValuesChanged = false;
  EXPECT_EQ(HeldMarkerCode(st, 1, Value::Integer(450)), std::nullopt);
}

// The keypad says when a setpoint lies above the gauge's limit, and still takes it.
TEST(UnusualSetpointTest, TheKeypadWarnsAboveTheLimitAndTakesTheValue) {
  KeyboardPage p;  // slot 1: limit 800, bounds 100 to 900
  p.page.widget().Tick();
  Touch(p.Field(1));
  for (char d : std::string("750")) p.Keypad()->PressDigit(d);
  EXPECT_FALSE(p.Keypad()->HintWarns());
  EXPECT_EQ(p.Keypad()->HintText(), QString::fromUtf8("100 \u2026 900"));
  p.Keypad()->PressClear();
  for (char d : std::string("850")) p.Keypad()->PressDigit(d);
  EXPECT_TRUE(p.Keypad()->HintWarns());
  EXPECT_EQ(p.Keypad()->HintText(), "Above the limit 800");
  EXPECT_TRUE(p.Keypad()->EnterReady());
  p.Keypad()->PressEnter();
  EXPECT_EQ(p.Field(1)->Value(), Value::Integer(850));
}

// Bounds narrowed beneath the running setpoint: the field says so with an amber frame, the others do not.
TEST(UnusualSetpointTest, AFieldOutsideItsBoundsIsMarked) {
  KeyboardPage p(PageOptions{.level = 5});
  p.Footer()->Click(4);
  Touch(p.Field(1));  // its setpoint is 400
  p.Bounds()->EnterMin("500");
  EXPECT_EQ(p.Bounds()->HintText(), "The setpoint 400 lies outside these bounds");
  p.Bounds()->PressOk();
  ASSERT_FALSE(p.Bounds()->isVisible());
  EXPECT_TRUE(p.Field(1)->OutsideBounds());
  EXPECT_FALSE(p.Field(2)->OutsideBounds());
  EXPECT_GT(PixelsOf(p.Field(1), kWarningAmber), 20);
  EXPECT_EQ(PixelsOf(p.Field(2), kWarningAmber), 0);
}

TEST(ServiceBannerTest, StandsOverTheHeadingWhileServiceModeIsOn) {
  for (bool arabic : {false, true}) {
    SCOPED_TRACE(arabic ? "Arabic" : "German");
    KeyboardPage p(PageOptions{.level = 5, .arabic = arabic});
    EXPECT_EQ(p.page.widget().Marks().Banner(), "");
    p.Footer()->Click(4);
    ASSERT_TRUE(p.page.component().state().ServiceMode);
    EXPECT_EQ(p.page.widget().Marks().Banner(), "Service mode");
    auto* heading = p.page.widget().Find<QtLanguageLabel>("Überschrift");
    const auto banners = p.page.widget().findChildren<QWidget*>();
    const QWidget* banner = nullptr;
    for (const QWidget* w : banners)
      if (w->isVisible() && heading->geometry().contains(w->geometry()) && w != heading) banner = w;
    ASSERT_NE(banner, nullptr);
    // At the heading's free end: right of its middle where it reads from the left, left of it in Arabic.
    EXPECT_EQ(banner->geometry().center().x() > heading->geometry().center().x(), !arabic);
    p.Footer()->Click(4);
    EXPECT_EQ(p.page.widget().Marks().Banner(), "");
  }
}

// A locked field's value and lock stand out 4.5:1 from the field's white.
TEST(ContrastTest, ALockedFieldIsLegible) {
  Page page(PageOptions{.level = 0});
  auto* field = page.widget().Find<QtSollwert>("Sollwert(1)");
  ASSERT_TRUE(field->Locked());
  EXPECT_GE(ContrastRatio(field->TextColour(), Qt::white), 4.5);
  EXPECT_LT(field->TextColour().lightness(), 128);  // still grey, not black
  EXPECT_GT(field->TextColour().lightness(), 60);
}

TEST(ContrastTest, ReadableOnDarkensOrLightensOnlyAsFarAsItMust) {
  struct Case {
    const char* name;
    QColor ground, colour;
  } cases[] = {{"grey on white", Qt::white, QColor(128, 128, 128)},
               {"grey on the page grey", QColor(192, 192, 192), QColor(128, 128, 128)},
               {"grey on dark blue", QColor(18, 34, 66), QColor(128, 128, 128)},
               {"black on white stays", Qt::white, Qt::black}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QColor shown = ReadableOn(c.ground, c.colour);
    EXPECT_GE(ContrastRatio(shown, c.ground), 4.5);
    const QColor one_step_back(std::clamp(shown.red() + (shown.red() < c.colour.red() ? 1 : -1), 0, 255),
                               std::clamp(shown.green() + (shown.green() < c.colour.green() ? 1 : -1), 0, 255),
                               std::clamp(shown.blue() + (shown.blue() < c.colour.blue() ? 1 : -1), 0, 255));
    if (shown != c.colour) {
      EXPECT_LT(ContrastRatio(one_step_back, c.ground), 4.5);
    }
  }
}

}  // namespace
}  // namespace pressidor::qt

namespace pressidor::qt {
namespace {

// Greyed captions and units stand out 4.5:1 from every pixel beneath them, on the page's grey and on a
// background picture from light to mid grey.
TEST(ContrastTest, GreyedLabelsAreLegibleOnWhatLiesBeneath) {
  for (bool picture : {false, true}) {
    SCOPED_TRACE(picture ? "on a picture" : "on the page's grey");
    Page page(PageOptions{.level = 0});
    if (picture) {
      QImage ground(page.widget().size(), QImage::Format_RGB32);
      for (int y = 0; y < ground.height(); ++y) {
        const int g = 235 - 80 * y / ground.height();
        for (int x = 0; x < ground.width(); ++x) ground.setPixel(x, y, qRgb(g, g, g - 5));
      }
      page.widget().SetPicture(std::make_shared<QtPicture>("bg.bmp", ground));
    }
    const QImage surface = page.widget().Surface();
    for (const char* name : {"BeschriftungGrenzwert(1)", "Einheit(1)", "BeschriftungGrenzwert(4)", "Einheit(4)"}) {
      SCOPED_TRACE(name);
      auto* label = page.widget().Find<QtLanguageLabel>(name);
      ASSERT_EQ(label->TextColor(), kShadeGrey);
      label->grab();  // drawn
      double worst = 21;
      const QRect r = label->geometry();
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
          worst = std::min(worst, ContrastRatio(label->ShownColour(), surface.pixelColor(x, y)));
      EXPECT_GE(worst, 4.5);
    }
  }
}

// The dark pixels of a label's text: the left- and rightmost column they reach, in the label's pixels.
std::pair<int, int> InkColumns(QWidget* w) {
  const QImage shown = w->grab().toImage();
  int left = shown.width(), right = -1;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if (qGray(shown.pixel(x, y)) < 60) left = std::min(left, x), right = std::max(right, x);
  return {left, right};
}

// In Arabic the setpoint row reads from the right: caption, field, unit, mirrored about the middle of the dial,
// the caption's text at the row's outer end and the unit's against the field.
TEST(ArabicRowTest, TheSetpointRowIsMirroredAboutItsDial) {
  for (int resolution : {800, 1280}) {
    for (bool arabic : {false, true}) {
      SCOPED_TRACE(std::to_string(resolution) + (arabic ? " Arabic" : " German"));
      Page page(PageOptions{.resolution = resolution, .level = 2, .arabic = arabic});
      for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const std::string n = std::to_string(k);
        const QRect dial = page.widget().Find<QtTacho>("Tacho(" + n + ")")->geometry();
        const QRect field = page.widget().Find<QtSollwert>("Sollwert(" + n + ")")->geometry();
        auto* caption = page.widget().Find<QtLanguageLabel>("BeschriftungGrenzwert(" + n + ")");
        auto* unit = page.widget().Find<QtLanguageLabel>("Einheit(" + n + ")");
        const auto [caption_left, caption_right] = InkColumns(caption);
        const auto [unit_left, unit_right] = InkColumns(unit);
        ASSERT_GE(caption_right, 0);
        ASSERT_GE(unit_right, 0);
        if (!arabic) {
          EXPECT_LT(caption->geometry().right(), field.left());
          EXPECT_GT(unit->geometry().left(), field.right());
          EXPECT_LE(std::abs(field.right() - dial.right()), 2);
          EXPECT_LT(caption_left, caption->width() / 4);  // at the row's outer end
        } else {
          EXPECT_GT(caption->geometry().left(), field.right());
          EXPECT_LT(unit->geometry().right(), field.left());
          EXPECT_LE(std::abs(field.left() - dial.left()), 2);
          EXPECT_GT(caption_right, caption->width() * 3 / 4);
          EXPECT_GT(unit_right, unit->width() / 2);  // against the field
        }
      }
    }
  }
}

// Every unit stands as far from its field as the others do, so that the four line up in their columns.
TEST(ArabicRowTest, TheUnitsOfTheFourGaugesAlign) {
  for (int resolution : {800, 1024, 1280}) {
    SCOPED_TRACE(resolution);
    Page page(PageOptions{.resolution = resolution});
    auto gap = [&](int k) {
      const std::string n = std::to_string(k);
      return page.widget().Find<QtLanguageLabel>("Einheit(" + n + ")")->x() -
             page.widget().Find<QtSollwert>("Sollwert(" + n + ")")->geometry().right();
    };
    // Each edge is cut down to whole pixels by itself: a pixel either way.
    EXPECT_NEAR(gap(2), gap(1), 1);
    EXPECT_NEAR(gap(3), gap(1), 1);
    EXPECT_NEAR(gap(4), gap(1), 1);
    EXPECT_EQ(page.widget().Find<QtLanguageLabel>("Einheit(3)")->x(),
              page.widget().Find<QtLanguageLabel>("Einheit(1)")->x());
  }
}

// On the 800 panel a setpoint row is about 20 pixels high: a touch anywhere in the 40-pixel band around it opens
// its field, also on the dial's edge above it.
TEST(TouchTargetTest, ASetpointRowTakesATouchAnywhereInItsBand) {
  Page page(PageOptions{.resolution = 800});
  auto* keypad = page.widget().Find<QtEingabemaske>("Eingabemaske");
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    auto* field = page.widget().Find<QtSollwert>("Sollwert(" + std::to_string(k) + ")");
    const QRect band = page.widget().SetpointReach(k);
    EXPECT_GE(band.height(), 40);
    EXPECT_LT(field->height(), 40);
    for (const QPoint at :
         {QPoint(field->geometry().center().x(), band.top()), QPoint(field->geometry().center().x(), band.bottom()),
          QPoint(band.left() + 2, band.center().y())}) {
      QWidget* under = page.widget().childAt(at);
      QWidget* target = under ? under : &page.widget();
      QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&page.widget(), at));
      EXPECT_TRUE(keypad->isVisible()) << at.x() << "," << at.y();
      EXPECT_TRUE(field->Editing());
      keypad->PressEscape();
    }
  }
  // Outside the bands the page takes no touch.
  const QRect dial = page.widget().Find<QtTacho>("Tacho(1)")->geometry();
  QTest::mouseClick(page.widget().Find<QtTacho>("Tacho(1)"), Qt::LeftButton, {},
                    QPoint(dial.width() / 2, dial.height() / 2));
  EXPECT_FALSE(keypad->isVisible());
}

}  // namespace
}  // namespace pressidor::qt

namespace pressidor::qt {
namespace {

// In a language read from the right, a path, a number or a range inside a sentence is marked to read from the left,
// so that it keeps its own order ("tmp/a.pdf/" and "1000 … 0" are what the sentence makes of it otherwise);
// elsewhere nothing is added.
TEST(BidiTest, PartsOfAnotherDirectionAreIsolatedInArabicOnly) {
  TextCatalogue arabic, german;
  arabic.SetLanguage("ar");
  german.SetLanguage("de");
  arabic.Set("IniEingabe.OutOfRange", "المسموح %1 … %2");
  const QString lrm = QChar(0x200E), fsi = QChar(0x2068), pdi = QChar(0x2069);
  EXPECT_EQ(Isolated(arabic, "/tmp/a.pdf"), lrm + "/tmp/a.pdf" + lrm);
  // A name may read either way: its first letter decides.
  EXPECT_EQ(Isolated(arabic, QString::fromUtf8("المكبس 2")), fsi + QString::fromUtf8("المكبس 2") + pdi);
  EXPECT_EQ(Isolated(german, "/tmp/a.pdf"), "/tmp/a.pdf");
  EXPECT_EQ(Isolated(arabic, ""), "");
  const QString rlm = QChar(0x200F);  // the sentence reads from the right, whatever it begins with
  EXPECT_EQ(Words(arabic, texts::kBoundsOutOfRange, "-100", "0"),
            rlm + QString::fromUtf8("المسموح ") + lrm + "-100" + lrm + QString::fromUtf8(" … ") + lrm + "0" + lrm);
  EXPECT_EQ(Words(german, texts::kBoundsOutOfRange, "-100", "0"), QString::fromUtf8("allowed -100 … 0"));
  EXPECT_EQ(Words(german, texts::kKeypadEnter, "x"), "Enter");  // no %1: nothing to fill
}

// The hints of the keypad and the bounds dialog are set at least 12 pixels high on the 800 panel.
TEST(HintSizeTest, HintsAreAtLeast12PixelsAt800) {
  Page page(PageOptions{.resolution = 800, .level = 5});
  // The labels that show the text, each checked: there must be one.
  auto shown_at_12 = [](QWidget* in, const QString& text) {
    int labels = 0;
    for (QLabel* l : in->findChildren<QLabel*>()) {
      if (l->text() != text) continue;
      ++labels;
      EXPECT_GE(QFontInfo(l->font()).pixelSize(), 12) << text.toStdString();
    }
    return labels;
  };
  auto* footer = page.widget().Find<QtFußzeile>("Fußzeile");
  auto* keypad = page.widget().Find<QtEingabemaske>("Eingabemaske");
  Touch(page.widget().Find<QtSollwert>("Sollwert(1)"));
  EXPECT_EQ(shown_at_12(keypad, keypad->HintText()), 1);
  keypad->PressEscape();
  footer->Click(4);
  Touch(page.widget().Find<QtSollwert>("Sollwert(1)"));
  auto* dialog = page.widget().Find<QtIniEingabe>("IniEingabe");
  dialog->EnterMin("500");  // the warning of the setpoint outside
  ASSERT_FALSE(dialog->HintText().isEmpty());
  EXPECT_EQ(shown_at_12(dialog, dialog->HintText()), 1);
  Touch(dialog->findChildren<QLineEdit*>().at(1));
  EXPECT_GE(shown_at_12(dialog, dialog->PadHint()), 1);  // the range beside it reads the same
}

}  // namespace
}  // namespace pressidor::qt
