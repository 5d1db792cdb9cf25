#pragma once
// The instance state of one page.

#include <array>
#include <cstdint>
#include <string>

#include "platform/children.h"
#include "storage/preset_def.h"

namespace pressidor {

inline constexpr int kGauges = 8;
inline constexpr int kSlots = 4;
inline constexpr int kFooterKeys = 11;
// Keys 1 to 10 take their picture and function from the INI file; key 11 is the exit key.
inline constexpr int kIniFooterKeys = 10;
inline constexpr int kFrameLines = 3;
// Access levels run from 0 to this one, which alone may edit bounds and access levels.
inline constexpr std::int16_t kHighestAccessLevel = 5;

struct FooterKey {
  std::string Picture;  // project picture name shown on the key
  bool InUse = false;   // the key has a function on this machine
};

// Instance state, in its classic order.
struct State {
  std::array<PresetDef, kGauges> GaugeDefs{};
  std::array<FooterKey, kIniFooterKeys> FooterKeys{};
  bool ValuesChanged = false;
  bool ServiceMode = false;
  bool ConfirmPending = false;
  std::int16_t CurrentMachine = 0;
  std::string MachineName;
  std::int16_t EditSlot = 0;
  std::array<Colour, kFooterKeys> KeyColours{};
  std::uint8_t PageOffset = 0;
  std::int16_t PasswordLevel = 0;
  bool EntryPermitted = false;
  std::string ComponentName;
  std::array<bool, kGauges> NegativeRange{};
  std::array<std::int16_t, kGauges> SlotLimits{};
  // What WerteLesen or the last successful WerteSchreiben put into each setpoint field (slots 1 to 4): a field
  // whose value differs from it was changed on this page.
  std::array<Value, kSlots> ShownSetpoints{};
};

}  // namespace pressidor
