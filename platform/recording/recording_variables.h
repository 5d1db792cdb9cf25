#pragma once
// HMI variables held in a plain map, or forwarded to another service (the
// memory service in the scenario runner); every access is logged.

#include <map>
#include <string>

#include "platform/element_changes.h"
#include "platform/hmi_variables.h"
#include "platform/recording/recorder.h"

namespace pressidor {

class RecordingVariables : public HmiVariables {
 public:
  explicit RecordingVariables(Recorder& recorder) : recorder_(recorder) {}

  // Read fails 3146 naming the variable when it is unknown; injected: "read:NAME" (440).
  Value Read(const std::string& name) override;
  // Write fails 3146 for an unknown name; injected: "write:NAME" (440).
  void Write(const std::string& name, const Value& value, std::int16_t& status) override;
  // Logged and injected as a write ("write:NAME"); the own map decides at once, as the in-process store does.
  WriteTicket ChangeElements(const std::string& name, const std::vector<ElementChange>& changes) override;
  // Neither logged nor injected: it never fails.
  WriteOutcome Outcome(WriteTicket ticket) override;

  // Test set-up and inspection of the own map; neither is logged nor fails.
  void Set(const std::string& name, const Value& value) { values_[name] = value; }
  void Remove(const std::string& name) { values_.erase(name); }
  const std::map<std::string, Value>& Values() const { return values_; }
  // Forwards every Read and Write to the given service instead of the own map; nullptr goes back to the map.
  void SetBackend(HmiVariables* backend) { backend_ = backend; }
  // From now on the own map answers changes of elements later, as an array's owner on a broker does: Waiting
  // until ExpireHeld makes them NotConfirmed, and either until AnswerHeld decides them, in the order they came.
  void HoldChanges(bool hold) { hold_ = hold; }
  void ExpireHeld();
  void AnswerHeld();

 private:
  Recorder& recorder_;
  std::map<std::string, Value> values_;
  struct Held {
    WriteTicket ticket;
    std::string name;
    std::vector<ElementChange> changes;
  };
  // Decides a change on the own map; Unknown fails as a Failure.
  WriteOutcome Decide(const std::string& name, const std::vector<ElementChange>& changes);

  KeptOutcomes outcomes_;
  bool hold_ = false;
  std::vector<Held> held_;
  HmiVariables* backend_ = nullptr;
};

}  // namespace pressidor
