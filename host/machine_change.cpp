#include "host/machine_change.h"

#include <algorithm>

#include "services/names.h"

namespace pressidor::host {

namespace {
// More would not fit a touch list, and a count beyond it is a broken variable rather than a plant.
constexpr int kMaxMachines = 99;

std::string Designation(HmiVariables& variables, int number) {
  try {
    return ToStr(variables.Read(names::Maschinenbez(number)));
  } catch (const Failure&) {
    return "";
  }
}

}  // namespace

std::vector<MachineChoice> ProjectMachines(HmiVariables& variables, std::string* problem) {
  int count = 0;
  try {
    count = ToInt16(variables.Read(names::kMaschinenanzahl));
  } catch (const Failure& f) {
    if (problem) *problem = f.description;
    return {};
  }
  std::vector<MachineChoice> out;
  for (int n = 1; n <= std::min(count, kMaxMachines); ++n) out.push_back({n, Designation(variables, n)});
  return out;
}

MachineChoice CurrentMachine(HmiVariables& variables) {
  try {
    const int n = ToInt16(variables.Read(names::kAktuelleMaschine));
    return {n, Designation(variables, n)};
  } catch (const Failure&) {
    return {};
  }
}

MachineOutcome MachineChange::Change(int number, std::string* problem) {
  if (page_.EditPending()) return MachineOutcome::EditPending;
  const MachineChoice before = Current();
  if (before.number == number) return MachineOutcome::Unchanged;
  // The page builds every name from the designation; without one it would show nothing of the machine.
  const std::string designation = Designation(variables_, number);
  if (designation.empty()) {
    if (problem)
      *problem = "machine " + DecimalText(number) + " has no designation \"" + names::Maschinenbez(number) + "\"";
    return MachineOutcome::Unavailable;
  }
  AuditEntry e;
  e.kind = kAuditMachine;
  e.machine = designation;
  e.old_value = before.designation;
  e.new_value = designation;
  // The change's intent first; a machine change the trail cannot take is not made.
  audit::Intent intent;
  try {
    intent = audit_.Intend(std::move(e));
  } catch (const Failure& f) {
    if (problem) *problem = f.description;
    return MachineOutcome::Unavailable;
  }
  try {
    std::int16_t status = 0;
    variables_.Write(names::kAktuelleMaschine, Value::Integer(static_cast<std::int16_t>(number)), status);
  } catch (const Failure& f) {
    audit_.Outcome(intent, audit::OutcomeOf(f), f.description);
    if (problem) *problem = f.description;
    return MachineOutcome::Unavailable;
  }
  audit_.Outcome(intent, kAuditDone);
  audit_.SetMachine(designation);
  page_.Rebuild();
  return MachineOutcome::Changed;
}

}  // namespace pressidor::host
