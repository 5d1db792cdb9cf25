/*
 * Passes alarm notes between exchanges in one process. Publish records a note and posts it on the
 * board, which updates the retained payload and delivers the note to the inbox of each joined
 * exchange, the sender's included. Take then empties that inbox. The board and each exchange have
 * a mutex of their own, and neither is held while the other's is taken.
 */
#include "platform/memory/memory_alarm_exchange.h"

#include "platform/failure.h"

namespace pressidor {

std::string BoardTopic(const std::string& machine, int gauge) {
  return "alarm/" + machine + "/" + std::to_string(gauge);
}

void AlarmBoard::Post(const AlarmNote& note) {
  std::set<MemoryAlarmExchange*> to;
  {
    std::lock_guard<std::mutex> lock(m_);
    // A note without a machine, or with gauge 0, is delivered but not retained.
    if (note.machine && note.gauge != 0) {
      const auto key = std::make_pair(*note.machine, note.gauge);
      if (note.payload.empty())
        retained_.erase(key);
      else
        retained_[key] = note.payload;
    }
    to = exchanges_;
  }
  for (MemoryAlarmExchange* e : to) e->Deliver(note);
}

std::map<std::pair<std::string, int>, std::string> AlarmBoard::Retained() const {
  std::lock_guard<std::mutex> lock(m_);
  return retained_;
}

void AlarmBoard::Join(MemoryAlarmExchange* exchange) {
  std::map<std::pair<std::string, int>, std::string> retained;
  {
    std::lock_guard<std::mutex> lock(m_);
    exchanges_.insert(exchange);
    retained = retained_;
  }
  // A newcomer gets one note for each gauge with a retained payload, built anew from the key:
  // machine M1 and gauge 3 give the topic alarm/M1/3.
  for (const auto& [key, payload] : retained)
    exchange->Deliver({BoardTopic(key.first, key.second), key.first, key.second, payload});
}

void AlarmBoard::Leave(MemoryAlarmExchange* exchange) {
  std::lock_guard<std::mutex> lock(m_);
  exchanges_.erase(exchange);
}

MemoryAlarmExchange::MemoryAlarmExchange(AlarmBoard& board, std::string publisher)
    : board_(board), publisher_(std::move(publisher)) {
  board_.Join(this);
}

MemoryAlarmExchange::~MemoryAlarmExchange() { board_.Leave(this); }

void MemoryAlarmExchange::Publish(const std::string& machine, int gauge, const std::string& payload) {
  AlarmNote note{BoardTopic(machine, gauge), machine, gauge, payload};
  {
    std::lock_guard<std::mutex> lock(m_);
    if (!connected_) Fail(ErrorNumber::NotAvailable, "the alarm board is not connected", "AlarmExchange");
    published_.push_back(note);
  }
  // m_ must be free by now, because Post delivers to this exchange too and Deliver locks m_ again.
  board_.Post(note);
}

AlarmInbox MemoryAlarmExchange::Take() {
  std::lock_guard<std::mutex> lock(m_);
  AlarmInbox inbox;
  inbox.notes.swap(inbox_);
  inbox.synced = connected_;
  return inbox;
}

void MemoryAlarmExchange::SetConnected(bool connected) {
  {
    std::lock_guard<std::mutex> lock(m_);
    // Joining again while connected would deliver the retained notes twice.
    if (connected == connected_) return;
    connected_ = connected;
  }
  if (connected)
    board_.Join(this);
  else
    board_.Leave(this);
}

std::vector<AlarmNote> MemoryAlarmExchange::Published() const {
  std::lock_guard<std::mutex> lock(m_);
  return published_;
}

void MemoryAlarmExchange::Deliver(const AlarmNote& note) {
  std::lock_guard<std::mutex> lock(m_);
  inbox_.push_back(note);
}

}  // namespace pressidor
