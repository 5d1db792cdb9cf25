#pragma once
// The panels' shared alarm messages within one process: a board that keeps each gauge's retained message and
// hands every message to every exchange on it, as a broker does for the alarm topics. For panels in one
// program and for tests.

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/alarm_exchange.h"

namespace pressidor {

class MemoryAlarmExchange;

class AlarmBoard {
 public:
  // Hands a message to every exchange on the board and keeps it as the gauge's retained one when the note
  // names a gauge (an empty payload deletes it); as a publisher does, or anything else that writes the topic.
  void Post(const AlarmNote& note);
  // The retained messages, by machine and gauge.
  std::map<std::pair<std::string, int>, std::string> Retained() const;

 private:
  friend class MemoryAlarmExchange;
  void Join(MemoryAlarmExchange* exchange);
  void Leave(MemoryAlarmExchange* exchange);

  mutable std::mutex m_;
  std::map<std::pair<std::string, int>, std::string> retained_;
  std::set<MemoryAlarmExchange*> exchanges_;
};

class MemoryAlarmExchange : public AlarmExchange {
 public:
  // Joins the board, which hands over its retained messages first; the board must outlive the exchange.
  MemoryAlarmExchange(AlarmBoard& board, std::string publisher);
  ~MemoryAlarmExchange() override;
  MemoryAlarmExchange(const MemoryAlarmExchange&) = delete;
  MemoryAlarmExchange& operator=(const MemoryAlarmExchange&) = delete;

  // Fails 3146 while disconnected.
  void Publish(const std::string& machine, int gauge, const std::string& payload) override;
  AlarmInbox Take() override;
  std::string Publisher() override { return publisher_; }

  // Away from the board and back, as a broker connection that drops and comes again: nothing comes meanwhile,
  // and on coming back the retained messages come first.
  void SetConnected(bool connected);
  // Every payload this exchange published, in order, with its machine and gauge.
  std::vector<AlarmNote> Published() const;

 private:
  friend class AlarmBoard;
  void Deliver(const AlarmNote& note);

  AlarmBoard& board_;
  const std::string publisher_;
  mutable std::mutex m_;
  std::vector<AlarmNote> inbox_, published_;
  bool connected_ = true;
};

// The topic a note on the board names, for reports: "alarm/MACHINE/GAUGE".
std::string BoardTopic(const std::string& machine, int gauge);

}  // namespace pressidor
