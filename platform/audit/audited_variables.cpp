#include "platform/audit/audited_variables.h"

#include "platform/element_changes.h"
#include "services/names.h"

namespace pressidor::audit {

std::optional<std::string> SetpointArrayMachine(const std::string& name) {
  const std::string prefix = "Ch1.", middle = "_T_pressidor<.m", suffix = "_druk_soll>";
  if (name.size() < prefix.size() + middle.size() + suffix.size()) return std::nullopt;
  const std::size_t inner = name.size() - prefix.size() - suffix.size();
  if ((inner - middle.size()) % 2 != 0) return std::nullopt;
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

void AuditedVariables::Remember(const std::string& name, const Value& value) {
  Known& k = known_[name];
  k.value = value;
  ++k.serial;
}

Value AuditedVariables::Read(const std::string& name) {
  Settle();
  Value v = backend_.Read(name);
  Remember(name, v);
  return v;
}

void AuditedVariables::Write(const std::string& name, const Value& value, std::int16_t& status) {
  Settle();
  backend_.Write(name, value, status);
  // Taken: from here on nothing may fail the page's statement.
  const auto before = known_.find(name);
  const Value old = before != known_.end() ? before->second.value : Value();
  Remember(name, value);
  const auto machine = SetpointArrayMachine(name);
  if (!machine || !value.IsArray()) return;
  const auto& elements = value.Elements();
  for (std::size_t i = 0; i < elements.size(); ++i) {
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

namespace pressidor::audit {

WriteTicket AuditedVariables::ChangeElements(const std::string& name, const std::vector<ElementChange>& changes) {
  Settle();
  const WriteTicket ticket = backend_.ChangeElements(name, changes);
  // Sent: from here on nothing may fail the page's statement.
  try {
    if (SetpointArrayMachine(name)) open_[ticket] = Open{name, changes};
    Settle();
  } catch (...) {
  }
  return ticket;
}

WriteOutcome AuditedVariables::Outcome(WriteTicket ticket) {
  Settle();
  return backend_.Outcome(ticket);
}

void AuditedVariables::Settle() {
  using State = WriteOutcome::State;
  for (auto it = open_.begin(); it != open_.end();) {
    const WriteOutcome outcome = backend_.Outcome(it->first);
    if (outcome.state == State::Unknown) {
      if (!it->second.unconfirmed) AuditOutcome(it->second, outcome);
      it = open_.erase(it);
      continue;
    }
    if (outcome.state == State::Waiting || (outcome.state == State::NotConfirmed && it->second.unconfirmed)) {
      ++it;
      continue;
    }
    AuditOutcome(it->second, outcome);
    if (outcome.state == State::NotConfirmed) {
      it->second.unconfirmed = true;
      ++it;
    } else {
      if (outcome.state == State::Done) Remember(it->second.name, outcome.stands);
      it = open_.erase(it);
    }
  }
}

void AuditedVariables::AuditOutcome(const Open& change, const WriteOutcome& outcome) {
  using State = WriteOutcome::State;
  const auto machine = SetpointArrayMachine(change.name);
  for (const ElementChange& c : change.changes) {
    AuditEntry e;
    e.machine = machine.value_or("");
    e.gauge = static_cast<int>(c.index) + 1;
    e.old_value = ValueText(c.was);
    e.new_value = ValueText(c.value);
    switch (outcome.state) {
      case State::Done:
        e.kind = kAuditSetpoint;
        if (outcome.late) e.detail = "confirmed after it had been reported as not confirmed";
        break;
      case State::Conflict: {
        e.kind = kAuditSetpointConflict;
        e.detail = "not written: ";
        for (const ElementConflict& k : outcome.conflicts)
          e.detail += "gauge " + std::to_string(k.index + 1) + " had been changed to " + ValueText(k.now) +
                      (k.by.empty() ? "" : " by " + k.by) + "; ";
        e.detail += "nothing was changed";
        break;
      }
      case State::Refused:
        e.kind = kAuditSetpointRefused;
        e.detail = "not written: " + outcome.why;
        break;
      case State::NotConfirmed:
      case State::Unknown:
        e.kind = kAuditSetpointNotConfirmed;
        e.detail = outcome.why;
        break;
      case State::Waiting: return;
    }
    audit_.Write(std::move(e));
  }
}

}  // namespace pressidor::audit
