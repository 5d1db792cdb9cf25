/*
 * Turns an alarm event into the JSON text shared between panels and back again. Writing is
 * unconditional, while reading goes from size through syntax to single fields and then to whether
 * the fields agree, and stops at the first failure. The machine and gauge are not in the text, so
 * the caller supplies them when reading. The functions share no state.
 */
#include "host/alarm_message.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/bounded_json.h"

namespace pressidor::host {

namespace {

using nlohmann::json;

// Far more than any message of ours; a longer one is no alarm message.
constexpr std::size_t kMaxPayloadBytes = 4096;

// The bound stays below 2^53 (about 9.007e15), so the cast to an integer is exact: 650.0 is
// written as 650, 650.5 stays a fraction. NaN and infinity fail the test, and the JSON library
// writes them as null.
json Number(double v) {
  // Whole numbers as such, as the variables carry them.
  if (std::nearbyint(v) == v && std::fabs(v) < 9e15) return static_cast<std::int64_t>(v);
  return v;
}

template <class T>
json OrNull(const std::optional<T>& v) {
  return v ? json(*v) : json(nullptr);
}

// Absent and null both succeed with an empty result, so a caller that needs the time must check
// for it. A number written with a fraction, such as 1000.0, is refused even when it is whole.
bool Time(const json& j, const char* name, std::optional<std::int64_t>* out, std::string* problem) {
  const auto it = j.find(name);
  if (it == j.end() || it->is_null()) {
    out->reset();
    return true;
  }
  if (!it->is_number_integer() || it->get<std::int64_t>() < 0) {
    *problem = std::string("\"") + name + "\" is no time in milliseconds";
    return false;
  }
  *out = it->get<std::int64_t>();
  return true;
}

// Absent or null leaves *out untouched, so the event keeps its default reading.
bool Reading(const json& j, const char* name, double* out, std::string* problem) {
  const auto it = j.find(name);
  if (it == j.end() || it->is_null()) return true;
  if (!it->is_number() || !std::isfinite(it->get<double>())) {
    *problem = std::string("\"") + name + "\" is no number";
    return false;
  }
  *out = it->get<double>();
  return true;
}

}  // namespace

std::string AlarmPayload(const AlarmEvent& e, std::int64_t ts_ms) {
  nlohmann::ordered_json j;
  j["state"] = e.Cleared() ? "cleared" : "active";
  j["acked"] = e.Acknowledged();
  j["since"] = e.since_ms;
  j["until"] = OrNull(e.until_ms);
  j["value"] = Number(e.value);
  j["peak"] = Number(e.peak);
  j["limit"] = Number(e.limit);
  j["by"] = e.Acknowledged() ? json(e.acked_by) : json(nullptr);
  j["acked_at"] = OrNull(e.acked_at_ms);
  j["panel"] = e.panel;
  j["ts"] = ts_ms;
  return j.dump();
}

std::optional<AlarmEvent> ParseAlarmPayload(const std::string& payload, const std::string& machine, int gauge,
                                            std::string* problem) {
  // The helpers write their reason here without a check, because the caller may pass a null
  // problem.
  std::string why;
  auto refuse = [&](std::string what) {
    if (problem) *problem = std::move(what);
    return std::nullopt;
  };
  if (payload.size() > kMaxPayloadBytes)
    return refuse("it is longer than " + std::to_string(kMaxPayloadBytes) + " bytes");
  json j;
  try {
    j = ParseJson(payload);
  } catch (const json::exception& e) {
    return refuse(std::string("it is not JSON: ") + e.what());
  }
  if (!j.is_object()) return refuse("it is no JSON object");
  AlarmEvent e;
  e.machine = machine;
  e.gauge = gauge;
  const auto state = j.find("state");
  if (state == j.end() || !state->is_string() || (*state != "active" && *state != "cleared"))
    return refuse("\"state\" must be \"active\" or \"cleared\"");
  const auto acked = j.find("acked");
  if (acked == j.end() || !acked->is_boolean()) return refuse("\"acked\" must be true or false");
  std::optional<std::int64_t> since;
  if (!Time(j, "since", &since, &why)) return refuse(why);
  // Zero counts as missing, since this time identifies the event.
  if (!since || *since == 0) return refuse("\"since\" is missing");
  e.since_ms = *since;
  if (!Time(j, "until", &e.until_ms, &why) || !Time(j, "acked_at", &e.acked_at_ms, &why)) return refuse(why);
  if (*state == "cleared" && !e.until_ms) return refuse("a cleared alarm needs \"until\"");
  if (*state == "active" && e.until_ms) return refuse("an active alarm has no \"until\"");
  // Equal times pass: since 1000 with until 1000 is accepted, until 999 is not.
  if (e.until_ms && *e.until_ms < e.since_ms) return refuse("\"until\" lies before \"since\"");
  if (acked->get<bool>()) {
    const auto by = j.find("by");
    if (by == j.end() || !by->is_string() || by->get<std::string>().empty())
      return refuse("an acknowledged alarm needs \"by\"");
    if (!e.acked_at_ms) return refuse("an acknowledged alarm needs \"acked_at\"");
    e.acked_by = by->get<std::string>();
  } else {
    // "by" without "acked" says nothing; an acknowledgement time without one is a contradiction.
    if (e.acked_at_ms) return refuse("\"acked_at\" without \"acked\"");
  }
  // Readings are optional, but one present with the wrong type refuses the whole message.
  if (!Reading(j, "value", &e.value, &why) || !Reading(j, "peak", &e.peak, &why) ||
      !Reading(j, "limit", &e.limit, &why))
    return refuse(why);
  // A panel that is missing or no string is tolerated, and "ts" is not read at all.
  if (const auto panel = j.find("panel"); panel != j.end() && panel->is_string()) e.panel = panel->get<std::string>();
  return e;
}

}  // namespace pressidor::host
