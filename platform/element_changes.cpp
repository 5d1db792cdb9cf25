/*
 * Applies a writer's changes to single elements of a shared array on the condition that nobody
 * else changed them since, and remembers how such writes ended. ApplyElementChanges and
 * HoldsChanges both compare through SameValue, so a write and a later check of it agree on what
 * counts as equal. KeptOutcomes gives out ascending tickets under which an outcome can be replaced
 * and looked up. Nothing here takes a lock, so a holder used by several threads must bring its
 * own.
 */
#include "platform/element_changes.h"

#include <algorithm>

namespace pressidor {

namespace {

constexpr const char* kSource = "HmiVariables";

}  // namespace

bool SameValue(const Value& a, const Value& b) {
  if (a.IsNumeric() && b.IsNumeric()) return a.RawNumber() == b.RawNumber();
  return a == b;
}

std::vector<ElementConflict> ApplyElementChanges(const std::string& name, Value& array,
                                                 const std::vector<ElementChange>& changes,
                                                 const std::vector<std::string>& by) {
  if (!array.IsArray()) Fail(ErrorNumber::TypeMismatch, "HMI variable '" + name + "' is no array", kSource);
  // A reference, not a copy: the first loop only reads through it, so a Failure or a conflict met
  // halfway leaves the array untouched.
  const std::vector<Value>& elements = array.Elements();
  std::vector<ElementConflict> conflicts;
  std::vector<bool> seen(elements.size());
  for (const ElementChange& c : changes) {
    if (c.index < elements.size() && seen[c.index])
      Fail(ErrorNumber::InvalidProcedureCall,
           "Element " + std::to_string(c.index) + " of HMI variable '" + name + "' asked for twice", kSource);
    if (c.index >= elements.size())
      Fail(ErrorNumber::SubscriptOutOfRange,
           "Subscript out of range (HMI variable '" + name + "' has " + std::to_string(elements.size()) +
               " elements, element " + std::to_string(c.index) + " asked for)",
           kSource);
    seen[c.index] = true;
    const Value& now = elements[c.index];
    // With was 450 and value 500, an element now at 500 passes, so repeating a write that already
    // took effect is no conflict; one at 470 is reported with its present value.
    if (!SameValue(now, c.was) && !SameValue(now, c.value))
      conflicts.push_back({c.index, now, c.index < by.size() ? by[c.index] : std::string()});
  }
  if (!conflicts.empty()) return conflicts;
  for (const ElementChange& c : changes) array.At(static_cast<std::int64_t>(c.index)) = c.value;
  return conflicts;
}

bool HoldsChanges(const Value& array, const std::vector<ElementChange>& changes) {
  if (!array.IsArray()) return false;
  const std::vector<Value>& elements = array.Elements();
  return std::all_of(changes.begin(), changes.end(), [&](const ElementChange& c) {
    return c.index < elements.size() && SameValue(elements[c.index], c.value);
  });
}

// An outcome is dropped only when 64 or more are kept and the oldest is past ten minutes: 200
// writes within one minute all stay.
WriteTicket KeptOutcomes::Add(WriteOutcome outcome, Clock::time_point now) {
  while (kept_.size() >= kKept && now - kept_.front().added > kKeptFor) kept_.pop_front();
  const WriteTicket ticket = next_++;
  kept_.push_back({ticket, now, std::move(outcome)});
  return ticket;
}

namespace {

// Tickets count up, so the kept ones are in order.
template <class Kept>
auto FindKept(Kept& kept, WriteTicket ticket) {
  // Outcomes leave only from the front, so the tickets stay sorted and a dropped one is simply not
  // found.
  const auto it =
      std::lower_bound(kept.begin(), kept.end(), ticket, [](const auto& k, WriteTicket t) { return k.ticket < t; });
  return it != kept.end() && it->ticket == ticket ? it : kept.end();
}

}  // namespace

void KeptOutcomes::Replace(WriteTicket ticket, WriteOutcome outcome) {
  if (const auto it = FindKept(kept_, ticket); it != kept_.end()) it->outcome = std::move(outcome);
}

WriteOutcome KeptOutcomes::Find(WriteTicket ticket) const {
  const auto it = FindKept(kept_, ticket);
  return it != kept_.end() ? it->outcome : UnknownTicket(ticket);
}

WriteOutcome UnknownTicket(WriteTicket ticket) {
  WriteOutcome o;
  o.state = WriteOutcome::State::Unknown;
  o.why = "write " + std::to_string(ticket) + " is not known (any more)";
  return o;
}

WriteTicket HmiVariables::ChangeElements(const std::string&, const std::vector<ElementChange>&) {
  Fail(ErrorNumber::ObjectDoesntSupportProperty, "This variable service cannot change elements of a variable", kSource);
}

WriteOutcome HmiVariables::Outcome(WriteTicket ticket) { return UnknownTicket(ticket); }

}  // namespace pressidor
