// The gateway's publishing on change: what a sequence of controller values puts on the service.
#include "apps/simulator/published_on_change.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace pressidor {
namespace {

// The service: what it was given, in order; a write fails while `refuse` is set.
class Service : public HmiVariables {
 public:
  std::vector<Value> sent;
  std::map<std::string, Value> values;
  bool refuse = false;
  Value Read(const std::string& name) override {
    if (!values.count(name)) Fail(ErrorNumber::NotAvailable, "not available: " + name);
    return values.at(name);
  }
  void Write(const std::string& name, const Value& value, std::int16_t&) override {
    if (refuse) Fail(ErrorNumber::NotAvailable, "not connected");
    values[name] = value;
    sent.push_back(value);
  }
};

Value Numbers(std::vector<double> v) {
  std::vector<Value> e;
  for (double x : v) e.push_back(Value::Double(x));
  return Value::Array(std::move(e));
}

constexpr const char* kName = "Ch1.A_T_pressidor<.mA_druk_ist>";

TEST(PublishedOnChange, SendsWhatMovedBeyondTheDeadband) {
  struct Row {
    const char* name;
    double deadband;
    std::vector<Value> written;
    std::vector<Value> sent;
  } rows[] = {
      {"TheFirstValueGoes", 5, {Numbers({1, 2})}, {Numbers({1, 2})}},
      {"AMoveWithinTheDeadbandStays", 5, {Numbers({1, 2}), Numbers({6, -3})}, {Numbers({1, 2})}},
      {"ExactlyTheDeadbandStays", 5, {Numbers({0}), Numbers({5})}, {Numbers({0})}},
      {"OneElementBeyondSendsTheWholeArray",
       5,
       {Numbers({1, 2}), Numbers({1, 7.5})},
       {Numbers({1, 2}), Numbers({1, 7.5})}},
      {"SmallStepsAddUpAgainstWhatWasSent",
       2.5,
       {Numbers({0}), Numbers({1}), Numbers({2}), Numbers({3}), Numbers({4})},
       {Numbers({0}), Numbers({3})}},
      {"NoDeadbandSendsEveryChangeButNoRepeat",
       0,
       {Numbers({1}), Numbers({1}), Numbers({1.001}), Numbers({1.001})},
       {Numbers({1}), Numbers({1.001})}},
      {"ANewLengthGoes", 5, {Numbers({1, 2}), Numbers({1, 2, 3})}, {Numbers({1, 2}), Numbers({1, 2, 3})}},
      {"ANewKindGoes", 5, {Value::Integer(1), Value::Double(1)}, {Value::Integer(1), Value::Double(1)}},
      {"ATextGoesOnlyWhenItChanges",
       5,
       {Value::String("A"), Value::String("A"), Value::String("B")},
       {Value::String("A"), Value::String("B")}},
      {"AFlagGoesOnlyWhenItChanges",
       5,
       {Value::Boolean(true), Value::Boolean(true), Value::Boolean(false)},
       {Value::Boolean(true), Value::Boolean(false)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Service service;
    PublishedOnChange gateway(service, [&](const std::string&) { return row.deadband; });
    std::int16_t status = 0;
    for (const Value& v : row.written) gateway.Write(kName, v, status);
    EXPECT_EQ(service.sent, row.sent);
    EXPECT_EQ(gateway.Published() + gateway.KeptBack(), static_cast<long>(row.written.size()));
    // The controller's value is what the gateway reads back, sent or not.
    EXPECT_EQ(gateway.Read(kName), row.written.back());
  }
}

TEST(PublishedOnChange, AWriteTheServiceRefusedIsSentAgain) {
  Service service;
  PublishedOnChange gateway(service, [](const std::string&) { return 5.0; });
  std::int16_t status = 0;
  gateway.Write(kName, Numbers({0}), status);
  service.refuse = true;
  EXPECT_THROW(gateway.Write(kName, Numbers({10}), status), Failure);
  service.refuse = false;
  gateway.Write(kName, Numbers({11}), status);  // within the deadband of what was refused, not of what stands
  EXPECT_EQ(service.sent, (std::vector<Value>{Numbers({0}), Numbers({11})}));
}

TEST(PublishedOnChange, ReadsWhatItNeverWroteFromTheService) {
  Service service;
  service.values["parameter<.maschinenanzahl>"] = Value::Integer(2);
  PublishedOnChange gateway(service, [](const std::string&) { return 0.0; });
  EXPECT_EQ(gateway.Read("parameter<.maschinenanzahl>"), Value::Integer(2));
  EXPECT_THROW(gateway.Read("unknown"), Failure);
}

}  // namespace
}  // namespace pressidor
