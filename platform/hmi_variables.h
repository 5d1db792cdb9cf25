#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/value.h"

namespace pressidor {

// One element a writer changes: its index (0 for gauge 1), the value the writer saw there when it began, and
// the value it wants.
struct ElementChange {
  std::size_t index = 0;
  Value was;
  Value value;
};

// Names one ChangeElements call for Outcome; 0 is none.
using WriteTicket = std::uint64_t;

// An element that no longer held what the writer saw.
struct ElementConflict {
  std::size_t index = 0;
  Value now;       // what stands there now
  std::string by;  // who set it, as the service names writers; empty when it cannot tell
};

// What became of a ChangeElements call.
struct WriteOutcome {
  enum class State {
    Waiting,       // sent, not confirmed yet
    Done,          // every value asked for stands where the variable is read
    Conflict,      // an element no longer held `was`: nothing was changed
    NotConfirmed,  // no confirmation in the service's time; still watched, it may turn Done or Conflict later
    Refused,       // the service or the variable's owner refused it (`why`): nothing was changed
    Unknown,       // a ticket the service never gave or no longer watches: what became of it cannot be told
  };
  State state = State::Waiting;
  Value stands;                            // Done: the variable as it was confirmed
  bool late = false;                       // Done or Conflict after NotConfirmed had been given
  std::vector<ElementConflict> conflicts;  // Conflict
  std::string why;                         // Refused, NotConfirmed: for a report
};

// The HMI runtime's variables, read and written by name.
class HmiVariables {
 public:
  virtual ~HmiVariables() = default;
  // The variable's current value, an array variable whole; throws a Failure for an unknown name or an unreachable
  // runtime.
  virtual Value Read(const std::string& name) = 0;
  // Gives the variable the value, an array whole; throws a Failure when the write is not taken. Callers pass status 0
  // and never read it.
  virtual void Write(const std::string& name, const Value& value, std::int16_t& status) = 0;

  // Asks for elements of an array variable to change, all or none, each only where it still holds `was` (or
  // `value` already), so that no other writer's element is lost; returns at once, before it is confirmed.
  // Throws a Failure when it cannot be sent (unknown name, no array, an index outside it, not connected); a
  // service that cannot change elements fails 438.
  virtual WriteTicket ChangeElements(const std::string& name, const std::vector<ElementChange>& changes);
  // What became of a change so far; never blocks and never fails.
  virtual WriteOutcome Outcome(WriteTicket ticket);
};

}  // namespace pressidor
