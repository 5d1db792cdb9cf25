// The MQTT variables against a real mosquitto, with mosquitto_pub and mosquitto_sub as the outside client.

#include <gtest/gtest.h>
#include <signal.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "platform/mqtt/mqtt_variables.h"
#include "platform/mqtt/payload.h"
#include "platform/mqtt/topic_names.h"
#include "services/names.h"
#include "tests/mqtt/plant_publisher.h"
#include "tests/mqtt/test_broker.h"
#include "tests/mqtt/test_gateway.h"

namespace pressidor::mqtt {
namespace {

using namespace std::chrono_literals;
using testing::Eventually;
using testing::PublishRetained;
using testing::RetainedMessages;

// Makes an array of 16-bit integers. The cast does not check the range, so the numbers must lie
// between -32768 and 32767.
Value Ints(std::initializer_list<int> v) {
  std::vector<Value> out;
  for (int x : v) out.push_back(Value::Integer(static_cast<std::int16_t>(x)));
  return Value::Array(std::move(out));
}

// Turns a failed read into nullopt, so a polling condition can go on while the value is not there
// yet. An empty optional equals no Value, so the comparison stays false until the expected one
// arrives.
std::optional<Value> TryRead(MqttVariables& v, const std::string& name) {
  try {
    return v.Read(name);
  } catch (const Failure&) {
    return std::nullopt;
  }
}

// The failure a call gives; a failure with number 0 when it gave none.
template <typename F>
Failure FailureOf(F call) {
  // Catches Failure only; an exception of another type passes through and fails the test.
  try {
    call();
  } catch (const Failure& f) {
    return f;
  }
  return Failure{};
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Starts a broker for each test, so retained messages and access rules of one test do not reach
// the next. Tests may stop, pause and restart it as they need.
class MqttBrokerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also skips the test body, so a machine without the tools shows skipped tests
    // and no failures.
    if (const auto missing = testing::MissingTools(); !missing.empty())
      GTEST_SKIP() << "mosquitto is not installed (" << missing << "); .ci/run installs it";
    ASSERT_TRUE(broker_.Start()) << "mosquitto did not start, see " << broker_.Directory();
  }

  // Shortens the waits, so that tests of outages end quickly; attempts to reconnect are spaced
  // between 50 and 400 ms. A test that needs other limits changes the returned copy before it
  // connects.
  MqttSettings Settings(const std::string& prefix = "pressidor") {
    MqttSettings s;
    ApplyUrl(s, broker_.Url(prefix));
    s.reconnect_min = 50ms;
    s.reconnect_max = 400ms;
    s.connect_timeout = 1000ms;
    s.write_timeout = 1000ms;
    return s;
  }

  std::unique_ptr<MqttVariables> Connect(MqttSettings s) {
    auto v = std::make_unique<MqttVariables>(std::move(s));
    // ASSERT_TRUE works only in functions that return void. After a failed wait the test therefore
    // goes on with a service that is not connected.
    EXPECT_TRUE(v->WaitUntilReady(5s)) << "not connected to " << broker_.Url();
    return v;
  }
  std::unique_ptr<MqttVariables> Connect() { return Connect(Settings()); }

  // The status is dropped, because a write that fails throws a Failure, and the tests look at
  // that.
  void Write(MqttVariables& v, const std::string& name, const Value& value) {
    std::int16_t status = 0;
    v.Write(name, value, status);
  }

  testing::TestBroker broker_;
};

const std::string kSetpoints = names::SetpointArray("A");
const std::string kActuals = names::ActualArray("A");
const std::string kLimits = names::LimitArray("A");

TEST_F(MqttBrokerTest, RetainedValuesFromOutsideAreReadAndFollowed) {
  ASSERT_TRUE(PublishRetained(broker_, VariableTopic("pressidor", kLimits), R"({"v":[1,2,3,4,5,6,7,8],"ts":1})"));
  auto v = Connect();
  EXPECT_EQ(v->Read(kLimits), Ints({1, 2, 3, 4, 5, 6, 7, 8}));

  ASSERT_TRUE(PublishRetained(broker_, VariableTopic("pressidor", kLimits), R"({"v":[9,9,9,9,9,9,9,9],"ts":2})"));
  EXPECT_TRUE(Eventually([&] { return TryRead(*v, kLimits) == Ints({9, 9, 9, 9, 9, 9, 9, 9}); }));
}

TEST_F(MqttBrokerTest, OutsideMessagesOfEveryKind) {
  struct Case {
    const char* name;
    const char* payload;
    std::optional<Value> value;  // nullopt: the read fails
    int failure;
  };
  const std::vector<Case> cases{
      {"NumberWithTime", R"({"v":5,"ts":1})", Value::Integer(5), 0},
      {"Text", R"({"v":"Presse 1"})", Value::String("Presse 1"), 0},
      {"Boolean", R"({"v":true})", Value::Boolean(true), 0},
      {"Null", R"({"v":null})", Value::Null(), 0},
      {"NotJson", R"(garbage)", std::nullopt, static_cast<int>(ErrorNumber::TypeMismatch)},
      {"Nested", R"({"v":{"nested":1}})", std::nullopt, static_cast<int>(ErrorNumber::TypeMismatch)},
      {"Deleted", "", std::nullopt, static_cast<int>(ErrorNumber::NotAvailable)},  // retained message deleted
  };
  auto v = Connect();
  const std::string name = "parameter<.maschinenbez_1>";
  ASSERT_TRUE(PublishRetained(broker_, VariableTopic("pressidor", name), R"({"v":"start"})"));
  // Subscribes the name and waits for a known value, so that each case below is a change of a
  // variable already followed.
  ASSERT_TRUE(Eventually([&] { return TryRead(*v, name) == Value::String("start"); }));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(PublishRetained(broker_, VariableTopic("pressidor", name), c.payload));
    if (c.value) {
      // An optional that holds Value::Null() is not nullopt, so the case Null cannot pass on a
      // failed read.
      EXPECT_TRUE(Eventually([&] { return TryRead(*v, name) == *c.value; }));
    } else {
      // Polls, because the value of the case before can be read until the new message is in. After
      // that the read must fail and not fall back on the last good value.
      EXPECT_TRUE(Eventually([&] { return FailureOf([&] { v->Read(name); }).number == c.failure; }));
    }
  }
}

TEST_F(MqttBrokerTest, ANameNeverReceivedIsNotAvailable) {
  auto v = Connect();
  // The service is connected and the broker answers the subscription, but there is no retained
  // message for this name.
  const Failure f = FailureOf([&] { v->Read("parameter<.nirgends>"); });
  EXPECT_EQ(f.number, static_cast<int>(ErrorNumber::NotAvailable));
  EXPECT_TRUE(Contains(f.description, "not available")) << f.description;
  EXPECT_TRUE(Contains(f.description, "parameter<.nirgends>")) << f.description;
}

TEST_F(MqttBrokerTest, AWriteArrivesOutsideWithTheDocumentedTopicAndPayload) {
  auto v = Connect();
  // The clock is read before and after the write, so the time stamp in the payload must lie
  // between the two.
  const auto before = NowMs();
  Write(*v, kSetpoints, Ints({500, -50, 100, 200, 300, 400, 600, 700}));
  EXPECT_EQ(v->Read(kSetpoints), Ints({500, -50, 100, 200, 300, 400, 600, 700}));  // kept at once

  const auto got = RetainedMessages(broker_, "pressidor/var/#", 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].topic, "pressidor/var/Ch1.A_T_pressidor<.mA_druk_soll>");
  const auto j = nlohmann::json::parse(got[0].payload);
  EXPECT_EQ(j.at("v"), nlohmann::json::parse("[500,-50,100,200,300,400,600,700]"));
  EXPECT_GE(j.at("ts").get<std::int64_t>(), before);
  EXPECT_LE(j.at("ts").get<std::int64_t>(), NowMs());
}

TEST_F(MqttBrokerTest, ADesignationWithTopicCharactersStaysInsideItsTopic) {
  auto v = Connect(Settings("plant"));
  // "A/B" contains the level separator, "M+" and "M#" the wildcards of MQTT, and "../x" a step
  // upwards. "%2F" is what an encoded slash looks like, so the percent sign must be encoded as
  // well, or it could not be told from "/".
  const std::vector<std::string> designations{"A/B", "M+", "M#", "../x", "%2F"};
  for (const auto& m : designations) Write(*v, names::SetpointArray(m), Ints({1, 2, 3, 4, 5, 6, 7, 8}));

  // An outside value on the raw (split) topic must not reach the variable of "A/B".
  ASSERT_TRUE(PublishRetained(broker_, "plant/var/Ch1.A/B_T_pressidor<.mA/B_druk_soll>", R"({"v":[0]})"));

  // Seven messages are expected: one for each of the five designations, the raw one published
  // above, and the retained status of the connected service.
  auto messages = RetainedMessages(broker_, "#", static_cast<int>(designations.size()) + 2);
  std::set<std::string> topics;
  for (const auto& m : messages) topics.insert(m.topic);
  for (const auto& m : designations) {
    const std::string topic = "plant/var/" + EncodeTopicLevel(names::SetpointArray(m));
    EXPECT_TRUE(topics.count(topic)) << topic;
    // The two slashes separate the prefix, "var" and the name. Unencoded, "A/B" would bring two
    // more, since the name contains the designation twice.
    EXPECT_EQ(std::count(topic.begin(), topic.end(), '/'), 2) << topic;
  }
  // A second client sees each designation under its own name, untouched by the raw topic.
  auto other = Connect(Settings("plant"));
  for (const auto& m : designations)
    EXPECT_EQ(TryRead(*other, names::SetpointArray(m)), Ints({1, 2, 3, 4, 5, 6, 7, 8})) << m;
  // "Ch1.A" is the piece of the raw topic before its extra slash; it must not turn up as a
  // variable.
  EXPECT_EQ(TryRead(*other, "Ch1.A"), std::nullopt);
}

TEST_F(MqttBrokerTest, StoppedBrokerFailsReadsAndWritesAndTheServiceRecovers) {
  auto v = Connect();
  Write(*v, kSetpoints, Ints({1, 2, 3, 4, 5, 6, 7, 8}));
  ASSERT_TRUE(TryRead(*v, kSetpoints));

  broker_.Stop();
  // The service notices the loss with a delay, so the reads and writes below have to wait until it
  // knows.
  ASSERT_TRUE(Eventually([&] { return !v->IsReady(); }, 5s));
  // The array was readable a moment ago, but during an outage the kept value must not be given
  // out, since it may be out of date.
  const Failure read = FailureOf([&] { v->Read(kSetpoints); });
  EXPECT_EQ(read.number, static_cast<int>(ErrorNumber::NotAvailable));
  EXPECT_TRUE(Contains(read.description, "not connected")) << read.description;
  // Writes another variable than the one published again below, so an empty topic at the end shows
  // that this write was not sent later.
  const Failure write = FailureOf([&] { Write(*v, kActuals, Ints({7})); });
  EXPECT_EQ(write.number, static_cast<int>(ErrorNumber::NotAvailable));
  EXPECT_TRUE(Contains(write.description, "not connected")) << write.description;

  // Without persistence the broker comes back empty; the plant publishes again.
  ASSERT_TRUE(broker_.Start());
  ASSERT_TRUE(PublishRetained(broker_, VariableTopic("pressidor", kSetpoints), R"({"v":[8,7,6,5,4,3,2,1]})"));
  // This also waits for the new connection, so the write that follows needs no waiting of its own.
  EXPECT_TRUE(Eventually([&] { return TryRead(*v, kSetpoints) == Ints({8, 7, 6, 5, 4, 3, 2, 1}); }));
  EXPECT_NO_THROW(Write(*v, names::ChangeSignal("A"), Value::Integer(1)));
  // Counts the connections made, the first and the one after the restart, and not the attempts
  // during the outage.
  EXPECT_EQ(v->Connections(), 2);
  // The write refused during the outage was not kept to be sent later.
  EXPECT_TRUE(RetainedMessages(broker_, VariableTopic("pressidor", kActuals)).empty());
}

TEST_F(MqttBrokerTest, AnUnacknowledgedWriteFailsAndTheServiceRecovers) {
  auto s = Settings();
  s.write_timeout = 300ms;
  auto v = Connect(s);
  Write(*v, kSetpoints, Ints({1, 2, 3, 4, 5, 6, 7, 8}));

  // Stop would end the connection; a paused broker only falls silent. The write is sent, and just
  // its acknowledgement is missing.
  broker_.Pause();
  const Failure f = FailureOf([&] { Write(*v, kSetpoints, Ints({9, 9, 9, 9, 9, 9, 9, 9})); });
  EXPECT_EQ(f.number, static_cast<int>(ErrorNumber::NotAvailable));
  EXPECT_TRUE(Contains(f.description, "not acknowledged")) << f.description;
  // Until the connection is renewed and refilled nobody can tell whether the broker took it: no stale reads.
  EXPECT_TRUE(Contains(FailureOf([&] { v->Read(kSetpoints); }).description, "not connected"));

  broker_.Resume();
  // Asks only for some value: the broker may have taken the write once it went on, so either array
  // would be right here.
  EXPECT_TRUE(Eventually([&] { return TryRead(*v, kSetpoints).has_value(); }));
  // A further write settles which value holds, and the read after it must give that one.
  EXPECT_NO_THROW(Write(*v, kSetpoints, Ints({3, 3, 3, 3, 3, 3, 3, 3})));
  EXPECT_EQ(TryRead(*v, kSetpoints), Ints({3, 3, 3, 3, 3, 3, 3, 3}));
}

TEST_F(MqttBrokerTest, TwoConnectionsSeeEachOthersWrites) {
  auto a = Connect();
  auto b = Connect();
  Write(*a, kSetpoints, Ints({10, 20, 30, 40, 50, 60, 70, 80}));
  EXPECT_TRUE(Eventually([&] { return TryRead(*b, kSetpoints) == Ints({10, 20, 30, 40, 50, 60, 70, 80}); }));
  // The first connection already holds the value it wrote itself, and the message from the other
  // one has to replace it.
  Write(*b, kSetpoints, Ints({11, 21, 31, 41, 51, 61, 71, 81}));
  EXPECT_TRUE(Eventually([&] { return TryRead(*a, kSetpoints) == Ints({11, 21, 31, 41, 51, 61, 71, 81}); }));
}

TEST_F(MqttBrokerTest, StatusIsOnlineWhileConnectedAndOfflineAfterAnOrderlyStop) {
  auto s = Settings();
  s.client_id = "panel/left";
  auto v = Connect(s);
  const std::string topic = "pressidor/status/panel%2Fleft";
  EXPECT_EQ(v->StatusTopic(), topic);
  // The heartbeat renews the retained status every second, each with its own time.
  auto online = RetainedMessages(broker_, topic, 1);
  ASSERT_EQ(online.size(), 1u);
  const auto first = nlohmann::json::parse(online[0].payload);
  EXPECT_EQ(first.at("state"), "online");
  EXPECT_EQ(first.at("every_ms"), 1000);
  EXPECT_TRUE(Eventually([&] {
    const auto later = RetainedMessages(broker_, topic, 1);
    return later.size() == 1 && nlohmann::json::parse(later[0].payload).at("ts") > first.at("ts");
  }));
  v.reset();
  auto offline = RetainedMessages(broker_, topic, 1);
  ASSERT_EQ(offline.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(offline[0].payload).at("state"), "offline");
}

TEST_F(MqttBrokerTest, ValuesJsonCannotCarryFailTheWrite) {
  auto v = Connect();
  // JSON has no form for NaN, which gives Overflow; the single byte FF is not valid UTF-8, which
  // gives TypeMismatch.
  EXPECT_EQ(FailureOf([&] { Write(*v, kSetpoints, Value::Double(std::nan(""))); }).number,
            static_cast<int>(ErrorNumber::Overflow));
  EXPECT_EQ(FailureOf([&] { Write(*v, kSetpoints, Value::String("\xff")); }).number,
            static_cast<int>(ErrorNumber::TypeMismatch));
  // Neither attempt may leave a value behind, in the service or on the broker.
  EXPECT_FALSE(TryRead(*v, kSetpoints));
}

TEST_F(MqttBrokerTest, AWriteTheBrokerRefusesFailsAndIsNotKept) {
  // Anonymous clients may read the variables but write only the setpoints.
  broker_.SetAcl("topic read pressidor/var/#\ntopic readwrite pressidor/var/" + EncodeTopicLevel(kSetpoints) +
                 "\ntopic readwrite pressidor/status/#\ntopic readwrite pressidor/sync/#\n");
  broker_.Stop();
  ASSERT_TRUE(broker_.Start());
  auto v = Connect();
  EXPECT_NO_THROW(Write(*v, kSetpoints, Ints({1, 2, 3, 4, 5, 6, 7, 8})));
  const Failure f = FailureOf([&] { Write(*v, kActuals, Ints({9})); });
  EXPECT_EQ(f.number, static_cast<int>(ErrorNumber::PermissionDenied)) << f.description;
  EXPECT_TRUE(Contains(f.description, "refused")) << f.description;
  EXPECT_FALSE(TryRead(*v, kActuals));
  EXPECT_TRUE(RetainedMessages(broker_, VariableTopic("pressidor", kActuals)).empty());
  EXPECT_TRUE(v->IsReady());  // a refusal is no broken connection

  // A page's write, which does not wait: the refusal comes as a failure notice, and nothing is kept.
  auto s = Settings();
  s.writes_wait = false;
  auto page = Connect(s);
  EXPECT_NO_THROW(Write(*page, kActuals, Ints({9})));
  std::vector<MqttVariables::Notice> notices;
  EXPECT_TRUE(Eventually([&] {
    for (auto& n : page->TakeNotices()) notices.push_back(n);
    return !notices.empty();
  }));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_TRUE(notices[0].failure);
  EXPECT_TRUE(Contains(notices[0].text, "refused by broker")) << notices[0].text;
  EXPECT_FALSE(TryRead(*page, kActuals));
  EXPECT_TRUE(page->IsReady());
}

TEST_F(MqttBrokerTest, WrongCredentialsAreRefusedAndNeverLogged) {
  ASSERT_TRUE(broker_.RequirePassword("operator7", "right-one"));
  // The password, too, applies only to a broker started after it was set.
  broker_.Stop();
  ASSERT_TRUE(broker_.Start());
  std::ostringstream log;
  // Collects the log in memory, in addition to the sinks already there. The _mt variant locks, so
  // several threads may log to it.
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
  spdlog::default_logger()->sinks().push_back(sink);
  {
    // The inner scope ends both services before the sink is taken out, so the lines they log while
    // stopping are searched too.
    auto s = Settings();
    s.user = "operator7";
    s.password = "hunter2";
    // Made directly and not through Connect, which would count the missing connection as a
    // failure.
    MqttVariables v(s);
    EXPECT_FALSE(v.WaitUntilReady(1500ms));
    EXPECT_TRUE(Contains(FailureOf([&] { v.Read(kSetpoints); }).description, "not connected"));
    s.password = "right-one";
    // With the right password the same settings connect, so the refusal above was due to the
    // credentials. It also gives this password its chance to show up in the log.
    EXPECT_NO_THROW(Connect(s));
  }
  spdlog::default_logger()->sinks().pop_back();
  EXPECT_TRUE(Contains(log.str(), "refused")) << log.str();
  EXPECT_FALSE(Contains(log.str(), "hunter2")) << log.str();
  EXPECT_FALSE(Contains(log.str(), "right-one")) << log.str();
  // The user name must stay out of the log as well, not just the two passwords.
  EXPECT_FALSE(Contains(log.str(), "operator7")) << log.str();
}

// A name too long for a topic fails every read and write, the second read too, and is never subscribed.
TEST_F(MqttBrokerTest, ANameTooLongForATopicFailsEachTimeAndIsNeverSubscribed) {
  auto v = Connect();
  // The run of x alone is as long as a whole topic may be, so the prefix and the rest of the name
  // put it over the limit.
  const std::string name = "parameter<." + std::string(kMaxTopicBytes, 'x') + ">";
  // The second read must not find the name noted as wanted and wait for a subscription that was
  // not made.
  for (int read = 0; read < 2; ++read) {
    const Failure f = FailureOf([&] { v->Read(name); });
    EXPECT_EQ(f.number, static_cast<int>(ErrorNumber::NotAvailable));
    EXPECT_TRUE(Contains(f.description, "too long for a topic")) << f.description.substr(0, 200);
  }
  const Failure w = FailureOf([&] { Write(*v, name, Value::Integer(1)); });
  EXPECT_EQ(w.number, static_cast<int>(ErrorNumber::NotAvailable));
  EXPECT_TRUE(Contains(w.description, "too long for a topic")) << w.description.substr(0, 200);
  EXPECT_EQ(v->Subscriptions(), 0u);
}

TEST_F(MqttBrokerTest, OnlyTheVariablesReadAreSubscribedAndTheSameOnesAgainOnEveryConnection) {
  ASSERT_TRUE(PublishRetained(broker_, VariableTopic("pressidor", kLimits), R"({"v":[1,2,3,4,5,6,7,8]})"));
  ASSERT_TRUE(PublishRetained(broker_, VariableTopic("pressidor", kSetpoints), R"({"v":[8,7,6,5,4,3,2,1]})"));
  auto s = Settings();
  s.client_id = "panel-1";
  auto v = Connect(s);
  EXPECT_EQ(v->Read(kLimits), Ints({1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(FailureOf([&] { v->Read("parameter<.nirgends>"); }).number, static_cast<int>(ErrorNumber::NotAvailable));
  EXPECT_EQ(v->Read(kLimits), Ints({1, 2, 3, 4, 5, 6, 7, 8}));  // subscribed once
  const std::vector<std::string> once{"pressidor/sync/panel-1", "pressidor/reply/panel-1",
                                      VariableTopic("pressidor", kLimits), "pressidor/var/parameter<.nirgends>"};
  EXPECT_EQ(broker_.Subscriptions("panel-1"), once);
  EXPECT_EQ(v->Subscriptions(), 2u);

  broker_.Stop();
  ASSERT_TRUE(Eventually([&] { return !v->IsReady(); }, 5s));
  ASSERT_TRUE(broker_.Start());
  ASSERT_TRUE(v->WaitUntilReady(10s));
  // The new connection asks for the same variables before anything reads them again.
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(broker_.Subscriptions("panel-1"), twice);
}

TEST_F(MqttBrokerTest, ASubscriptionTheBrokerDoesNotAnswerFailsTheReadAndIsAnsweredLater) {
  ASSERT_TRUE(PublishRetained(broker_, VariableTopic("pressidor", kLimits), R"({"v":[1]})"));
  // The connection gives up on a stalled broker later than a read does, as by default: with both at 1000 ms
  // the renewal may come first and the read fails as not connected.
  MqttSettings s = Settings();
  s.connect_timeout = 3000ms;
  auto v = Connect(s);
  broker_.Pause();
  for (const auto& name : {kLimits, kSetpoints}) {
    const Failure f = FailureOf([&] { v->Read(name); });
    EXPECT_EQ(f.number, static_cast<int>(ErrorNumber::NotAvailable));
    EXPECT_TRUE(Contains(f.description, "did not answer its subscription within 1000 ms")) << f.description;
  }
  broker_.Resume();
  EXPECT_TRUE(Eventually([&] { return TryRead(*v, kLimits) == Ints({1}); }));
  EXPECT_TRUE(Contains(FailureOf([&] { v->Read(kSetpoints); }).description, "not available"));
}

TEST_F(MqttBrokerTest, ASubscriptionLeftUnansweredRenewsTheConnection) {
  ASSERT_TRUE(PublishRetained(broker_, VariableTopic("pressidor", kLimits), R"({"v":[1]})"));
  auto s = Settings();
  s.keep_alive = 60s;  // so that nothing but the unanswered subscription ends the connection
  auto v = Connect(s);
  broker_.Pause();
  const Failure f = FailureOf([&] { v->Read(kLimits); });
  EXPECT_TRUE(Contains(f.description, "did not answer its subscription")) << f.description;
  EXPECT_TRUE(Eventually([&] { return !v->IsReady(); }));
  EXPECT_TRUE(Contains(FailureOf([&] { v->Read(kLimits); }).description, "not connected"));
  broker_.Resume();
  EXPECT_TRUE(Eventually([&] { return TryRead(*v, kLimits) == Ints({1}); }));
  EXPECT_GE(v->Connections(), 2);
}

TEST_F(MqttBrokerTest, AFreshServiceOnAPlantOfTwoThousandMachinesIsReadyAndReadsItsMachine) {
  // 24,000 retained values, far more than the broker queues for one client by default (1,000).
  ASSERT_TRUE(testing::PublishPlant(broker_.Port(), 1, 2000));
  // The plant's gateway, alive: its heartbeat vouches for the values, however long they took to publish.
  auto gateway = Settings();
  gateway.client_id = testing::kPlantSource;
  auto plant = Connect(gateway);
  auto v = Connect();
  const std::string m = testing::PlantDesignation(1234);
  EXPECT_EQ(TryRead(*v, names::Maschinenbez(1234)), Value::String(m));
  EXPECT_EQ(TryRead(*v, names::NegativeRangeFlag(1234, 8)), Value::Boolean(false));
  EXPECT_EQ(TryRead(*v, names::ActualArray(m)), Ints({100, 101, 102, 103, 104, 105, 106, 107}));
  EXPECT_EQ(TryRead(*v, names::LimitArray(m)), Ints({900, 901, 902, 903, 904, 905, 906, 907}));
  EXPECT_EQ(TryRead(*v, names::SetpointArray(m)), Ints({500, 501, 502, 503, 504, 505, 506, 507}));
  const Failure none = FailureOf([&] { v->Read(names::ChangeSignal(m)); });
  EXPECT_EQ(none.number, static_cast<int>(ErrorNumber::NotAvailable));
  EXPECT_TRUE(Contains(none.description, "HMI variable '" + names::ChangeSignal(m) + "' not available"))
      << none.description;
  EXPECT_EQ(v->Subscriptions(), 7u);  // the six variables read and the status of their source
}

// A machine's actual values that name no source have nothing but their age to vouch for them; handed over on
// subscribing, that is their time stamp's. A parameter without a source holds however old it is.
TEST_F(MqttBrokerTest, ActualValuesThatNameNoSourceAreFreshOnlyWhileTheyAreYoung) {
  const struct {
    const char* name;
    std::string variable;
    std::optional<std::int64_t> age_ms;  // of its time stamp; nullopt: none
    bool fresh;
  } rows[] = {
      {"ActualsJustPublished", names::ActualArray("R1"), 0, true},
      {"ActualsTenSecondsOld", names::ActualArray("R2"), 10000, false},
      {"ActualsWithoutTime", names::ActualArray("R3"), std::nullopt, false},
      {"LimitsAnHourOld", names::LimitArray("R4"), 3600000, true},
      {"SetpointsWithoutTime", names::SetpointArray("R5"), std::nullopt, true},
  };
  auto v = Connect();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string ts = row.age_ms ? R"(,"ts":)" + std::to_string(NowMs() - *row.age_ms) : "";
    ASSERT_TRUE(PublishRetained(broker_, VariableTopic("pressidor", row.variable), R"({"v":[1,2])" + ts + "}"));
    const Failure f = FailureOf([&] { v->Read(row.variable); });
    EXPECT_EQ(f.number == 0, row.fresh) << f.description;
    if (!row.fresh) {
      EXPECT_TRUE(Contains(f.description, "HMI variable '" + row.variable + "' has no fresh value: no source named"))
          << f.description;
    }
  }
  // Named by their machine, having no source to name (R1 may have grown old meanwhile).
  std::set<std::string> quiet;
  for (const auto& q : v->QuietSources())
    if (q.client.empty()) quiet.insert(q.machine);
  EXPECT_TRUE(quiet.count("R2") && quiet.count("R3"));
}

// A gateway reading back the actual values it wrote finds them vouched for by its own heartbeat, whichever came
// first, its message or the broker's acknowledgement, however long it has not written them again.
TEST_F(MqttBrokerTest, AGatewaysOwnActualValuesStayFreshWhileItLives) {
  auto s = Settings();
  s.client_id = "gateway";
  s.source = true;
  auto gateway = Connect(s);
  FailureOf([&] { gateway->Read(kActuals); });  // not there yet, but subscribed from now on
  for (int i = 0; i < 3; ++i) Write(*gateway, kActuals, Ints({i, 2, 3}));
  std::string failed;
  const auto until = std::chrono::steady_clock::now() + 4500ms;  // past the 3 s a value is fresh on its own
  while (failed.empty() && std::chrono::steady_clock::now() < until) {
    failed = FailureOf([&] { EXPECT_EQ(gateway->Read(kActuals), Ints({2, 2, 3})); }).description;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(failed, "");
}

TEST_F(MqttBrokerTest, ARefusedSubscriptionFailsItsReadsWithTheReason) {
  if (access(testing::kDynamicSecurity, R_OK) != 0) GTEST_SKIP() << "no " << testing::kDynamicSecurity;
  // Anonymous clients may write every variable but subscribe only to the limits and their own topics.
  broker_.SetDynamicSecurity(R"({
    "defaultACLAccess": {"publishClientSend": true, "publishClientReceive": true, "subscribe": false,
                         "unsubscribe": true},
    "clients": [],
    "groups": [{"groupname": "anonymous", "roles": [{"rolename": "panel"}]}],
    "roles": [{"rolename": "panel", "acls": [
      {"acltype": "subscribeLiteral", "topic": ")" +
                             VariableTopic("pressidor", kLimits) + R"(", "allow": true},
      {"acltype": "subscribePattern", "topic": "pressidor/sync/#", "allow": true}]}],
    "anonymousGroup": "anonymous"})");
  broker_.Stop();
  ASSERT_TRUE(broker_.Start());
  ASSERT_TRUE(PublishRetained(broker_, VariableTopic("pressidor", kLimits), R"({"v":[1]})"));
  ASSERT_TRUE(PublishRetained(broker_, VariableTopic("pressidor", kSetpoints), R"({"v":[2]})"));
  auto v = Connect();
  for (int i = 0; i < 2; ++i) {
    const Failure f = FailureOf([&] { v->Read(kSetpoints); });
    EXPECT_EQ(f.number, static_cast<int>(ErrorNumber::PermissionDenied)) << f.description;
    EXPECT_TRUE(Contains(f.description, "Subscription to HMI variable '" + kSetpoints + "' refused by broker"))
        << f.description;
  }
  EXPECT_EQ(TryRead(*v, kLimits), Ints({1}));
  EXPECT_TRUE(v->IsReady());
}

// The broker takes the write but answers only after the service gave up on it.
TEST_F(MqttBrokerTest, AWriteReportedAsFailedThatReachedTheBrokerIsNoticed) {
  struct Case {
    const char* name;
    std::string variable;
    bool read_before;  // subscribed, or only looked up for the check
  };
  auto s = Settings();
  s.write_timeout = 300ms;
  auto v = Connect(s);
  for (const Case& c : {Case{"ReadVariable", kSetpoints, true}, Case{"WriteOnlyVariable", kActuals, false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(v->WaitUntilReady(10s));
    if (c.read_before) FailureOf([&] { v->Read(c.variable); });
    broker_.Pause();
    const Failure f = FailureOf([&] { Write(*v, c.variable, Ints({4, 5, 6})); });
    EXPECT_TRUE(Contains(f.description, "not acknowledged")) << f.description;
    EXPECT_TRUE(Contains(f.description, "may still have reached the broker")) << f.description;
    EXPECT_TRUE(v->TakeNotices().empty());
    broker_.Resume();

    std::vector<std::string> notices;
    EXPECT_TRUE(Eventually([&] {
      for (auto& n : v->TakeNotices()) notices.push_back(n.text);
      return !notices.empty();
    }));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(Contains(notices[0], "'" + c.variable + "'")) << notices[0];
    EXPECT_TRUE(Contains(notices[0], "has reached broker")) << notices[0];
    const auto held = RetainedMessages(broker_, VariableTopic("pressidor", c.variable), 1);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(held[0].payload).at("v"), nlohmann::json::parse("[4,5,6]"));
  }
  EXPECT_EQ(v->Subscriptions(), 1u);  // the check of the write-only variable subscribed it for the check only
}

// A page's writes return once sent: taken, the value is kept when the acknowledgement comes; held back by the
// broker past the write timeout, a failure notice says so (the connection is renewed), and when the value
// shows on the broker after all, an arrival notice follows.
TEST_F(MqttBrokerTest, AWriteThatDoesNotWaitTellsByNoticesWhatBecameOfIt) {
  auto s = Settings();
  s.write_timeout = 300ms;
  s.writes_wait = false;
  auto v = Connect(s);
  FailureOf([&] { v->Read(kSetpoints); });  // not there yet, but subscribed from now on
  Write(*v, kSetpoints, Ints({1, 2, 3}));
  EXPECT_TRUE(Eventually([&] { return TryRead(*v, kSetpoints) == Ints({1, 2, 3}); }));
  EXPECT_TRUE(v->TakeNotices().empty());

  broker_.Pause();
  Write(*v, kSetpoints, Ints({4, 5, 6}));  // no failure: nothing has answered yet
  std::vector<MqttVariables::Notice> notices;
  auto take = [&] {
    for (auto& n : v->TakeNotices()) notices.push_back(n);
  };
  EXPECT_TRUE(Eventually([&] {
    take();
    return !notices.empty();
  }));
  broker_.Resume();
  ASSERT_FALSE(notices.empty());
  EXPECT_TRUE(notices[0].failure);
  EXPECT_TRUE(Contains(notices[0].text, "not acknowledged")) << notices[0].text;
  EXPECT_TRUE(Eventually([&] {
    take();
    return notices.size() >= 2;
  }));
  ASSERT_GE(notices.size(), 2u);
  EXPECT_FALSE(notices[1].failure);
  EXPECT_TRUE(Contains(notices[1].text, "has reached broker")) << notices[1].text;
}

// The owner's side of the protocol as any other client meets it, requests sent and answers read with mosquitto's
// own clients: each request applied whole or not at all and answered on the sender's reply topic, a request it
// cannot take refused naming why, and nothing answered that it cannot answer or that is not its variable's.
TEST_F(MqttBrokerTest, TheOwnerAnswersEachRequestAsTheGuideSays) {
  auto gw = Settings();
  gw.client_id = "gateway";
  testing::TestGateway gateway(gw, {kSetpoints});
  ASSERT_TRUE(gateway.Ready());
  Write(gateway.Service(), kSetpoints, Ints({10, 20, 30}));
  const std::string set = SetTopic("pressidor", kSetpoints);
  const struct {
    const char* name;
    std::string topic, request;
    std::string result;  // empty: no answer
  } rows[] = {
      {"a change of what it was", set, R"({"id":"p:1","from":"peer","changes":[{"i":1,"was":20,"v":21}]})", "done"},
      {"a change of what is no more", set, R"({"id":"p:2","from":"peer","changes":[{"i":1,"was":20,"v":22}]})",
       "conflict"},
      {"one element of two changed since", set,
       R"({"id":"p:3","from":"peer","changes":[{"i":0,"was":10,"v":11},{"i":2,"was":31,"v":32}]})", "conflict"},
      {"what stands already", set, R"({"id":"p:4","from":"peer","changes":[{"i":2,"was":99,"v":30}]})", "done"},
      {"an element outside the array", set, R"({"id":"p:5","from":"peer","changes":[{"i":3,"was":0,"v":1}]})",
       "refused"},
      {"an element twice", set,
       R"({"id":"p:6","from":"peer","changes":[{"i":0,"was":10,"v":1},{"i":0,"was":10,"v":2}]})", "refused"},
      {"an array for a value", set, R"({"id":"p:7","from":"peer","changes":[{"i":0,"was":10,"v":[1]}]})", "refused"},
      {"nobody to answer", set, R"({"changes":[{"i":0,"was":10,"v":1}]})", ""},
      {"another owner's variable", SetTopic("pressidor", kActuals),
       R"({"id":"p:9","from":"peer","changes":[{"i":0,"was":1,"v":2}]})", ""},
      {"the last one, to end on", set, R"({"id":"p:10","from":"peer","changes":[{"i":0,"was":10,"v":12}]})", "done"},
  };
  int answers = 0;
  for (const auto& row : rows) answers += !row.result.empty();
  testing::ProcessResult replies;
  std::thread listener([&] {
    replies =
        testing::RunProgram({testing::kMosquittoSub, "-h", "127.0.0.1", "-p", std::to_string(broker_.Port()), "-i",
                             "peer-listener", "-t", "pressidor/reply/peer", "-C", std::to_string(answers), "-W", "20"},
                            30s);
  });
  ASSERT_TRUE(Eventually([&] {
    for (const auto& f : broker_.Subscriptions("peer-listener"))
      if (f == "pressidor/reply/peer") return true;
    return false;
  }));
  for (const auto& row : rows) {
    ASSERT_TRUE(testing::RunProgram({testing::kMosquittoPub, "-h", "127.0.0.1", "-p", std::to_string(broker_.Port()),
                                     "-q", "1", "-t", row.topic, "-m", row.request})
                    .exit_code == 0)
        << row.name;
  }
  listener.join();
  std::vector<nlohmann::json> got;
  for (std::size_t start = 0; start < replies.out.size();) {
    const auto end = replies.out.find('\n', start);
    got.push_back(nlohmann::json::parse(replies.out.substr(start, end - start)));
    start = end == std::string::npos ? replies.out.size() : end + 1;
  }
  ASSERT_EQ(got.size(), static_cast<std::size_t>(answers)) << replies.out;
  std::size_t next = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.result.empty()) continue;
    const nlohmann::json& reply = got[next++];
    EXPECT_EQ(reply.at("id"), nlohmann::json::parse(row.request).at("id"));
    EXPECT_EQ(reply.at("result"), row.result) << reply.dump();
    if (row.result == "refused") {
      EXPECT_FALSE(reply.value("why", "").empty()) << reply.dump();
    }
  }
  EXPECT_EQ(got[1].at("conflicts"), nlohmann::json::parse(R"([{"i":1,"now":21,"by":"peer"}])"));
  EXPECT_EQ(got[2].at("conflicts"), nlohmann::json::parse(R"([{"i":2,"now":30,"by":""}])"));
  const auto held = RetainedMessages(broker_, VariableTopic("pressidor", kSetpoints), 1);
  ASSERT_EQ(held.size(), 1u);
  const auto payload = nlohmann::json::parse(held[0].payload);
  EXPECT_EQ(payload.at("v"), nlohmann::json::parse("[12,21,30]"));
  EXPECT_EQ(payload.at("src"), "gateway");
}

}  // namespace
}  // namespace pressidor::mqtt

namespace pressidor::mqtt::testing {
namespace {

TEST(TestBrokerTest, ABrokerThatDoesNotStartNamesItsLog) {
  if (const auto missing = MissingTools(); !missing.empty()) GTEST_SKIP() << "missing " << missing;
  TestBroker broker;
  // An access control list it is told to read but cannot find: mosquitto gives up at once.
  broker.SetAcl("topic readwrite #\n");
  std::filesystem::remove(broker.Directory() + "/acl");
  ::testing::internal::CaptureStderr();
  // Only the start runs while stderr is captured, so the text examined below is what Start itself
  // had to say.
  const bool started = broker.Start();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(started);
  EXPECT_NE(said.find(broker.Directory() + "/mosquitto.log"), std::string::npos) << said;
  EXPECT_TRUE(std::filesystem::exists(broker.Directory() + "/mosquitto.out")) << said;
  // With an error_code remove_all does not throw for a file it cannot delete, so the clean-up
  // cannot fail the test.
  std::error_code ec;
  std::filesystem::remove_all(broker.Directory(), ec);  // kept for a reader; this one has seen it
}

}  // namespace
}  // namespace pressidor::mqtt::testing
