// Scenarios on real files where the page must fail closed: no edit without a whole preset, no access level
// beyond 5, no write of what was not changed here, no partial array, nothing into a damaged database.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "apps/run/scenario.h"
#include "platform/memory/json_values.h"
#include "platform/sqlite/preset_file.h"
#include "platform/sqlite/preset_store.h"
#include "tests/support/file_bytes.h"

namespace pressidor::run {
namespace {

using nlohmann::json;
using testing_support::FileBytes;

const char* const kSetpoints = "Ch1.A_T_pressidor<.mA_druk_soll>";
const char* const kDatabase = "Pressidor\\Pressidor.mdb";

// Machine A at the given level with eight plain gauges, every one open to level 0.
json Scenario(int level) {
  json s = json::parse(R"({
    "variables": {
      "Ch-1.intern<.ocxname>": "", "Ch-1.intern<.aktuelle_maschine>": 1, "parameter<.maschinenbez_1>": "A",
      "parameter<.druk_1_1>": false, "parameter<.druk_1_2>": false, "parameter<.druk_1_3>": false,
      "parameter<.druk_1_4>": false, "parameter<.druk_1_5>": false, "parameter<.druk_1_6>": false,
      "parameter<.druk_1_7>": false, "parameter<.druk_1_8>": false,
      "parameter<.aufloesung>": 1280, "Ch-1.param_client<.arabisch>": false,
      "Ch-1.param_client<.hintergrundgrafik>": false, "parameter<.maschinenanzahl>": 1,
      "Ch1.A_T_pressidor<.mA_druk_ist>": [100, 200, 300, 400, 500, 600, 700, 800],
      "Ch1.A_T_pressidor<.mA_druk_grenz>": [900, 900, 900, 900, 900, 900, 900, 900],
      "Ch1.A_T_pressidor<.mA_druk_soll>": [10, 20, 30, 40, 50, 60, 70, 80],
      "Ch1.A_T_pressidor<.mA_druk_aender>": 0
    }
  })");
  s["variables"]["Ch-1.intern<.passwort>"] = level;
  json rows = json::array();
  for (int offset = 0; offset < 8; ++offset)
    rows.push_back({{"machine_type", "A"},
                    {"var_name", kSetpoints},
                    {"offset_or_bitno", offset},
                    {"abs_max", 1000},
                    {"abs_min", 0},
                    {"Max", 900},
                    {"Min", 0},
                    {"Pass", 0}});
  s["presets"] = rows;
  return s;
}

json Step(const std::string& what) { return what; }
json Click(const std::string& target, int index) { return {{"do", "click"}, {"target", target}, {"index", index}}; }
json Key(int number) { return {{"do", "key"}, {"number", number}}; }
json SetProperty(const std::string& property, const json& value) {
  return {{"do", "set"}, {"property", property}, {"value", value}};
}
json SetVariable(const std::string& name, const json& value) {
  return {{"do", "set_variable"}, {"name", name}, {"value", value}};
}
json Snapshot(const std::string& label) { return {{"do", "snapshot"}, {"label", label}}; }

// The operator changes slot k to v in the input mask and finishes the entry.
std::vector<json> Edit(int k, double v) {
  return {Click("Sollwert", k), SetProperty("Sollwert(" + std::to_string(k) + ").Value", v), Step("mask_change"),
          Step("mask_finished")};
}

json Steps(std::vector<json> steps) { return json(steps); }

std::string Reports(const json& snapshot) {
  std::string s;
  for (const auto& r : snapshot["reports"])
    s += r["procedure"].get<std::string>() + ": " + std::to_string(r["number"].get<double>()) + " " +
         r["description"].get<std::string>() + "\n";
  return s;
}

// Read-only, missing and damaged databases, a gauge without a row and a row with a bad Pass: the gauges
// concerned are greyed and their mask stays closed at every level, the bounds dialog at level 5 too.
TEST(FailClosed, AGaugeWithoutAWholePresetIsGreyedAndClosedAtEveryLevel) {
  struct Case {
    const char* name;
    std::function<void(json&)> arrange;
    bool all;  // every gauge concerned, else only gauge 1
  };
  const std::vector<Case> cases = {
      {"missing database", [](json& s) { s.erase("presets"); }, true},
      {"read-only database", [](json& s) { s["read_only"] = {kDatabase}; }, true},
      {"damaged database",
       [](json& s) {
         s.erase("presets");
         s["files"] = {{kDatabase, std::string(4096, 'Z')}};
       },
       true},
      {"no row for gauge 1", [](json& s) { s["presets"].erase(0); }, false},
      {"Pass NULL", [](json& s) { s["presets"][0]["Pass"] = nullptr; }, false},
      {"Pass a text", [](json& s) { s["presets"][0]["Pass"] = "none"; }, false},
      {"Pass out of range", [](json& s) { s["presets"][0]["Pass"] = 40000; }, false},
  };
  for (const Case& c : cases) {
    for (int level = 0; level <= 5; ++level) {
      SCOPED_TRACE(std::string(c.name) + " at level " + std::to_string(level));
      json s = Scenario(level);
      c.arrange(s);
      std::vector<json> steps = {Step("create"),
                                 Step("show"),
                                 Click("Sollwert", 1),
                                 Click("Einheit", 1),
                                 Click("BeschriftungGrenzwert", 1),
                                 Snapshot("clicked")};
      if (level == 5) steps.insert(steps.end(), {Key(4), Click("Sollwert", 1)});
      s["steps"] = Steps(steps);
      const json out = RunScenario(s);
      const json& clicked = out["snapshots"]["clicked"];
      for (int k = 1; k <= 4; ++k) {
        const bool closed = c.all || k == 1;
        EXPECT_EQ(clicked["children"]["Sollwert(" + std::to_string(k) + ")"]["Enabled"], !closed) << k;
        EXPECT_EQ(clicked["state"]["GaugeDefs"][k - 1]["Loaded"], !closed) << k;
      }
      EXPECT_EQ(clicked["children"]["Sollwert(1)"]["ForeColor"], 0x808080);
      EXPECT_EQ(clicked["children"]["Eingabemaske"]["Aktiv"], false);
      EXPECT_EQ(out["final"]["children"]["IniEingabe"]["Aktiv"], false);
    }
  }
}

// A level-2 accept on page 1 writes the one gauge the operator changed; a gauge the HMI changed meanwhile keeps
// its new value, and its field shows it.
TEST(FailClosed, AnAcceptLeavesWhatTheHmiChangedMeanwhile) {
  json s = Scenario(2);
  std::vector<json> steps = {Step("create"), Step("show")};
  for (const json& step : Edit(2, 666)) steps.push_back(step);
  steps.push_back(SetVariable(kSetpoints, {10, 20, 35, 40, 50, 60, 70, 80}));
  steps.push_back(Key(10));
  s["steps"] = Steps(steps);
  const json f = RunScenario(s)["final"];
  EXPECT_EQ(f["variables"][kSetpoints], json({10, 666, 35, 40, 50, 60, 70, 80}));
  EXPECT_EQ(f["variables"]["Ch1.A_T_pressidor<.mA_druk_aender>"], 1);
  EXPECT_EQ(f["children"]["Sollwert(3)"]["Value"], 35);
  EXPECT_EQ(f["state"]["ShownSetpoints"], json({10, 666, 35, 40}));
  EXPECT_TRUE(f["reports"].empty()) << Reports(f);
}

// A three-element setpoint array cannot take the page's four: nothing is written and the edit stays pending.
TEST(FailClosed, AThreeElementArrayIsNotWrittenAndTheEditStaysPending) {
  json s = Scenario(2);
  std::vector<json> steps = {Step("create"), Step("show")};
  for (const json& step : Edit(1, 555)) steps.push_back(step);
  steps.push_back(SetVariable(kSetpoints, {10, 20, 30}));
  steps.push_back(Key(10));
  s["steps"] = Steps(steps);
  const json f = RunScenario(s)["final"];
  EXPECT_EQ(f["variables"][kSetpoints], json({10, 20, 30}));
  EXPECT_EQ(f["variables"]["Ch1.A_T_pressidor<.mA_druk_aender>"], 0);
  EXPECT_EQ(f["children"]["Sollwert(1)"]["Value"], 555);
  EXPECT_EQ(f["state"]["ValuesChanged"], true);
  EXPECT_EQ(f["state"]["ConfirmPending"], true);
  EXPECT_EQ(f["children"]["Fußzeile"]["Keys"]["10"]["TasteFreigabe"], true);
  ASSERT_FALSE(f["reports"].empty());
  EXPECT_EQ(f["reports"].back()["procedure"], "WerteSchreiben");
  EXPECT_EQ(f["reports"].back()["number"], 9);
}

// The bounds dialog refuses an access level of 9: nothing of the three values is taken or stored, and the dialog
// closes.
TEST(FailClosed, AccessLevelNineIsRefused) {
  json s = Scenario(5);
  s["steps"] = Steps({Step("create"), Step("show"), Key(4), Click("Sollwert", 1), Snapshot("open"),
                      SetProperty("IniEingabe.MinWert", 100), SetProperty("IniEingabe.MaxWert", 200),
                      SetProperty("IniEingabe.PassWert", 9), Step("ini_finished")});
  const json out = RunScenario(s);
  const json& f = out["final"];
  EXPECT_EQ(out["snapshots"]["open"]["children"]["IniEingabe"]["Aktiv"], true);
  EXPECT_EQ(f["presets_db"], out["snapshots"]["open"]["presets_db"]);
  EXPECT_EQ(f["state"]["GaugeDefs"][0]["Pass"], 0);
  EXPECT_EQ(f["state"]["GaugeDefs"][0]["Max"], 900);
  EXPECT_EQ(f["children"]["IniEingabe"]["Aktiv"], false);
  EXPECT_EQ(f["children"]["IniEingabe"]["Visible"], false);
  ASSERT_EQ(f["reports"].size(), 1u) << Reports(f);
  EXPECT_EQ(f["reports"][0]["number"], 380);
  EXPECT_EQ(f["reports"][0]["procedure"], "IniEingabe_EingabeFertig");
}

// Service on, the bounds dialog opened and cancelled (it finishes with the values it was given), service off, page
// 2: key 4 is grey, as service mode is off, and a click opens the input mask, not the bounds dialog.
TEST(FailClosed, TheServiceKeyShowsTheModeAsItIsAfterTheNextUnlock) {
  json s = Scenario(5);
  s["steps"] = Steps({Step("create"), Step("show"), Key(4), Snapshot("service"), Click("Sollwert", 1),
                      Step("ini_finished"), Key(4), Key(6), Snapshot("page 2"), Click("Sollwert", 1)});
  const json out = RunScenario(s);
  const json& service = out["snapshots"]["service"];
  const json& page2 = out["snapshots"]["page 2"];
  EXPECT_EQ(service["children"]["Fußzeile"]["Keys"]["4"]["TasteFarbe"], 0x00FF00);
  EXPECT_EQ(page2["state"]["ServiceMode"], false);
  EXPECT_EQ(page2["state"]["PageOffset"], 4);
  EXPECT_EQ(page2["state"]["KeyColours"][3], 0xC0C0C0);
  EXPECT_EQ(page2["children"]["Fußzeile"]["Keys"]["4"]["TasteFarbe"], 0xC0C0C0);
  EXPECT_EQ(page2["children"]["Fußzeile"]["Keys"]["4"]["TasteFreigabe"], true);
  EXPECT_EQ(out["final"]["children"]["Eingabemaske"]["Aktiv"], true);
  EXPECT_EQ(out["final"]["children"]["IniEingabe"]["Aktiv"], false);
  EXPECT_TRUE(out["final"]["reports"].empty()) << Reports(out["final"]);
}

// Edits in slots 1 and 3, and slot 3's field cannot be read when key 10 comes: slot 3's element cannot be
// assigned, so nothing is written, no change signal goes out, and the edit stays pending. Once the field reads
// again, key 10 writes both.
TEST(FailClosed, AFieldThatCannotBeReadKeepsTheEditPendingAndWritesNothing) {
  json s = Scenario(2);
  std::vector<json> steps = {Step("create"), Step("show")};
  for (const json& step : Edit(1, 111)) steps.push_back(step);
  for (const json& step : Edit(3, 333)) steps.push_back(step);
  steps.push_back({{"do", "fail"}, {"what", "Sollwert(3).Value:get"}});
  steps.push_back(Key(10));
  steps.push_back({{"do", "heal"}, {"what", "Sollwert(3).Value:get"}});
  steps.push_back(Snapshot("refused"));
  steps.push_back(Key(10));
  s["steps"] = Steps(steps);
  const json out = RunScenario(s);
  const json& refused = out["snapshots"]["refused"];
  EXPECT_EQ(refused["variables"][kSetpoints], json({10, 20, 30, 40, 50, 60, 70, 80}));
  EXPECT_EQ(refused["variables"]["Ch1.A_T_pressidor<.mA_druk_aender>"], 0);
  EXPECT_EQ(refused["children"]["Sollwert(1)"]["Value"], 111);
  EXPECT_EQ(refused["children"]["Sollwert(3)"]["Value"], 333);
  EXPECT_EQ(refused["state"]["ValuesChanged"], true);
  EXPECT_EQ(refused["state"]["ConfirmPending"], true);
  EXPECT_EQ(refused["children"]["Fußzeile"]["Keys"]["10"]["TasteFreigabe"], true);
  EXPECT_EQ(refused["children"]["Fußzeile"]["Keys"]["11"]["TasteFreigabe"], true);
  ASSERT_EQ(refused["reports"].size(), 1u) << Reports(refused);
  EXPECT_EQ(refused["reports"][0]["procedure"], "WerteSchreiben");
  const json& f = out["final"];
  EXPECT_EQ(f["variables"][kSetpoints], json({111, 20, 333, 40, 50, 60, 70, 80}));
  EXPECT_EQ(f["variables"]["Ch1.A_T_pressidor<.mA_druk_aender>"], 1);
  EXPECT_EQ(f["state"]["ValuesChanged"], false);
}

// A text in each of the three arrays, each for another gauge: that dial's value shows as unavailable (null),
// the marker keeps the dial's scale instead of the -100 to 0 scale, each element is reported once naming its
// array and gauge, and every other value is shown as usual.
TEST(FailClosed, ATextInAnArrayIsNoValue) {
  json s = Scenario(2);
  s["variables"][kSetpoints] = {"abc", 20, 30, 40, 50, 60, 70, 80};
  s["variables"]["Ch1.A_T_pressidor<.mA_druk_ist>"] = {612, "abc", 300, 400, 500, 600, 700, 800};
  s["variables"]["Ch1.A_T_pressidor<.mA_druk_grenz>"] = {900, 900, "abc", 900, 900, 900, 900, 900};
  s["steps"] = Steps({Step("create"), Step("show"), Snapshot("shown"), {{"do", "tick"}}});
  const json out = RunScenario(s);
  const json& c = out["final"]["children"];
  EXPECT_EQ(c["Tacho(1)"]["SollMarke"], nullptr);
  EXPECT_EQ(c["Tacho(1)"]["Istwert"], 612);
  EXPECT_EQ(c["Tacho(2)"]["Istwert"], nullptr);
  EXPECT_EQ(c["Tacho(2)"]["SollMarke"], 10020);
  EXPECT_EQ(c["Tacho(3)"]["Grenzwert"], nullptr);
  EXPECT_EQ(c["Tacho(3)"]["Istwert"], 300);
  EXPECT_EQ(c["Tacho(4)"]["Istwert"], 400);
  EXPECT_EQ(c["Tacho(4)"]["Grenzwert"], 900);
  EXPECT_EQ(c["Tacho(4)"]["SollMarke"], 10040);
  json tick_reports = json::array();
  const json& all = out["final"]["reports"];
  for (std::size_t r = out["snapshots"]["shown"]["reports"].size(); r < all.size(); ++r) tick_reports.push_back(all[r]);
  const std::string reports = Reports({{"reports", tick_reports}});
  ASSERT_EQ(tick_reports.size(), 3u) << reports;
  EXPECT_NE(reports.find("of 'Ch1.A_T_pressidor<.mA_druk_ist>', gauge 2"), std::string::npos) << reports;
  EXPECT_NE(reports.find("of 'Ch1.A_T_pressidor<.mA_druk_grenz>', gauge 3"), std::string::npos) << reports;
  EXPECT_NE(reports.find("the setpoint of gauge 1"), std::string::npos) << reports;
  for (const json& r : tick_reports) EXPECT_EQ(r["procedure"], "Timer_Timer");
}

// Rows that cannot stand for their gauge: bounds it cannot hold, or a second row for it. That gauge stays greyed
// and closed at every level, one report under IniLesen names the rows, and the others open.
TEST(FailClosed, AGaugeWhoseRowsCannotStandIsNotLoaded) {
  struct Case {
    const char* name;
    std::function<void(json&)> arrange;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"Max beyond the range", [](json& s) { s["presets"][0]["Max"] = 5000; },
       "Preset row 1 of machine type 'A' (gauge 1): the bounds 0 to 5000 lie outside the gauge's range 0 to 1000"},
      {"Min above Max", [](json& s) { s["presets"][0]["Min"] = 950; }, "the bounds 950 to 900 have Min above Max"},
      {"bounds of the other range", [](json& s) { s["variables"]["parameter<.druk_1_1>"] = true; },
       "lie outside the gauge's range -100 to 0"},
      {"a second row for the gauge",
       [](json& s) {
         json extra = s["presets"][0];
         extra["var_name"] = "ch1.a_t_pressidor<.ma_druk_soll>";
         extra["Pass"] = 0;
         s["presets"].push_back(extra);
       },
       "Preset rows 1 and 9 of machine type 'A' are all for gauge 1"},
  };
  for (const Case& c : cases) {
    for (int level : {0, 5}) {
      SCOPED_TRACE(std::string(c.name) + " at level " + std::to_string(level));
      json s = Scenario(level);
      c.arrange(s);
      s["steps"] = Steps({Step("create"), Step("show"), Click("Sollwert", 1), Snapshot("clicked")});
      const json clicked = RunScenario(s)["snapshots"]["clicked"];
      EXPECT_EQ(clicked["state"]["GaugeDefs"][0]["Loaded"], false);
      EXPECT_EQ(clicked["children"]["Sollwert(1)"]["Enabled"], false);
      EXPECT_EQ(clicked["children"]["Sollwert(2)"]["Enabled"], true);
      EXPECT_EQ(clicked["children"]["Eingabemaske"]["Aktiv"], false);
      int named = 0;
      for (const auto& r : clicked["reports"])
        named += r["procedure"] == "IniLesen" && r["description"].get<std::string>().find(c.says) != std::string::npos;
      EXPECT_EQ(named, 1) << Reports(clicked);
    }
  }
}

// A bounds save that the database does not take leaves the loaded bounds in force: the record and the field go
// back to them, and the file is as it was.
TEST(FailClosed, AFailedBoundsSaveDoesNotStayInForce) {
  json s = Scenario(5);
  s["steps"] = Steps({Step("create"),
                      Step("show"),
                      Snapshot("shown"),
                      Key(4),
                      Click("Sollwert", 1),
                      {{"do", "fail"}, {"what", "Database.CommitTrans"}},
                      SetProperty("IniEingabe.MinWert", 150),
                      Step("ini_finished")});
  const json out = RunScenario(s);
  const json& f = out["final"];
  EXPECT_EQ(f["state"]["GaugeDefs"][0]["Min"], 0);
  EXPECT_EQ(f["children"]["Sollwert(1)"]["LowerLimit"], " 0");
  EXPECT_EQ(f["presets_db_sha256"], out["snapshots"]["shown"]["presets_db_sha256"]);
  EXPECT_NE(Reports(f).find("INI_Datenbank_Schreiben: 440"), std::string::npos) << Reports(f);
}

// Machine A's rows, then machine B's long rows filling pages behind them, the last of which is damaged: A still
// loads, and the write-back's walk meets the damage.
std::string DamagedDatabase() {
  const std::string path = ::testing::TempDir() + "/pressidor-damaged.mdb";
  std::remove(path.c_str());
  auto row = [](const char* machine, const std::string& var, int k) {
    return sqlite::PresetCells{Value::String(machine), Value::String(var), Value::Integer(static_cast<std::int16_t>(k)),
                               Value::Double(1000),    Value::Double(0),   Value::Double(900),
                               Value::Double(0),       Value::Integer(0)};
  };
  std::vector<sqlite::PresetCells> rows;
  for (int k = 0; k < 8; ++k) rows.push_back(row("A", kSetpoints, k));
  for (int k = 0; k < 10; ++k) rows.push_back(row("B", std::string(3000, 'x'), k));
  sqlite::CreatePresetDatabaseFile(path, rows);
  std::string bytes = FileBytes(path);
  std::remove(path.c_str());
  const std::size_t page = 4096;
  EXPECT_GT(bytes.size(), 4 * page);
  bytes.replace(bytes.size() - page, 64, std::string(64, '\xff'));
  return bytes;
}

// A write-back into a database that the engine finds damaged stores nothing: the file is byte for byte as it was.
TEST(FailClosed, ADamagedDatabaseIsByteForByteUnchangedAfterAWriteBack) {
  json s = Scenario(5);
  s.erase("presets");
  s["files"] = {{kDatabase, {{"base64", Base64Encode(DamagedDatabase())}}}};
  s["steps"] = Steps({Step("create"), Step("show"), Snapshot("shown"), Key(4), Click("Sollwert", 1),
                      SetProperty("IniEingabe.MaxWert", 500), Step("ini_finished")});
  const json out = RunScenario(s);
  const json& shown = out["snapshots"]["shown"];
  const json& f = out["final"];
  ASSERT_EQ(shown["state"]["GaugeDefs"][0]["Loaded"], true) << Reports(shown);
  EXPECT_EQ(f["state"]["GaugeDefs"][0]["Max"], 900);  // not stored, so not in force
  ASSERT_TRUE(f["presets_db_sha256"].is_string());
  EXPECT_EQ(f["presets_db_sha256"], shown["presets_db_sha256"]);
  const std::string reports = Reports(f);
  EXPECT_NE(reports.find("INI_Datenbank_Schreiben: 3343"), std::string::npos) << reports;
  EXPECT_NE(reports.find("nothing is written back"), std::string::npos) << reports;
}

}  // namespace
}  // namespace pressidor::run
