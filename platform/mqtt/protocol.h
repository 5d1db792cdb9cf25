#pragma once
// The messages beside the variables' own (payload.h): a client's status and heartbeat, and the requests to a
// variable's owner with its answers. docs/mqtt.md describes them for other implementations.
//
//   PREFIX/status/CLIENT  {"state": "online", "ts": MS, "every_ms": 1000}   retained, every second
//   PREFIX/set/NAME       {"id": "CLIENT:17", "from": "CLIENT", "changes": [{"i": 1, "was": 20, "v": 666}], "ts": MS}
//   PREFIX/reply/CLIENT   {"id": "CLIENT:17", "result": "done" | "conflict" | "refused", ...}

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/hmi_variables.h"

namespace pressidor::mqtt {

// How often a client says it is alive, and how long a value stays fresh without news.
inline constexpr std::chrono::milliseconds kHeartbeatEvery{1000};
inline constexpr std::chrono::milliseconds kFreshFor{3000};
// A machine's actual values: live process values, fresh only while young or vouched for by their source. A
// value that names no source is otherwise a parameter, which holds until it is replaced.
bool IsProcessValue(const std::string& name);

struct Status {
  bool online = false;
  std::int64_t timestamp_ms = 0;  // 0: not given (a last will, a client of an earlier version)
};
std::string EncodeStatus(bool online, std::int64_t timestamp_ms);
// The last will: no time, since the broker sends it when the client can no longer say.
std::string OfflineWill();
// nullopt for a message that is neither such an object nor the plain words "online" and "offline".
std::optional<Status> DecodeStatus(const std::string& text);

// The most changes one request may carry.
inline constexpr std::size_t kMaxChanges = 1000;

struct Request {
  std::string id, from;  // from: the client to answer
  std::vector<ElementChange> changes;
};
// Fails 13 or 6 for a value JSON cannot carry (payload.h).
std::string EncodeRequest(const Request& request, std::int64_t timestamp_ms);
// Fails 13 naming what is wrong: no object, no "id" or "from" text, no "changes" array of 1 to kMaxChanges
// objects with a whole "i" of 0 to 65535 and a "was" and "v" that are a number, text, boolean or null.
Request DecodeRequest(const std::string& text);
// The "id" and "from" of a message DecodeRequest refuses, so that its sender can be told; nullopt when it has
// neither.
std::optional<Request> RequestSender(const std::string& text);

struct Reply {
  enum class Result { Done, Conflict, Refused };
  std::string id;
  Result result = Result::Done;
  std::vector<ElementConflict> conflicts;  // Conflict
  std::string why;                         // Refused
};
std::string EncodeReply(const Reply& reply);
// Fails 13 naming what is wrong.
Reply DecodeReply(const std::string& text);

}  // namespace pressidor::mqtt
