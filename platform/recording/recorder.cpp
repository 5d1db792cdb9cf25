/*
 * Decides for each access whether it must fail, and turns the log into text. A failure name is
 * parsed once, when its rule is set, into a target that is kept with two counters. Check then runs
 * each access past the rules in the order they were set, logs a hit as failed and throws it. An
 * access that passes is not logged by Check. Log drops records while logging is off, but the rules
 * go on counting.
 */
#include "platform/recording/recorder.h"

#include <algorithm>

namespace pressidor {

const char* DirectionName(Direction d) {
  switch (d) {
    case Direction::Get: return "get";
    case Direction::Put: return "put";
    case Direction::Call: return "call";
  }
  return "?";
}

// Index 0 means no key and is left out, as are an empty argument and an empty value.
std::string CallRecord::Debug() const {
  std::string s = object + "." + member;
  if (index != 0) s += "(" + std::to_string(index) + ")";
  s += std::string(" ") + DirectionName(direction);
  if (!argument.IsEmpty()) s += " [" + argument.Debug() + "]";
  if (!value.IsEmpty()) s += " " + value.Debug();
  if (failed) s += " FAILED";
  return s;
}

std::vector<CallRecord> Recorder::CallsOf(const std::string& object, const std::string& member) const {
  std::vector<CallRecord> out;
  for (const auto& c : calls_)
    if (c.object == object && (member.empty() || c.member == member)) out.push_back(c);
  return out;
}

std::string Recorder::Dump() const {
  std::string s;
  for (const auto& c : calls_) s += c.Debug() + "\n";
  return s;
}

namespace {

// Applied to the rule's name when it is parsed and to the path when it is matched, so either kind
// of slash compares equal. Case still counts.
std::string Normalised(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

bool ParseIndex(const std::string& digits, int& out) {
  // Six digits at most keep std::stoi from overflowing and throwing.
  if (digits.empty() || digits.size() > 6) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  out = std::stoi(digits);
  return true;
}

// The classic description of the numbers an injected failure carries.
const char* InjectedDescription(std::int32_t number) {
  switch (number) {
    case 75: return "Path/File access error";
    default: return StandardDescription(static_cast<ErrorNumber>(number));
  }
}

}  // namespace

std::optional<FailureTarget> Recorder::ParseName(const std::string& what, std::string* why) {
  auto refuse = [&](const std::string& reason) -> std::optional<FailureTarget> {
    if (why) *why = reason;
    return std::nullopt;
  };
  FailureTarget r;
  auto starts = [&](const char* prefix) { return what.rfind(prefix, 0) == 0; };
  // The prefixed forms come first because the direction parsing below would refuse their colon.
  // What follows the prefix is taken whole, so a variable name may hold dots, colons or brackets.
  if (starts("read:") || starts("write:")) {
    const bool read = starts("read:");
    r.object = "HmiVariables";
    r.member = what.substr(read ? 5 : 6);
    r.direction = read ? Direction::Get : Direction::Put;
    if (r.member.empty()) return refuse("no variable name after '" + what + "'");
    return r;
  }
  if (starts("file:")) {
    r.file = true;
    r.file_name = Normalised(what.substr(5));
    if (r.file_name.empty()) return refuse("no file name after 'file:'");
    return r;
  }
  std::string body = what;
  const std::size_t colon = body.rfind(':');
  if (colon != std::string::npos) {
    const std::string dir = body.substr(colon + 1);
    if (dir == "get")
      r.direction = Direction::Get;
    else if (dir == "put")
      r.direction = Direction::Put;
    else if (dir == "call")
      r.direction = Direction::Call;
    else
      return refuse("unknown direction ':" + dir + "' (use :get, :put or :call)");
    body.erase(colon);
  }
  // Split at the first dot; later dots belong to the member.
  const std::size_t dot = body.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == body.size())
    return refuse("expected OBJECT.MEMBER, read:NAME, write:NAME or file:NAME");
  r.object = body.substr(0, dot);
  r.member = body.substr(dot + 1);
  // The key is cut off the member: "TasteFarbeLesen(3)" becomes member "TasteFarbeLesen" and index
  // 3. Without a key the index stays unset and matches every key.
  if (r.member.back() == ')') {
    const std::size_t open = r.member.find('(');
    int k = 0;
    if (open == std::string::npos || open == 0 || !ParseIndex(r.member.substr(open + 1, r.member.size() - open - 2), k))
      return refuse("bad key number in '" + r.member + "'");
    r.index = k;
    r.member.erase(open);
  }
  // The element number is only checked here and stays in the object's name, because accesses carry
  // it there too, as in "Tacho(2)".
  if (r.object.back() == ')') {
    const std::size_t open = r.object.find('(');
    int k = 0;
    if (open == std::string::npos || open == 0 || !ParseIndex(r.object.substr(open + 1, r.object.size() - open - 2), k))
      return refuse("bad element number in '" + r.object + "'");
  } else if (r.object.find('(') == std::string::npos) {
    r.object_family = true;
  }
  return r;
}

// The result is the reason for refusal, so nullopt means the name is good.
std::optional<std::string> Recorder::CheckName(const std::string& what) {
  std::string why;
  if (ParseName(what, &why)) return std::nullopt;
  return why;
}

bool Recorder::Matches(const FailureTarget& r, const AccessSite& site) {
  if (r.any) return true;
  if (r.file) {
    if (site.file.empty()) return false;
    const std::string path = Normalised(site.file);
    if (path == r.file_name) return true;
    // The end of the path must start at a slash: "b.ini" matches "x/b.ini" but not "x/ab.ini".
    return path.size() > r.file_name.size() &&
           path.compare(path.size() - r.file_name.size(), r.file_name.size(), r.file_name) == 0 &&
           path[path.size() - r.file_name.size() - 1] == '/';
  }
  if (r.member != site.member) return false;
  if (r.direction && *r.direction != site.direction) return false;
  if (r.index && *r.index != site.index) return false;
  if (site.object == r.object) return true;
  // "Tacho" stands for every element "Tacho(k)".
  return r.object_family && site.object.size() > r.object.size() &&
         site.object.compare(0, r.object.size(), r.object) == 0 && site.object[r.object.size()] == '(';
}

// The counters carry the whole difference between the callers. For n = 3, FailNth skips 2 and
// fails 1, while FailAfter skips 3 and then fails without end.
bool Recorder::Add(const std::string& what, long skip, long remaining, std::int32_t number) {
  auto target = ParseName(what);
  if (!target) return false;
  rules_.push_back({what, std::move(*target), skip, remaining, number});
  return true;
}

bool Recorder::Fail(const std::string& what, std::int32_t number) { return Add(what, 0, -1, number); }
bool Recorder::FailNth(const std::string& what, int n, std::int32_t number) {
  return n >= 1 && Add(what, n - 1, 1, number);
}
bool Recorder::FailAfter(const std::string& what, int n, std::int32_t number) {
  return n >= 0 && Add(what, n, -1, number);
}

bool Recorder::FailNthAccess(int n, std::int32_t number) {
  if (n < 1) return false;
  // Built by hand, since "access #3" is no name that ParseName accepts; the text serves Heal and
  // the failure's description.
  FailureTarget any;
  any.any = true;
  rules_.push_back({"access #" + std::to_string(n), std::move(any), n - 1, 1, number});
  return true;
}

void Recorder::Heal(const std::string& what) {
  // Compares the text as given: healing "Tacho.Istwert" leaves a rule set as "Tacho.Istwert:get"
  // in force.
  std::erase_if(rules_, [&](const Rule& r) { return r.what == what; });
}

void Recorder::HealAll() { rules_.clear(); }

void Recorder::Check(const AccessSite& site, std::int32_t default_number, const Value& value, const Value& argument) {
  if (observer_) observer_(site);
  const Rule* hit = nullptr;
  // The loop does not stop at the first hit, because later rules must count this access too. If
  // two rules are due at once, both use up a failure and the one set first gives the number. A
  // spent rule, with remaining at 0, stays in the list without effect until it is healed.
  for (auto& r : rules_) {
    if (!Matches(r.target, site)) continue;
    if (r.skip > 0) {
      --r.skip;
      continue;
    }
    if (r.remaining == 0) continue;
    if (r.remaining > 0) --r.remaining;
    if (!hit) hit = &r;
  }
  if (!hit) return;
  const std::int32_t number = hit->number != 0 ? hit->number : default_number;
  const std::string description = std::string(InjectedDescription(number)) + " (injected: " + hit->what + ")";
  // Logged before the throw, so that the trace holds the failed access in its place.
  Log({site.object, site.member, site.index, site.direction, value, argument, true});
  throw Failure(number, description, site.object);
}

void Recorder::LogFailureAndRethrow(const AccessSite& site, const Value& value, const Value& argument) {
  Log({site.object, site.member, site.index, site.direction, value, argument, true});
  // Rethrows the exception in flight; with none being handled, this ends the program through
  // std::terminate.
  throw;
}

}  // namespace pressidor
