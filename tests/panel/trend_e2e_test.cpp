// The trends on the panel, end to end: a copy of the demo with a history of known values and an audit trail
// written as panels write it, the trend opened by a long touch on a dial or by its key, its markers from the
// trail, the eight trends, the whole trail at level 5, a history that cannot be kept, and the screenshots.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <cmath>

#include "apps/panel/dialogs/host_texts.h"
#include "apps/panel/panel.h"
#include "apps/panel/screen/long_press.h"
#include "apps/panel/trend/gauges_dialog.h"
#include "apps/panel/trend/trail_dialog.h"
#include "apps/panel/trend/trend_dialog.h"
#include "platform/audit/audit_writer.h"
#include "platform/qt/qt_sollwert.h"
#include "platform/qt/qt_tacho.h"
#include "platform/sqlite/sqlite_audit_trail.h"
#include "platform/sqlite/sqlite_history.h"
#include "services/names.h"
#include "tests/panel/panel_fixture.h"

namespace pressidor::panel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// 2024-05-06T10:30:00Z: what the panel's clock says while the test looks at its trends.
constexpr std::int64_t kT = 1714991400;

Clock::time_point At(std::int64_t second) { return Clock::time_point(std::chrono::seconds(second)); }

class TrendOnDemo : public PanelOnDemo {
 protected:
  // The hour and a bit before kT of machine A in history.db: each gauge near its setpoint in variables.json, and
  // gauge 2's setpoint raised from 350 to 400 at kT - 40 min with its actual value following, and no value for
  // three minutes from kT - 25 min (its gateway was away).
  void WriteHistory() {
    const double setpoints[] = {600, 400, 750, 200, 520, 900, -40, -70};
    const double limits[] = {850, 600, 900, 400, 700, 980, -10, -20};
    std::vector<HistorySecond> seconds;
    double gauge2 = 350;
    for (std::int64_t t = kT - 4200; t < kT; ++t) {
      HistorySecond s;
      s.second = t;
      for (int g = 1; g <= 8; ++g) {
        const double wave =
            std::sin(static_cast<double>(t) / (90.0 + g * 13)) * (std::abs(setpoints[g - 1]) * 0.02 + 2);
        s.values[SecondIndex(g, HistorySeries::Actual)] = static_cast<float>(setpoints[g - 1] + wave);
        s.values[SecondIndex(g, HistorySeries::Setpoint)] = static_cast<float>(setpoints[g - 1]);
        s.values[SecondIndex(g, HistorySeries::Limit)] = static_cast<float>(limits[g - 1]);
      }
      const double target = t < kT - 2400 ? 350 : 400;
      gauge2 += (target - gauge2) * 0.01;
      s.values[SecondIndex(2, HistorySeries::Actual)] =
          static_cast<float>(gauge2 + std::sin(static_cast<double>(t) / 40.0) * 3);
      s.values[SecondIndex(2, HistorySeries::Setpoint)] = static_cast<float>(target);
      if (t >= kT - 1500 && t < kT - 1320)
        for (HistorySeries series : {HistorySeries::Actual, HistorySeries::Setpoint, HistorySeries::Limit})
          s.values[SecondIndex(2, series)] = kHistoryGap;
      seconds.push_back(s);
    }
    std::filesystem::create_directories(demo / "Pressidor");
    sqlite::SqliteHistory((demo / "Pressidor/history.db").string(), sqlite::SqliteHistory::Mode::Write)
        .Store({{"A", seconds}});
  }

  // Three changes of gauge 2 as the panels wrote them: the operator's setpoint, the technician's bounds and
  // access level, and a setpoint the HMI refused.
  void WriteTrail() {
    sqlite::SqliteAuditTrail trail((demo / "Pressidor/audit.db").string());
    Clock::time_point when;
    audit::AuditWriter writer(trail, "hall-2", [&] { return when; });
    auto change = [&](std::int64_t at, const char* user, int level, const char* kind, const char* old_value,
                      const char* new_value, const char* outcome, const char* why = "") {
      when = At(at);
      writer.SetUser(user, level);
      AuditEntry e;
      e.kind = kind;
      e.machine = "A";
      e.gauge = 2;
      e.old_value = old_value;
      e.new_value = new_value;
      const audit::Intent intent = writer.Intend(e);
      when += 1s;
      writer.Outcome(intent, outcome, why);
    };
    AuditEntry genesis;
    genesis.kind = kAuditGenesis;
    when = At(kT - 7200);
    writer.Write(genesis);
    change(kT - 2400, "operator", 2, kAuditSetpoint, "350", "400", kAuditDone);
    change(kT - 1200, "technician", 5, kAuditBounds, "Min=150 Max=800 Pass=0", "Min=200 Max=800 Pass=1", kAuditDone);
    change(kT - 600, "operator", 2, kAuditSetpoint, "400", "950", kAuditRefused, "the HMI refused it");
  }

  void Start(const std::string& project_json = R"({"entry_permitted": true, "print_dir": "prints"})",
             PanelOptions options = {}) {
    demo.Write("project.json", project_json);
    options.project = demo.Root();
    PanelSettings settings;
    settings.wall_clock = [this] { return wall; };
    StartPanel(options, std::move(settings));
  }
  void LogIn(const std::string& user, const std::string& pin) {
    const int builds = panel->PageBuilds();
    ASSERT_EQ(panel->Session().Login(user, pin).outcome, host::LoginOutcome::LoggedIn);
    WaitForNewPage(builds);
  }
  TrendDialog& OpenTrend(int gauge = 2, int span = 1) {
    panel->OpenTrend("A", gauge, span);
    auto* trend = Dialog<TrendDialog>();
    if (!trend) throw std::runtime_error("no trend");
    return *trend;
  }

  Clock::time_point wall = At(kT);
};

TEST_F(TrendOnDemo, TheTrendShowsTheValuesAndMarksEachChangeWithWhoMadeIt) {
  WriteHistory();
  WriteTrail();
  Start();
  TrendDialog& trend = OpenTrend();
  EXPECT_TRUE(trend.findChild<QLabel*>("title")->text().contains("Niederhalter"));  // gauge 2's caption
  const PlotData& d = trend.Plot().Data();
  EXPECT_EQ(d.step, 1);
  EXPECT_EQ(d.to, kT + 1);
  ASSERT_EQ(d.points.actual.size(), 3600u);
  // Forty minutes back the setpoint stepped from 350 to 400; the three minutes of gap are a gap.
  const auto index = [&](std::int64_t t) { return static_cast<std::size_t>(t - d.from); };
  EXPECT_EQ(d.points.setpoint[index(kT - 2401)], 350);
  EXPECT_EQ(d.points.setpoint[index(kT - 2400)], 400);
  EXPECT_TRUE(std::isnan(d.points.actual[index(kT - 1400)]));
  EXPECT_FALSE(std::isnan(d.points.actual[index(kT - 1000)]));
  ASSERT_EQ(d.marks.size(), 3u);
  EXPECT_EQ(d.marks[0].time, kT - 600);  // newest first
  EXPECT_FALSE(d.marks[0].made);
  EXPECT_TRUE(d.marks[1].bounds);
  EXPECT_EQ(d.marks[2].time, kT - 2400);
  // The bounds band: Min 150 before the technician's change, 200 after it.
  ASSERT_EQ(d.bounds.size(), 2u);
  EXPECT_EQ(d.bounds[0].min, 150);
  EXPECT_EQ(d.bounds[1].from, kT - 1200);
  EXPECT_EQ(d.bounds[1].min, 200);
  // A touch on the marker says who, at which level, on which panel, from what to what, and how it ended.
  const QPointF mark = trend.Plot().PointOf(kT - 1200, 0);
  QTest::mouseClick(&trend.Plot(), Qt::LeftButton, {},
                    QPoint(static_cast<int>(mark.x()), trend.Plot().PlotArea().bottom() - 3));
  EXPECT_EQ(trend.Plot().Chosen(), 1);
  const QString detail = trend.Detail().text();
  for (const char* part : {"technician", "5", "hall-2", "Min \u200e150 → 200", "0 → 1"})
    EXPECT_TRUE(detail.contains(part)) << part << "\n" << detail.toStdString();
  // The list beside it: every change of the gauge, newest first.
  ASSERT_EQ(trend.Changes().rowCount(), 3);
  EXPECT_TRUE(trend.Changes().item(0, 1)->text().contains("950"));
  EXPECT_TRUE(trend.Changes().item(2, 1)->text().contains("operator"));
  EXPECT_TRUE(trend.Figures().text().contains("Min")) << trend.Figures().text().toStdString();
  EXPECT_TRUE(trend.Kept().isHidden());
}

TEST_F(TrendOnDemo, APanAndTheSpansMoveThroughTimeAndNowComesBack) {
  WriteHistory();
  Start();
  TrendDialog& trend = OpenTrend(2, 0);  // 10 minutes
  EXPECT_EQ(trend.Plot().Data().to - trend.Plot().Data().from, 600);
  // A drag to the right by half the plot goes five minutes back.
  TrendPlot& plot = trend.Plot();
  const QRect area = plot.PlotArea();
  const QPoint from(area.left() + area.width() / 4, area.center().y());
  QTest::mousePress(&plot, Qt::LeftButton, {}, from);
  for (int step = 1; step <= 10; ++step) QTest::mouseMove(&plot, from + QPoint(area.width() * step / 20, 0));
  QTest::mouseRelease(&plot, Qt::LeftButton, {}, from + QPoint(area.width() / 2, 0));
  EXPECT_FALSE(trend.Window().AtNow());
  EXPECT_NEAR(static_cast<double>(trend.Plot().Data().to), static_cast<double>(kT + 1 - 300), 3);
  // The span of a day ends where the drag left it and shows minutes.
  trend.SetSpan(3);
  EXPECT_EQ(trend.Plot().Data().step, 60);
  EXPECT_NEAR(static_cast<double>(trend.Plot().Data().to), static_cast<double>(kT + 1 - 300), 3);
  auto* now = trend.findChild<QPushButton*>("now");
  ASSERT_NE(now, nullptr);
  EXPECT_TRUE(now->isEnabled());
  QTest::mouseClick(now, Qt::LeftButton);
  EXPECT_TRUE(trend.Window().AtNow());
  EXPECT_EQ(trend.Plot().Data().to, kT + 1);
  EXPECT_FALSE(now->isEnabled());
}

TEST_F(TrendOnDemo, ALongTouchOnADialOpensItsTrendAndAShortOneDoesNot) {
  Start();
  QWidget& dial = *panel->Page().Find<QWidget>("Tacho(3)");
  QTest::mouseClick(&dial, Qt::LeftButton);
  QTest::qWait(LongPress::kHeldMs + 200);
  EXPECT_EQ(panel->Dialog(), nullptr);
  QTest::mousePress(&dial, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Dialog<TrendDialog>() != nullptr; }, 5000));
  QTest::mouseRelease(&dial, Qt::LeftButton);
  EXPECT_EQ(Dialog<TrendDialog>()->Machine(), "A");
  EXPECT_EQ(Dialog<TrendDialog>()->Gauge(), 3);
}

TEST_F(TrendOnDemo, TheTrendKeyOpensTheGaugeTheKeyboardIsOnElseAllEight) {
  WriteHistory();
  Start(R"({"entry_permitted": true, "keys": {"7": "trend", "11": "leave"}})");
  panel->HostKey(7);
  auto* all = Dialog<GaugesDialog>();
  ASSERT_NE(all, nullptr);
  EXPECT_FALSE(all->Plot(5).Data().points.actual.empty());
  // A touch on a small trend opens that gauge's.
  QTest::mouseClick(&all->Plot(5), Qt::LeftButton);
  ASSERT_NE(Dialog<TrendDialog>(), nullptr);
  EXPECT_EQ(Dialog<TrendDialog>()->Gauge(), 5);
  Dialog<TrendDialog>()->Close();
  QCoreApplication::processEvents();
  // With the keyboard on the field of gauge 3 (Tab three times, as the technician may reach every field), F7.
  LogIn("technician", "5555");
  panel->Window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&panel->Window()));
  auto key = [&](Qt::Key k) {
    QWidget* to = QApplication::focusWidget();
    QTest::keyClick(to ? to : &panel->Page(), k);
  };
  for (int i = 0; i < 3; ++i) key(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), panel->Page().Find<qt::QtSollwert>("Sollwert(3)"));
  key(Qt::Key_F7);
  QCoreApplication::processEvents();
  ASSERT_NE(Dialog<TrendDialog>(), nullptr);
  EXPECT_EQ(Dialog<TrendDialog>()->Gauge(), 3);
}

TEST_F(TrendOnDemo, NamesAreHiddenWhereTheProjectSaysSoBelowTheTechnician) {
  WriteHistory();
  WriteTrail();
  Start(R"({"entry_permitted": true, "show_names_in_history": false})");
  {
    TrendDialog& trend = OpenTrend();
    ASSERT_EQ(trend.Changes().rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
      const QString who = trend.Changes().item(row, 1)->text();
      EXPECT_FALSE(who.contains("operator") || who.contains("technician")) << who.toStdString();
      EXPECT_TRUE(who.contains("hall-2"));
    }
    EXPECT_EQ(trend.findChild<QPushButton*>("trail"), nullptr);  // the whole trail is the technician's
    trend.Close();
    QCoreApplication::processEvents();
  }
  LogIn("technician", "5555");
  TrendDialog& trend = OpenTrend();
  EXPECT_TRUE(trend.Changes().item(1, 1)->text().contains("technician"));
  auto* trail = trend.findChild<QPushButton*>("trail");
  ASSERT_NE(trail, nullptr);
  QTest::mouseClick(trail, Qt::LeftButton);
  auto* whole = Dialog<TrailDialog>();
  ASSERT_NE(whole, nullptr);
  // Every entry, newest first: the login just now on top, the genesis at the end.
  const int all = whole->Entries().rowCount();
  EXPECT_GE(all, 9);
  EXPECT_EQ(whole->Entries().item(0, 1)->text(), "Anmeldung");
  EXPECT_EQ(whole->Entries().item(all - 1, 1)->text(), "Protokoll begonnen");
  whole->UserChoice().setCurrentIndex(whole->UserChoice().findData("operator"));
  ASSERT_EQ(whole->Entries().rowCount(), 4);  // two changes, each intent and outcome
  // Kind and phase in the panel's language, the stored reason as it was given.
  EXPECT_EQ(whole->Entries().item(0, 1)->text(), "Sollwert");
  EXPECT_TRUE(whole->Entries().item(0, 8)->text().startsWith("abgelehnt #"));
  EXPECT_TRUE(whole->Entries().item(0, 8)->text().endsWith(": the HMI refused it"));
  EXPECT_EQ(whole->Entries().item(1, 8)->text(), "Absicht");
  whole->GaugeChoice().setCurrentIndex(whole->GaugeChoice().findData("3"));
  EXPECT_EQ(whole->Entries().rowCount(), 0);
}

TEST_F(TrendOnDemo, AHistoryThatCannotBeKeptIsSaidAndThePageGoesOn) {
  // A folder where the file should be: nothing can open it.
  std::filesystem::create_directories(demo / "Pressidor/history.db");
  PanelOptions english;
  english.language = "en";
  Start(R"({"entry_permitted": true})", english);
  for (int i = 0; i < 3; ++i) {
    wall += 1s;
    panel->Page().Tick();
  }
  panel->Historian().Flush();
  TrendDialog& trend = OpenTrend(2, 0);
  EXPECT_TRUE(trend.Kept().isVisible());
  EXPECT_TRUE(trend.Kept().text().contains("not kept")) << trend.Kept().text().toStdString();
  // What memory holds: the seconds the page ticked through, with the demo's value of gauge 2.
  const PlotData& d = trend.Plot().Data();
  EXPECT_EQ(d.points.actual[d.points.actual.size() - 2], 388);
  const int refreshes = panel->Page().Refreshes();
  panel->Page().Tick();
  EXPECT_EQ(panel->Page().Refreshes(), refreshes + 1);
}

TEST_F(TrendOnDemo, ThePrintKeyOfTheTrendPrintsIt) {
  WriteHistory();
  WriteTrail();
  Start();
  TrendDialog& trend = OpenTrend();
  auto* print = trend.findChild<QPushButton*>("print");
  ASSERT_NE(print, nullptr);
  QTest::mouseClick(print, Qt::LeftButton);
  const auto prints = demo / "prints";
  ASSERT_TRUE(std::filesystem::is_directory(prints));
  int pdfs = 0;
  for (const auto& f : std::filesystem::directory_iterator(prints)) pdfs += f.path().extension() == ".pdf";
  EXPECT_EQ(pdfs, 1);
  EXPECT_EQ(panel->Dialog(), &trend);  // it stays open
}

// The trend with its markers for docs/, at 800 and 1280, in German and Arabic, a marker chosen.
TEST_F(TrendOnDemo, ScreenshotsOfTheTrend) {
  const char* dir = std::getenv("PRESSIDOR_SCREENSHOT_DIR");
  if (!dir || !*dir) GTEST_SKIP() << "PRESSIDOR_SCREENSHOT_DIR names no folder";
  WriteHistory();
  WriteTrail();
  const struct {
    const char* file;
    int width;
    const char* language;
    bool all;
  } shots[] = {
      {"trend-800-de.png", 800, "de", false},   {"trend-1280-de.png", 1280, "de", false},
      {"trend-800-ar.png", 800, "ar", false},   {"trend-1280-ar.png", 1280, "ar", false},
      {"trends-1280-de.png", 1280, "de", true},
  };
  for (const auto& shot : shots) {
    SCOPED_TRACE(shot.file);
    panel.reset();
    PanelOptions options;
    options.width = shot.width;
    options.language = shot.language;
    ASSERT_NO_FATAL_FAILURE(Start(R"({"entry_permitted": true})", options));
    LogIn("technician", "5555");
    if (shot.all) {
      panel->Open("trend");
    } else {
      TrendDialog& trend = OpenTrend();
      trend.ChooseMark(1);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->SaveScreenshot(std::filesystem::path(dir) / shot.file), "");
  }
}

}  // namespace
}  // namespace pressidor::panel
