#include "platform/recording/recording_variables.h"

namespace pressidor {

namespace {
constexpr const char* kObject = "HmiVariables";
constexpr auto kAutomation = static_cast<std::int32_t>(ErrorNumber::AutomationError);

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
  Value written;
  try {
    if (backend_) {
      ticket = backend_->ChangeElements(name, changes);
    } else {
      const auto it = values_.find(name);
      if (it == values_.end()) Unknown(name);
      WriteOutcome outcome;
      outcome.conflicts = ApplyElementChanges(name, it->second, changes);
      outcome.state = outcome.conflicts.empty() ? WriteOutcome::State::Done : WriteOutcome::State::Conflict;
      if (outcome.conflicts.empty()) outcome.stands = written = it->second;
      ticket = outcomes_.Add(std::move(outcome));
    }
  } catch (...) {
    recorder_.LogFailureAndRethrow(site);
  }
  recorder_.Log({kObject, name, 0, Direction::Put, written, {}, false});
  return ticket;
}

WriteOutcome RecordingVariables::Outcome(WriteTicket ticket) {
  return backend_ ? backend_->Outcome(ticket) : outcomes_.Find(ticket);
}

}  // namespace pressidor
