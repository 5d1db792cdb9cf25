// The in-memory variable service and its JSON initial values.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "platform/bounded_json.h"
#include "platform/memory/json_values.h"
#include "platform/memory/memory_variables.h"
#include "services/names.h"

namespace pressidor {
namespace {

// Checks the in-memory variable store together with the JSON, Base64 and outcome-keeping code
// around it. JSON text becomes a map from names to Values, and such a map can seed a
// MemoryVariables. Element changes go through ChangeElements, which hands back a ticket that
// Outcome later resolves, so several tests follow a change from ticket to result. FailureOf runs
// an access and returns the Failure it threw, so a test can look at number and description; it
// returns a default Failure if nothing was thrown, and lets exceptions of other types pass
// through.
Failure FailureOf(const std::function<void()>& access) {
  try {
    access();
  } catch (const Failure& f) {
    return f;
  }
  return {};
}

// The name becomes part of the generated test name, so it must be unique and made of characters
// that GoogleTest allows there. The json text is spliced into a document unquoted, which is why
// the string case carries its own quotes.
struct KindCase {
  const char* name;
  const char* json;
  Value expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the JSON text for a failing case
// instead of a dump of the struct's bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.json; }

class JsonKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(JsonKinds, BecomeTheValueKindsTheComponentExpects) {
  const auto values = VariablesFromJson(std::string("{\"v\": ") + GetParam().json + "}", "test");
  const Value& v = values.at("v");
  EXPECT_EQ(v, GetParam().expected) << v.Debug();
  // The kind is checked separately, so that a value which merely compares equal across kinds, such
  // as 1 and 1.0, could not slip through.
  EXPECT_EQ(v.kind(), GetParam().expected.kind());
}

// The cases sit on the edges of the ranges: whole numbers from -32768 to 32767 are Integer, 32768
// is the first Long, and 3000000000 no longer fits 32 bits and turns into a Double. A decimal
// point alone also makes a Double, as 1.0 shows. The lowest Long is written as -2147483647 - 1
// because the literal 2147483648 does not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Values, JsonKinds,
    ::testing::Values(KindCase{"Null", "null", Value::Null()}, KindCase{"Boolean", "true", Value::Boolean(true)},
                      KindCase{"Zero", "0", Value::Integer(0)},
                      KindCase{"LowestInteger", "-32768", Value::Integer(-32768)},
                      KindCase{"AboveIntegerIsLong", "32768", Value::Long(32768)},
                      KindCase{"LowestLong", "-2147483648", Value::Long(-2147483647 - 1)},
                      KindCase{"AboveLongIsDouble", "3000000000", Value::Double(3e9)},
                      KindCase{"Fraction", "2.5", Value::Double(2.5)},
                      KindCase{"PointMakesDouble", "1.0", Value::Double(1.0)},
                      KindCase{"Text", "\"A\"", Value::String("A")},
                      KindCase{"Array", "[600, -40.5, null]",
                               Value::Array({Value::Integer(600), Value::Double(-40.5), Value::Null()})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonVariables, RefuseWhatIsNoValueNamingThePlace) {
  // An object is no value here, and the description has to carry the variable's name so that the
  // entry can be found in a long document.
  const Failure object = FailureOf([] { VariablesFromJson(R"({"Ch-1.intern<.passwort>": {"a": 1}})", "test"); });
  EXPECT_EQ(object.number, 13);
  EXPECT_NE(object.description.find("Ch-1.intern<.passwort>"), std::string::npos) << object.description;

  // The second argument is only a label for the source of the text; it has to turn up in the
  // description.
  const Failure syntax = FailureOf([] { VariablesFromJson("{\"a\": 1,", "vars.json"); });
  EXPECT_EQ(syntax.number, 13);
  EXPECT_NE(syntax.description.find("vars.json"), std::string::npos) << syntax.description;

  // A number beyond a double is as malformed as a syntax error.
  const Failure huge = FailureOf([] { VariablesFromJson(R"({"a": 1e400})", "vars.json"); });
  EXPECT_EQ(huge.number, 13);
  EXPECT_NE(huge.description.find("vars.json"), std::string::npos) << huge.description;

  // This is well-formed JSON, but an array at the top has no names to map to values.
  EXPECT_EQ(FailureOf([] { VariablesFromJson("[1]", "test"); }).number, 13);
  EXPECT_EQ(FailureOf([] { LoadVariablesFile("/nonexistent/variables.json"); }).number, 53);
}

// Nested(2) gives "[[]]": the innermost array is empty, and each level counts as one array.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A value nests arrays as deep as a message may carry them and no deeper; a document is refused while it is
// parsed once it is nested deeper than any reader takes, before anything walks it.
TEST(JsonVariables, NestingIsBoundedWithAReportThatSaysSo) {
  // The empty array is already one level, so the loop starts at 1 and wraps it kMaxArrayNesting -
  // 1 times more to match Nested(kMaxArrayNesting).
  Value sixteen = Value::Array({});
  for (int i = 1; i < kMaxArrayNesting; ++i) sixteen = Value::Array({sixteen});
  EXPECT_EQ(VariablesFromJson("{\"x\": " + Nested(kMaxArrayNesting) + "}", "test").at("x"), sixteen);

  const Failure seventeen =
      FailureOf([] { VariablesFromJson("{\"x\": " + Nested(kMaxArrayNesting + 1) + "}", "test"); });
  EXPECT_EQ(seventeen.number, 13);
  EXPECT_NE(seventeen.description.find("variable 'x'"), std::string::npos) << seventeen.description;
  // The limit is spelled out in the expected text, so a change of kMaxArrayNesting needs this
  // string changed too; the same holds for the 64 expected further down and kMaxJsonDepth.
  EXPECT_NE(seventeen.description.find("nests arrays more than 16 deep"), std::string::npos) << seventeen.description;

  EXPECT_NO_THROW(ParseJson(Nested(kMaxJsonDepth)));
  EXPECT_THROW(ParseJson(Nested(kMaxJsonDepth + 1)), JsonTooDeep);
  // The enclosing object counts as a level as well, so kMaxJsonDepth arrays inside it are one too
  // deep.
  EXPECT_THROW(ParseJson("{\"a\": " + Nested(kMaxJsonDepth) + "}"), JsonTooDeep);
  // Loaded as variables, a document that is too deep is reported as a Failure with the source
  // label, like any other malformed text.
  const Failure deep = FailureOf([] { VariablesFromJson("{\"x\": " + Nested(30000) + "}", "vars.json"); });
  EXPECT_EQ(deep.number, 13);
  EXPECT_NE(deep.description.find("vars.json: nested more than 64 arrays or objects deep"), std::string::npos)
      << deep.description;
}

TEST(JsonVariables, ValuesGoBackToTheSameJson) {
  const std::string text = R"({"a": null, "b": true, "c": 7, "d": 70000, "e": 2.5, "f": "x", "g": [1, 2]})";
  const auto values = VariablesFromJson(text, "test");
  nlohmann::json out;
  // The json starts out null and becomes an object with the first name assigned. Objects compare
  // by key, so the order of the variables does not matter.
  for (const auto& [name, value] : values) out[name] = ValueToJson(value);
  EXPECT_EQ(out, nlohmann::json::parse(text));
  // Widening 0.1f to a double gives about 0.100000001490116, so this holds only if a Single is
  // written by its short decimal form.
  EXPECT_EQ(ValueToJson(Value::Single(0.1f)), nlohmann::json(0.1));
  // The bytes 00 01 FF split into the 6-bit groups 0, 0, 7 and 63, which are the letters A, A, H
  // and /.
  EXPECT_EQ(ValueToJson(Value::Bytes({0, 1, 255})), nlohmann::json::parse(R"({"base64": "AAH/"})"));
}

TEST(Base64, RoundTripsAndRefusesNonsense) {
  // The lengths run through every padding case: one byte over a group of three needs two signs,
  // two bytes need one, three need none. The last string is given its length because it begins
  // with a NUL, where a plain literal would end.
  for (const std::string& s : std::vector<std::string>{"", "a", "ab", "abc", "abcd", std::string("\0\xff\r\n", 4)})
    EXPECT_EQ(Base64Decode(Base64Encode(s)), s);
  EXPECT_EQ(Base64Decode("W1Jlc10="), "[Res]");
  // The first text has a character outside the Base64 alphabet, the second goes on after its
  // padding.
  EXPECT_EQ(FailureOf([] { Base64Decode("a*b="); }).number, 13);
  EXPECT_EQ(FailureOf([] { Base64Decode("QQ==QQ"); }).number, 13);
}

TEST(MemoryVariables, ReadsAndWritesArraysWholeAndKeepsTheirShape) {
  MemoryVariables vars({{"soll", Value::Array({Value::Integer(1), Value::Integer(2)})}, {"flag", Value::Integer(0)}});
  std::int16_t status = 0;
  vars.Write("soll", Value::Array({Value::Integer(5), Value::Integer(6)}), status);
  EXPECT_EQ(vars.Read("soll"), Value::Array({Value::Integer(5), Value::Integer(6)}));
  vars.Write("flag", Value::Integer(1), status);
  EXPECT_EQ(vars.Read("flag"), Value::Integer(1));

  // An array and a single value cannot replace each other (13), and an array must keep its length
  // (9). The read afterwards shows that the refused writes left the old elements in place.
  EXPECT_EQ(FailureOf([&] { vars.Write("soll", Value::Integer(5), status); }).number, 13);
  EXPECT_EQ(FailureOf([&] { vars.Write("soll", Value::Array({Value::Integer(5)}), status); }).number, 9);
  EXPECT_EQ(FailureOf([&] { vars.Write("flag", Value::Array({}), status); }).number, 13);
  EXPECT_EQ(vars.Read("soll"), Value::Array({Value::Integer(5), Value::Integer(6)}));
}

TEST(MemoryVariables, UnknownNamesFailNamingTheVariable) {
  MemoryVariables vars;
  std::int16_t status = 0;
  for (const Failure& f : {FailureOf([&] { vars.Read("parameter<.druk_1_9>"); }),
                           FailureOf([&] { vars.Write("parameter<.druk_1_9>", Value::Integer(1), status); })}) {
    EXPECT_EQ(f.number, 3146);
    EXPECT_NE(f.description.find("parameter<.druk_1_9>"), std::string::npos) << f.description;
  }
  // Unlike Read and Write, Update reports an unknown name by returning false instead of throwing.
  EXPECT_FALSE(vars.Update("parameter<.druk_1_9>", [](Value&) {}));
}

TEST(MemoryVariables, UpdatesFromOtherThreadsAreNotLostAndListenersHearThem) {
  MemoryVariables vars({{"ist", Value::Long(0)}});
  // Both writer threads cause notifications, so the count must be atomic.
  std::atomic<int> heard{0};
  vars.AddListener([&](const std::string&, const Value&) { ++heard; });
  auto bump = [&] {
    // The new value is computed from the old one inside the callback, so Update has to hold off
    // other writers for the whole step. With a separate Read and Write, two threads could both
    // turn 5 into 6 and lose a count; here 2 times 2000 must give 4000.
    for (int i = 0; i < 2000; ++i) vars.Update("ist", [](Value& v) { v = Value::Long(ToInt32(v) + 1); });
  };
  std::thread a(bump), b(bump);
  for (int i = 0; i < 2000; ++i) (void)vars.Read("ist");
  a.join();
  b.join();
  EXPECT_EQ(vars.Read("ist"), Value::Long(4000));
  EXPECT_EQ(heard.load(), 4000);
}

// Each number is narrowed to 16 bits, so the callers must stay within -32768 to 32767.
Value Ints(std::vector<int> v) {
  std::vector<Value> out;
  for (int x : v) out.push_back(Value::Integer(static_cast<std::int16_t>(x)));
  return Value::Array(std::move(out));
}

// A change of elements is decided whole under the store's lock: it stands only where every element still holds
// what its writer saw (or already holds what it asks for), and a conflict changes nothing.
TEST(MemoryVariables, ChangeElementsAppliesWholeOrNotAtAll) {
  using State = WriteOutcome::State;
  // A change is the index, the value seen and the value wanted, and every row starts from 10, 20,
  // 30. In "already what is asked", 99 was seen where 10 is held, yet 10 is also what is wanted,
  // so it is Done. With two changes, element 0 matches but element 2 was seen as 31 and holds 30:
  // only index 2 is reported, and element 0 stays 10 all the same.
  const struct {
    const char* name;
    std::vector<ElementChange> changes;
    State state;
    Value after;
    std::vector<std::size_t> conflicting;
  } rows[] = {
      {"one element as seen", {{1, Value::Integer(20), Value::Integer(666)}}, State::Done, Ints({10, 666, 30}), {}},
      {"seen as 20.0, held as 20",
       {{1, Value::Double(20), Value::Double(5.5)}},
       State::Done,
       Value::Array({Value::Integer(10), Value::Double(5.5), Value::Integer(30)}),
       {}},
      {"already what is asked", {{0, Value::Integer(99), Value::Integer(10)}}, State::Done, Ints({10, 20, 30}), {}},
      {"changed since it was seen",
       {{1, Value::Integer(21), Value::Integer(666)}},
       State::Conflict,
       Ints({10, 20, 30}),
       {1}},
      {"one of two changed since: neither is taken",
       {{0, Value::Integer(10), Value::Integer(1)}, {2, Value::Integer(31), Value::Integer(3)}},
       State::Conflict,
       Ints({10, 20, 30}),
       {2}},
      {"seen as nothing", {{0, Value(), Value::Integer(1)}}, State::Conflict, Ints({10, 20, 30}), {0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    MemoryVariables vars({{"soll", Ints({10, 20, 30})}});
    const WriteOutcome o = vars.Outcome(vars.ChangeElements("soll", row.changes));
    EXPECT_EQ(o.state, row.state);
    EXPECT_EQ(vars.Read("soll"), row.after);
    std::vector<std::size_t> conflicting;
    for (const auto& c : o.conflicts) {
      conflicting.push_back(c.index);
      // A conflict reports what the element holds now, which is still its starting value since
      // nothing was changed.
      EXPECT_EQ(c.now, Ints({10, 20, 30}).At(static_cast<std::int64_t>(c.index)));
    }
    EXPECT_EQ(conflicting, row.conflicting);
    if (row.state == State::Done) {
      EXPECT_EQ(o.stands, row.after);
    }
  }

  MemoryVariables vars({{"soll", Ints({10, 20, 30})}, {"flag", Value::Integer(0)}});
  // Requests that make no sense throw at once instead of giving a ticket: an index past the end
  // (9), the same index twice (5), a variable that is no array (13), and an unknown name (3146)
  // even when no change is asked for.
  EXPECT_EQ(FailureOf([&] { vars.ChangeElements("soll", {{3, Value::Integer(0), Value::Integer(1)}}); }).number, 9);
  EXPECT_EQ(FailureOf([&] {
              vars.ChangeElements(
                  "soll", {{1, Value::Integer(20), Value::Integer(1)}, {1, Value::Integer(20), Value::Integer(2)}});
            }).number,
            5);
  EXPECT_EQ(FailureOf([&] { vars.ChangeElements("flag", {{0, Value::Integer(0), Value::Integer(1)}}); }).number, 13);
  EXPECT_EQ(FailureOf([&] { vars.ChangeElements("nope", {}); }).number, 3146);
  EXPECT_EQ(vars.Read("soll"), Ints({10, 20, 30}));
  EXPECT_EQ(vars.Outcome(12345).state, State::Unknown);
}

// Two writers accept different gauges of one array at the same moment, each from the array it read just before:
// neither loses the other's element, however their calls interleave, and each is told Done for every change, at
// once and still after the other writer's thousands of changes.
TEST(MemoryVariables, TwoWritersOfOneArrayLoseNoElement) {
  constexpr int kRounds = 2000;
  // With more rounds than kKept, the early tickets asked for at the end can be found only because
  // of their age, not because they are among the last few.
  static_assert(kRounds > static_cast<int>(KeptOutcomes::kKept));
  MemoryVariables vars({{"soll", Ints({0, 0})}});
  // Each thread appends only to its own vector, so these need no lock.
  std::vector<WriteTicket> tickets[2];
  auto writer = [&](std::size_t element) {
    for (int round = 1; round <= kRounds; ++round) {
      // The other element may change between this read and the call below; only the writer's own
      // element is compared, so that does not cause a conflict.
      const Value seen = vars.Read("soll").At(static_cast<std::int64_t>(element));
      const WriteTicket t = vars.ChangeElements("soll", {{element, seen, Value::Long(round)}});
      tickets[element].push_back(t);
      const WriteOutcome o = vars.Outcome(t);
      ASSERT_EQ(o.state, WriteOutcome::State::Done) << "round " << round << ": " << o.why;
      ASSERT_EQ(o.stands.At(static_cast<std::int64_t>(element)), Value::Long(round)) << round;
    }
  };
  std::thread a(writer, 0), b(writer, 1);
  a.join();
  b.join();
  EXPECT_EQ(vars.Read("soll"), Value::Array({Value::Long(kRounds), Value::Long(kRounds)}));
  // Asked again only now, when the other writer's changes have come after each of them, however the threads ran.
  for (std::size_t element = 0; element < 2; ++element) {
    // A failed ASSERT in a writer ends only that writer's lambda, so the list may be short; this
    // check keeps the indexing below within bounds.
    ASSERT_EQ(tickets[element].size(), static_cast<std::size_t>(kRounds));
    for (int round = 1; round <= kRounds; ++round) {
      const WriteOutcome o = vars.Outcome(tickets[element][round - 1]);
      ASSERT_EQ(o.state, WriteOutcome::State::Done) << "element " << element << ", round " << round << ": " << o.why;
      ASSERT_EQ(o.stands.At(static_cast<std::int64_t>(element)), Value::Long(round));
    }
  }
}

// An outcome is there to ask for ten minutes however many others come meanwhile; after that only the last few are.
TEST(KeptOutcomes, KeepEachTenMinutesAndTheLastFewLonger) {
  using namespace std::chrono_literals;
  KeptOutcomes kept;
  const auto start = KeptOutcomes::Clock::now();
  WriteOutcome done;
  done.state = WriteOutcome::State::Done;
  // The times are passed in, so the test can move through an hour without waiting. Find takes no
  // time, so ageing shows only after a later Add.
  const WriteTicket first = kept.Add(done, start);
  std::vector<WriteTicket> later;
  for (std::size_t i = 0; i < 3 * KeptOutcomes::kKept; ++i) later.push_back(kept.Add(done, start + 1min));
  EXPECT_EQ(kept.Find(first).state, WriteOutcome::State::Done);

  // The first outcome is now one second past kKeptFor, while those added a minute after it are
  // still within it.
  later.push_back(kept.Add(done, start + KeptOutcomes::kKeptFor + 1s));
  EXPECT_EQ(kept.Find(first).state, WriteOutcome::State::Unknown);
  EXPECT_EQ(kept.Find(later.front()).state, WriteOutcome::State::Done);

  kept.Add(done, start + 1h);
  // The outcome just added takes one of the kKept places, leaving kKept - 1 for the newest of the
  // later ones. Were kKept 4, later would hold 13 tickets, gone would be 10, and tickets 10 to 12
  // would still be found.
  const std::size_t gone = later.size() - (KeptOutcomes::kKept - 1);
  EXPECT_EQ(kept.Find(later[gone - 1]).state, WriteOutcome::State::Unknown);
  for (std::size_t i = gone; i < later.size(); ++i) EXPECT_EQ(kept.Find(later[i]).state, WriteOutcome::State::Done);
}

TEST(DemoVariables, HoldTheWholeCatalogueForBothMachines) {
  const auto values = LoadVariablesFile(PRESSIDOR_DEMO_DIR "/variables.json");
  for (const std::string& name : {names::kOcxName, names::kAktuelleMaschine, names::kPasswort, names::kAufloesung,
                                  names::kArabisch, names::kHintergrundgrafik, names::kMaschinenanzahl})
    EXPECT_EQ(values.count(name), 1u) << name;
  EXPECT_EQ(values.at(names::kAktuelleMaschine), Value::Integer(1));
  EXPECT_EQ(values.at(names::kPasswort), Value::Integer(2));  // an operator; the technician logs in
  EXPECT_EQ(values.at(names::kAufloesung), Value::Integer(1280));
  EXPECT_EQ(values.at(names::kMaschinenanzahl), Value::Integer(2));
  EXPECT_EQ(values.at(names::kArabisch), Value::Boolean(false));
  for (int machine = 1; machine <= 2; ++machine) {
    // The designation read here selects the names of the machine's arrays and of its change
    // signal.
    const std::string m = ToStr(values.at(names::Maschinenbez(machine)));
    EXPECT_EQ(m, machine == 1 ? "A" : "B");
    for (const std::string& array : {names::ActualArray(m), names::LimitArray(m), names::SetpointArray(m)}) {
      ASSERT_EQ(values.count(array), 1u) << array;
      // This must stop the test, because the loop below reads elements 0 to 7.
      ASSERT_EQ(values.at(array).Elements().size(), 8u) << array;
      for (int i = 0; i < 8; ++i) {
        // Gauges are numbered from 1 in the flag names but from 0 in the arrays. The flag decides
        // the range that actual value, limit and setpoint must all keep: -100 to 0 or 0 to 1000.
        const bool negative = ToBool(values.at(names::NegativeRangeFlag(machine, i + 1)));
        const int v = ToInt16(values.at(array).At(i));
        EXPECT_TRUE(negative ? (v >= -100 && v <= 0) : (v >= 0 && v <= 1000)) << array << "[" << i << "] = " << v;
      }
    }
    EXPECT_EQ(values.at(names::ChangeSignal(m)), Value::Integer(0));
  }
}

}  // namespace
}  // namespace pressidor
