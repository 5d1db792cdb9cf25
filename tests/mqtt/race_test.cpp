// Two headless pages in processes of their own and the gateway in a third race on one setpoint array through a
// real mosquitto: each accepts its own gauge round after round, from the array it read just before.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/mqtt/mqtt_variables.h"
#include "platform/mqtt/topic_names.h"
#include "services/names.h"
#include "tests/mqtt/test_broker.h"

namespace pressidor::mqtt {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::ChildProcess;
using testing::Eventually;
using testing::RunProgram;

constexpr int kRounds = 100;

Value Numbers(std::vector<int> v) {
  std::vector<Value> out;
  for (int x : v) out.push_back(Value::Integer(static_cast<std::int16_t>(x)));
  return Value::Array(std::move(out));
}

// A page at level 2 on machine A whose every gauge is editable, accepting `rounds` values of slot k in turn and
// waiting each time until the array holds its value.
json RacingScenario(const std::string& broker, int k, int first) {
  json presets = json::array();
  for (int offset = 0; offset < 8; ++offset)
    presets.push_back({{"machine_type", "A"},
                       {"var_name", names::SetpointArray("A")},
                       {"offset_or_bitno", offset},
                       {"abs_max", 1000},
                       {"abs_min", 0},
                       {"Max", 1000},
                       {"Min", 0},
                       {"Pass", 0}});
  json steps = json::array({"create", "show"});
  for (int r = 0; r < kRounds; ++r) {
    const int v = first + r;
    steps.push_back({{"do", "click"}, {"target", "Sollwert"}, {"index", k}});
    steps.push_back({{"do", "set"}, {"property", "Sollwert(" + std::to_string(k) + ").Value"}, {"value", v}});
    steps.push_back("mask_change");
    steps.push_back("mask_finished");
    steps.push_back({{"do", "key"}, {"number", 10}});
    steps.push_back({{"do", "wait"},
                     {"variable", names::SetpointArray("A")},
                     {"element", k - 1},
                     {"value", v},
                     {"timeout_ms", 5000}});
    steps.push_back({{"do", "wait"}, {"until", "answered"}, {"timeout_ms", 5000}});
  }
  return {{"broker", broker},
          {"files",
           {{"Pressidor\\Pressidor.ini", "[Footer]\r\nF10=Standard\\F_Save_1280.gif\r\n[Machine1]\r\nF10=TRUE\r\n"}}},
          {"presets", presets},
          {"variables",
           {{names::kOcxName, ""},
            {names::kAktuelleMaschine, 1},
            {names::kPasswort, 2},
            {names::kArabisch, false},
            {names::kHintergrundgrafik, false}}},
          {"steps", steps}};
}

class RaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const auto missing = testing::MissingTools(); !missing.empty())
      GTEST_SKIP() << "mosquitto is not installed (" << missing << "); .ci/run installs it";
    ASSERT_TRUE(broker_.Start());
    MqttSettings s;
    ApplyUrl(s, broker_.Url());
    s.client_id = "plant";
    s.source = true;  // its heartbeat keeps the actual values fresh until the gateway takes them over
    plant_ = std::make_unique<MqttVariables>(s);
    MqttVariables& plant = *plant_;
    ASSERT_TRUE(plant.WaitUntilReady(5s));
    std::int16_t status = 0;
    plant.Write(names::kAufloesung, Value::Integer(1280), status);
    plant.Write(names::kMaschinenanzahl, Value::Integer(1), status);
    plant.Write(names::Maschinenbez(1), Value::String("A"), status);
    for (int i = 1; i <= 8; ++i) plant.Write(names::NegativeRangeFlag(1, i), Value::Boolean(false), status);
    plant.Write(names::ActualArray("A"), Numbers({10, 20, 30, 40, 50, 60, 70, 80}), status);
    plant.Write(names::LimitArray("A"), Numbers({900, 900, 900, 900, 900, 900, 900, 900}), status);
    plant.Write(names::SetpointArray("A"), Numbers({10, 20, 30, 40, 50, 60, 70, 80}), status);
    plant.Write(names::ChangeSignal("A"), Value::Integer(0), status);
  }

  std::string Write(const std::string& name, const json& scenario) {
    const std::string path = broker_.Directory() + "/" + name;
    std::ofstream(path) << scenario.dump();
    return path;
  }

  testing::TestBroker broker_;
  std::unique_ptr<MqttVariables> plant_;
};

// A hundred rounds each, as fast as the owner answers: every wait is met and every change is done, so neither
// page ever found the other's element reverted (that would be a conflict on its next round, and a wait not
// met), and the array ends with the last value of each.
TEST_F(RaceTest, TwoPagesAcceptingTwoGaugesOfOneArrayLoseNothing) {
  ChildProcess gateway({PRESSIDOR_MQTT_TOOL, "simulate", "--broker", broker_.Url()},
                       {"PRESSIDOR_MQTT_CLIENT_ID=gateway"});
  ASSERT_TRUE(gateway.Started());
  ASSERT_TRUE(Eventually([&] {
    // The gateway has subscribed to the requests for the array it owns.
    for (const auto& f : broker_.Subscriptions("gateway"))
      if (f == SetTopic("pressidor", names::SetpointArray("A"))) return true;
    return false;
  }));
  const std::string left = Write("left.json", RacingScenario(broker_.Url(), 1, 101));
  const std::string right = Write("right.json", RacingScenario(broker_.Url(), 2, 501));
  testing::ProcessResult l, r;
  std::thread other([&] { r = RunProgram({PRESSIDOR_RUN_TOOL, right}, 60s, {"PRESSIDOR_MQTT_CLIENT_ID=right"}); });
  l = RunProgram({PRESSIDOR_RUN_TOOL, left}, 60s, {"PRESSIDOR_MQTT_CLIENT_ID=left"});
  other.join();
  ASSERT_EQ(l.exit_code, 0);
  ASSERT_EQ(r.exit_code, 0);
  for (const auto* out : {&l, &r}) {
    const json result = json::parse(out->out);
    int met = 0;
    json unmet = json::array();
    for (const auto& w : result["waits"]) {
      met += w["met"].get<bool>();
      if (!w["met"].get<bool>()) unmet.push_back(w);
    }
    EXPECT_EQ(met, 2 * kRounds) << unmet.dump() << " " << result["final"]["reports"].dump();
    EXPECT_EQ(result["final"]["state"]["Write"]["Outcome"], "done");
    EXPECT_TRUE(result["final"]["reports"].empty()) << result["final"]["reports"].dump(1);
  }
  const auto held = testing::RetainedMessages(broker_, VariableTopic("pressidor", names::SetpointArray("A")), 1);
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(json::parse(held[0].payload).at("v"), json::parse("[200,600,30,40,50,60,70,80]"));
}

}  // namespace
}  // namespace pressidor::mqtt
