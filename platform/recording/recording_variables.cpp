/*
 * Runs variable reads, writes and element changes against the own map or a backend, with an
 * injection check before and a log entry after. A change of elements returns a ticket: its outcome
 * is decided at once or, while changes are held, waits in held_. ExpireHeld and AnswerHeld then
 * replace the outcome under the same ticket, so a caller can keep asking with the one it got.
 */
#include "platform/recording/recording_variables.h"

#include <utility>

namespace pressidor {

namespace {
constexpr const char* kObject = "HmiVariables";
constexpr auto kAutomation = static_cast<std::int32_t>(ErrorNumber::AutomationError);

// Never returns, so the lookups can use their iterator right after calling it.
[[noreturn]] void Unknown(const std::string& name) {
  Fail(ErrorNumber::NotAvailable, "Unknown HMI variable '" + name + "'", kObject);
}
}  // namespace

Value RecordingVariables::Read(const std::string& name) {
  const AccessSite site{kObject, name, 0, Direction::Get, {}};
  recorder_.Check(site, kAutomation);
  Value v;
  try {
    if (backend_) {
      v = backend_->Read(name);
    } else {
      const auto it = values_.find(name);
      // Thrown inside the try, so reading an unknown name is logged as a failure too.
      if (it == values_.end()) Unknown(name);
      v = it->second;
    }
  } catch (...) {
    recorder_.LogFailureAndRethrow(site);
  }
  recorder_.Log({kObject, name, 0, Direction::Get, v, {}, false});
  return v;
}

void RecordingVariables::Write(const std::string& name, const Value& value, std::int16_t& status) {
  const AccessSite site{kObject, name, 0, Direction::Put, {}};
  recorder_.Check(site, kAutomation, value);
  try {
    if (backend_) {
      backend_->Write(name, value, status);
    } else {
      const auto it = values_.find(name);
      // A write does not create variables; new names enter the own map through Set.
      if (it == values_.end()) Unknown(name);
      it->second = value;
    }
  } catch (...) {
    recorder_.LogFailureAndRethrow(site, value);
  }
  recorder_.Log({kObject, name, 0, Direction::Put, value, {}, false});
}

WriteTicket RecordingVariables::ChangeElements(const std::string& name, const std::vector<ElementChange>& changes) {
  const AccessSite site{kObject, name, 0, Direction::Put, {}};
  recorder_.Check(site, kAutomation);
  WriteTicket ticket = 0;
  // Filled only when the own map applies a change at once without conflict. For a held, forwarded
  // or conflicting change the log entry carries no value.
  Value written;
  try {
    if (backend_) {
      ticket = backend_->ChangeElements(name, changes);
    } else if (hold_) {
      const auto it = values_.find(name);
      if (it == values_.end()) Unknown(name);
      // What cannot be sent fails now, as it would on a broker.
      Value trial = it->second;
      // Works on a copy, so the map keeps its value until AnswerHeld. Conflicts found here are
      // ignored, because the value present at that later time decides.
      ApplyElementChanges(name, trial, changes);
      ticket = outcomes_.Add({});
      held_.push_back({ticket, name, changes});
    } else {
      WriteOutcome outcome = Decide(name, changes);
      // Copied before outcome is moved into outcomes_.
      written = outcome.stands;
      ticket = outcomes_.Add(std::move(outcome));
    }
  } catch (...) {
    recorder_.LogFailureAndRethrow(site);
  }
  recorder_.Log({kObject, name, 0, Direction::Put, written, {}, false});
  return ticket;
}

WriteOutcome RecordingVariables::Decide(const std::string& name, const std::vector<ElementChange>& changes) {
  const auto it = values_.find(name);
  if (it == values_.end()) Unknown(name);
  WriteOutcome outcome;
  outcome.conflicts = ApplyElementChanges(name, it->second, changes);
  outcome.state = outcome.conflicts.empty() ? WriteOutcome::State::Done : WriteOutcome::State::Conflict;
  if (outcome.conflicts.empty()) outcome.stands = it->second;
  return outcome;
}

// The changes stay in held_, so AnswerHeld can still decide them after they expired.
void RecordingVariables::ExpireHeld() {
  for (const Held& h : held_) {
    WriteOutcome o;
    o.state = WriteOutcome::State::NotConfirmed;
    o.why = "no confirmation in time";
    outcomes_.Replace(h.ticket, o);
  }
}

void RecordingVariables::AnswerHeld() {
  // Empties held_ before the loop, so a second AnswerHeld does not apply the same changes again.
  for (const Held& h : std::exchange(held_, {})) {
    // Must be read before Replace below overwrites the expired state.
    const bool late = outcomes_.Find(h.ticket).state == WriteOutcome::State::NotConfirmed;
    WriteOutcome o;
    try {
      o = Decide(h.name, h.changes);
    } catch (const Failure& f) {
      // A variable removed while its change was held ends up here: that change is refused and the
      // loop goes on with the next.
      o.state = WriteOutcome::State::Refused;
      o.why = f.description;
    }
    o.late = late;
    outcomes_.Replace(h.ticket, std::move(o));
  }
}

WriteOutcome RecordingVariables::Outcome(WriteTicket ticket) {
  // A ticket means something only to the store that issued it, so the backend must stay the same
  // between ChangeElements and Outcome.
  return backend_ ? backend_->Outcome(ticket) : outcomes_.Find(ticket);
}

}  // namespace pressidor
