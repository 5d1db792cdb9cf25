#pragma once
// A stand-in for the plant: moves each machine's actual pressures towards its setpoints, with noise, through
// any variable service. It never throws, so a panel can run it on its own timer.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/hmi_variables.h"

namespace pressidor {

struct SimulatedMachine {
  int number = 0;                        // N of "parameter<.maschinenbez_N>"
  std::string designation;               // M of the machine's arrays
  std::array<bool, 8> negative_range{};  // gauge i works in -100 to 0
};

struct SimulatorSettings {
  std::uint32_t seed = 1;
  double approach = 0.25;  // share of the gap to the setpoint closed per step, 0 to 1
  double noise = 2.0;      // largest random change per step, in the gauge's units
};

class MachineSimulator {
 public:
  // Reads the machine count, the designations and the range flags once; machines whose designation cannot be
  // read are left out, an unreadable range flag counts as the positive range.
  explicit MachineSimulator(HmiVariables& variables, SimulatorSettings settings = {});
  // Simulates exactly the machines given; their range flags are taken as given.
  MachineSimulator(HmiVariables& variables, std::vector<SimulatedMachine> machines, SimulatorSettings settings = {});
  ~MachineSimulator();
  MachineSimulator(const MachineSimulator&) = delete;
  MachineSimulator& operator=(const MachineSimulator&) = delete;

  // One simulation step for every machine; a machine whose arrays cannot be read or written is skipped this time.
  void Step() noexcept;

  const std::vector<SimulatedMachine>& machines() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The range of a gauge: -100 to 0 for a negative-range gauge, 0 to 1000 otherwise.
inline constexpr double kNegativeRangeLow = -100, kNegativeRangeHigh = 0;
inline constexpr double kPositiveRangeLow = 0, kPositiveRangeHigh = 1000;

}  // namespace pressidor
