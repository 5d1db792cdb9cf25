#pragma once
// Whether the operator may edit the gauge shown in a slot and, when not, why. The page decides its fields by it
// (EingabeDarstellen, Sollwert_MouseDown, WerteSchreiben), and the site tells the operator the same reason.

#include <cstdint>

#include "control/state.h"

namespace pressidor {

struct EditLock {
  enum class Reason {
    None,           // the operator may edit the gauge
    NoSlot,         // no slot 1 to 4
    NotLoaded,      // its preset did not come whole from the database: no access level of its own protects it
    LevelRequired,  // the operator's level lies below the gauge's own
  };
  Reason reason = Reason::NoSlot;
  std::int16_t level = 0;  // the gauge's own level, for LevelRequired
};

EditLock EditLockOf(const State& st, int slot) noexcept;

}  // namespace pressidor
