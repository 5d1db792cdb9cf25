// The whole page with real widgets: start-up, the first page, a refresh.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/qt/footer_key.h"
#include "platform/qt/qt_fusszeile.h"
#include "platform/qt/qt_label.h"
#include "platform/qt/qt_sollwert.h"
#include "platform/qt/qt_tacho.h"
#include "tests/qt/page_fixture.h"

namespace pressidor::qt {
namespace {

using fixtures::Page;

TEST(PageTest, StartsAndShowsTheFirstPageWithoutAFailure) {
  Page page;
  page.component().Timer_Timer();
  QApplication::processEvents();
  if (const char* out = std::getenv("PRESSIDOR_QT_SNAPSHOT")) page.widget().grab().save(out);

  EXPECT_EQ(fixtures::ReportLines(page.reports()), "");
  EXPECT_EQ(page.widget().size(), QSize(1280, 1024));
  auto* dial = page.widget().Find<QtTacho>("Tacho(1)");
  ASSERT_NE(dial, nullptr);
  EXPECT_TRUE(dial->isVisible());
  const DialSnapshot s = dial->Snapshot();
  EXPECT_TRUE(s.aktiv);
  EXPECT_EQ(s.istwert, 500);
  EXPECT_EQ(s.limit, 800);
  EXPECT_EQ(s.marker, 400);
  EXPECT_EQ(dial->Unit(), "bar");
  EXPECT_EQ(page.widget().Find<QtLanguageLabel>("Beschriftung(2)")->ShownText(), "Druck 2");
  EXPECT_EQ(page.widget().Find<QtSollwert>("Sollwert(3)")->ShownText(), "250");
  auto* footer = page.widget().Find<QtFußzeile>("Fußzeile");
  EXPECT_FALSE(footer->Key(11).Picture().isNull()) << footer->PictureSource(11);
  EXPECT_TRUE(footer->Key(11).isEnabled());
  EXPECT_EQ(footer->Key(1).Caption(), "Start");
}

// Each dial shows its face where it stands on the site, on the site's ground: above its hub the face's light
// gradient, not the page beneath it.
TEST(PageTest, EveryDialShowsItsFaceWhereItStands) {
  Page page;
  page.component().Timer_Timer();
  QApplication::processEvents();
  const QImage shown = page.widget().grab().toImage();
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE("Tacho(" + std::to_string(k) + ")");
    auto* dial = page.widget().Find<QtTacho>("Tacho(" + std::to_string(k) + ")");
    ASSERT_NE(dial, nullptr);
    // Just inside the face's top edge, left of the scale: the face and nothing drawn on it.
    const QPoint at = dial->mapTo(&page.widget(), QPoint(dial->width() / 5, dial->height() / 12));
    const QColor c = shown.pixelColor(at * shown.devicePixelRatio());
    EXPECT_GT(c.lightness(), 215) << c.name().toStdString();
  }
}

// The site tells the host of the keys the page leaves to it, after the page had the press; the page's own keys
// and key 11 with a change pending stay the page's.
TEST(PageTest, KeysThePageHasNoActionForGoToTheHost) {
  Page page;
  std::vector<int> heard;
  QObject::connect(&page.widget().Signals(), &SiteSignals::HostKey, [&](int key) { heard.push_back(key); });
  auto* footer = page.widget().Find<QtFußzeile>("Fußzeile");
  for (int key : {1, 3, 9, 6, 11}) footer->Click(key);
  EXPECT_EQ(heard, (std::vector<int>{1, 3, 9, 11}));
  EXPECT_EQ(page.component().state().PageOffset, 4);  // key 6 was the page's

  heard.clear();
  page.component().Eingabemaske_EingabeAenderung();
  ASSERT_TRUE(page.component().state().ConfirmPending);
  footer->Click(11);
  EXPECT_TRUE(heard.empty());
  EXPECT_FALSE(page.component().state().ConfirmPending);  // discarded by the page
  footer->Click(11);
  EXPECT_EQ(heard, std::vector<int>{11});
}

}  // namespace
}  // namespace pressidor::qt
