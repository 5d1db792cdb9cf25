// The panel end to end: real widgets on the offscreen platform, a copy of the demo project on disk and its
// preset database made from the CSV, operated by mouse clicks and keypad presses as an operator would.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>

#include "apps/panel/panel.h"
#include "platform/qt/footer_key.h"
#include "platform/qt/qt_eingabemaske.h"
#include "platform/qt/qt_fusszeile.h"
#include "platform/qt/qt_ini_eingabe.h"
#include "platform/qt/qt_label.h"
#include "platform/qt/qt_sollwert.h"
#include "platform/qt/qt_tacho.h"
#include "platform/sqlite/sqlite_engine.h"
#include "services/names.h"
#include "tests/panel/panel_fixture.h"

namespace pressidor::panel {
namespace {

using qt::QtIniEingabe;
using qt::QtLanguageLabel;
using qt::QtTacho;

struct PresetRow {
  double min = 0, max = 0;
  int pass = 0;
};

// The stored row of one gauge of machine A, read back from the file.
PresetRow StoredPreset(const std::filesystem::path& database, int gauge_index) {
  auto db = sqlite::OpenForReading(database.string());
  for (auto rows = db->OpenPresets(std::string("A")); !rows->EOF_(); rows->MoveNext()) {
    if (ToStr(rows->Field("var_name")) == names::SetpointArray("A") &&
        ToInt16(rows->Field("offset_or_bitno")) == gauge_index)
      return {ToDouble(rows->Field("Min")), ToDouble(rows->Field("Max")), ToInt16(rows->Field("Pass"))};
  }
  ADD_FAILURE() << "no row for gauge index " << gauge_index;
  return {};
}

class PanelEndToEnd : public PanelOnDemo {
 protected:
  // The panel on the demo copy, with the demo's operator logged in unless user is null.
  void Start(PanelOptions options = {}, const char* user = "operator") {
    options.project = demo.Root();
    ASSERT_NO_FATAL_FAILURE(StartPanel(options));
    if (user) LogIn(user);
  }
  // With the demo's PINs: the operator's is 2222, the technician's 5555.
  void LogIn(const std::string& user) {
    const int builds = panel->PageBuilds();
    ASSERT_EQ(panel->Session().Login(user, user == "operator" ? "2222" : "5555").outcome, host::LoginOutcome::LoggedIn);
    WaitForNewPage(builds);
  }

  void ClickKey(int key) { Click(Footer().Key(key)); }
  void PressPad(const QString& label) {
    for (QPushButton* b : Keypad().findChildren<QPushButton*>())
      if (b->text() == label) return Click(*b);
    FAIL() << "no keypad key " << label.toStdString();
  }
  std::vector<double> Setpoints() {
    std::vector<double> out;
    const Value array = panel->Variables().Get(names::SetpointArray("A")).value_or(Value());
    for (const Value& v : array.Elements()) out.push_back(ToDouble(v));
    return out;
  }
  // Slot 2 of page 1 (gauge 2, bounds 200 to 800) changed to 450 on the keypad and the entry finished.
  void ChangeSlot2To450() {
    Click(Field(2));
    for (const char* key : {"4", "5", "0", "Eingabe"}) PressPad(key);
  }
};

// A screenshot waits for the page's first refresh, the one as it is shown, not for the timer's next tick: the
// picture is taken with the dials showing the project's values and before the timer has ticked once.
TEST_F(PanelEndToEnd, TheScreenshotFollowsTheFirstRefresh) {
  ASSERT_EQ(PrepareStartUp({}, demo.Root(), &start), "");
  PanelSettings settings;
  settings.log = demo / "panel.log";
  settings.confirm_messages = true;
  settings.audited = false;
  settings.simulate = false;
  panel = std::make_unique<Panel>(start, settings);
  int refreshes = -1;
  QImage image;
  panel->AfterFirstRefresh([&] {
    refreshes = panel->Page().Refreshes();
    image = panel->Render();
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return refreshes >= 0; }, 3000));
  EXPECT_EQ(refreshes, 1);
  const Value actual = panel->Variables().Get(names::ActualArray("A")).value_or(Value());
  EXPECT_EQ(panel->Page().Find<QtTacho>("Tacho(1)")->Snapshot().istwert, ToDouble(actual.At(0)));
  EXPECT_EQ(image.size(), panel->Screen().size());
}

TEST_F(PanelEndToEnd, AClickOnSlot2OpensTheKeypadOverTheLeftColumn) {
  Start();
  ASSERT_FALSE(Keypad().isVisible());
  Click(Field(2));
  EXPECT_TRUE(Keypad().isVisible());
  EXPECT_TRUE(Keypad().Aktiv());
  // Its right edge at 9615 twips, so it covers the left column and leaves slot 2 in view.
  EXPECT_EQ(Keypad().geometry().right() + 1, 9615 / 15);
  EXPECT_LT(Keypad().geometry().right(), Field(2).geometry().left());
  EXPECT_EQ(Keypad().Display(), "400");
  for (int key = 1; key <= 11; ++key) EXPECT_FALSE(Footer().Key(key).isEnabled()) << "key " << key;
}

TEST_F(PanelEndToEnd, TypingAndEnterChangeTheField) {
  Start();
  Click(Field(2));
  for (const char* key : {"4", "5", "0"}) PressPad(key);
  EXPECT_EQ(Field(2).Value(), Value::Integer(400));  // the keypad shows the typed value until Enter
  EXPECT_EQ(Keypad().Display(), "450");
  PressPad("Eingabe");
  EXPECT_FALSE(Keypad().isVisible());
  EXPECT_EQ(Field(2).ShownText(), "450");
  EXPECT_TRUE(panel->Page().Component().state().ValuesChanged);
  // Only accept and discard are usable while the change waits.
  EXPECT_TRUE(Footer().Key(10).isEnabled());
  EXPECT_TRUE(Footer().Key(11).isEnabled());
  EXPECT_FALSE(Footer().Key(6).isEnabled());
  EXPECT_NE(Footer().PictureSource(10).find("OK.png"), std::string::npos) << Footer().PictureSource(10);
  EXPECT_NE(Footer().PictureSource(11).find("ESC.png"), std::string::npos) << Footer().PictureSource(11);
  // Nothing reaches the variables before the operator accepts.
  EXPECT_EQ(Setpoints()[1], 400);
}

TEST_F(PanelEndToEnd, Key10WritesTheSetpointsAndTheChangeSignal) {
  Start();
  ChangeSlot2To450();
  ClickKey(10);
  EXPECT_EQ(Setpoints(), (std::vector<double>{600, 450, 750, 200, 520, 900, -40, -70}));
  EXPECT_EQ(panel->Variables().Get(names::ChangeSignal("A")), Value::Integer(1));
  EXPECT_FALSE(panel->Page().Component().state().ValuesChanged);
  EXPECT_TRUE(Footer().Key(6).isEnabled());  // the footer is back
}

TEST_F(PanelEndToEnd, Key11DiscardsTheChange) {
  Start();
  ChangeSlot2To450();
  ClickKey(11);
  EXPECT_EQ(Field(2).Value(), Value::Integer(400));
  EXPECT_EQ(Setpoints()[1], 400);
  EXPECT_EQ(panel->Variables().Get(names::ChangeSignal("A")), Value::Integer(0));
}

TEST_F(PanelEndToEnd, PageDownShowsGauges5To8) {
  Start();
  ClickKey(6);
  const char* captions[] = {"Rückzugzylinder", "Hydraulikspeicher", "Vakuum Werkzeug", "Vakuum Zuführung"};
  const double setpoints[] = {520, 900, -40, -70};
  const double actuals[] = {530, 904, -42, -75};
  WaitForRefresh();
  for (int slot = 1; slot <= 4; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    EXPECT_EQ(Child<QtLanguageLabel>("Beschriftung(" + std::to_string(slot) + ")").ShownText(),
              QString::fromUtf8(captions[slot - 1]));
    EXPECT_EQ(ToDouble(Field(slot).Value()), setpoints[slot - 1]);
    EXPECT_EQ(Child<QtTacho>("Tacho(" + std::to_string(slot) + ")").Snapshot().istwert, actuals[slot - 1]);
  }
  EXPECT_TRUE(Footer().Key(5).isEnabled());
  EXPECT_FALSE(Footer().Key(6).isEnabled());
}

TEST_F(PanelEndToEnd, ServiceModeAtLevel5StoresAGaugesBoundsAndPass) {
  Start({}, "technician");
  ASSERT_EQ(StoredPreset(start.database, 0).max, 900);
  ClickKey(4);
  ASSERT_TRUE(panel->Page().Component().state().ServiceMode);
  Click(Field(1));
  auto& dialog = Child<QtIniEingabe>("IniEingabe");
  ASSERT_TRUE(dialog.isVisible());
  EXPECT_FALSE(Keypad().isVisible());
  EXPECT_EQ(dialog.ShownMin(), "100");
  EXPECT_EQ(dialog.ShownMax(), "900");
  EXPECT_EQ(dialog.ShownPass(), "0");
  dialog.EnterMin("150");
  dialog.EnterMax("850");
  dialog.EnterPass("3");
  dialog.PressOk();
  EXPECT_FALSE(dialog.isVisible());

  const PresetRow stored = StoredPreset(start.database, 0);
  EXPECT_EQ(stored.min, 150);
  EXPECT_EQ(stored.max, 850);
  EXPECT_EQ(stored.pass, 3);
  const PresetRow neighbour = StoredPreset(start.database, 1);
  EXPECT_EQ(neighbour.min, 200);
  EXPECT_EQ(neighbour.max, 800);
  EXPECT_EQ(neighbour.pass, 1);
  EXPECT_EQ(Field(1).LowerLimit(), 150);
  EXPECT_EQ(Field(1).UpperLimit(), 850);
}

TEST_F(PanelEndToEnd, AGaugeAboveTheOperatorsLevelIgnoresClicks) {
  Start({}, nullptr);  // nobody logged in: the project's default level 0
  Click(Field(2));     // gauge 2 needs level 1
  EXPECT_FALSE(Keypad().isVisible());
  Click(Field(1));  // gauge 1 needs none
  EXPECT_TRUE(Keypad().isVisible());
}

TEST_F(PanelEndToEnd, RefusedEntryShowsText15000) {
  demo.Write("project.json", R"({"entry_permitted": false})");
  Start();
  Click(Field(1));
  EXPECT_FALSE(Keypad().isVisible());
  EXPECT_EQ(panel->Messages().Shown(),
            std::vector<std::string>{"Die Sollwerteingabe ist an diesem Bedienplatz nicht freigegeben."});
}

// The pictures of the page's dialogs for docs/, made by demo/tools/make-screenshots.sh, which names the folder
// in PRESSIDOR_SCREENSHOT_DIR; skipped without it.
TEST_F(PanelEndToEnd, ScreenshotsOfTheDialogs) {
  const char* dir = std::getenv("PRESSIDOR_SCREENSHOT_DIR");
  if (!dir || !*dir) GTEST_SKIP() << "PRESSIDOR_SCREENSHOT_DIR names no folder";
  const std::filesystem::path out = dir;
  struct Shot {
    const char* file;
    int width;
    const char* language;
    bool bounds;  // the bounds dialog in service mode; else the keypad
  } shots[] = {
      {"panel-800-keypad.png", 800, "de", false},
      {"panel-1280-keypad.png", 1280, "en", false},
      {"panel-1280-bounds.png", 1280, "de", true},
      {"panel-1280-ar-bounds.png", 1280, "ar", true},
  };
  for (const auto& shot : shots) {
    SCOPED_TRACE(shot.file);
    panel.reset();
    PanelOptions options;
    options.width = shot.width;
    options.language = shot.language;
    ASSERT_NO_FATAL_FAILURE(Start(options, shot.bounds ? "technician" : "operator"));
    WaitForRefresh();
    if (shot.bounds) {
      ClickKey(4);
      Click(Field(2));
      auto& dialog = Child<QtIniEingabe>("IniEingabe");
      ASSERT_TRUE(dialog.isVisible());
      dialog.EnterMax("2000");  // beyond the range: kept as typed and refused with a word
      dialog.PressOk();
      ASSERT_TRUE(dialog.HintRefuses());
    } else {
      Click(Field(2));
      ASSERT_TRUE(Keypad().isVisible());
      QTest::keyClicks(&Keypad(), "950");  // slot 2 allows 200 to 800
      QTest::keyClick(&Keypad(), Qt::Key_Return);
      ASSERT_FALSE(Keypad().EnterReady());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->SaveScreenshot(out / shot.file), "");
  }
}

// The alarms for docs/, made as the dialogs' pictures are: the page with the alarm key lit in its flashing and
// the header naming the newest alarm, and the list with alarms acknowledged and not, in German and Arabic.
TEST_F(PanelEndToEnd, ScreenshotsOfTheAlarms) {
  const char* dir = std::getenv("PRESSIDOR_SCREENSHOT_DIR");
  if (!dir || !*dir) GTEST_SKIP() << "PRESSIDOR_SCREENSHOT_DIR names no folder";
  const std::filesystem::path out = dir;
  for (const char* language : {"de", "ar"}) {
    SCOPED_TRACE(language);
    panel.reset();
    demo.Write("project.json", R"({"entry_permitted": true, "alarm_on_delay_s": 0})");
    std::filesystem::remove(demo / "Pressidor/alarms.db");
    PanelOptions options;
    options.width = 1280;
    options.language = language;
    ASSERT_NO_FATAL_FAILURE(Start(options));
    WaitForRefresh();
    const auto set = [&](const std::string& machine, int gauge, int value) {
      panel->Variables().Update(names::ActualArray(machine),
                                [&](Value& a) { a.At(gauge - 1) = Value::Integer(value); });
    };
    // A's gauge 1 above its limit and acknowledged, A's gauge 3 above and back below without an
    // acknowledgement, B's gauge 2 above now and the newest.
    set("A", 1, 870);
    WaitForRefresh();
    ASSERT_EQ(panel->Alarms().Acknowledge("operator", 2, "A", 1).outcome, host::AckOutcome::Done);
    set("A", 3, 935);
    WaitForRefresh();
    set("A", 3, 745);
    WaitForRefresh();
    set("B", 2, 962);
    WaitForRefresh();
    ASSERT_EQ(panel->Alarms().Unacknowledged(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Footer().Key(8).Lit(); }, 3000));
    EXPECT_EQ(panel->SaveScreenshot(out / ("alarms-1280-" + std::string(language) + ".png")), "");
    panel->Open("alarms");
    QCoreApplication::processEvents();
    ASSERT_NE(panel->Dialog(), nullptr);
    EXPECT_EQ(panel->SaveScreenshot(out / ("alarms-list-1280-" + std::string(language) + ".png")), "");
  }
}

// The demo is complete at every width and in Arabic: the page starts without a message or a failure report,
// and every key given a picture shows one from the project's files.
struct DemoCase {
  const char* name;
  int width;
  const char* language;
};
void PrintTo(const DemoCase& c, std::ostream* os) { *os << c.name; }

class DemoStartTest : public PanelEndToEnd, public ::testing::WithParamInterface<DemoCase> {};

TEST_P(DemoStartTest, StartsCleanWithEveryPicture) {
  PanelOptions options;
  options.width = GetParam().width;
  options.language = GetParam().language;
  Start(options, nullptr);
  WaitForRefresh();
  EXPECT_EQ(panel->Screen().size(), QSize(GetParam().width, HeightOfWidthClass(GetParam().width)));
  EXPECT_EQ(panel->Page().size(), panel->Screen().size());
  EXPECT_EQ(panel->Messages().Shown(), std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists(demo / "panel.log")) << "the page reported failures";
  int pictures = 0;
  for (int key = 1; key <= 11; ++key) {
    if (Footer().TastenBild(key).empty()) continue;  // a key without a function on this machine
    ++pictures;
    const std::string source = Footer().PictureSource(key);
    EXPECT_TRUE(std::filesystem::is_regular_file(source)) << "key " << key << ": " << source;
  }
  EXPECT_EQ(pictures, 10);  // all but key 4, whose picture comes at level 5
  EXPECT_EQ(panel->Render().size(), panel->Screen().size());
}

// WCAG's relative luminance of an sRGB colour.
double Luminance(const QColor& c) {
  auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

TEST_P(DemoStartTest, TheWhiteHeadingStandsOutFromItsGround) {
  PanelOptions options;
  options.width = GetParam().width;
  options.language = GetParam().language;
  Start(options);
  WaitForRefresh();
  auto& heading = Child<QtLanguageLabel>("\u00dcberschrift");
  ASSERT_EQ(heading.TextColor(), kWhite);
  const QImage shown = panel->Render();
  // The ground is the colour most of the heading's pixels have.
  std::map<QRgb, int> counts;
  const QRect r = heading.geometry();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ++counts[shown.pixel(x, y)];
  const auto ground =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  const double contrast = 1.05 / (Luminance(QColor(ground->first)) + 0.05);
  EXPECT_GE(contrast, 4.5) << QColor(ground->first).name().toStdString();
}

const DemoCase kDemoCases[] = {
    {"W800", 800, "de"}, {"W1024", 1024, "en"}, {"W1280", 1280, "de"}, {"W1280Arabic", 1280, "ar"}};

INSTANTIATE_TEST_SUITE_P(Demo, DemoStartTest, ::testing::ValuesIn(kDemoCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A plant of 2,000 machines: its INI file is far beyond a few hundred machines, and the last machine's page
// still appears with its own keys, with no message.
TEST_F(PanelEndToEnd, APlantOf2000MachinesShowsTheLastMachinesPage) {
  std::string ini;
  for (int m = 1; m <= 2000; ++m) {
    ini += "[Machine" + std::to_string(m) + "]\r\n";
    for (int k = 1; k <= 10; ++k)
      ini += "F" + std::to_string(k) + "=" + (k == 2 && m == 2000 ? "FALSE" : "TRUE") + "\r\n";
    ini += "\r\n";
  }
  ini += "[Footer]\r\n";
  for (int k = 1; k <= 10; ++k) ini += "F" + std::to_string(k) + "=Standard\\F_Help_1280.gif\r\n";
  demo.Write("Pressidor/Pressidor.ini", ini);
  // The last machine is another machine of the demo's type A, so that its variables and presets are there.
  std::ifstream in(demo / "variables.json");
  std::string variables((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto replace = [&](const std::string& from, const std::string& to) {
    ASSERT_NE(variables.find(from), std::string::npos) << from;
    variables.replace(variables.find(from), from.size(), to);
  };
  replace(R"("Ch-1.intern<.aktuelle_maschine>": 1,)", R"("Ch-1.intern<.aktuelle_maschine>": 2000,)");
  std::string last_machine = R"("parameter<.maschinenanzahl>": 2000, "parameter<.maschinenbez_2000>": "A",)";
  for (int g = 1; g <= 8; ++g) last_machine += "\"" + names::NegativeRangeFlag(2000, g) + "\": false,";
  replace(R"("parameter<.maschinenanzahl>": 2,)", last_machine);
  demo.Write("variables.json", variables);

  Start();
  EXPECT_TRUE(panel->Messages().Shown().empty()) << panel->Messages().Shown().front();
  EXPECT_EQ(panel->Page().Component().state().CurrentMachine, 2000);
  EXPECT_EQ(Footer().TastenBild(1), "Standard\\F_Help_1280.gif");
  EXPECT_TRUE(Footer().Key(1).isEnabled());
  EXPECT_FALSE(Footer().Key(2).isEnabled());  // the only key the last machine's section leaves out
}

}  // namespace
}  // namespace pressidor::panel
