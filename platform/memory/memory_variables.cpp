/*
 * Keeps named values in a map behind a reader-writer lock and tells listeners of changes. Each
 * changing method alters the map under the exclusive lock, releases it and then calls Notify with
 * a value of its own. Listeners therefore run on the changing thread and may read or write
 * variables themselves. The listeners have a separate mutex, which is also free while they are
 * called.
 */
#include "platform/memory/memory_variables.h"

namespace pressidor {

namespace {

constexpr const char* kSource = "HmiVariables";

[[noreturn]] void Unknown(const std::string& name) {
  Fail(ErrorNumber::NotAvailable, "Unknown HMI variable '" + name + "'", kSource);
}

// An array variable keeps its shape: the component writes its arrays whole, and a scalar or a shorter
// array in their place would corrupt every reader's view of the machine.
void CheckShape(const std::string& name, const Value& current, const Value& next) {
  if (current.IsArray() != next.IsArray())
    Fail(ErrorNumber::TypeMismatch,
         "Type mismatch (HMI variable '" + name + "' is " + (current.IsArray() ? "an array" : "no array") + ")",
         kSource);
  if (current.IsArray() && current.Elements().size() != next.Elements().size())
    Fail(ErrorNumber::SubscriptOutOfRange,
         "Subscript out of range (HMI variable '" + name + "' has " + std::to_string(current.Elements().size()) +
             " elements, not " + std::to_string(next.Elements().size()) + ")",
         kSource);
}

}  // namespace

Value MemoryVariables::Read(const std::string& name) {
  std::shared_lock lock(mutex_);
  const auto it = values_.find(name);
  if (it == values_.end()) Unknown(name);
  // The copy is made while the lock is still held, so a writer cannot change the value halfway
  // through it.
  return it->second;
}

void MemoryVariables::Write(const std::string& name, const Value& value, std::int16_t&) {
  {
    std::unique_lock lock(mutex_);
    const auto it = values_.find(name);
    if (it == values_.end()) Unknown(name);
    // The check and the assignment share one lock, so the shape cannot change between them; a
    // failed check leaves the old value.
    CheckShape(name, it->second, value);
    it->second = value;
  }
  Notify(name, value);
}

WriteTicket MemoryVariables::ChangeElements(const std::string& name, const std::vector<ElementChange>& changes) {
  WriteOutcome outcome;
  WriteTicket ticket;
  {
    std::unique_lock lock(mutex_);
    const auto it = values_.find(name);
    if (it == values_.end()) Unknown(name);
    // Comparing and changing happen under one exclusive lock, so no other write falls between
    // them.
    outcome.conflicts = ApplyElementChanges(name, it->second, changes);
    outcome.state = outcome.conflicts.empty() ? WriteOutcome::State::Done : WriteOutcome::State::Conflict;
    if (outcome.conflicts.empty()) outcome.stands = it->second;
    // The outcome is stored before the lock is released, so Outcome finds the ticket as soon as
    // the caller has it.
    ticket = outcomes_.Add(outcome);
  }
  if (outcome.state == WriteOutcome::State::Done) Notify(name, outcome.stands);
  return ticket;
}

WriteOutcome MemoryVariables::Outcome(WriteTicket ticket) {
  std::shared_lock lock(mutex_);
  return outcomes_.Find(ticket);
}

void MemoryVariables::Define(const std::string& name, const Value& value) {
  {
    std::unique_lock lock(mutex_);
    values_[name] = value;
  }
  Notify(name, value);
}

void MemoryVariables::DefineAll(const std::map<std::string, Value>& values) {
  {
    std::unique_lock lock(mutex_);
    // One lock for the whole map: a Snapshot holds all of the new values or none of them.
    for (const auto& [name, value] : values) values_[name] = value;
  }
  for (const auto& [name, value] : values) Notify(name, value);
}

std::optional<Value> MemoryVariables::Get(const std::string& name) const {
  std::shared_lock lock(mutex_);
  const auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool MemoryVariables::Contains(const std::string& name) const {
  std::shared_lock lock(mutex_);
  return values_.count(name) != 0;
}

bool MemoryVariables::Update(const std::string& name, const std::function<void(Value&)>& change) {
  Value changed;
  {
    std::unique_lock lock(mutex_);
    const auto it = values_.find(name);
    if (it == values_.end()) return false;
    // The function runs under the exclusive lock, so it must not call this object's methods that
    // lock mutex_, which would block for good.
    change(it->second);
    changed = it->second;
  }
  Notify(name, changed);
  return true;
}

std::map<std::string, Value> MemoryVariables::Snapshot() const {
  std::shared_lock lock(mutex_);
  return values_;
}

int MemoryVariables::AddListener(Listener listener) {
  std::lock_guard lock(listeners_mutex_);
  const int id = next_listener_++;
  listeners_[id] = std::move(listener);
  return id;
}

void MemoryVariables::RemoveListener(int id) {
  std::lock_guard lock(listeners_mutex_);
  listeners_.erase(id);
}

void MemoryVariables::Notify(const std::string& name, const Value& value) {
  std::map<int, Listener> listeners;
  {
    std::lock_guard lock(listeners_mutex_);
    if (listeners_.empty()) return;
    // Working on a copy lets a listener add or remove listeners without blocking. A listener
    // removed meanwhile may still get this one call.
    listeners = listeners_;
  }
  for (const auto& [id, listener] : listeners) listener(name, value);
}

}  // namespace pressidor
