/*
 * Keeps, per name, the last message heard or the broker's refusal, and tells a value still awaited
 * from one that does not exist. Names queue through Want or WantOnce, leave in chunks stamped with
 * a marker, and are filled through Take; a returned marker settles those that stayed silent.
 * Restart queues the lasting names again. Nothing here locks: the connection's `m` guards it.
 */
#include "platform/mqtt/kept_values.h"

#include <algorithm>

#include "platform/mqtt/payload.h"

namespace pressidor::mqtt {

KeptValues::Message KeptValues::Decode(const char* bytes, std::size_t length) {
  Message m;
  if (length == 0) {
    m.deleted = true;
  } else if (length > kMaxPayloadBytes) {
    m.unreadable = true;
    m.why = "message of " + std::to_string(length) + " bytes is too large";
  } else {
    try {
      Payload p = DecodePayload(std::string(bytes, length));
      m.value = std::move(p.value);
      m.timestamp_ms = p.timestamp_ms;
      m.source = std::move(p.source);
    } catch (const Failure& f) {
      m.unreadable = true;
      m.why = f.description;
    }
  }
  // as_of is not set here; it is left to the caller.
  return m;
}

bool KeptValues::Want(const std::string& name) {
  const auto [it, fresh] = entries_.try_emplace(name);
  // A name so far wanted once joins order_ to outlive Restart, but is not queued twice.
  if (!it->second.for_good || fresh) {
    it->second.for_good = true;
    order_.push_back(name);
  }
  if (fresh) unsent_.push_back(name);
  return fresh;
}

void KeptValues::WantOnce(const std::string& name) {
  const auto [it, fresh] = entries_.try_emplace(name);
  if (!fresh) return;
  it->second.for_good = false;
  unsent_.push_back(name);
}

void KeptValues::DoneOnce(const std::string& name) {
  if (const auto it = entries_.find(name); it != entries_.end() && !it->second.for_good) entries_.erase(it);
}

bool KeptValues::Wanted(const std::string& name) const { return entries_.count(name) > 0; }

KeptValues::Lookup KeptValues::Find(const std::string& name) const {
  Lookup l;
  const auto it = entries_.find(name);
  if (it == entries_.end()) return l;
  const Entry& e = it->second;
  // A refusal outranks any message, even a later one, until the entry is reset or erased.
  if (e.refused) {
    l.state = State::Refused;
    l.reason = e.reason;
  } else if (e.heard && e.last.unreadable) {
    l.state = State::Unreadable;
    l.why = e.last.why;
  } else if (e.heard && !e.last.deleted) {
    l.state = State::Kept;
    l.value = e.last.value;
    l.source = e.last.source;
    l.as_of = e.last.as_of;
  } else if (e.heard || (e.marker != 0 && e.marker <= answered_)) {
    // Deleted, or silent although its chunk's marker is back: marker 3 is Missing once answered_
    // reaches 3, not at 2.
    l.state = State::Missing;
  }
  return l;
}

std::vector<std::string> KeptValues::TakeChunk(std::size_t max, std::uint64_t marker) {
  std::vector<std::string> chunk;
  while (!unsent_.empty() && chunk.size() < max) {
    const auto it = entries_.find(unsent_.front());
    // Skips names DoneOnce erased and repeats already stamped; marker 0 means not sent yet.
    if (it != entries_.end() && it->second.marker == 0) {
      it->second.marker = marker;
      chunk.push_back(unsent_.front());
    }
    unsent_.pop_front();
  }
  // With 5 names after a restart and max 2, the count goes 3, 1, 0, so the third chunk's marker
  // completes the refill.
  restart_left_ -= std::min(restart_left_, chunk.size());
  if (restart_left_ == 0 && refill_marker_ == 0) refill_marker_ = marker;
  return chunk;
}

void KeptValues::MarkerReturned(std::uint64_t marker) { answered_ = std::max(answered_, marker); }

void KeptValues::Refuse(const std::string& name, int reason) {
  const auto it = entries_.find(name);
  if (it == entries_.end()) return;
  it->second.refused = true;
  it->second.reason = reason;
}

bool KeptValues::Take(const std::string& name, Message message) {
  const auto it = entries_.find(name);
  if (it == entries_.end()) return false;
  it->second.changed = ++changes_;
  it->second.heard = true;
  it->second.last = std::move(message);
  return true;
}

void KeptValues::KeepWritten(const std::string& name, const Value& value, std::uint64_t as_of,
                             const std::string& source) {
  const auto it = entries_.find(name);
  // A message taken after as_of wins: changed 8 against as_of 7 drops the written value.
  if (it == entries_.end() || it->second.changed > as_of) return;
  Message m;
  m.value = value;
  m.source = source;
  m.as_of = Clock::now();
  Take(name, std::move(m));
}

void KeptValues::Restart() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->second.for_good) {
      it = entries_.erase(it);
      continue;
    }
    it->second = Entry{};
    ++it;
  }
  unsent_.assign(order_.begin(), order_.end());
  restart_left_ = unsent_.size();
  refill_marker_ = 0;
  // A count left from before would make unanswered names look Missing.
  answered_ = 0;
}

}  // namespace pressidor::mqtt
