#include "platform/mqtt/panel_variables.h"

namespace pressidor::mqtt {

bool IsPanelLocal(const std::string& name) { return name.rfind("Ch-1.", 0) == 0; }

Value PanelVariables::Read(const std::string& name) { return Local(name) ? local_.Read(name) : shared_->Read(name); }

void PanelVariables::Write(const std::string& name, const Value& value, std::int16_t& status) {
  if (Local(name))
    local_.Write(name, value, status);
  else
    shared_->Write(name, value, status);
}

namespace {

// The local side's tickets carry this bit, so that each side is asked only about its own.
constexpr WriteTicket kLocalTicket = WriteTicket{1} << 63;

}  // namespace

WriteTicket PanelVariables::ChangeElements(const std::string& name, const std::vector<ElementChange>& changes) {
  if (Local(name)) return local_.ChangeElements(name, changes) | kLocalTicket;
  return shared_->ChangeElements(name, changes) & ~kLocalTicket;
}

WriteOutcome PanelVariables::Outcome(WriteTicket ticket) {
  if (ticket & kLocalTicket) return local_.Outcome(ticket & ~kLocalTicket);
  return shared_->Outcome(ticket);
}

}  // namespace pressidor::mqtt
