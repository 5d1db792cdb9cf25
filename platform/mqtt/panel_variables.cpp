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

}  // namespace pressidor::mqtt
