/*
 * Sits between the page and the variable service and keeps the last value seen under each name.
 * Read and Write both feed that memory through Remember, and Write compares a setpoint array with
 * it, element by element. An old value is therefore known only if the array was read or written
 * through this object before.
 */
#include "platform/audit/audited_variables.h"

#include "services/names.h"

namespace pressidor::audit {

std::optional<std::string> SetpointArrayMachine(const std::string& name) {
  const std::string prefix = "Ch1.", middle = "_T_pressidor<.m", suffix = "_druk_soll>";
  // Also keeps the unsigned subtractions below from wrapping round on a short name.
  if (name.size() < prefix.size() + middle.size() + suffix.size()) return std::nullopt;
  const std::size_t inner = name.size() - prefix.size() - suffix.size();
  if ((inner - middle.size()) % 2 != 0) return std::nullopt;
  // The designation stands twice in the name, so half of what the fixed parts leave over is the
  // candidate: 6 characters left over give a designation of 3. Building the whole name from it
  // again proves that both copies and the fixed parts match.
  const std::string machine = name.substr(prefix.size(), (inner - middle.size()) / 2);
  if (name != names::SetpointArray(machine)) return std::nullopt;
  return machine;
}

std::string ValueText(const Value& v) {
  if (v.IsEmpty()) return "";
  try {
    return ToStr(v);
  } catch (const Failure&) {
    return v.Debug();
  }
}

namespace {

// A field may hand back 450 as an integer where the HMI held 450.0: that is no change.
bool SameValue(const Value& a, const Value& b) {
  if (a.IsNumeric() && b.IsNumeric()) return a.RawNumber() == b.RawNumber();
  return a == b;
}

}  // namespace

void AuditedVariables::Remember(const std::string& name, const Value& value) {
  Known& k = known_[name];
  k.value = value;
  ++k.serial;
}

Value AuditedVariables::Read(const std::string& name) {
  Value v = backend_.Read(name);
  Remember(name, v);
  return v;
}

void AuditedVariables::Write(const std::string& name, const Value& value, std::int16_t& status) {
  backend_.Write(name, value, status);
  // Taken: from here on nothing may fail the page's statement.
  const auto before = known_.find(name);
  // Copied before Remember overwrites the stored value that the iterator points to.
  const Value old = before != known_.end() ? before->second.value : Value();
  Remember(name, value);
  const auto machine = SetpointArrayMachine(name);
  if (!machine || !value.IsArray()) return;
  const auto& elements = value.Elements();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    // An element past the end of the old array, or with no old array at all, is compared with an
    // empty value.
    const Value previous = old.IsArray() && i < old.Elements().size() ? old.Elements()[i] : Value();
    if (SameValue(previous, elements[i])) continue;
    AuditEntry e;
    e.kind = kAuditSetpoint;
    e.machine = *machine;
    e.gauge = static_cast<int>(i) + 1;
    e.old_value = ValueText(previous);
    e.new_value = ValueText(elements[i]);
    if (previous.IsEmpty()) e.detail = "the value before was not known";
    audit_.Write(std::move(e));
  }
}

std::optional<AuditedVariables::Known> AuditedVariables::LastKnown(const std::string& name) const {
  const auto it = known_.find(name);
  if (it == known_.end()) return std::nullopt;
  return it->second;
}

}  // namespace pressidor::audit
