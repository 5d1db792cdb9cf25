#pragma once
// What became of a service's writes: the broker's acknowledgements by message id, and the writes that were
// reported as failed because no acknowledgement came in time.
//
// Such a write may still have reached the broker (the broker took it and the answer was late, or it was
// still in the broker's input when the connection was renewed). It stays "in doubt" until a late
// acknowledgement or a message on its topic with exactly its payload (its time stamp makes the payload
// its own) shows that it arrived, a later write of the same variable makes it moot, or it grows old.
//
// Not thread-safe: the service keeps it behind its lock.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pressidor::mqtt {

// MQTT 5 reason codes from 0x80 on are refusals; a 3.1.1 SUBACK refuses with 0x80.
inline constexpr int kFirstRefusal = 0x80;

class WriteAcks {
 public:
  using Clock = std::chrono::steady_clock;

  enum class Outcome {
    Pending,  // no acknowledgement yet
    Taken,    // acknowledged
    Refused,  // acknowledged with a refusal (`reason`, 0x80 or above)
    Lost,     // the connection ended first
  };
  struct Result {
    Outcome outcome = Outcome::Pending;
    int reason = 0;
    std::uint64_t as_of = 0;  // the caller's change count when the acknowledgement came
  };
  // A write in doubt that turned out to have reached the broker.
  struct Arrival {
    std::string name;
    bool acknowledged = false;  // by a late acknowledgement; else by its message coming back
    Clock::time_point failed_at;
  };

  // Names one write across connections (message ids start again on each).
  using Ticket = std::uint64_t;

  // A write went out with this message id on the current connection. Its acknowledgement may have come
  // already.
  Ticket Sent(int mid, const std::string& name, const std::string& payload);
  // A message id of the service's own messages (status, markers): its acknowledgement is nobody's write.
  void Own(int mid);
  // The broker's acknowledgement (reason 0x80 or above: refused), with the caller's change count at that
  // moment. An arrival when it is the late acknowledgement of a write in doubt; *own tells whether the id was
  // one of Own's.
  std::optional<Arrival> Acknowledged(int mid, int reason, std::uint64_t as_of, bool* own = nullptr);
  // Where the write stands; Pending for a ticket never given.
  Result Find(Ticket write) const;
  // The writer stops waiting: forgets the write. One still pending, or lost with its connection, is in
  // doubt from now on.
  void Forget(Ticket write, Clock::time_point now);
  // A write whose message id was lost with its connection: in doubt from now on.
  void Unconfirmed(const std::string& name, const std::string& payload, Clock::time_point now);
  // A later write of the name was acknowledged: what became of the earlier ones no longer matters.
  void Superseded(const std::string& name);

  // A message on a variable's topic: an arrival when it carries the payload of a write in doubt.
  std::optional<Arrival> Heard(const std::string& name, const std::string& payload);
  // The names of the writes in doubt, to look up what the broker holds for them.
  std::vector<std::string> InDoubt() const;
  bool IsInDoubt(const std::string& name) const;
  // Forgets writes in doubt that failed before `cutoff`.
  void Expire(Clock::time_point cutoff);

  // The connection ended: pending writes are lost, message ids mean nothing any more. Writes in doubt stay,
  // to be checked against what the broker holds on the next connection.
  void ConnectionLost();

  // The most writes kept in doubt; the oldest goes first.
  static constexpr std::size_t kMaxInDoubt = 64;

 private:
  struct Write {
    std::string name, payload;
    Result result;
  };
  struct Doubt {
    std::string name, payload;
    int mid = 0;  // 0 after the connection ended
    Clock::time_point failed_at;
  };

  void Doubted(const std::string& name, const std::string& payload, int mid, Clock::time_point now);
  Ticket TicketOf(int mid) const { return (connection_ << 32) | static_cast<std::uint32_t>(mid); }

  std::uint64_t connection_ = 0;
  std::unordered_map<Ticket, Write> sent_;
  std::unordered_map<int, Result> early_;  // acknowledged before Sent or Own was told of the id
  std::unordered_set<int> own_;
  std::vector<Doubt> doubts_;  // oldest first
};

}  // namespace pressidor::mqtt
