#pragma once
// The rule every holder of an array applies to ChangeElements (hmi_variables.h): the in-process store under
// its lock, the recording map, and the gateway that owns an array on a broker.

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "platform/hmi_variables.h"

namespace pressidor {

// Whether two values are the same for a writer: numbers as numbers (450 is 450.0), everything else exactly.
bool SameValue(const Value& a, const Value& b);

// Applies the changes to the array whole or not at all. Each element must still hold its `was`, or hold its
// `value` already; `by` names who set each element (as long as the array, or empty when nobody keeps track).
// Returns the conflicts, empty when the array was changed. Throws a Failure naming the variable for a value
// that is no array (13) and an index outside it (9); the array is then unchanged.
std::vector<ElementConflict> ApplyElementChanges(const std::string& name, Value& array,
                                                 const std::vector<ElementChange>& changes,
                                                 const std::vector<std::string>& by = {});

// Whether the array holds every value the changes ask for.
bool HoldsChanges(const Value& array, const std::vector<ElementChange>& changes);

// The outcomes of a holder's tickets: each is kept for ten minutes at least, and beyond the last few only for
// that long, so that a writer asks in time however many others write meanwhile; older ones count as unknown.
class KeptOutcomes {
 public:
  using Clock = std::chrono::steady_clock;

  WriteTicket Add(WriteOutcome outcome, Clock::time_point now = Clock::now());
  // A later answer to a ticket Add gave; nothing when it is no longer kept.
  void Replace(WriteTicket ticket, WriteOutcome outcome);
  WriteOutcome Find(WriteTicket ticket) const;

  static constexpr std::size_t kKept = 64;
  static constexpr std::chrono::minutes kKeptFor{10};

 private:
  struct Kept {
    WriteTicket ticket;
    Clock::time_point added;
    WriteOutcome outcome;
  };
  WriteTicket next_ = 1;
  std::deque<Kept> kept_;  // oldest first
};

// The outcome of a ticket nobody knows.
WriteOutcome UnknownTicket(WriteTicket ticket);

}  // namespace pressidor
