#pragma once
// The instance state of one page.

#include <array>
#include <cstdint>
#include <string>

#include "platform/children.h"
#include "platform/hmi_variables.h"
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

// What became of the page's last setpoint change, as far as the page knows (WerteSchreiben and its follow-up).
enum class WriteState : std::uint8_t {
  None,          // nothing sent since the page was loaded or the edit discarded
  Sending,       // sent, its confirmation awaited: keys 10 and 11 and the fields wait for it
  Done,          // confirmed where the page reads the setpoints
  Conflict,      // another writer had changed a gauge of it: nothing was written, the edit is pending
  NotConfirmed,  // no confirmation in time: the edit is pending, the change is still watched
  ArrivedLate,   // confirmed after it had been reported as not confirmed
  Refused,       // the variables refused it: nothing was written, the edit is pending
};

// The setpoint change sent last, per slot of the page it was sent from.
struct SetpointWrite {
  WriteTicket Ticket = 0;  // still watched; 0 when none is
  WriteState Outcome = WriteState::None;
  std::string Machine;  // the page it was sent from
  std::uint8_t PageOffset = 0;
  bool Signal = false;                      // key 10 sent it: the change signal follows its confirmation
  int TicksWaited = 0;                      // timer ticks while Sending
  std::array<Value, kSlots> Sent{};         // the value sent for each slot; Empty for a slot not in it
  std::array<Value, kSlots> ConflictNow{};  // Conflict: what stands for each slot that conflicted; Empty for the others
  std::array<std::string, kSlots> ConflictBy{};  // and who set it, as the variables name writers (may be empty)
};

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
  // While an edit is pending: the setpoint someone else gave a slot's gauge since the page showed it; Empty for a
  // slot whose gauge still holds what the page showed.
  std::array<Value, kSlots> ChangedElsewhere{};
  SetpointWrite Write;
};

}  // namespace pressidor
