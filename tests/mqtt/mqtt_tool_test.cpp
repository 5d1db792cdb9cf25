// pressidor-mqtt against a real broker: the demo's variables onto it, the simulator on it, and its status
// when the process is killed.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/mqtt/mqtt_variables.h"
#include "platform/mqtt/protocol.h"
#include "platform/mqtt/topic_names.h"
#include "services/names.h"
#include "tests/mqtt/plant_publisher.h"
#include "tests/mqtt/test_broker.h"

namespace pressidor::mqtt {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::Eventually;
using testing::RetainedMessages;
using testing::RunProgram;

const std::string kTool = PRESSIDOR_MQTT_TOOL;

template <typename F>
Failure FailureOf(F call) {
  try {
    call();
  } catch (const Failure& f) {
    return f;
  }
  return Failure{};
}

// Two machines; gauge 8 of machine 1 works in -100 to 0.
constexpr const char* kPlant = R"({
  "parameter<.maschinenanzahl>": 2,
  "parameter<.maschinenbez_1>": "A",
  "parameter<.maschinenbez_2>": "B",
  "parameter<.druk_1_8>": true,
  "Ch1.A_T_pressidor<.mA_druk_ist>": [0, 0, 0, 0, 0, 0, 0, 0],
  "Ch1.A_T_pressidor<.mA_druk_soll>": [600, 400, 750, 200, 520, 900, 40, -70],
  "Ch1.B_T_pressidor<.mB_druk_ist>": [0, 0, 0, 0, 0, 0, 0, 0],
  "Ch1.B_T_pressidor<.mB_druk_soll>": [450, 700, 320, 50, 650, 150, 800, 85],
  "Ch-1.param_client<.arabisch>": false
})";

// Whether a machine's actual values have come near its setpoints.
bool NearSetpoints(MqttVariables& v, const std::string& machine) {
  try {
    const Value actual = v.Read(names::ActualArray(machine));
    const Value setpoint = v.Read(names::SetpointArray(machine));
    for (int g = 0; g < 8; ++g) {
      // Gauge 8 of A works in -100 to 0; its actual stays there even for a setpoint of 40.
      const double target = machine == "A" && g == 6 ? 40 : ToDouble(setpoint.At(g));
      if (std::abs(ToDouble(actual.At(g)) - target) > 15) return false;
    }
    return true;
  } catch (const Failure&) {
    return false;
  }
}

class MqttToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const auto missing = testing::MissingTools(); !missing.empty())
      GTEST_SKIP() << "mosquitto is not installed (" << missing << "); .ci/run installs it";
    ASSERT_TRUE(broker_.Start());
    variables_ = broker_.Directory() + "/variables.json";
    std::ofstream(variables_) << kPlant;
  }

  std::unique_ptr<MqttVariables> Watch() {
    MqttSettings s;
    ApplyUrl(s, broker_.Url());
    auto v = std::make_unique<MqttVariables>(s);
    EXPECT_TRUE(v->WaitUntilReady(5s));
    return v;
  }

  testing::ProcessResult PublishDemo(const std::vector<std::string>& env = {}) {
    return RunProgram({kTool, "publish-demo", "--broker", broker_.Url(), "--variables", variables_}, 10s, env, true);
  }

  testing::TestBroker broker_;
  std::string variables_;
};

TEST_F(MqttToolTest, PublishDemoPutsEveryVariableOnTheBrokerRetained) {
  const auto r = PublishDemo();
  ASSERT_EQ(r.exit_code, 0) << r.out;
  auto v = Watch();
  EXPECT_EQ(v->Read("parameter<.maschinenbez_2>"), Value::String("B"));
  EXPECT_EQ(v->Read(names::SetpointArray("A")).At(7), Value::Integer(-70));
  EXPECT_EQ(RetainedMessages(broker_, "pressidor/var/+").size(), 8u);
  // A panel's own variable is no plant value: it stays off the broker.
  EXPECT_EQ(FailureOf([&] { v->Read("Ch-1.param_client<.arabisch>"); }).number,
            static_cast<int>(ErrorNumber::NotAvailable));
}

TEST_F(MqttToolTest, CredentialsNeverShowInItsOutput) {
  ASSERT_TRUE(broker_.RequirePassword("operator7", "hunter2"));
  broker_.Stop();
  ASSERT_TRUE(broker_.Start());
  const auto ok = PublishDemo({"PRESSIDOR_MQTT_USER=operator7", "PRESSIDOR_MQTT_PASSWORD=hunter2"});
  EXPECT_EQ(ok.exit_code, 0) << ok.out;
  const auto help =
      RunProgram({kTool, "--help"}, 10s, {"PRESSIDOR_MQTT_USER=operator7", "PRESSIDOR_MQTT_PASSWORD=hunter2"}, true);
  EXPECT_EQ(help.exit_code, 0);
  for (const auto& out : {ok.out, help.out}) {
    EXPECT_EQ(out.find("hunter2"), std::string::npos) << out;
    EXPECT_EQ(out.find("operator7"), std::string::npos) << out;
  }
}

TEST_F(MqttToolTest, RefusesCredentialsOnTheCommandLine) {
  const auto r =
      RunProgram({kTool, "publish-demo", "--broker",
                  "mqtt://operator7:hunter2@127.0.0.1:" + std::to_string(broker_.Port()), "--variables", variables_},
                 10s, {}, true);
  EXPECT_NE(r.exit_code, 0);
  EXPECT_EQ(r.out.find("hunter2"), std::string::npos) << r.out;
}

TEST_F(MqttToolTest, SimulatorMovesActualsAndItsStatusGoesOfflineWhenKilled) {
  ASSERT_EQ(PublishDemo().exit_code, 0);
  ChildProcess sim({kTool, "simulate", "--broker", broker_.Url(), "--interval-ms", "20"},
                   {"PRESSIDOR_MQTT_CLIENT_ID=simulator-1"});
  ASSERT_TRUE(sim.Started());
  const std::string status = "pressidor/status/simulator-1";
  auto state = [&] {
    const auto m = RetainedMessages(broker_, status, 1);
    return m.size() == 1 ? nlohmann::json::parse(m[0].payload).value("state", "") : "";
  };
  EXPECT_TRUE(Eventually([&] { return state() == "online"; }));

  auto v = Watch();
  EXPECT_TRUE(Eventually([&] { return NearSetpoints(*v, "A") && NearSetpoints(*v, "B"); }, 15s));
  for (int i = 0; i < 20; ++i) {
    const double gauge8 = ToDouble(v->Read(names::ActualArray("A")).At(7));
    EXPECT_GE(gauge8, -100);
    EXPECT_LE(gauge8, 0);
    ::usleep(10000);
  }

  sim.Kill(SIGKILL);
  EXPECT_TRUE(Eventually([&] { return state() == "offline"; }));
}

// Without a client_id a process goes by the same id after every restart, so a killed and restarted one
// takes up its own status topic again; a second one running beside it goes by another.
TEST_F(MqttToolTest, ARestartedProcessKeepsItsStatusTopicAndTwoAtOnceHaveTwo) {
  ASSERT_EQ(PublishDemo({"PRESSIDOR_MQTT_CLIENT_ID=publisher"}).exit_code, 0);
  auto status_topics = [&] {
    std::set<std::string> topics;
    for (const auto& m : RetainedMessages(broker_, "pressidor/status/#"))
      if (m.topic != "pressidor/status/publisher") topics.insert(m.topic);
    return topics;
  };
  // Each topic as it was last heard: within the wait a heartbeat may come after the retained status.
  auto online = [&](std::size_t count) {
    return Eventually([&] {
      std::map<std::string, bool> last;
      for (const auto& m : RetainedMessages(broker_, "pressidor/status/#")) {
        const auto status = DecodeStatus(m.payload);
        last[m.topic] = status && status->online;
      }
      return static_cast<std::size_t>(
                 std::count_if(last.begin(), last.end(), [](const auto& t) { return t.second; })) == count;
    });
  };
  // A program name of this test's own: ids are claimed per program and computer, and other tests run
  // pressidor-mqtt at the same time.
  const std::string tool = broker_.Directory() + "/pressidor-identity" + std::to_string(broker_.Port());
  std::filesystem::create_symlink(kTool, tool);
  const std::vector<std::string> simulate{tool, "simulate", "--broker", broker_.Url(), "--interval-ms", "200"};
  // After each kill its will is awaited, so that the next one online is the new process, not the old status.
  {
    ChildProcess first(simulate);
    ASSERT_TRUE(online(1));
    first.Kill(SIGKILL);
    ASSERT_TRUE(online(0));
  }
  const auto after_kill = status_topics();
  ASSERT_EQ(after_kill.size(), 1u);
  for (int restart = 0; restart < 3; ++restart) {
    ChildProcess again(simulate);
    ASSERT_TRUE(online(1));
    EXPECT_EQ(status_topics(), after_kill);
    again.Kill(SIGKILL);
    ASSERT_TRUE(online(0));
  }
  ChildProcess one(simulate);
  ASSERT_TRUE(online(1));
  ChildProcess two(simulate);
  ASSERT_TRUE(online(2));
  const auto both = status_topics();
  EXPECT_EQ(both.size(), 2u);
  EXPECT_EQ(both.count(*after_kill.begin()), 1u);
  for (const auto& topic : both) EXPECT_EQ(topic.find(std::to_string(::getpid())), std::string::npos) << topic;
}

TEST_F(MqttToolTest, TheSimulatorStartsBesideAPlantOfTwoThousandOtherMachines) {
  ASSERT_EQ(PublishDemo().exit_code, 0);
  // 24,000 retained values the simulator's two machines do not need, far beyond the broker's queue per client.
  ASSERT_TRUE(testing::PublishPlant(broker_.Port(), 3, 2000));
  ChildProcess sim({kTool, "simulate", "--broker", broker_.Url(), "--interval-ms", "20"},
                   {"PRESSIDOR_MQTT_CLIENT_ID=simulator-2"});
  ASSERT_TRUE(sim.Started());
  auto v = Watch();
  EXPECT_TRUE(Eventually([&] { return NearSetpoints(*v, "A") && NearSetpoints(*v, "B"); }, 15s));
  // It asked for the variables of A and B, not for the plant.
  const auto asked = broker_.Subscriptions("simulator-2");
  EXPECT_LT(asked.size(), 30u);
  for (const auto& filter : asked) EXPECT_EQ(filter.find_first_of("+#"), std::string::npos) << filter;
}

// What the simulator leaves on the broker after 40 steps from actual values of 0: without a deadband every
// step went out and the values stand near the setpoints; with one wider than the scale only the first step
// (a quarter of the way to the setpoint of 600) went out.
TEST_F(MqttToolTest, TheSimulatorPublishesOnlyWhatMovedBeyondItsDeadband) {
  struct Row {
    const char* name;
    const char* deadband;
    double low, high;  // where gauge 1 of machine A stands on the broker
  } rows[] = {{"EveryChange", "0", 585, 615}, {"WiderThanTheScale", "1000", 145, 155}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(PublishDemo().exit_code, 0);
    // publish-demo names no source, so its actual values would be stale by the time the simulator reads them
    // should it start slowly: a live plant keeps them fresh.
    MqttSettings s;
    ApplyUrl(s, broker_.Url());
    s.client_id = "plant";
    s.source = true;
    MqttVariables plant(s);
    ASSERT_TRUE(plant.WaitUntilReady(5s));
    std::int16_t status = 0;
    plant.Write(names::ActualArray("A"), Value::Array(std::vector<Value>(8, Value::Integer(0))), status);
    const auto run = testing::RunProgram({kTool, "simulate", "--broker", broker_.Url(), "--interval-ms", "20",
                                          "--steps", "40", "--deadband", row.deadband},
                                         20s);
    ASSERT_EQ(run.exit_code, 0) << run.out;
    // As it stands on the broker, however long ago the simulator published it.
    const auto held = RetainedMessages(broker_, VariableTopic("pressidor", names::ActualArray("A")), 1);
    ASSERT_EQ(held.size(), 1u);
    const auto payload = nlohmann::json::parse(held[0].payload);
    EXPECT_NE(payload.value("src", ""), "plant");  // the simulator's
    const double gauge1 = payload.at("v").at(0).get<double>();
    EXPECT_GE(gauge1, row.low);
    EXPECT_LE(gauge1, row.high);
  }
}

// With --actual-qos 0 a machine's actual values go out at QoS 0, and again every --republish-ms while the
// machine is quiet: a sample lost on its way (here: the broker made to hold something else) is replaced within
// that time, although the gateway's heartbeat would keep it fresh. A panel's change of a setpoint still goes at
// QoS 1, as a request the gateway confirms.
TEST_F(MqttToolTest, AtQos0AQuietMachinesValuesGoAgainSoALostSampleIsReplaced) {
  ASSERT_EQ(PublishDemo().exit_code, 0);
  // A deadband wider than the scale: after its first step nothing of machine A moves for the gateway.
  ChildProcess gateway({kTool, "simulate", "--broker", broker_.Url(), "--interval-ms", "100", "--deadband", "1000",
                        "--actual-qos", "0", "--republish-ms", "400"},
                       {"PRESSIDOR_MQTT_CLIENT_ID=qos0-gateway"});
  ASSERT_TRUE(gateway.Started());
  const std::string actual = VariableTopic("pressidor", names::ActualArray("A"));
  const std::string setpoint = VariableTopic("pressidor", names::SetpointArray("A"));
  auto from_gateway = [&] {
    const auto m = RetainedMessages(broker_, actual, 1);
    return m.size() == 1 && m[0].payload.find("qos0-gateway") != std::string::npos;
  };
  ASSERT_TRUE(Eventually(from_gateway));

  // Quiet, it goes again at most every 400 ms, not at every step of 100 ms, each time at QoS 0, as it stands.
  const auto quiet = testing::LiveMessages(broker_, {actual}, 3s);
  EXPECT_GE(quiet.size(), 2u);
  EXPECT_LE(quiet.size(), 3000u / 400 + 1);
  for (const auto& m : quiet) {
    EXPECT_EQ(m.qos, 0) << m.payload;
    EXPECT_EQ(nlohmann::json::parse(m.payload).at("src"), "qos0-gateway");
  }

  // The broker holds other values for A, as when the gateway's last sample was lost: the next republication
  // replaces them.
  ASSERT_TRUE(testing::PublishRetained(broker_, actual, R"({"v":[1,1,1,1,1,1,1,1],"ts":1})"));
  ASSERT_FALSE(from_gateway());
  EXPECT_TRUE(Eventually(from_gateway, 5s));

  // A setpoint change: asked of the gateway and confirmed, its array published at QoS 1.
  auto v = Watch();
  const Value before = v->Read(names::SetpointArray("A"));
  WriteTicket ticket = 0;
  const auto changed = testing::LiveMessages(broker_, {setpoint}, 2s, [&] {
    ticket = v->ChangeElements(names::SetpointArray("A"), {{0, before.At(0), Value::Integer(612)}});
  });
  EXPECT_TRUE(Eventually([&] { return v->Outcome(ticket).state == WriteOutcome::State::Done; }));
  ASSERT_FALSE(changed.empty());
  for (const auto& m : changed) EXPECT_EQ(m.qos, 1) << m.payload;
  EXPECT_EQ(nlohmann::json::parse(changed.back().payload).at("v").at(0), 612);
}

// A gateway that publishes only what moves leaves a quiet machine's values standing: its heartbeat keeps them
// fresh for as long as it lives, far past the 3 s a value is fresh on its own. Once it dies (its last will
// says so) or hangs (its connection stays open, its heartbeat stops) they turn stale within 4 s, which the
// page's next refresh shows.
TEST_F(MqttToolTest, AQuietMachineStaysFreshWhileItsGatewayLivesAndTurnsStaleWithin4sOfItsEnd) {
  struct Row {
    const char* name;
    std::function<void(ChildProcess&)> end;
  } rows[] = {{"Killed", [](ChildProcess& p) { p.Kill(SIGKILL); }}, {"Hung", [](ChildProcess& p) { p.Freeze(); }}};
  const std::string actual = names::ActualArray("A");
  const std::string topic = VariableTopic("pressidor", actual);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(PublishDemo().exit_code, 0);
    // A deadband wider than the scale and no republication: after its first step the gateway publishes nothing
    // of machine A again.
    ChildProcess gateway({kTool, "simulate", "--broker", broker_.Url(), "--interval-ms", "100", "--deadband", "1000",
                          "--republish-ms", "0"},
                         {"PRESSIDOR_MQTT_CLIENT_ID=quiet-gateway"});
    ASSERT_TRUE(gateway.Started());
    auto v = Watch();
    auto fresh = [&] {
      try {
        v->Read(actual);
        return true;
      } catch (const Failure&) {
        return false;
      }
    };
    // The gateway's first value, with the gateway as its source (publish-demo's names none).
    ASSERT_TRUE(Eventually([&] {
      const auto m = RetainedMessages(broker_, topic, 1);
      return fresh() && m.size() == 1 && m[0].payload.find("quiet-gateway") != std::string::npos;
    }));
    const std::string published = RetainedMessages(broker_, topic, 1).at(0).payload;
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < until) {
      ASSERT_TRUE(fresh()) << "a quiet value of a live gateway went stale";
      ::usleep(100000);
    }
    // Quiet all along: the value on the broker is still the first one.
    EXPECT_EQ(RetainedMessages(broker_, topic, 1).at(0).payload, published);

    row.end(gateway);
    EXPECT_TRUE(Eventually([&] { return !fresh(); }, 4s));
    const Failure f = FailureOf([&] { v->Read(actual); });
    EXPECT_NE(f.description.find("has no fresh value"), std::string::npos) << f.description;
  }
}

}  // namespace
}  // namespace pressidor::mqtt
