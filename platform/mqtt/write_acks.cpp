/*
 * Matches broker acknowledgements, which carry only a message id, to the writes waiting for them.
 * An id is looked up among the service's own messages, then the writes sent, then those in doubt,
 * and is otherwise parked until Sent or Own names it. A writer holds the ticket from Sent, reads
 * its state with Find and ends with Forget, which can turn the write into a doubt for
 * Acknowledged, Heard, Superseded or Expire to clear.
 */
#include "platform/mqtt/write_acks.h"

#include <algorithm>

namespace pressidor::mqtt {

WriteAcks::Ticket WriteAcks::Sent(int mid, const std::string& name, const std::string& payload) {
  Write w{name, payload, {}};
  // An acknowledgement that overtook this call settles the write at once; taking it out keeps a
  // later use of the same id from picking it up.
  if (const auto early = early_.find(mid); early != early_.end()) {
    w.result = early->second;
    early_.erase(early);
  }
  sent_[TicketOf(mid)] = std::move(w);
  return TicketOf(mid);
}

void WriteAcks::Own(int mid) {
  // If the acknowledgement is already here the two cancel out; keeping the id would swallow the
  // answer to a later write that reuses it.
  if (early_.erase(mid) == 0) own_.insert(mid);
}

std::optional<WriteAcks::Arrival> WriteAcks::Acknowledged(int mid, int reason, std::uint64_t as_of, bool* own) {
  if (own) *own = false;
  if (own_.erase(mid)) {
    if (own) *own = true;
    return std::nullopt;
  }
  const Result result{reason >= kFirstRefusal ? Outcome::Refused : Outcome::Taken, reason, as_of};
  if (const auto it = sent_.find(TicketOf(mid)); it != sent_.end()) {
    // The first answer stands; a repeated one changes nothing.
    if (it->second.result.outcome == Outcome::Pending) it->second.result = result;
    return std::nullopt;
  }
  const auto doubt = std::find_if(doubts_.begin(), doubts_.end(), [&](const Doubt& d) { return d.mid == mid; });
  if (doubt != doubts_.end()) {
    Arrival a{doubt->name, true, doubt->failed_at};
    doubts_.erase(doubt);
    // A late refusal only confirms what was reported.
    if (result.outcome == Outcome::Taken) return a;
    return std::nullopt;
  }
  early_[mid] = result;
  return std::nullopt;
}

WriteAcks::Result WriteAcks::Find(Ticket write) const {
  const auto it = sent_.find(write);
  return it == sent_.end() ? Result{} : it->second.result;
}

void WriteAcks::Forget(Ticket write, Clock::time_point now) {
  const auto it = sent_.find(write);
  if (it == sent_.end()) return;
  const Outcome o = it->second.result.outcome;
  // A pending write keeps its id, the low half of the ticket, so a late acknowledgement can still
  // find it; a lost one gets 0.
  if (o == Outcome::Pending || o == Outcome::Lost)
    Doubted(it->second.name, it->second.payload, o == Outcome::Pending ? static_cast<int>(write & 0xFFFFFFFFu) : 0,
            now);
  sent_.erase(it);
}

void WriteAcks::Unconfirmed(const std::string& name, const std::string& payload, Clock::time_point now) {
  Doubted(name, payload, 0, now);
}

void WriteAcks::Doubted(const std::string& name, const std::string& payload, int mid, Clock::time_point now) {
  if (doubts_.size() >= kMaxInDoubt) doubts_.erase(doubts_.begin());
  doubts_.push_back(Doubt{name, payload, mid, now});
}

void WriteAcks::Superseded(const std::string& name) {
  std::erase_if(doubts_, [&](const Doubt& d) { return d.name == name; });
}

std::optional<WriteAcks::Arrival> WriteAcks::Heard(const std::string& name, const std::string& payload) {
  const auto doubt = std::find_if(doubts_.begin(), doubts_.end(),
                                  [&](const Doubt& d) { return d.name == name && d.payload == payload; });
  if (doubt == doubts_.end()) return std::nullopt;
  Arrival a{doubt->name, false, doubt->failed_at};
  // Older writes of the name are moot now: this later one reached the broker.
  const auto failed_at = doubt->failed_at;
  // With doubts failed at 10, 20 and 30 s, hearing the 20 s payload drops the first two and keeps
  // the third.
  std::erase_if(doubts_, [&](const Doubt& d) { return d.name == name && d.failed_at <= failed_at; });
  return a;
}

std::vector<std::string> WriteAcks::InDoubt() const {
  std::vector<std::string> names;
  for (const auto& d : doubts_)
    if (std::find(names.begin(), names.end(), d.name) == names.end()) names.push_back(d.name);
  return names;
}

bool WriteAcks::IsInDoubt(const std::string& name) const {
  return std::any_of(doubts_.begin(), doubts_.end(), [&](const Doubt& d) { return d.name == name; });
}

void WriteAcks::Expire(Clock::time_point cutoff) {
  std::erase_if(doubts_, [&](const Doubt& d) { return d.failed_at < cutoff; });
}

void WriteAcks::ConnectionLost() {
  for (auto& [mid, w] : sent_)
    if (w.result.outcome == Outcome::Pending) w.result.outcome = Outcome::Lost;
  // Gives reused ids new tickets: id 5 is 4294967301 at count 1 and 8589934597 at count 2.
  ++connection_;
  early_.clear();
  own_.clear();
  for (auto& d : doubts_) d.mid = 0;
}

}  // namespace pressidor::mqtt
