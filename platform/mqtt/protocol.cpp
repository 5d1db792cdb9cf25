/*
 * Translates a client's status, the change requests and the replies to them between structs and
 * JSON text. The encoders build a JSON object and dump it. Decoding comes in two manners:
 * DecodeRequest and DecodeReply go through Parse, Text and Scalar and fail with the reason, while
 * DecodeStatus and RequestSender go through ObjectOf and answer nullopt. Nothing is kept between
 * calls.
 */
#include "platform/mqtt/protocol.h"

#include <nlohmann/json.hpp>

#include "platform/bounded_json.h"
#include "platform/mqtt/payload.h"
#include "platform/value_json.h"
#include "services/names.h"

namespace pressidor::mqtt {

bool IsProcessValue(const std::string& name) { return names::ActualArrayMachine(name).has_value(); }

namespace {

using nlohmann::json;

constexpr const char* kSource = "HmiVariables";
// Compared as a signed 64-bit number before the cast to std::size_t, so an index of -1 is refused
// instead of becoming a huge one.
constexpr std::int64_t kMaxIndex = 65535;

[[noreturn]] void Malformed(const std::string& what, const std::string& why) {
  Fail(ErrorNumber::TypeMismatch, "Malformed " + what + ": " + why, kSource);
}

// Turns the JSON library's exceptions into a Failure, with `what` naming the kind of message, as
// in "Malformed request: not a JSON object".
json Parse(const std::string& text, const char* what) {
  json j;
  try {
    j = ParseJson(text);
  } catch (const json::exception& e) {
    Malformed(what, e.what());
  }
  if (!j.is_object()) Malformed(what, "not a JSON object");
  return j;
}

// An empty text passes; only a missing member or one of another type fails.
std::string Text(const json& j, const char* key, const char* what) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_string()) Malformed(what, std::string("no text \"") + key + "\"");
  return it->get<std::string>();
}

// A request's values are single values: an element of an array is never an array itself.
Value Scalar(const json& j, const char* key, const char* what) {
  const auto it = j.find(key);
  // A missing key is an error, whereas a null that is present goes on to ValueFromJson.
  if (it == j.end()) Malformed(what, std::string("a change without \"") + key + "\"");
  if (!(it->is_number() || it->is_string() || it->is_boolean() || it->is_null()))
    Malformed(what, std::string("\"") + key + "\" is not a number, text, boolean or null");
  return ValueFromJson(*it, std::string("\"") + key + "\"");
}

std::string Dump(const json& j) {
  try {
    return j.dump();
  } catch (const json::exception&) {
    Fail(ErrorNumber::TypeMismatch, "A text that is not valid UTF-8 cannot be sent", kSource);
  }
}

// The parsed object, or null for text that is none (too deep, not JSON).
json ObjectOf(const std::string& text) {
  // The null result is told apart by is_object(), which both callers test before looking up a
  // member.
  try {
    json j = ParseJson(text);
    return j.is_object() ? j : json();
  } catch (const json::exception&) {
    return json();
  }
}

}  // namespace

std::string EncodeStatus(bool online, std::int64_t timestamp_ms) {
  json j = {{"state", online ? "online" : "offline"}, {"ts", timestamp_ms}};
  if (online) j["every_ms"] = kHeartbeatEvery.count();
  // Plain dump() is enough, since the object holds only fixed ASCII texts and numbers and so
  // cannot fail on invalid UTF-8.
  return j.dump();
}

std::string OfflineWill() { return R"({"state":"offline"})"; }

std::optional<Status> DecodeStatus(const std::string& text) {
  // The bare words are not JSON objects, so they have to be matched before ObjectOf, which would
  // turn them into nullopt.
  if (text == "online" || text == "offline") return Status{text == "online", 0};
  const json j = ObjectOf(text);
  if (!j.is_object()) return std::nullopt;
  const auto state = j.find("state");
  if (state == j.end() || !state->is_string()) return std::nullopt;
  Status s;
  if (*state == "online")
    s.online = true;
  else if (*state != "offline")
    return std::nullopt;
  // A missing "ts", or one that is not a whole number, does not spoil the status: the time stays
  // 0, as for the text of OfflineWill.
  if (const auto ts = j.find("ts"); ts != j.end() && ts->is_number_integer()) s.timestamp_ms = ts->get<std::int64_t>();
  return s;
}

// The number of changes is not checked here, but DecodeRequest refuses an empty list or one of
// more than kMaxChanges, so the caller has to stay within 1 to 1000.
std::string EncodeRequest(const Request& r, std::int64_t timestamp_ms) {
  json changes = json::array();
  // Each inner pair starts with a text, which makes nlohmann build an object of three members
  // rather than nested arrays.
  for (const ElementChange& c : r.changes)
    changes.push_back({{"i", c.index}, {"was", ValueToJson(c.was)}, {"v", ValueToJson(c.value)}});
  return Dump({{"id", r.id}, {"from", r.from}, {"changes", changes}, {"ts", timestamp_ms}});
}

Request DecodeRequest(const std::string& text) {
  constexpr const char* what = "request";
  const json j = Parse(text, what);
  Request r;
  r.id = Text(j, "id", what);
  r.from = Text(j, "from", what);
  const auto changes = j.find("changes");
  if (changes == j.end() || !changes->is_array()) Malformed(what, "no \"changes\" array");
  // Checked before the loop, so an oversized list is refused before any of its elements is
  // converted.
  if (changes->empty() || changes->size() > kMaxChanges)
    Malformed(what, "not 1 to " + std::to_string(kMaxChanges) + " changes");
  for (const json& c : *changes) {
    if (!c.is_object()) Malformed(what, "a change that is not an object");
    const auto i = c.find("i");
    if (i == c.end() || !i->is_number_integer() || i->get<std::int64_t>() < 0 || i->get<std::int64_t>() > kMaxIndex)
      Malformed(what, "a change without a whole \"i\" of 0 to " + std::to_string(kMaxIndex));
    // Changes are kept in message order, and two with the same "i" both stay; nothing here merges
    // or refuses them.
    r.changes.push_back(
        {static_cast<std::size_t>(i->get<std::int64_t>()), Scalar(c, "was", what), Scalar(c, "v", what)});
  }
  return r;
}

// Fills only id and from and leaves changes empty, so the result serves to address a reply and not
// to be carried out. For example, {"id": "P:17", "from": "P", "changes": []} fails in
// DecodeRequest but still yields both names here.
std::optional<Request> RequestSender(const std::string& text) {
  const json j = ObjectOf(text);
  if (!j.is_object()) return std::nullopt;
  const auto id = j.find("id");
  const auto from = j.find("from");
  if (id == j.end() || from == j.end() || !id->is_string() || !from->is_string()) return std::nullopt;
  Request r;
  r.id = id->get<std::string>();
  r.from = from->get<std::string>();
  return r;
}

std::string EncodeReply(const Reply& r) {
  json j = {{"id", r.id}};
  // Only the members belonging to the result are written: conflicts set on a Done reply, or a
  // reason set on a Conflict, are dropped.
  switch (r.result) {
    case Reply::Result::Done: j["result"] = "done"; break;
    case Reply::Result::Conflict: {
      j["result"] = "conflict";
      // Starting from an array makes an empty list go out as [], which DecodeReply accepts; a null
      // would be refused there.
      json conflicts = json::array();
      for (const ElementConflict& c : r.conflicts)
        conflicts.push_back({{"i", c.index}, {"now", ValueToJson(c.now)}, {"by", c.by}});
      j["conflicts"] = conflicts;
      break;
    }
    case Reply::Result::Refused:
      j["result"] = "refused";
      j["why"] = r.why;
      break;
  }
  return Dump(j);
}

Reply DecodeReply(const std::string& text) {
  constexpr const char* what = "reply";
  const json j = Parse(text, what);
  Reply r;
  r.id = Text(j, "id", what);
  const std::string result = Text(j, "result", what);
  if (result == "done") {
    r.result = Reply::Result::Done;
  } else if (result == "refused") {
    r.result = Reply::Result::Refused;
    // The reason is optional: without a text in "why" the reply still counts as refused, with an
    // empty reason.
    if (const auto why = j.find("why"); why != j.end() && why->is_string()) r.why = why->get<std::string>();
  } else if (result == "conflict") {
    r.result = Reply::Result::Conflict;
    const auto conflicts = j.find("conflicts");
    // Unlike the changes of a request, the list may be empty; only a missing list, another type or
    // more than kMaxChanges entries fail.
    if (conflicts == j.end() || !conflicts->is_array() || conflicts->size() > kMaxChanges)
      Malformed(what, "a conflict without its \"conflicts\"");
    for (const json& c : *conflicts) {
      if (!c.is_object()) Malformed(what, "a conflict that is not an object");
      const auto i = c.find("i");
      if (i == c.end() || !i->is_number_integer() || i->get<std::int64_t>() < 0 || i->get<std::int64_t>() > kMaxIndex)
        Malformed(what, "a conflict without a whole \"i\"");
      ElementConflict k;
      k.index = static_cast<std::size_t>(i->get<std::int64_t>());
      // "now" must be present, though it may be null, while a missing "by" just leaves the name
      // empty.
      k.now = Scalar(c, "now", what);
      if (const auto by = c.find("by"); by != c.end() && by->is_string()) k.by = by->get<std::string>();
      r.conflicts.push_back(std::move(k));
    }
  } else {
    // Matching is exact, so "Done" ends here too. At most 40 bytes of the received text are
    // quoted, which keeps the failure's message short.
    Malformed(what, "an unknown result '" + result.substr(0, 40) + "'");
  }
  return r;
}

}  // namespace pressidor::mqtt
