// Topic names, payloads, URL and settings of the MQTT variables: no broker needed.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>

#include "platform/mqtt/mqtt_settings.h"
#include "platform/mqtt/payload.h"
#include "platform/mqtt/protocol.h"
#include "platform/mqtt/topic_names.h"
#include "platform/mqtt/variable_service.h"

namespace pressidor::mqtt {
namespace {

using namespace std::string_literals;

// One row of the topic level table. The label becomes the end of the test's name, so it may hold
// only letters, digits and underscores. The name is the raw variable name, and level is the exact
// text it must encode to.
struct LevelCase {
  const char* label;
  std::string name, level;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// LevelCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class TopicLevel : public ::testing::TestWithParam<LevelCase> {};

// Checks the exact encoding and the way back, then scans the result for what MQTT reserves or
// forbids inside a level. The scan does not rely on the expected text, so a new row with a
// mistyped level still cannot let a separator or wildcard through.
TEST_P(TopicLevel, EncodesAndDecodesBack) {
  const auto& c = GetParam();
  const std::string level = EncodeTopicLevel(c.name);
  EXPECT_EQ(level, c.level);
  EXPECT_EQ(DecodeTopicLevel(level), c.name);
  for (char ch : level) {
    EXPECT_NE(ch, '/');
    EXPECT_NE(ch, '+');
    EXPECT_NE(ch, '#');
    // Plain char may be signed. Without the cast the first byte of "ß", 0xC3, would compare as a
    // negative number and fail a check meant only for control characters.
    EXPECT_GE(static_cast<unsigned char>(ch), 0x20);
    EXPECT_NE(ch, '\x7f');
  }
}

// The percent sign is itself escaped, so "100%2F" becomes "100%252F" and one decoding gives back
// the original rather than "100/". Valid UTF-8 such as "ß" passes unchanged, while broken
// sequences are escaped byte by byte: a lone 0xC3 becomes "%C3". Well-formed control and
// non-characters are escaped too. The Nul row needs the s suffix, because a conversion from a
// plain literal would stop at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    , TopicLevel,
    ::testing::Values(LevelCase{"Plain", "Ch1.A_T_pressidor<.mA_druk_ist>", "Ch1.A_T_pressidor<.mA_druk_ist>"},
                      LevelCase{"Slash", "Ch1.A/B_T_pressidor<.mA/B_druk_soll>",
                                "Ch1.A%2FB_T_pressidor<.mA%2FB_druk_soll>"},
                      LevelCase{"Wildcards", "M+1#", "M%2B1%23"}, LevelCase{"PercentItself", "100%2F", "100%252F"},
                      LevelCase{"Nul", "a\0b"s, "a%00b"}, LevelCase{"Controls", "a\n\t\x7f", "a%0A%09%7F"},
                      LevelCase{"Umlauts", "Maß Öl", "Maß Öl"}, LevelCase{"InvalidUtf8", "a\xff\xfe", "a%FF%FE"},
                      LevelCase{"Truncated", "a\xc3", "a%C3"}, LevelCase{"Overlong", "\xc0\xaf", "%C0%AF"},
                      LevelCase{"C1Control", "\xc2\x85", "%C2%85"}, LevelCase{"Surrogate", "\xed\xa0\x80", "%ED%A0%80"},
                      LevelCase{"NonCharacter", "\xef\xbf\xbf", "%EF%BF%BF"},
                      LevelCase{"DollarAndDots", "$SYS/..", "$SYS%2F.."}, LevelCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// A name must have exactly one topic, so the decoder takes only what the encoder would write.
// "%41" is refused because "A" needs no escape, "%2f" because the hex digits must be upper case,
// and "%2" because it is cut short. Raw separators, wildcards, control characters and invalid
// bytes are refused as well.
TEST(TopicLevelDecode, OnlyTheCanonicalEncodingDecodes) {
  for (const std::string level : {"%41", "%2f", "%2", "%", "a%G0", "A/B", "a+b", "a#", "\x01", "\xff"})
    EXPECT_EQ(DecodeTopicLevel(level), std::nullopt) << level;
}

TEST(Topics, VariableTopicsStayOneLevelUnderThePrefix) {
  EXPECT_EQ(VariableTopic("plant/hall2", "x/y"), "plant/hall2/var/x%2Fy");
  EXPECT_EQ(VariableOfTopic("plant/hall2", "plant/hall2/var/x%2Fy"), "x/y");
  // The unescaped slash makes two levels after "var", whereas the same name encoded as "x%2Fy" is
  // one level and decodes.
  EXPECT_EQ(VariableOfTopic("plant/hall2", "plant/hall2/var/x/y"), std::nullopt);
  EXPECT_EQ(VariableOfTopic("plant/hall2", "plant/hall3/var/x"), std::nullopt);
  EXPECT_EQ(VariableOfTopic("p", "p/status/x"), std::nullopt);
  EXPECT_EQ(StatusTopic("p", "panel/1"), "p/status/panel%2F1");
}

// A prefix may span several levels, but none of them may be empty, which rules out leading,
// trailing and double slashes. Wildcards, control characters, invalid UTF-8 and a leading "$" are
// refused too.
TEST(Topics, Prefixes) {
  for (const std::string ok : {"pressidor", "plant/hall2", "Maß"}) EXPECT_TRUE(IsValidPrefix(ok)) << ok;
  for (const std::string bad : {"", "a+", "a/#", "$SYS", "/a", "a/", "a//b", "a\nb", "a\xff"})
    EXPECT_FALSE(IsValidPrefix(bad)) << bad;
}

// What is sent and what is received are separate fields because JSON does not carry every kind of
// number: a Byte of 200 arrives as an Integer of 200.
struct PayloadCase {
  const char* label;
  Value sent, received;
};

// Builds Integer values for the array rows. The cast narrows to 16 bits, so the arguments must lie
// between -32768 and 32767.
std::vector<Value> Ints(std::initializer_list<int> v) {
  std::vector<Value> out;
  for (int x : v) out.push_back(Value::Integer(static_cast<std::int16_t>(x)));
  return out;
}

void PrintTo(const PayloadCase& c, std::ostream* os) { *os << c.label; }

class PayloadRoundTrip : public ::testing::TestWithParam<PayloadCase> {};

TEST_P(PayloadRoundTrip, ComesBackAsDocumented) {
  const auto& c = GetParam();
  const Payload p = DecodePayload(EncodePayload(c.sent, 1700000000123));
  EXPECT_EQ(p.value, c.received) << p.value.Debug();
  // The kind is compared on its own, so the row still tells Integer 5 from Double 5.0 should
  // equality of values ever look only at the number.
  EXPECT_EQ(p.value.kind(), c.received.kind());
  EXPECT_EQ(p.timestamp_ms, 1700000000123);
}

INSTANTIATE_TEST_SUITE_P(
    , PayloadRoundTrip,
    ::testing::Values(PayloadCase{"Integer", Value::Integer(-7), Value::Integer(-7)},
                      PayloadCase{"SmallLongNarrows", Value::Long(5), Value::Integer(5)},
                      PayloadCase{"Long", Value::Long(100000), Value::Long(100000)},
                      PayloadCase{"Byte", Value::Byte(200), Value::Integer(200)},
                      PayloadCase{"Double", Value::Double(2.5), Value::Double(2.5)},
                      PayloadCase{"WholeDoubleStaysDouble", Value::Double(5.0), Value::Double(5.0)},
                      PayloadCase{"BigWholeDouble", Value::Double(1e17), Value::Double(1e17)},
                      PayloadCase{"SingleKeepsItsDigits", Value::Single(0.1f), Value::Double(0.1)},
                      PayloadCase{"True", Value::Boolean(true), Value::Boolean(true)},
                      PayloadCase{"False", Value::Boolean(false), Value::Boolean(false)},
                      PayloadCase{"Text", Value::String("Maß/+#\"\\\n"), Value::String("Maß/+#\"\\\n")},
                      PayloadCase{"EmptyText", Value::String(""), Value::String("")},
                      PayloadCase{"Null", Value::Null(), Value::Null()}, PayloadCase{"Empty", Value(), Value()},
                      PayloadCase{"Setpoints", Value::Array(Ints({500, -50, 0, 1000, 1, 2, 3, 32767})),
                                  Value::Array(Ints({500, -50, 0, 1000, 1, 2, 3, 32767}))},
                      PayloadCase{
                          "Mixed",
                          Value::Array({Value::Double(1.5), Value::String("x"), Value::Boolean(true), Value::Null()}),
                          Value::Array({Value::Double(1.5), Value::String("x"), Value::Boolean(true), Value::Null()})},
                      PayloadCase{"Nested", Value::Array({Value::Array(Ints({1})), Value::Array({})}),
                                  Value::Array({Value::Array(Ints({1})), Value::Array({})})},
                      PayloadCase{"Bytes", Value::Bytes({1, 255}), Value::Bytes({1, 255})}),
    [](const auto& info) { return std::string(info.param.label); });

// Compares the text literally, so the order of the members counts as well: src, ts, v. An Empty
// value leaves out "v" altogether, and a missing source reads back as an empty string.
TEST(Payload, TheWireFormIsVAndTs) {
  EXPECT_EQ(EncodePayload(Value::Array(Ints({1, 2})), 42), R"({"ts":42,"v":[1,2]})");
  EXPECT_EQ(EncodePayload(Value(), 42), R"({"ts":42})");
  // A source's values name it; a parameter names none.
  EXPECT_EQ(EncodePayload(Value::Integer(1), 42, "gw/1"), R"({"src":"gw/1","ts":42,"v":1})");
  EXPECT_EQ(DecodePayload(R"({"src":"gw/1","ts":42,"v":1})").source, "gw/1");
  EXPECT_EQ(DecodePayload(R"({"v":1})").source, "");
}

// The status and heartbeat of a client, as every client and earlier versions publish it.
TEST(Protocol, StatusOfEveryFormAndNothingElse) {
  // The known column says whether the text decodes at all; online and ts are compared only if it
  // does. Both the JSON form and the bare word are accepted, the bare word in lower case only, and
  // a missing timestamp reads as 0.
  const struct {
    const char* text;
    bool known, online;
    std::int64_t ts;
  } rows[] = {
      {R"({"every_ms":1000,"state":"online","ts":99})", true, true, 99},
      {R"({"state":"offline"})", true, false, 0},
      {"online", true, true, 0},
      {"offline", true, false, 0},
      {R"({"state":"asleep","ts":1})", false, false, 0},
      {R"({"ts":1})", false, false, 0},
      {"Online", false, false, 0},
      {"[1]", false, false, 0},
      {"", false, false, 0},
  };
  for (const auto& row : rows) {
    const auto status = DecodeStatus(row.text);
    // Fatal on a mismatch, because the lines below dereference the result.
    ASSERT_EQ(status.has_value(), row.known) << row.text;
    if (!status) continue;
    EXPECT_EQ(status->online, row.online) << row.text;
    EXPECT_EQ(status->timestamp_ms, row.ts) << row.text;
  }
  EXPECT_TRUE(DecodeStatus(EncodeStatus(true, 5))->online);
  EXPECT_FALSE(DecodeStatus(OfflineWill())->online);
}

// The changes cover an Integer, a Double, a Null and a String, and their indexes 1 and 7 are not
// consecutive, so the index must travel with the change instead of being taken from its position.
TEST(Protocol, RequestsAndRepliesComeBackAsSent) {
  Request r{
      "panel:7", "panel", {{1, Value::Integer(20), Value::Double(666.5)}, {7, Value::Null(), Value::String("x")}}};
  const Request back = DecodeRequest(EncodeRequest(r, 5));
  EXPECT_EQ(back.id, "panel:7");
  EXPECT_EQ(back.from, "panel");
  // Must be fatal, since the elements are accessed by index right after it.
  ASSERT_EQ(back.changes.size(), 2u);
  EXPECT_EQ(back.changes[0].index, 1u);
  EXPECT_EQ(back.changes[0].was, Value::Integer(20));
  EXPECT_EQ(back.changes[0].value, Value::Double(666.5));
  EXPECT_EQ(back.changes[1].was, Value::Null());

  Reply conflict{"panel:7", Reply::Result::Conflict, {{1, Value::Integer(450), "panel-2"}}, ""};
  const Reply c = DecodeReply(EncodeReply(conflict));
  EXPECT_EQ(c.result, Reply::Result::Conflict);
  ASSERT_EQ(c.conflicts.size(), 1u);
  EXPECT_EQ(c.conflicts[0].now, Value::Integer(450));
  EXPECT_EQ(c.conflicts[0].by, "panel-2");
  EXPECT_EQ(DecodeReply(EncodeReply({"x", Reply::Result::Refused, {}, "why"})).why, "why");
  // A reply of result "done" needs nothing beyond its id and result.
  EXPECT_EQ(DecodeReply(R"({"id":"x","result":"done"})").result, Reply::Result::Done);
}

// An owner takes only what it can apply as asked: anything else is refused naming what is wrong, and a message
// that still names its sender can be answered.
TEST(Protocol, MalformedRequestsAndRepliesAreRefused) {
  // A valid list of changes, spliced into the rows without id or sender so that the missing member
  // is the only reason for refusal.
  const std::string changes = R"("changes":[{"i":1,"was":1,"v":2}])";
  // Builds 1001 changes, each well formed by itself, so that only their number can be the reason
  // for refusal. The comma is left out before the first one.
  const std::string too_many = R"({"id":"a","from":"b","changes":[)" + [] {
    std::string c;
    for (int i = 0; i < 1001; ++i) c += std::string(i ? "," : "") + R"({"i":0,"was":1,"v":2})";
    return c;
  }() + "]}";
  const struct {
    const char* name;
    std::string text;
    // Whether RequestSender still finds whom to answer. That takes both an id and a sender, and
    // JSON that parses: the row nested 70 deep names both and still cannot be answered.
    bool answerable;
  } requests[] = {
      {"not JSON", "{", false},
      {"no id", R"({"from":"b",)" + changes + "}", false},
      {"no sender", R"({"id":"a",)" + changes + "}", false},
      {"no changes", R"({"id":"a","from":"b"})", true},
      {"no change at all", R"({"id":"a","from":"b","changes":[]})", true},
      {"too many changes", too_many, true},
      {"an index that is no whole number", R"({"id":"a","from":"b","changes":[{"i":1.5,"was":1,"v":2}]})", true},
      {"a negative index", R"({"id":"a","from":"b","changes":[{"i":-1,"was":1,"v":2}]})", true},
      {"an array for a value", R"({"id":"a","from":"b","changes":[{"i":1,"was":1,"v":[2]}]})", true},
      {"no value", R"({"id":"a","from":"b","changes":[{"i":1,"was":1}]})", true},
      {"nested too deep", R"({"id":"a","from":"b","x":)" + std::string(70, '[') + std::string(70, ']') + "}", false},
  };
  for (const auto& row : requests) {
    SCOPED_TRACE(row.name);
    try {
      DecodeRequest(row.text);
      // Reached only if nothing was thrown. The failure is not fatal, so the remaining rows still
      // run.
      ADD_FAILURE() << "taken";
    } catch (const Failure& f) {
      EXPECT_EQ(f.number, static_cast<int>(ErrorNumber::TypeMismatch));
    }
    EXPECT_EQ(RequestSender(row.text).has_value(), row.answerable);
  }
  // A conflict reply must bring its list of conflicts, and an entry that holds only the current
  // value is not enough.
  for (const std::string bad : {R"({"id":"a"})", R"({"id":"a","result":"maybe"})", R"({"id":"a","result":"conflict"})",
                                R"({"id":"a","result":"conflict","conflicts":[{"now":1}]})"}) {
    try {
      DecodeReply(bad);
      ADD_FAILURE() << bad << " was taken";
    } catch (const Failure& f) {
      EXPECT_EQ(f.number, static_cast<int>(ErrorNumber::TypeMismatch)) << bad;
    }
  }
}

// JSON has no numeral for NaN or infinity, so these fail with Overflow, and one such element fails
// the whole array. Text that is not valid UTF-8 fails with TypeMismatch.
TEST(Payload, WhatJsonCannotCarryFailsInsteadOfBeingChanged) {
  struct Case {
    Value v;
    ErrorNumber n;
  };
  const double inf = std::numeric_limits<double>::infinity();
  for (const auto& c :
       {Case{Value::Double(std::nan("")), ErrorNumber::Overflow}, Case{Value::Double(-inf), ErrorNumber::Overflow},
        Case{Value::Single(static_cast<float>(inf)), ErrorNumber::Overflow},
        Case{Value::Array({Value::Integer(1), Value::Double(inf)}), ErrorNumber::Overflow},
        Case{Value::String("\xff"), ErrorNumber::TypeMismatch}}) {
    try {
      EncodePayload(c.v, 0);
      ADD_FAILURE() << c.v.Debug() << " was sent";
    } catch (const Failure& f) {
      EXPECT_EQ(f.number, static_cast<int>(c.n)) << c.v.Debug();
    }
  }
}

// Messages written by other programs may have spaces and unknown members, which are ignored. 70000
// exceeds 32767 and becomes a Long, and 1e3 becomes a Double because of its exponent although it
// is whole.
TEST(Payload, OutsideMessages) {
  EXPECT_EQ(
      DecodePayload(R"({"v": [1, 2.5, "x", true, null]})").value,
      Value::Array({Value::Integer(1), Value::Double(2.5), Value::String("x"), Value::Boolean(true), Value::Null()}));
  EXPECT_EQ(DecodePayload(R"({"v": 70000, "ts": 5, "unit": "bar"})").value, Value::Long(70000));
  EXPECT_EQ(DecodePayload(R"({"v": 1e3})").value, Value::Double(1000));
  EXPECT_TRUE(DecodePayload(R"({"v":)" + std::string(16, '[') + std::string(16, ']') + "}").value.IsArray());
  // One level more than the line above: 16 nested arrays are accepted, 17 are refused.
  const std::string deep = R"({"v":)" + std::string(17, '[') + std::string(17, ']') + "}";
  for (const std::string& bad : std::vector<std::string>{"", "not json", "[1]", "5", R"({"v":{"a":1}})",
                                                         R"({"v":1,"ts":"x"})", R"({"v":1,"ts":1.5})", deep}) {
    try {
      DecodePayload(bad);
      ADD_FAILURE() << bad << " was taken";
    } catch (const Failure& f) {
      EXPECT_EQ(f.number, static_cast<int>(ErrorNumber::TypeMismatch)) << bad;
    }
  }
}

// One URL and the settings it must lead to; what the URL leaves out is expected at its default
// value.
struct UrlCase {
  const char* label;
  std::string url, host;
  int port;
  std::string prefix;
  bool tls;
};

void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.label; }

class BrokerUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(BrokerUrl, Parses) {
  const auto& c = GetParam();
  MqttSettings s;
  ApplyUrl(s, c.url);
  EXPECT_EQ(s.host, c.host);
  EXPECT_EQ(s.port, c.port);
  EXPECT_EQ(s.prefix, c.prefix);
  EXPECT_EQ(s.tls, c.tls);
}

// Without a port the scheme decides: 1883 for mqtt, 8883 for mqtts. A lone trailing slash keeps
// the default prefix instead of setting an empty one. The brackets around an IPv6 address only
// separate it from the port and are not part of the host.
INSTANTIATE_TEST_SUITE_P(
    , BrokerUrl,
    ::testing::Values(UrlCase{"HostOnly", "mqtt://broker", "broker", 1883, "pressidor", false},
                      UrlCase{"HostPort", "mqtt://10.0.0.5:1884", "10.0.0.5", 1884, "pressidor", false},
                      UrlCase{"TrailingSlash", "mqtt://b:1884/", "b", 1884, "pressidor", false},
                      UrlCase{"Prefix", "mqtt://b:1884/plant/hall2", "b", 1884, "plant/hall2", false},
                      UrlCase{"Tls", "mqtts://b", "b", 8883, "pressidor", true},
                      UrlCase{"TlsPort", "mqtts://b:9000/p", "b", 9000, "p", true},
                      UrlCase{"Ipv6", "mqtt://[::1]:1884/p", "::1", 1884, "p", false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(BrokerUrlErrors, RefusesBadOnesWithoutRepeatingSecrets) {
  // Credentials in the URL are refused outright. Ports must be numbers from 1 to 65535, so 0 and
  // 99999 fail, as does a colon with nothing after it. The path follows the same rules as a
  // prefix.
  for (const std::string bad :
       {"http://b", "mqtt://", "mqtt://:1883", "mqtt://user:hunter2@b", "mqtt://b:0", "mqtt://b:99999", "mqtt://b:x",
        "mqtt://b:", "mqtt://b/a+b", "mqtt://b/a/#", "mqtt://b/$SYS", "mqtt://b/a//b", "mqtt://[::1", "mqtt://b c"}) {
    MqttSettings s;
    try {
      ApplyUrl(s, bad);
      ADD_FAILURE() << bad << " was taken";
    } catch (const Failure& f) {
      EXPECT_EQ(f.number, static_cast<int>(ErrorNumber::InvalidProcedureCall)) << bad;
      // The message may end up in a log, so it must not quote the password from the URL.
      EXPECT_EQ(f.description.find("hunter2"), std::string::npos);
    }
  }
}

// A settings file on disk, and the environment variables it is read with, restored afterwards.
class SettingsFile : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side from sharing one file. The variables
  // are cleared first, so that settings in the shell of whoever runs the tests cannot change the
  // results.
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() / ("pressidor-mqtt-settings-" + std::to_string(getpid()) + ".ini");
    for (const char* v :
         {"PRESSIDOR_MQTT_USER", "PRESSIDOR_MQTT_PASSWORD", "PRESSIDOR_MQTT_CA_FILE", "PRESSIDOR_MQTT_CLIENT_ID"})
      unsetenv(v);
  }
  void TearDown() override {
    // Removing a file that does not exist is no error, so a test need not have written one.
    std::filesystem::remove(path_);
    for (const char* v :
         {"PRESSIDOR_MQTT_USER", "PRESSIDOR_MQTT_PASSWORD", "PRESSIDOR_MQTT_CA_FILE", "PRESSIDOR_MQTT_CLIENT_ID"})
      unsetenv(v);
  }
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is read. Opening truncates, so a second call replaces the text.
  void Write(const std::string& text) { std::ofstream(path_) << text; }
  std::filesystem::path path_;
};

TEST_F(SettingsFile, ReadsEveryKey) {
  // Also covers what has to be skipped: comments starting with "#" or ";" and the section header.
  Write(
      "# broker of hall 2\n[mqtt]\nclient_id = panel-7\nuser = op\npassword = hunter2\n; comment\nca_file = "
      "/etc/ca.pem\n"
      "tls = true\nkeep_alive = 15\nwrite_timeout_ms = 500\nconnect_timeout_ms = 800\nreconnect_min_ms = 20\n"
      "reconnect_max_ms = 300\n");
  MqttSettings s;
  ApplySettingsFile(s, path_);
  EXPECT_EQ(s.client_id, "panel-7");
  EXPECT_EQ(s.user, "op");
  EXPECT_EQ(s.password, "hunter2");
  EXPECT_EQ(s.ca_file, "/etc/ca.pem");
  EXPECT_TRUE(s.tls);
  EXPECT_EQ(s.keep_alive.count(), 15);
  EXPECT_EQ(s.write_timeout.count(), 500);
  EXPECT_EQ(s.connect_timeout.count(), 800);
  EXPECT_EQ(s.reconnect_min.count(), 20);
  EXPECT_EQ(s.reconnect_max.count(), 300);
  const std::string d = Describe(s);
  EXPECT_EQ(d.find("hunter2"), std::string::npos) << d;
  // This looks for the two letters anywhere in the description, so a label containing "op", such
  // as "options", would fail it too.
  EXPECT_EQ(d.find("op"), std::string::npos) << d;
}

TEST_F(SettingsFile, EnvironmentOverridesTheFile) {
  // There is no section header here: keys are accepted without one.
  Write("user = op\npassword = from-file\n");
  setenv("PRESSIDOR_MQTT_PASSWORD", "from-env", 1);
  MqttSettings s;
  ApplySettingsFile(s, path_);
  // The later call wins, so the environment has to be applied after the file. The user, which the
  // environment does not set, keeps its value from the file.
  ApplyEnvironment(s);
  EXPECT_EQ(s.user, "op");
  EXPECT_EQ(s.password, "from-env");
}

TEST_F(SettingsFile, BadLinesFailNamingTheLineNotTheValue) {
  for (const std::string text :
       {"pasword = hunter2\n", "hunter2\n", "keep_alive = hunter2\n", "keep_alive = 2\n", "tls = hunter2\n"}) {
    Write(text);
    MqttSettings s;
    try {
      ApplySettingsFile(s, path_);
      ADD_FAILURE() << text << " was taken";
    } catch (const Failure& f) {
      EXPECT_NE(f.description.find("line 1"), std::string::npos) << f.description;
      EXPECT_EQ(f.description.find("hunter2"), std::string::npos) << f.description;
    }
  }
}

// Each source supplies something the others do not, and the user is set twice to show the order:
// the file says "op", the environment replaces it. Host, port and prefix come from the URL alone.
TEST_F(SettingsFile, UrlThenFileThenEnvironment) {
  Write("client_id = panel-7\nuser = op\nca_file = /etc/ca.pem\n");
  setenv("PRESSIDOR_MQTT_SETTINGS", path_.c_str(), 1);
  setenv("PRESSIDOR_MQTT_USER", "night-shift", 1);
  const MqttSettings s = ResolveSettings("mqtt://10.0.0.5:1884/hall2");
  // TearDown does not clear this variable, so it is removed here; otherwise later tests in this
  // process would still see the path of a deleted file.
  unsetenv("PRESSIDOR_MQTT_SETTINGS");
  EXPECT_EQ(s.host, "10.0.0.5");
  EXPECT_EQ(s.port, 1884);
  EXPECT_EQ(s.prefix, "hall2");
  EXPECT_EQ(s.client_id, "panel-7");
  EXPECT_EQ(s.user, "night-shift");
  EXPECT_TRUE(s.tls);  // a CA file means TLS
}

TEST_F(SettingsFile, MissingFileFails53) {
  MqttSettings s;
  try {
    // The suffix gives a name that no test writes.
    ApplySettingsFile(s, path_.string() + ".none");
    ADD_FAILURE();
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, static_cast<int>(ErrorNumber::FileNotFound));
  }
}

}  // namespace
}  // namespace pressidor::mqtt
