// One JSON form for HMI values: what variables.json holds, what a broker's message carries and what
// pressidor-run writes are the same text for the same value, and read back as the same value.

#include "platform/value_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/memory/json_values.h"
#include "platform/mqtt/payload.h"

namespace pressidor {
namespace {

// One row of the round trip. The members value and back differ where JSON cannot carry the kind:
// Long(5) is written as 5 and comes back as Integer(5).
struct CodecCase {
  const char* name;
  Value value;
  const char* json;  // as written
  Value back;        // as read back
};
// GoogleTest finds this overload by argument-dependent lookup and shows a failing row by its name
// instead of the struct's raw bytes.
void PrintTo(const CodecCase& c, std::ostream* os) { *os << c.name; }

const CodecCase kCases[] = {
    {"Integer", Value::Integer(-7), "-7", Value::Integer(-7)},
    {"SmallLongNarrows", Value::Long(5), "5", Value::Integer(5)},
    {"Long", Value::Long(100000), "100000", Value::Long(100000)},
    {"Byte", Value::Byte(200), "200", Value::Integer(200)},
    {"Double", Value::Double(2.5), "2.5", Value::Double(2.5)},
    {"WholeDoubleStaysDouble", Value::Double(5.0), "5.0", Value::Double(5.0)},
    {"BigWholeDouble", Value::Double(1e17), "1e+17", Value::Double(1e17)},
    {"SingleKeepsAFloatsDigits", Value::Single(0.1f), "0.1", Value::Double(0.1)},
    {"WholeSingleStaysANumberWithAFraction", Value::Single(3.0f), "3.0", Value::Double(3.0)},
    {"Boolean", Value::Boolean(true), "true", Value::Boolean(true)},
    {"Text", Value::String("Maß/\"\n"), R"("Maß/\"\n")", Value::String("Maß/\"\n")},
    {"Null", Value::Null(), "null", Value::Null()},
    {"BytesAsBase64", Value::Bytes({0, 1, 255}), R"({"base64":"AAH/"})", Value::Bytes({0, 1, 255})},
    {"Array", Value::Array({Value::Integer(1), Value::Array({Value::Double(0.5)}), Value::Null()}), "[1,[0.5],null]",
     Value::Array({Value::Integer(1), Value::Array({Value::Double(0.5)}), Value::Null()})},
};

class ValueJson : public ::testing::TestWithParam<CodecCase> {};

TEST_P(ValueJson, OneFormInFilesAndMessages) {
  const CodecCase& c = GetParam();
  EXPECT_EQ(ValueToJson(c.value).dump(), c.json);

  // variables.json
  const Value from_file = VariablesFromJson(std::string(R"({"x": )") + c.json + "}", "test").at("x");
  EXPECT_EQ(from_file, c.back) << from_file.Debug();
  // The kind is checked apart from equality, so that a number of the right amount but another
  // kind, such as Long(5) for Integer(5), cannot pass unnoticed.
  EXPECT_EQ(from_file.kind(), c.back.kind());

  // a broker's message, both ways
  const std::string message = mqtt::EncodePayload(c.value, 7);
  EXPECT_EQ(message, std::string(R"({"ts":7,"v":)") + c.json + "}");
  const Value from_message = mqtt::DecodePayload(message).value;
  EXPECT_EQ(from_message, c.back) << from_message.Debug();
  EXPECT_EQ(from_message.kind(), c.back.kind());
}

// GoogleTest takes only unique names of letters, digits and underscores here, so each row's name
// must keep to that.
INSTANTIATE_TEST_SUITE_P(Codec, ValueJson, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// JSON has no number for these, and null would be read as another value: the write fails instead.
TEST(ValueJsonRefuses, ANumberThatIsNotFinite) {
  const double inf = std::numeric_limits<double>::infinity();
  // The last value puts the infinity behind a finite element, so the check has to reach into
  // arrays.
  for (const Value& v : {Value::Double(std::nan("")), Value::Double(-inf), Value::Single(static_cast<float>(inf)),
                         Value::Array({Value::Integer(1), Value::Double(inf)})}) {
    SCOPED_TRACE(v.Debug());
    EXPECT_THROW(ValueToJson(v), Failure);
    try {
      mqtt::EncodePayload(v, 0);
      ADD_FAILURE() << "sent";
    } catch (const Failure& f) {
      EXPECT_EQ(f.number, static_cast<int>(ErrorNumber::Overflow));
    }
  }
}

TEST(ValueJsonRefuses, WhatIsNoValue) {
  // An object is a value only if it holds base64 alone, with text that decodes. The rows break
  // this by a foreign key, a number as the text, a bad character and an extra key.
  for (const char* bad : {R"({"a": 1})", R"({"base64": 5})", R"({"base64": "*"})", R"({"base64": "AA==", "x": 1})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(VariablesFromJson(std::string(R"({"x": )") + bad + "}", "test"), Failure);
    EXPECT_THROW(mqtt::DecodePayload(std::string(R"({"v": )") + bad + "}"), Failure);
  }
}

}  // namespace
}  // namespace pressidor
