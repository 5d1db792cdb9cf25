// Scenarios run through the library function, on real files in their own project directory.

#include <gtest/gtest.h>

#include "apps/run/scenario.h"
#include "tests/support/file_bytes.h"

namespace pressidor::run {
namespace {

using nlohmann::json;
using testing_support::FileBytes;

// Machine A at 1280 pixels, level 2, with eight plain gauges.
json BaseScenario() {
  // Each call parses a fresh object, so a test may change its copy freely. There is no "steps"
  // entry here; the tests add their own. The arrays hold one element per gauge and count from
  // zero, so gauge 1 belongs to element 0.
  return json::parse(R"({
    "variables": {
      "Ch-1.intern<.ocxname>": "", "Ch-1.intern<.aktuelle_maschine>": 1, "parameter<.maschinenbez_1>": "A",
      "parameter<.druk_1_1>": false, "parameter<.druk_1_2>": false, "parameter<.druk_1_3>": false,
      "parameter<.druk_1_4>": false, "parameter<.druk_1_5>": false, "parameter<.druk_1_6>": false,
      "parameter<.druk_1_7>": false, "parameter<.druk_1_8>": false,
      "Ch-1.intern<.passwort>": 2, "parameter<.aufloesung>": 1280, "Ch-1.param_client<.arabisch>": false,
      "Ch-1.param_client<.hintergrundgrafik>": false, "parameter<.maschinenanzahl>": 1,
      "Ch1.A_T_pressidor<.mA_druk_ist>": [100, 200, 300, 400, 500, 600, 700, 800],
      "Ch1.A_T_pressidor<.mA_druk_grenz>": [900, 900, 900, 900, 900, 900, 900, 900],
      "Ch1.A_T_pressidor<.mA_druk_soll>": [10, 20, 30, 40, 50, 60, 70, 80],
      "Ch1.A_T_pressidor<.mA_druk_aender>": 0
    },
    "texts": {"15000": "Eingabe gesperrt", "@Pressidor.1": "bar"}
  })");
}

// The bounds derive from the offset so that a row matched to the wrong gauge shows up in the
// numbers: offset 3 gets Max 903, Min 30 and Pass 3, offset 4 gets 904, 40 and 0.
json Presets() {
  json rows = json::array();
  // Stored in reverse order, so the row keys run against the offsets.
  for (int offset = 7; offset >= 0; --offset)
    rows.push_back({{"machine_type", "A"},
                    {"var_name", "Ch1.A_T_pressidor<.mA_druk_soll>"},
                    {"offset_or_bitno", offset},
                    {"abs_max", 1000},
                    {"abs_min", 0},
                    {"Max", 900 + offset},
                    {"Min", 10 * offset},
                    {"Pass", offset % 4}});
  return rows;
}

TEST(Run, UntouchedPropertiesShowTheirDesignOrNaturalValues) {
  json s = BaseScenario();
  s["twips_per_pixel"] = 12;
  // An empty step list means not even "create" runs, so the values checked below come from the
  // objects as they are before start-up.
  s["steps"] = json::array();
  const auto out = RunScenario(s);
  const auto& f = out["final"];
  EXPECT_EQ(f["children"]["Tacho(1)"]["Left"], 1410);
  EXPECT_EQ(f["children"]["Tacho(1)"]["Visible"], false);
  EXPECT_EQ(f["children"]["Sollwert(3)"]["FontSize"], 15.75);
  EXPECT_EQ(f["children"]["Einheit(2)"]["Alignment"], 0);
  EXPECT_EQ(f["children"]["Überschrift"]["TextColor"], 0xFFFFFF);
  EXPECT_EQ(f["children"]["Fußzeile"]["Keys"]["11"]["TasteFarbe"], 0xC0C0C0);
  EXPECT_EQ(f["children"]["Fußzeile"]["Keys"]["1"]["TasteBild"], "");
  // Without "presets" in the scenario the database is reported as null, which is different from an
  // empty list of rows.
  EXPECT_EQ(f["presets_db"], nullptr);
  EXPECT_EQ(f["control"]["Picture"], nullptr);
  EXPECT_EQ(f["state"]["ComponentName"], "");  // nothing ran
  EXPECT_TRUE(f["reports"].empty());
}

TEST(Run, StartUpReadsTheScenarioAndSnapshotsKeepTheirMoment) {
  json s = BaseScenario();
  s["component"] = "Kelvo";
  s["twips_per_pixel"] = 12;
  s["variables"]["parameter<.aufloesung>"] = 1024;
  // The JSON library turns a brace list into an object when every element is a pair starting with
  // a string, and into an array otherwise. The plain string "create" therefore makes the outer
  // list an array, while each inner list of pairs becomes a step object.
  s["steps"] = {"create",
                {{"do", "snapshot"}, {"label", "created"}},
                {{"do", "resize"}, {"width", 100}, {"height", 100}},
                {{"do", "set_variable"}, {"name", "Ch-1.intern<.passwort>"}, {"value", 4}}};
  const auto out = RunScenario(s);
  const auto& created = out["snapshots"]["created"];
  EXPECT_EQ(created["state"]["ComponentName"], "Kelvo");
  EXPECT_EQ(created["state"]["PasswordLevel"], 2);
  EXPECT_EQ(created["module"]["TwipsPerPixelX"], 12);
  // The factor is the resolution set above over the base width: 1024 / 1280 = 0.8. The control
  // keeps its full size all the same, 1280 pixels * 12 twips = 15360.
  EXPECT_EQ(created["module"]["FactorX"], 0.8);
  EXPECT_EQ(created["control"]["Width"], 15360);
  EXPECT_EQ(created["variables"]["Ch-1.intern<.ocxname>"], "Kelvo");
  // The snapshot was taken before set_variable ran, so it must still hold 2 while the final state
  // holds 4. A snapshot that referred to live data would show 4 here.
  EXPECT_EQ(created["variables"]["Ch-1.intern<.passwort>"], 2);
  // 11520 is 960 pixels * 12 twips, not the 100 that the resize step asked for.
  EXPECT_EQ(out["final"]["control"]["Height"], 11520);  // the resize snapped back
  EXPECT_EQ(out["final"]["variables"]["Ch-1.intern<.passwort>"], 4);
  EXPECT_EQ(created["state"]["KeyColours"].size(), 11u);
  EXPECT_EQ(created["state"]["GaugeDefs"][0].size(), 9u);  // the eight fields and Loaded
  EXPECT_EQ(created["state"]["GaugeDefs"][0]["Loaded"], false);
}

TEST(Run, FilesArriveByteForByteAndPresetsInTheirOrder) {
  json s = BaseScenario();
  // The footer file as base64 with CR LF line ends:
  // "[Machine1]\r\nF1=TRUE\r\n[Footer]\r\nF1=Standard\\F_Help_1280.gif\r\n"
  s["files"]["Pressidor\\Pressidor.ini"] = {
      {"base64", "W01hY2hpbmUxXQ0KRjE9VFJVRQ0KW0Zvb3Rlcl0NCkYxPVN0YW5kYXJkXEZfSGVscF8xMjgwLmdpZg0K"}};
  s["presets"] = Presets();
  s["steps"] = {"create", "show"};
  const auto out = RunScenario(s);
  const auto& f = out["final"];
  EXPECT_EQ(f["state"]["FooterKeys"][0]["InUse"], true);
  EXPECT_EQ(f["children"]["Fußzeile"]["Keys"]["1"]["TasteBild"], "Standard\\F_Help_1280.gif");
  EXPECT_EQ(f["module"]["PresetCount"], 8);
  // The assertion stops the test before the indexing below; reading past the end of a const JSON
  // array is undefined behaviour rather than an exception.
  ASSERT_EQ(f["presets_db"].size(), 8u);
  // Rows come back in the order in which they were given, so index 0 holds offset 7 and index 7
  // holds offset 0.
  EXPECT_EQ(f["presets_db"][0]["offset_or_bitno"], 7);
  EXPECT_EQ(f["presets_db"][7]["offset_or_bitno"], 0);
  // Gauge definitions go by offset, not by row position: offset 3 gives 900 + 3 = 903, whereas the
  // row at index 3 has offset 4 and would give 904.
  EXPECT_EQ(f["state"]["GaugeDefs"][3]["Max"], 903.0);
  // The set value is element 0 of mA_druk_soll in the base scenario, and the unit on the next line
  // is its text "@Pressidor.1".
  EXPECT_EQ(f["children"]["Sollwert(1)"]["Value"], 10);
  EXPECT_EQ(f["children"]["Tacho(1)"]["EinheitText"], "bar");
  EXPECT_FALSE(f["control"]["drawing"].empty());
}

TEST(Run, FailuresFromTheStartAndByStepAreReportedWithTheirSource) {
  json s = BaseScenario();
  // A brace list with a single string becomes an array of one element, which is the form "fail"
  // takes.
  s["fail"] = {"Tacho(2).Istwert"};
  // The order carries the test: the first tick meets the failure set from the start, heal removes
  // it, and the second tick then meets just the read failure added by the step before it.
  s["steps"] = {"create",
                "tick",
                {{"do", "heal"}, {"what", "Tacho(2).Istwert"}},
                {{"do", "fail"}, {"what", "read:Ch1.A_T_pressidor<.mA_druk_ist>"}},
                "tick"};
  const auto out = RunScenario(s);
  std::vector<std::string> sources;  // of the injected failures, in order
  // Filtering on "injected" keeps reports with other causes out of the comparison, which checks
  // sources and their order.
  for (const auto& r : out["final"]["reports"])
    if (r["description"].get<std::string>().find("injected") != std::string::npos) sources.push_back(r["source"]);
  // The first tick fails Tacho(2) only; the healed dial works and the second tick cannot read the actual values.
  EXPECT_EQ(sources, (std::vector<std::string>{"Tacho(2)", "HmiVariables"})) << out["final"]["reports"].dump(1);
  EXPECT_EQ(out["final"]["reports"][0]["procedure"], "Timer_Timer");
  EXPECT_EQ(out["final"]["reports"][0]["number"], 440);
  // A tick that could not read the actual values shows none, not the last ones as if they were live.
  EXPECT_TRUE(out["final"]["children"]["Tacho(1)"]["Istwert"].is_null());
}

// Waits and answers in memory, where a change is answered at once: a wait for a value that comes is met at once,
// one for a value that never comes is not, after its timeout; the page's answer is in its state.
TEST(Run, WaitsTellWhetherTheirConditionCame) {
  json s = BaseScenario();
  s["presets"] = Presets();
  // Step numbers count from zero, so the first wait, after seven other steps, is step 7. The value
  // 15 lies within the bounds of offset 0, Min 0 and Max 900. The third wait compares the whole
  // variable with [1, 2]; it holds eight numbers, so that wait can end only by its timeout.
  s["steps"] = {"create",
                "show",
                {{"do", "click"}, {"target", "Sollwert"}, {"index", 1}},
                {{"do", "set"}, {"property", "Sollwert(1).Value"}, {"value", 15}},
                "mask_change",
                "mask_finished",
                {{"do", "key"}, {"number", 10}},
                {{"do", "wait"}, {"until", "answered"}},
                {{"do", "wait"}, {"variable", "Ch1.A_T_pressidor<.mA_druk_soll>"}, {"element", 0}, {"value", 15}},
                {{"do", "wait"},
                 {"variable", "Ch1.A_T_pressidor<.mA_druk_soll>"},
                 {"value", json::array({1, 2})},
                 {"timeout_ms", 50}},
                "answer",
                {{"do", "wait"}, {"ms", 30}}};
  const auto out = RunScenario(s);
  const json expected_met = {true, true, false, true};
  // One entry per wait step is expected, including the plain pause of 30 ms, which counts as met.
  // The count is asserted first because the loop indexes up to 3.
  ASSERT_EQ(out["waits"].size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(out["waits"][i]["met"], expected_met[i]) << i;
  EXPECT_EQ(out["waits"][0]["step"], 7);
  // Only a lower bound is checked, since a loaded machine may take longer than the 50 ms timeout.
  EXPECT_GE(out["waits"][2]["ms"], 50);
  EXPECT_EQ(out["final"]["state"]["Write"]["Outcome"], "done");
  EXPECT_EQ(out["final"]["state"]["Write"]["Sent"][0], 15);
  // The base scenario starts this variable at 0, so the 1 shows that the write announced its
  // change.
  EXPECT_EQ(out["final"]["variables"]["Ch1.A_T_pressidor<.mA_druk_aender>"], 1);
}

TEST(Run, RefusedEntryShowsTheTextOfKey15000) {
  json s = BaseScenario();
  s["entry_permitted"] = false;
  s["steps"] = {"create", {{"do", "click"}, {"target", "Sollwert"}, {"index", 1}}};
  const auto out = RunScenario(s);
  EXPECT_EQ(out["final"]["state"]["EntryPermitted"], false);
  // Comparing the whole array also proves that the refused click produced this one message and no
  // other.
  EXPECT_EQ(out["final"]["messages"], json::array({"Eingabe gesperrt"}));
  EXPECT_EQ(out["final"]["children"]["Eingabemaske"]["Aktiv"], false);
}

TEST(Run, BackgroundPictureShowsByItsProjectName) {
  json s = BaseScenario();
  s["variables"]["Ch-1.param_client<.hintergrundgrafik>"] = true;
  s["files"]["Standard\\service_1280.bmp"] = {{"base64", "Qk0="}};
  s["steps"] = {"create", "show"};
  const auto out = RunScenario(s);
  // The picture is reported under the name given in "files", backslash included, not under the
  // path of the project directory on disk.
  EXPECT_EQ(out["final"]["control"]["Picture"], "Standard\\service_1280.bmp");
  // An assignment that failed could leave a message behind, so the messages are searched for the
  // property's name as well.
  for (const auto& m : out["final"]["messages"])
    EXPECT_EQ(m.get<std::string>().find("Picture"), std::string::npos) << m;
}

TEST(Run, DemoSessionAcceptsDiscardsAndStoresEditedBounds) {
  // The scenario is the demo's own file, so the numbers below depend on it and have to change
  // together with it. The demo directory macro must be a string literal, as it is joined to the
  // path at compile time.
  const auto out = RunScenarioText(FileBytes(PRESSIDOR_DEMO_DIR "/scenarios/operator-session.json"));
  const auto& f = out["final"];
  // Index 1 is the second gauge, because the variable's elements count from zero while the
  // children count from one.
  EXPECT_EQ(out["snapshots"]["accepted"]["variables"]["Ch1.A_T_pressidor<.mA_druk_soll>"][1], 450);
  EXPECT_EQ(out["snapshots"]["accepted"]["variables"]["Ch1.A_T_pressidor<.mA_druk_aender>"], 1);
  EXPECT_EQ(out["snapshots"]["discarded"]["children"]["Sollwert(1)"]["Value"], 520);  // gauge 5 as the HMI has it
  EXPECT_EQ(f["presets_db"][5]["Min"], 550.0);
  EXPECT_EQ(f["presets_db"][5]["Max"], 980.0);
  EXPECT_EQ(f["presets_db"][5]["Pass"], 4);
  EXPECT_EQ(f["state"]["ServiceMode"], false);
  EXPECT_TRUE(f["reports"].empty()) << f["reports"].dump(1);
}

}  // namespace
}  // namespace pressidor::run
