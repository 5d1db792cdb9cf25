// The gateway's publishing on change: what a sequence of controller values puts on the service.
#include "apps/simulator/published_on_change.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace pressidor {
namespace {

// The service: what it was given, in order; a write fails while `refuse` is set.
class Service : public HmiVariables {
 public:
  // Keeps every accepted write in order, repeats included, whereas the map below holds just the
  // latest value per name. The tests compare this list to see what really went out.
  std::vector<Value> sent;
  std::map<std::string, Value> values;
  bool refuse = false;
  // An unknown name fails before the lookup, so the caller gets the project's Failure rather than
  // the exception of std::map::at.
  Value Read(const std::string& name) override {
    if (!values.count(name)) Fail(ErrorNumber::NotAvailable, "not available: " + name);
    return values.at(name);
  }
  void Write(const std::string& name, const Value& value, std::int16_t&) override {
    // The refusal comes before either store, so a refused write leaves both the values and the
    // list of sent values as they were.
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
  // Each row lists what the controller writes and what should reach the service. The deadband is
  // measured from the last value sent, and a move must exceed it. With 2.5 and the writes 0, 1, 2,
  // 3, 4, the 0 goes, 1 and 2 stay, 3 goes as it is 3 away from 0, and 4 stays as it is 1 away
  // from 3. In AMoveWithinTheDeadbandStays both elements move by exactly 5, from 1 to 6 and from 2
  // to -3, which is not enough.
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
    // Service and gateway are new for each row, so no last sent value carries over. The service is
    // declared first because the gateway works on it and must be destroyed before it.
    Service service;
    PublishedOnChange gateway(service, [&](const std::string&) { return row.deadband; });
    std::int16_t status = 0;
    for (const Value& v : row.written) gateway.Write(kName, v, status);
    EXPECT_EQ(service.sent, row.sent);
    // Every write is counted once, as published or as kept back. The row with the small steps
    // gives 2 + 3 = 5 writes.
    EXPECT_EQ(gateway.Published() + gateway.KeptBack(), static_cast<long>(row.written.size()));
    // The controller's value is what the gateway reads back, sent or not.
    EXPECT_EQ(gateway.Read(kName), row.written.back());
  }
}

// A message as the broker gets it: the value, and at which QoS (the service's Write is acknowledged, QoS 1; a
// value sent once is QoS 0).
struct Message {
  Value value;
  int qos;
  // The defaulted comparison lets whole message lists be compared, so a value sent at the wrong
  // QoS fails just as a wrong value does.
  bool operator==(const Message&) const = default;
};

// A gateway whose clock the test sets, its messages in order.
struct Gateway {
  // The callbacks capture this, so a Gateway must stay where it was built; a copy or move would
  // leave them pointing at the old object. The way is captured by value and may be a temporary.
  explicit Gateway(PublishedOnChange::Way way) {
    PublishedOnChange::Settings s;
    s.way = [way](const std::string&) { return way; };
    s.send_once = [this](const std::string&, const Value& v) {
      // Returning false reports that the value could not be sent, and nothing is recorded. The
      // gateway's Write then throws a Failure, as a test below expects.
      if (refuse) return false;
      once.push_back(v);
      messages.push_back({v, 0});
      return true;
    };
    s.clock = [this] { return PublishedOnChange::Clock::time_point(std::chrono::milliseconds(now_ms)); };
    gateway = std::make_unique<PublishedOnChange>(service, std::move(s));
  }
  // The controller's value at a time, in ms.
  void Write(long at_ms, const Value& v) {
    // The time is set first because the gateway may ask the clock during the write.
    now_ms = at_ms;
    const std::size_t before = service.sent.size();
    std::int16_t status = 0;
    gateway->Write(kName, v, status);
    // A longer list means that the value took the acknowledged path. Values sent once were already
    // added by the callback, so messages keeps both kinds in one order. If the write throws, this
    // line is not reached.
    if (service.sent.size() > before) messages.push_back({service.sent.back(), 1});
  }
  // Declared before the gateway that refers to it, so it is destroyed after it.
  Service service;
  std::vector<Value> once;
  std::vector<Message> messages;
  bool refuse = false;
  long now_ms = 0;
  std::unique_ptr<PublishedOnChange> gateway;
};

TEST(PublishedOnChange, SendsAtItsQosAndAgainAfterAWhileUnmoved) {
  using std::chrono::milliseconds;
  struct Written {
    long at_ms;
    Value value;
  };
  // A way gives the deadband, whether to send once (QoS 0), and the interval after which an
  // unmoved value goes again, zero for not at all. The interval runs from the last send and its
  // end counts: in AQuietValueGoesAgainOnceTheIntervalIsOver 4999 ms stays, 5000 goes, and 6000 is
  // again just 1000 later. In AMoveStartsTheIntervalAgain the move at 3000 goes, so 6000 is too
  // early and 8000 is due.
  struct Row {
    const char* name;
    PublishedOnChange::Way way;
    std::vector<Written> written;
    std::vector<Message> sent;
  } rows[] = {
      {"AtQos0TheFirstValueGoesOnce", {5, true, milliseconds(5000)}, {{0, Numbers({1})}}, {{Numbers({1}), 0}}},
      {"AQuietValueGoesAgainOnceTheIntervalIsOver",
       {5, true, milliseconds(5000)},
       {{0, Numbers({1})}, {1000, Numbers({1})}, {4999, Numbers({1})}, {5000, Numbers({1})}, {6000, Numbers({1})}},
       {{Numbers({1}), 0}, {Numbers({1}), 0}}},
      {"ItGoesAgainAsItStandsNotAsItLastWent",
       {5, true, milliseconds(5000)},
       {{0, Numbers({0})}, {1000, Numbers({3})}, {5000, Numbers({4})}},
       {{Numbers({0}), 0}, {Numbers({4}), 0}}},
      {"AMoveStartsTheIntervalAgain",
       {5, true, milliseconds(5000)},
       {{0, Numbers({0})}, {3000, Numbers({10})}, {6000, Numbers({10})}, {8000, Numbers({10})}},
       {{Numbers({0}), 0}, {Numbers({10}), 0}, {Numbers({10}), 0}}},
      {"WithoutAnIntervalAQuietValueStays",
       {5, false, milliseconds(0)},
       {{0, Numbers({1})}, {100000, Numbers({1})}},
       {{Numbers({1}), 1}}},
      {"AtQos1ItGoesThroughTheServiceAndAgainAfterTheInterval",
       {5, false, milliseconds(5000)},
       {{0, Numbers({1})}, {5000, Numbers({2})}, {6000, Numbers({20})}},
       {{Numbers({1}), 1}, {Numbers({2}), 1}, {Numbers({20}), 1}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Gateway g(row.way);
    for (const Written& w : row.written) g.Write(w.at_ms, w.value);
    EXPECT_EQ(g.messages, row.sent);
    // Nothing went both ways.
    EXPECT_EQ(row.way.once ? g.service.sent.size() : g.once.size(), 0u);
  }
}

TEST(PublishedOnChange, AValueThatCouldNotBeSentOnceGoesAtTheNextWrite) {
  Gateway g({5, true, std::chrono::milliseconds(5000)});
  g.Write(0, Numbers({0}));
  g.refuse = true;
  // The value is beyond the deadband and would go, so the failed sending reaches the caller
  // instead of being dropped silently.
  EXPECT_THROW(g.Write(1000, Numbers({10})), Failure);
  g.refuse = false;
  // 11 is 1 away from the 10 that failed but 11 away from the 0 that was sent. That it goes, well
  // before the 5000 ms are over, shows that a failed value is not remembered as sent.
  g.Write(2000, Numbers({11}));  // within the deadband of what could not go, not of what stands
  EXPECT_EQ(g.messages, (std::vector<Message>{{Numbers({0}), 0}, {Numbers({11}), 0}}));
}

TEST(PublishedOnChange, AWriteTheServiceRefusedIsSentAgain) {
  Service service;
  // This constructor takes just a deadband per name, and its values go through the service's
  // Write, so the same rule is checked here for a refusal by the service itself.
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
  // The service's own failure passes through the gateway unchanged; a name unknown to both does
  // not yield an empty value.
  EXPECT_THROW(gateway.Read("unknown"), Failure);
}

}  // namespace
}  // namespace pressidor
