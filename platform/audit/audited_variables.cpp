/*
 * Forwards variable access to a backend and records setpoint changes around it. A written array is
 * compared with the last remembered value and concluded within the call, while a change of
 * elements gets a ticket that stays in open_ until the backend reports how it ended. No timer
 * follows those tickets: Read, Write, ChangeElements and Outcome each call Settle, which polls
 * them. known_ takes values from reads, from accepted writes and from confirmed changes, and
 * supplies the old values for the next array write.
 */
#include "platform/audit/audited_variables.h"

#include "platform/element_changes.h"
#include "services/names.h"

namespace pressidor::audit {

// Falls back to the Debug form when ToStr throws, so a value without plain text can't stop an
// entry from being made.
std::string ValueText(const Value& v) {
  if (v.IsEmpty()) return "";
  try {
    return ToStr(v);
  } catch (const Failure&) {
    return v.Debug();
  }
}

namespace {

AuditEntry SetpointEntry(const std::string& machine, std::size_t index, const Value& was, const Value& value) {
  AuditEntry e;
  e.kind = kAuditSetpoint;
  e.machine = machine;
  // Element 0 of the array is gauge 1.
  e.gauge = static_cast<int>(index) + 1;
  e.old_value = ValueText(was);
  e.new_value = ValueText(value);
  if (was.IsEmpty()) e.detail = "the value before was not known";
  return e;
}

// An empty list writes nothing, so callers needn't check whether a change was audited at all.
void Conclude(AuditWriter& audit, const std::vector<Intent>& intents, const char* phase, const std::string& why) {
  for (const Intent& i : intents) audit.Outcome(i, phase, why);
}

// Commits the intent of every element that changes; when one cannot be committed, the ones before it are
// refused and the trail's failure goes to the caller, so that the change is never sent.
std::vector<Intent> IntendAll(AuditWriter& audit, const std::string& machine,
                              const std::vector<ElementChange>& changes) {
  std::vector<Intent> intents;
  for (const ElementChange& c : changes) {
    // Unchanged elements get no intent, so the result may be shorter than changes, or empty.
    if (SameValue(c.was, c.value)) continue;
    try {
      intents.push_back(audit.Intend(SetpointEntry(machine, c.index, c.was, c.value)));
    } catch (const Failure&) {
      Conclude(audit, intents, kAuditRefused, "not written: the intent of another gauge could not be recorded");
      throw;
    }
  }
  return intents;
}

}  // namespace

// The serial rises even when the value is the same, so a repeated value can be told from no new
// value; the first one gets 1.
void AuditedVariables::Remember(const std::string& name, const Value& value) {
  Known& k = known_[name];
  k.value = value;
  ++k.serial;
}

Value AuditedVariables::Read(const std::string& name) {
  // Settling comes before the read: a confirmed change remembered afterwards would replace the
  // fresher value.
  Settle();
  Value v = backend_.Read(name);
  Remember(name, v);
  return v;
}

void AuditedVariables::Write(const std::string& name, const Value& value, std::int16_t& status) {
  Settle();
  // Every gauge whose setpoint changes gets its intent committed before the HMI sees the array.
  std::vector<Intent> intents;
  // Other variables, and a value that is no array, go to the backend without an intent.
  if (const auto machine = names::SetpointArrayMachine(name); machine && value.IsArray()) {
    const auto before = known_.find(name);
    const Value old = before != known_.end() ? before->second.value : Value();
    std::vector<ElementChange> changes;
    const auto& elements = value.Elements();
    // Elements past the end of the remembered array get an empty old value: with 2 known and 4
    // written, indexes 2 and 3 are recorded as not known before.
    for (std::size_t i = 0; i < elements.size(); ++i)
      changes.push_back({i, old.IsArray() && i < old.Elements().size() ? old.Elements()[i] : Value(), elements[i]});
    intents = IntendAll(audit_, *machine, changes);
  }
  try {
    backend_.Write(name, value, status);
  } catch (const Failure& f) {
    // Remember is skipped on this path, so known_ keeps the value from before the failed write.
    Conclude(audit_, intents, OutcomeOf(f), f.description);
    throw;
  }
  // Taken: from here on nothing may fail the page's statement.
  Remember(name, value);
  Conclude(audit_, intents, kAuditDone, "");
}

// Returns a copy and doesn't settle, so a change confirmed since the last call isn't in it yet.
std::optional<AuditedVariables::Known> AuditedVariables::LastKnown(const std::string& name) const {
  const auto it = known_.find(name);
  if (it == known_.end()) return std::nullopt;
  return it->second;
}

WriteTicket AuditedVariables::ChangeElements(const std::string& name, const std::vector<ElementChange>& changes) {
  Settle();
  const auto machine = names::SetpointArrayMachine(name);
  // The old values come from the caller's changes here, not from known_.
  const std::vector<Intent> intents = machine ? IntendAll(audit_, *machine, changes) : std::vector<Intent>{};
  WriteTicket ticket = 0;
  try {
    ticket = backend_.ChangeElements(name, changes);
  } catch (const Failure& f) {
    Conclude(audit_, intents, OutcomeOf(f), "not sent: " + f.description);
    throw;
  }
  // Sent: from here on nothing may fail the page's statement.
  try {
    // known_ isn't updated yet; Settle does that once the backend reports the change as done.
    if (machine) open_[ticket] = Open{name, changes, intents};
    Settle();
  } catch (...) {
  }
  return ticket;
}

WriteOutcome AuditedVariables::Outcome(WriteTicket ticket) {
  Settle();
  return backend_.Outcome(ticket);
}

// A ticket that is waiting, then not confirmed on two polls, then done gets one "not confirmed"
// and one "done" outcome per intent.
void AuditedVariables::Settle() {
  using State = WriteOutcome::State;
  for (auto it = open_.begin(); it != open_.end();) {
    const WriteOutcome outcome = backend_.Outcome(it->first);
    if (outcome.state == State::Unknown) {
      // The backend can tell no more about this ticket, so it is dropped; if "not confirmed" is
      // already recorded, it isn't repeated.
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
      // Kept open because a confirmation may still come; the flag stops the next poll from
      // recording the same outcome again.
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
  const char* phase = kAuditDone;
  std::string detail;
  switch (outcome.state) {
    case State::Done:
      if (outcome.late) detail = "confirmed after it had been reported as not confirmed";
      break;
    case State::Conflict:
      phase = kAuditConflict;
      detail = "not written: ";
      // A conflict at index 1 that now holds 450 reads "gauge 2 had been changed to 450; ", with
      // the writer's name added when known.
      for (const ElementConflict& k : outcome.conflicts)
        detail += "gauge " + std::to_string(k.index + 1) + " had been changed to " + ValueText(k.now) +
                  (k.by.empty() ? "" : " by " + k.by) + "; ";
      detail += "nothing was changed";
      break;
    case State::Refused:
      phase = kAuditRefused;
      detail = "not written: " + outcome.why;
      break;
    case State::NotConfirmed:
    case State::Unknown:
      phase = kAuditNotConfirmed;
      detail = outcome.why;
      break;
    case State::Waiting: return;
  }
  Conclude(audit_, change.intents, phase, detail);
}

}  // namespace pressidor::audit
