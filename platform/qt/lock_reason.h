#pragma once
// Why the operator may not edit the gauge in a slot, in words: the page's own reason (control/edit_lock.h).

#include <optional>
#include <string>

#include "control/edit_lock.h"
#include "platform/qt/text_catalogue.h"

namespace pressidor::qt {

// "No preset for this gauge" when the gauge's preset was not loaded whole, "Access level N required" when
// the operator's level lies below the gauge's; nullopt when neither holds (the field is free, or locked only
// while a dialog is open) or the slot is no slot 1 to 4.
std::optional<std::string> LockReason(const State& state, int slot, const TextCatalogue& texts);

}  // namespace pressidor::qt
