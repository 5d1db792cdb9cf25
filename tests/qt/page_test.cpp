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

using testing::Page;

TEST(PageTest, StartsAndShowsTheFirstPageWithoutAFailure) {
  Page page;
  page.component().Timer_Timer();
  QApplication::processEvents();
  if (const char* out = std::getenv("PRESSIDOR_QT_SNAPSHOT")) page.widget().grab().save(out);

  EXPECT_EQ(testing::ReportLines(page.reports()), "");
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

}  // namespace
}  // namespace pressidor::qt
