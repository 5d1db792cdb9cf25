/*
 * Moves simulated pressures through the variable service. DiscoverMachines can supply the machines
 * at construction; after that, Step reads a machine's setpoint and actual arrays, shifts the
 * actuals and writes them back. No pressure is kept here between steps, so an actual value changed
 * from outside is where the next step goes on. The random generator is shared by the machines, so
 * their order decides which jitter a gauge gets.
 */
#include "apps/simulator/machine_simulator.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "services/names.h"

namespace pressidor {

namespace {

// Builds the machine list the way the component finds its machines; every failure leaves a part out.
std::vector<SimulatedMachine> DiscoverMachines(HmiVariables& variables) {
  std::vector<SimulatedMachine> machines;
  int count = 0;
  try {
    count = ToInt16(variables.Read(names::kMaschinenanzahl));
  } catch (...) {
    return machines;
  }
  // Machines count from 1 and a skipped one leaves a gap, so a machine's number need not match its
  // place in the list.
  for (int n = 1; n <= count; ++n) {
    SimulatedMachine m;
    m.number = n;
    try {
      m.designation = ToStr(variables.Read(names::Maschinenbez(n)));
    } catch (...) {
      continue;
    }
    if (m.designation.empty()) continue;
    for (int i = 1; i <= 8; ++i) {
      try {
        m.negative_range[static_cast<std::size_t>(i - 1)] = ToBool(variables.Read(names::NegativeRangeFlag(n, i)));
      } catch (...) {
      }
    }
    machines.push_back(std::move(m));
  }
  return machines;
}

// A number back in the element's own kind, so a panel that reads 16-bit values keeps reading them.
Value SameKind(const Value& like, double d) {
  switch (like.kind()) {
    case Value::Kind::Integer: return Value::Integer(RoundToInt16(d));
    case Value::Kind::Long: return Value::Long(RoundToInt32(d));
    case Value::Kind::Single: return Value::Single(static_cast<float>(d));
    case Value::Kind::Byte: return Value::Byte(static_cast<std::uint8_t>(std::clamp(std::nearbyint(d), 0.0, 255.0)));
    default: return Value::Double(d);
  }
}

}  // namespace

struct MachineSimulator::Impl {
  // Held by reference: the variable service must outlive the simulator.
  HmiVariables& variables;
  std::vector<SimulatedMachine> machines;
  SimulatorSettings settings;
  std::mt19937 random;

  Impl(HmiVariables& v, std::vector<SimulatedMachine> m, SimulatorSettings s)
      : variables(v), machines(std::move(m)), settings(s), random(s.seed) {}

  // -1 to 1, from the generator's raw output so that a seed gives the same run with every standard library.
  double Jitter() { return static_cast<double>(random()) / 4294967295.0 * 2.0 - 1.0; }

  // An exception from the setpoint read ends the step before the write, so the machine's old
  // actuals stay.
  void StepMachine(const SimulatedMachine& m) {
    const Value setpoints = variables.Read(names::SetpointArray(m.designation));
    if (!setpoints.IsArray()) return;
    Value actuals;
    try {
      actuals = variables.Read(names::ActualArray(m.designation));
    } catch (const Failure&) {
      // No actual values yet: the plant starts at its setpoints.
    }
    if (!actuals.IsArray()) actuals = setpoints;
    std::vector<Value> next = actuals.Elements();
    const auto& targets = setpoints.Elements();
    for (std::size_t g = 0; g < next.size(); ++g) {
      const bool negative = g < m.negative_range.size() && m.negative_range[g];
      const double low = negative ? kNegativeRangeLow : kPositiveRangeLow;
      const double high = negative ? kNegativeRangeHigh : kPositiveRangeHigh;
      double target = 0, actual = 0;
      bool has_target = false;
      try {
        // at() throws when the setpoint array is the shorter one; a gauge without a target then
        // moves by noise alone.
        target = ToDouble(targets.at(g));
        has_target = std::isfinite(target);
      } catch (...) {
      }
      try {
        actual = ToDouble(next[g]);
        if (!std::isfinite(actual)) actual = has_target ? target : low;
      } catch (...) {
        actual = has_target ? target : low;
      }
      // With approach 0.25 and no noise, an actual of 0 and a setpoint of 600 give 150, then
      // 262.5. The setpoint is clamped first, so one of 1200 on a positive gauge pulls towards
      // 1000.
      if (has_target) actual += (std::clamp(target, low, high) - actual) * settings.approach;
      actual = std::clamp(actual + settings.noise * Jitter(), low, high);
      next[g] = SameKind(next[g], actual);
    }
    std::int16_t status = 0;
    variables.Write(names::ActualArray(m.designation), Value::Array(std::move(next)), status);
  }
};

MachineSimulator::MachineSimulator(HmiVariables& variables, SimulatorSettings settings)
    : MachineSimulator(variables, DiscoverMachines(variables), settings) {}

MachineSimulator::MachineSimulator(HmiVariables& variables, std::vector<SimulatedMachine> machines,
                                   SimulatorSettings settings)
    : impl_(std::make_unique<Impl>(variables, std::move(machines), settings)) {
  // A share above 1 would overshoot: 1.5 takes a gauge from 0 to 900 for a setpoint of 600.
  impl_->settings.approach = std::clamp(impl_->settings.approach, 0.0, 1.0);
  impl_->settings.noise = std::max(0.0, impl_->settings.noise);
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
MachineSimulator::~MachineSimulator() = default;

// The try sits inside the loop, so one failing machine does not keep the later ones from moving.
void MachineSimulator::Step() noexcept {
  for (const auto& m : impl_->machines) {
    try {
      impl_->StepMachine(m);
    } catch (...) {
      // The simulator must never take the panel down; the next step tries again.
    }
  }
}

const std::vector<SimulatedMachine>& MachineSimulator::machines() const { return impl_->machines; }

}  // namespace pressidor
