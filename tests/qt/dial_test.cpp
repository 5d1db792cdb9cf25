// The dial widget: what its setters keep and when it repaints.
#include <gtest/gtest.h>

#include <QScreen>
#include <chrono>
#include <optional>

#include "platform/qt/qt_tacho.h"
#include "tests/qt/child_fixture.h"

namespace pressidor::qt {
namespace {

using namespace fixtures;

// Member order matters: the page must exist before the dial it parents, the events before the sink
// that points at them, and the dial before the counter that filters its events. Destruction runs
// backwards, so the dial is gone before the page, which would otherwise delete it as its child.
struct DialTest : ::testing::Test {
  Surface surface;
  Events events;
  QtTacho dial{Row(ChildKind::Tacho, "Tacho", 1, "Tacho", 1410, 3015, 6585, 4155), TwipsScale{}, events.Sink(),
               &surface.page};
  PaintCounter counter{dial};

  // Paints left over from earlier setters are flushed before counting, so only those caused by the
  // change are in the difference. Qt delivers paints from the event loop, hence the second flush
  // before the count is read.
  int PaintsAfter(const std::function<void()>& change) {
    QApplication::processEvents();
    const int before = counter.paints;
    change();
    QApplication::processEvents();
    return counter.paints - before;
  }
};

TEST_F(DialTest, PlacedAtItsDesignGeometry) {
  // The design row is in twips, 15 to a pixel: 1410 / 15 = 94, 3015 / 15 = 201, 6585 / 15 = 439,
  // 4155 / 15 = 277.
  EXPECT_EQ(dial.geometry(), QRect(94, 201, 439, 277));
  dial.SetLeft(7485);
  EXPECT_EQ(dial.x(), 499);
  // SetLeft takes twips (7485 / 15 = 499 pixels), and Left gives twips back, not pixels.
  EXPECT_FLOAT_EQ(dial.Left(), 7485);
}

TEST_F(DialTest, UnchangedValuesDoNotRepaint) {
  dial.SetAktiv(true);
  dial.SetIstwert(500);
  dial.SetGrenzwert(800);
  dial.SetSollMarke(10400);
  dial.SetEinheitText("bar");
  // The cases share one dial and run in order, so the repeats must come while the values set above
  // still stand.
  struct Case {
    const char* name;
    std::function<void()> set;
    int paints;
  } cases[] = {
      {"same actual value", [&] { dial.SetIstwert(500); }, 0}, {"same limit", [&] { dial.SetGrenzwert(800); }, 0},
      {"same marker", [&] { dial.SetSollMarke(10400); }, 0},   {"same unit", [&] { dial.SetEinheitText("bar"); }, 0},
      {"same active state", [&] { dial.SetAktiv(true); }, 0},  {"new actual value", [&] { dial.SetIstwert(501); }, 1},
      {"new marker", [&] { dial.SetSollMarke(10401); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PaintsAfter(c.set), c.paints);
  }
}

TEST_F(DialTest, FaceIsDrawnAgainOnlyWhenScaleUnitOrStateChanges) {
  dial.SetAktiv(true);
  dial.SetSollMarke(10400);
  // Lets the first face be drawn before the count is taken; otherwise its render would be counted
  // against the setters below.
  QApplication::processEvents();
  const int faces = dial.FaceRenders();
  dial.SetIstwert(10);
  dial.SetGrenzwert(20);
  // Moves the marker from 400 to 500 on the same scale, so the face can stay.
  dial.SetSollMarke(10500);
  // Paints at once, without the event loop, so the count can be read on the next line.
  dial.repaint();
  EXPECT_EQ(dial.FaceRenders(), faces);
  dial.SetSollMarke(-50);  // the -100 to 0 scale
  dial.repaint();
  EXPECT_EQ(dial.FaceRenders(), faces + 1);
  dial.SetEinheitText("mbar");
  dial.repaint();
  EXPECT_EQ(dial.FaceRenders(), faces + 2);
}

TEST_F(DialTest, ScaleFollowsTheMarkerCodes) {
  EXPECT_EQ(dial.Snapshot().scale, DialScale::Positive());
  dial.SetSollMarke(-100);
  EXPECT_EQ(dial.Snapshot().scale, DialScale::Negative());
  // The code -100 picks the negative scale and leaves no marker.
  EXPECT_EQ(dial.Snapshot().marker, std::nullopt);
  dial.SetSollMarke(0);  // says nothing of the scale
  EXPECT_EQ(dial.Snapshot().scale, DialScale::Negative());
  EXPECT_EQ(dial.Snapshot().marker, 0);
  // Codes from the 10000 range pick the positive scale and carry the marker on top: 10250 - 10000
  // = 250.
  dial.SetSollMarke(10250);
  EXPECT_EQ(dial.Snapshot().scale, DialScale::Positive());
  EXPECT_EQ(dial.Snapshot().marker, 250);
}

// The comparison is strict and signed: 800 against 800 raises nothing, while -10 against -20 does.
// The dial is never made active here, so the alarm in the snapshot does not depend on that.
TEST_F(DialTest, AlarmWhenTheActualValueIsAboveTheLimit) {
  struct Case {
    const char* name;
    std::int16_t istwert, limit;
    bool alarm;
  } cases[] = {{"Below", 799, 800, false},
               {"AtTheLimit", 800, 800, false},
               {"Above", 801, 800, true},
               {"AboveOnTheNegativeScale", -10, -20, true},
               {"BelowOnTheNegativeScale", -30, -20, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dial.SetGrenzwert(c.limit);
    dial.SetIstwert(c.istwert);
    EXPECT_EQ(dial.Snapshot().alarm, c.alarm);
  }
}

// An unset limit must not count as 0, or an actual value of 1000 would raise the alarm at once.
TEST_F(DialTest, NoAlarmBeforeALimitArrives) {
  dial.SetIstwert(1000);
  EXPECT_FALSE(dial.Snapshot().alarm);
}

TEST_F(DialTest, InactiveDialShowsNoNeedle) {
  // Same values, active and not: the active one differs where the needle is drawn.
  dial.SetIstwert(500);
  const QImage inactive = dial.grab().toImage();
  dial.SetAktiv(true);
  const QImage active = dial.grab().toImage();
  EXPECT_NE(inactive, active);
  const QPoint above_centre(dial.width() / 2, dial.height() / 4);
  EXPECT_LT(qGray(active.pixel(above_centre)), 80);     // the needle, straight up at 500
  EXPECT_GT(qGray(inactive.pixel(above_centre)), 120);  // grey face, no needle
}

TEST_F(DialTest, ActualValueGoesStaleWithoutAFeedAndRecoversOnTheNext) {
  using namespace std::chrono_literals;
  ManualClock clock;
  dial.SetClock(clock.Fn());
  dial.SetAktiv(true);
  struct Step {
    // Each step builds on the ones before. The first value comes at 10 s and is repeated at 12.9
    // s; at 15.8 s it is 2.9 s old and current, at 15.9 s exactly 3 s old and stale. Without the
    // repeat counting as a feed, it would be stale by 15.8 s.
    const char* name;
    std::chrono::milliseconds advance;
    std::optional<std::int16_t> feed;
    bool stale;
    int paints;
  } steps[] = {
      {"no value yet never goes stale", 10s, std::nullopt, false, 0},
      {"a first value", 0s, 500, false, 1},
      {"2.9 s later it is still current", 2900ms, std::nullopt, false, 0},
      {"the same value again counts as given", 0s, 500, false, 0},
      {"2.9 s after that", 2900ms, std::nullopt, false, 0},
      {"3 s without a value", 100ms, std::nullopt, true, 1},
      {"staying stale repaints no more", 5s, std::nullopt, true, 0},
      {"the same value restores it", 0s, 500, false, 1},
      {"a new value after a stale spell", 4s, std::nullopt, true, 1},
      {"restores it too", 0s, 620, false, 1},
  };
  for (const Step& s : steps) {
    clock.now += s.advance;
    // The clock has moved already, so a value fed here has age zero when CheckFeed looks at it.
    // Feed and check together may cause one paint at most.
    EXPECT_EQ(PaintsAfter([&] {
                if (s.feed) dial.SetIstwert(*s.feed);
                dial.CheckFeed();
              }),
              s.paints)
        << s.name;
    EXPECT_EQ(dial.Snapshot().stale, s.stale) << s.name;
  }
}

TEST_F(DialTest, StaleValueShowsNoDigitsAndAGreyNeedle) {
  ManualClock clock;
  dial.SetClock(clock.Fn());
  dial.SetAktiv(true);
  dial.SetIstwert(500);  // the needle straight up
  const QImage fresh = dial.grab().toImage();
  // An age of exactly kStaleAfter is enough; it need not be exceeded.
  clock.now += kStaleAfter;
  dial.CheckFeed();
  const QImage stale = dial.grab().toImage();

  const QPoint above_centre(dial.width() / 2, dial.height() / 4);
  EXPECT_LT(qGray(fresh.pixel(above_centre)), 80);
  EXPECT_GT(qGray(stale.pixel(above_centre)), 120);  // still there, greyed
  EXPECT_LT(qGray(stale.pixel(above_centre)), 190);  // not the face
  // The read-out's green digits are gone.
  const QRect readout = DialGeometry::For(dial.size()).readout.toRect();
  auto green_pixels = [&](const QImage& image) {
    int n = 0;
    for (int y = readout.top(); y <= readout.bottom(); ++y)
      for (int x = readout.left(); x <= readout.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // The bound on red keeps out white and light grey, where green is high as well.
        n += c.green() > 200 && c.red() < 150;
      }
    return n;
  };
  // Shows that the filter does find the digits, without which the zero below would prove nothing.
  EXPECT_GT(green_pixels(fresh), 20);
  EXPECT_EQ(green_pixels(stale), 0);
}

// A value the page says is no number keeps its place greyed (the needle, the marker, the limit's zone and mark)
// and leaves the scale as it is; putting a number brings its colour back.
TEST_F(DialTest, AValueThatIsNoNumberIsGreyedWhereItStoodAndTheScaleStays) {
  dial.SetAktiv(true);
  dial.SetGrenzwert(700);
  dial.SetSollMarke(10400);
  dial.SetIstwert(500);
  // Grabs a new image on every call, so the same filter can be used before and after a change.
  auto count = [&](auto is) {
    const QImage image = dial.grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += is(image.pixelColor(x, y));
    return n;
  };
  auto marker_green = [](const QColor& c) { return c.green() > 140 && c.red() < 60 && c.blue() < 100; };
  auto limit_red = [](const QColor& c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; };
  // The actual value of 500 is below the limit of 700, so this red does not come from an alarm.
  ASSERT_GT(count(marker_green), 20);
  ASSERT_GT(count(limit_red), 20);

  dial.SetKeinWert(TachoWert::SollMarke);
  dial.SetKeinWert(TachoWert::Grenzwert);
  dial.SetKeinWert(TachoWert::Istwert);
  const DialSnapshot s = dial.Snapshot();
  EXPECT_EQ(s.scale, DialScale::Positive());
  EXPECT_EQ(s.marker, 400);
  EXPECT_EQ(s.limit, 700);
  EXPECT_EQ(s.istwert, 500);
  EXPECT_TRUE(s.marker_stale && s.limit_stale && s.stale);
  EXPECT_EQ(count(marker_green), 0);
  EXPECT_EQ(count(limit_red), 0);

  // These are the numbers the dial still holds, yet they must not be skipped as unchanged: the
  // grey has to go.
  dial.SetSollMarke(10400);
  dial.SetGrenzwert(700);
  dial.SetIstwert(500);
  EXPECT_FALSE(dial.Snapshot().marker_stale || dial.Snapshot().limit_stale || dial.Snapshot().stale);
  EXPECT_GT(count(marker_green), 20);
  EXPECT_GT(count(limit_red), 20);
}

// A new actual value repaints only the read-out and the needle: whatever the steps, the screen shows what a
// whole repaint would draw.
TEST_F(DialTest, WhatANewValueRepaintsLeavesTheScreenAsAWholeRepaint) {
  ManualClock clock;
  dial.SetClock(clock.Fn());
  dial.SetAktiv(true);
  dial.SetGrenzwert(700);
  dial.SetSollMarke(10400);
  dial.SetIstwert(500);
  // The steps need a fully drawn screen to start from, as each then repaints only part of it.
  QApplication::processEvents();
  struct Step {
    const char* name;
    std::function<void()> change;
  } steps[] = {
      {"the needle to the scale's start", [&] { dial.SetIstwert(0); }},
      {"to its end, into alarm", [&] { dial.SetIstwert(1000); }},
      {"back below the limit", [&] { dial.SetIstwert(250); }},
      {"a small step", [&] { dial.SetIstwert(251); }},
      {"past the scale's start", [&] { dial.SetIstwert(-300); }},
      {"stale",
       [&] {
         clock.now += kStaleAfter;
         dial.CheckFeed();
       }},
      {"fed again", [&] { dial.SetIstwert(820); }},
      {"no number", [&] { dial.SetKeinWert(TachoWert::Istwert); }},
      {"a number again", [&] { dial.SetIstwert(820); }},
  };
  for (const Step& step : steps) {
    step.change();
    QApplication::processEvents();
    // Reads back what the window really shows, including any remains of an old needle that a
    // partial repaint missed.
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(surface.page.winId(), dial.x(), dial.y(), dial.width(), dial.height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    // Both images are brought to the same format, since QImage finds images of different formats
    // unequal.
    QImage whole(dial.size(), QImage::Format_RGB32);
    // Renders the page, not just the dial, so whatever the page draws behind the dial is in this
    // image too.
    surface.page.render(&whole, QPoint(), QRegion(dial.geometry()));
    EXPECT_EQ(screen, whole) << step.name;
  }
}

}  // namespace
}  // namespace pressidor::qt
