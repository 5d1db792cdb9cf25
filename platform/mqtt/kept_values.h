#pragma once
// The values of the variables a service reads, and how far each one's subscription has got.
//
// A variable is wanted from its first read on and is then subscribed on every connection, never the whole
// prefix: a panel pays for the variables its page reads, not for the plant. Subscriptions go out in chunks,
// each followed by a marker the service sends to itself; the broker answers one connection's packets in
// order, so when a chunk's marker comes back every retained value of its variables has arrived, and a
// variable of it without one has none. Chunks stay small, so that their retained values fit the broker's
// queue for one client whatever the plant holds.
//
// Not thread-safe: the service keeps it behind its lock.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/value.h"

namespace pressidor::mqtt {

class KeptValues {
 public:
  using Clock = std::chrono::steady_clock;

  // A message as it came, decoded.
  struct Message {
    bool deleted = false;     // an empty retained message: the variable is gone
    bool unreadable = false;  // not a payload of ours
    std::string why;          // with unreadable: what is wrong, for the log and the read's failure
    Value value;
    std::int64_t timestamp_ms = 0;  // the sender's, 0 when it gave none
    std::string source;             // the client whose heartbeat vouches for it; empty for a parameter
    Clock::time_point as_of;        // when it was current, on this clock (the service sets it)
  };
  // Never fails: an oversized or malformed payload is an unreadable message.
  static Message Decode(const char* bytes, std::size_t length);

  enum class State {
    Waiting,     // the subscription has not been answered on this connection
    Kept,        // `value` holds the last value heard or written
    Missing,     // answered: the broker holds no value
    Unreadable,  // the last message could not be read (`why`)
    Refused,     // the broker refused the subscription (`reason`, an MQTT reason code)
  };
  struct Lookup {
    State state = State::Waiting;
    Value value;
    std::string why;
    int reason = 0;
    std::string source;  // Kept: the message's source
    Clock::time_point as_of;
  };

  // Wants the name from now on; true when it is new, so that its subscription is still to go out.
  bool Want(const std::string& name);
  // Wants the name on this connection only, to check what the broker holds; a later Want makes it wanted for
  // good. Restart forgets it.
  void WantOnce(const std::string& name);
  // The check WantOnce asked for is done: the name is forgotten, unless a Want made it wanted for good.
  void DoneOnce(const std::string& name);
  bool Wanted(const std::string& name) const;
  // Waiting for a name that is not wanted.
  Lookup Find(const std::string& name) const;

  // The next names to subscribe (at most `max`, in the order they were wanted), which from now on belong
  // to the chunk that ends with `marker`. Markers count up from 1 on each connection.
  std::vector<std::string> TakeChunk(std::size_t max, std::uint64_t marker);
  bool HasUnsent() const { return !unsent_.empty(); }
  // The marker came back: its chunk and every one before it are answered.
  void MarkerReturned(std::uint64_t marker);
  std::uint64_t Answered() const { return answered_; }
  // The broker refused the subscription of a name of a chunk; it stays refused until the next Restart.
  void Refuse(const std::string& name, int reason);

  // A message on a name's topic; false when the name is not wanted, and nothing is kept.
  bool Take(const std::string& name, Message message);
  // A value this service wrote and the broker acknowledged when Changes() was `as_of`: kept when the name
  // is wanted and no message of it came after that, with the source its message named.
  void KeepWritten(const std::string& name, const Value& value, std::uint64_t as_of, const std::string& source = "");
  // Counts every message taken, for KeepWritten.
  std::uint64_t Changes() const { return changes_; }

  // A new connection: every value is forgotten (what was deleted meanwhile must not linger) and every
  // wanted name is to be subscribed again, in the order they were wanted.
  void Restart();
  // Every name wanted at the last Restart has been answered since.
  bool Refilled() const { return refill_marker_ != 0 && answered_ >= refill_marker_; }
  std::size_t Size() const { return entries_.size(); }
  // Calls fn with every variable whose value is kept now (not the keys of other topics).
  template <class Fn>
  void ForEachKept(Fn fn) const {
    for (const auto& [name, e] : entries_)
      if (!name.empty() && name[0] != '\0')
        if (const Lookup l = Find(name); l.state == State::Kept) fn(name, l);
  }

 private:
  struct Entry {
    bool for_good = true;      // Want, not only WantOnce
    std::uint64_t marker = 0;  // the chunk it went out with on this connection; 0: not yet
    std::uint64_t changed = 0;
    bool refused = false;
    int reason = 0;
    bool heard = false;  // a message or an acknowledged write, since the Restart
    Message last;
  };

  std::unordered_map<std::string, Entry> entries_;
  std::vector<std::string> order_;  // the names wanted for good, in the order they were wanted
  std::deque<std::string> unsent_;
  std::size_t restart_left_ = 0;     // names of the last Restart still unsent
  std::uint64_t refill_marker_ = 0;  // the marker after the last of them; 0 while unknown
  std::uint64_t answered_ = 0;
  std::uint64_t changes_ = 0;
};

}  // namespace pressidor::mqtt
