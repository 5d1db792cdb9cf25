#pragma once
// The HMI variables held in memory: the panel's stand-in for the runtime's
// variable service. The component's thread reads and writes through the
// HmiVariables interface; a machine simulator or an MQTT bridge on other
// threads uses Get, Put and Update, all behind one reader-writer lock.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

#include "platform/element_changes.h"
#include "platform/hmi_variables.h"

namespace pressidor {

class MemoryVariables : public HmiVariables {
 public:
  MemoryVariables() = default;
  explicit MemoryVariables(std::map<std::string, Value> initial) : values_(std::move(initial)) {}
  MemoryVariables(const MemoryVariables&) = delete;
  MemoryVariables& operator=(const MemoryVariables&) = delete;

  // The value, an array whole; fails 3146 naming the variable when it is unknown.
  Value Read(const std::string& name) override;
  // Fails 3146 for an unknown name, 13 when an array variable is given a non-array or a scalar variable an
  // array, 9 when an array of another length replaces an array. Listeners hear of every taken write.
  void Write(const std::string& name, const Value& value, std::int16_t& status) override;
  // Decided at once under the lock, so two writers of one array never lose an element: the ticket is Done or
  // a Conflict already. Fails 3146 for an unknown name, 13 for no array, 9 for an index outside it.
  WriteTicket ChangeElements(const std::string& name, const std::vector<ElementChange>& changes) override;
  WriteOutcome Outcome(WriteTicket ticket) override;

  // --- For every thread. None of these fails.
  // Creates the variable or replaces its value, with none of Write's checks.
  void Define(const std::string& name, const Value& value);
  // Replaces or adds every variable of the map.
  void DefineAll(const std::map<std::string, Value>& values);
  std::optional<Value> Get(const std::string& name) const;
  bool Contains(const std::string& name) const;
  // Changes a variable in place under the lock; false when it is unknown. Listeners hear of the change.
  bool Update(const std::string& name, const std::function<void(Value&)>& change);
  std::map<std::string, Value> Snapshot() const;

  // Called after each taken Write or Update, outside the lock, on the writing thread.
  using Listener = std::function<void(const std::string& name, const Value& value)>;
  int AddListener(Listener listener);
  void RemoveListener(int id);

 private:
  void Notify(const std::string& name, const Value& value);

  mutable std::shared_mutex mutex_;
  std::map<std::string, Value> values_;
  KeptOutcomes outcomes_;  // under mutex_
  std::mutex listeners_mutex_;
  std::map<int, Listener> listeners_;
  int next_listener_ = 1;
};

}  // namespace pressidor
