/*
 * Runs the MachineSimulator against variables held in a map and checks the values it writes back.
 * The tests keep changing the map after the simulator is built: Step works on the current
 * contents, while the machine list stays as the constructor read it. Plant supplies two complete
 * machines, and single tests then break, remove or replace entries to reach the failure paths.
 * Seeds are fixed wherever noise could otherwise make a result differ between runs.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "apps/simulator/machine_simulator.h"
#include "services/names.h"

namespace pressidor {
namespace {

// Variables in a plain map; names in `broken` fail every read and write.
class MapVariables : public HmiVariables {
 public:
  std::map<std::string, Value> values;
  std::set<std::string> broken;
  // Counts successful writes, since a broken name fails before the counter is reached. Zero
  // therefore means that no variable was changed through the interface.
  int writes = 0;

  // A name missing from the map fails with the same error number as a broken one, so a test can
  // make a variable unreadable by erasing it or by listing it in `broken`.
  Value Read(const std::string& name) override {
    if (broken.count(name)) Fail(ErrorNumber::NotAvailable, "not connected");
    auto it = values.find(name);
    if (it == values.end()) Fail(ErrorNumber::NotAvailable, "not available: " + name);
    return it->second;
  }
  void Write(const std::string& name, const Value& value, std::int16_t&) override {
    if (broken.count(name)) Fail(ErrorNumber::NotAvailable, "not connected");
    values[name] = value;
    ++writes;
  }
};

// Each number is narrowed to 16 bits, so test values must lie between -32768 and 32767. The
// Integer kind matters to the test that checks that actual values keep theirs.
Value Ints(std::vector<int> v) {
  std::vector<Value> e;
  for (int x : v) e.push_back(Value::Integer(static_cast<std::int16_t>(x)));
  return Value::Array(std::move(e));
}

std::vector<double> Numbers(const Value& a) {
  std::vector<double> out;
  for (const auto& e : a.Elements()) out.push_back(ToDouble(e));
  return out;
}

// Two machines "A" and "B"; gauge 2 of machine 1 works in -100 to 0.
MapVariables Plant() {
  MapVariables v;
  v.values[names::kMaschinenanzahl] = Value::Integer(2);
  v.values[names::Maschinenbez(1)] = Value::String("A");
  v.values[names::Maschinenbez(2)] = Value::String("B");
  // Gauges count from one here and from zero in the simulator's list, so the flag set for gauge 2
  // of machine 1 appears as negative_range[1] of the first machine.
  for (int n = 1; n <= 2; ++n)
    for (int i = 1; i <= 8; ++i) v.values[names::NegativeRangeFlag(n, i)] = Value::Boolean(n == 1 && i == 2);
  for (const std::string m : {"A", "B"}) {
    v.values[names::SetpointArray(m)] = Ints({500, -50, 100, 200, 300, 400, 600, 700});
    v.values[names::ActualArray(m)] = Ints({0, 0, 0, 0, 0, 0, 0, 0});
  }
  return v;
}

TEST(MachineSimulator, FindsMachinesAndRangesOnce) {
  MapVariables v = Plant();
  MachineSimulator sim(v);
  ASSERT_EQ(sim.machines().size(), 2u);
  EXPECT_EQ(sim.machines()[0].designation, "A");
  EXPECT_TRUE(sim.machines()[0].negative_range[1]);
  EXPECT_FALSE(sim.machines()[1].negative_range[1]);
  // Changed later, the list stays as it was read.
  v.values[names::kMaschinenanzahl] = Value::Integer(3);
  v.values[names::Maschinenbez(3)] = Value::String("C");
  EXPECT_EQ(sim.machines().size(), 2u);
}

// The unreadable machine is left out rather than kept as an empty entry, so "B" moves up to
// position 0 and a position in the list is not a machine number.
TEST(MachineSimulator, SkipsUnreadableDesignations) {
  MapVariables v = Plant();
  v.broken.insert(names::Maschinenbez(1));
  MachineSimulator sim(v);
  ASSERT_EQ(sim.machines().size(), 1u);
  EXPECT_EQ(sim.machines()[0].designation, "B");
}

// Noise stays on, so the values are compared within 10 of the setpoint instead of exactly. Plant
// stores the actual values as Integer, and after 60 steps they must still be of that kind.
TEST(MachineSimulator, ActualsSettleNearSetpointsAndKeepTheirKind) {
  MapVariables v = Plant();
  MachineSimulator sim(v, SimulatorSettings{.seed = 7, .approach = 0.25, .noise = 2.0});
  for (int i = 0; i < 60; ++i) sim.Step();
  const Value actual = v.values[names::ActualArray("A")];
  const auto target = Numbers(v.values[names::SetpointArray("A")]);
  const auto got = Numbers(actual);
  ASSERT_EQ(got.size(), 8u);
  for (std::size_t g = 0; g < 8; ++g) EXPECT_NEAR(got[g], target[g], 10.0) << "gauge " << g + 1;
  EXPECT_EQ(actual.At(0).kind(), Value::Kind::Integer);
}

// One setpoint outside its gauge's range, with the limits the actual value must keep; both limits
// count as inside.
struct RangeCase {
  const char* name;
  int setpoint;
  bool negative;
  double low, high;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class MachineSimulatorRange : public ::testing::TestWithParam<RangeCase> {};

// A setpoint outside the gauge's range (or an actual pushed beyond it by noise) never leaves the dial's scale.
TEST_P(MachineSimulatorRange, StaysInRange) {
  const RangeCase c = GetParam();
  MapVariables v;
  // The machine is handed to the simulator directly, so the map needs no machine count,
  // designation or range flags. The arrays have one element, hence one gauge.
  SimulatedMachine m{.number = 1, .designation = "X", .negative_range = {c.negative}};
  v.values[names::SetpointArray("X")] = Value::Array({Value::Double(c.setpoint)});
  // Starts in the middle of the range, at -50 in -100 to 0 or at 500 in 0 to 1000, so a value
  // outside the limits can only come from a step.
  v.values[names::ActualArray("X")] = Value::Array({Value::Double(c.negative ? -50 : 500)});
  MachineSimulator sim(v, {m}, SimulatorSettings{.seed = 3, .approach = 1.0, .noise = 50.0});
  for (int i = 0; i < 200; ++i) {
    // Checked after every step, because a value that left the range and came back would go
    // unnoticed at the end.
    sim.Step();
    const double a = ToDouble(v.values[names::ActualArray("X")].At(0));
    ASSERT_GE(a, c.low) << "step " << i;
    ASSERT_LE(a, c.high) << "step " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(, MachineSimulatorRange,
                         ::testing::Values(RangeCase{"NegativeAboveZero", 50, true, -100, 0},
                                           RangeCase{"NegativeBelowScale", -500, true, -100, 0},
                                           RangeCase{"PositiveBelowZero", -20, false, 0, 1000},
                                           RangeCase{"PositiveAboveScale", 5000, false, 0, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MachineSimulator, SameSeedSameRunOtherSeedOtherRun) {
  // Each run builds its own Plant and simulator, so the seed is the one thing that differs between
  // two runs.
  auto run = [](std::uint32_t seed) {
    MapVariables v = Plant();
    MachineSimulator sim(v, SimulatorSettings{.seed = seed});
    for (int i = 0; i < 5; ++i) sim.Step();
    return Numbers(v.values[names::ActualArray("A")]);
  };
  EXPECT_EQ(run(42), run(42));
  EXPECT_NE(run(42), run(43));
}

TEST(MachineSimulator, FailuresAreSwallowedAndOtherMachinesGoOn) {
  MapVariables v = Plant();
  MachineSimulator sim(v);
  // This breaks reading as well as writing of A's actual values, while B is made unusable in two
  // other ways: setpoints that are no array, and no actual values at all.
  v.broken.insert(names::ActualArray("A"));
  v.values[names::SetpointArray("B")] = Value::String("not an array");
  v.values.erase(names::ActualArray("B"));
  sim.Step();  // must not throw: A cannot be written, B has no usable setpoints
  EXPECT_EQ(v.writes, 0);

  v.values[names::SetpointArray("B")] = Ints({10, 20});
  sim.Step();  // B has no actual values yet: they start from the setpoints
  ASSERT_TRUE(v.values.count(names::ActualArray("B")));
  // The new array takes its length from the two setpoints, not from a fixed count of eight gauges.
  EXPECT_EQ(v.values[names::ActualArray("B")].Elements().size(), 2u);
}

// Without a machine count the simulator is still built, with an empty list, and a step then writes
// nothing.
TEST(MachineSimulator, NoMachinesWhenTheCountCannotBeRead) {
  MapVariables v = Plant();
  v.broken.insert(names::kMaschinenanzahl);
  MachineSimulator sim(v);
  EXPECT_TRUE(sim.machines().empty());
  sim.Step();
  EXPECT_EQ(v.writes, 0);
}

}  // namespace
}  // namespace pressidor
