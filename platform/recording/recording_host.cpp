/*
 * Stands in for the host's users, audit trail and printer with plain vectors and a map. A service
 * call runs Check first, then works on the stored data and logs its result last, so an injected
 * failure leaves that data as it was. Set-up and inspection calls bypass the recorder and leave no
 * trace in the log.
 */
#include "platform/recording/recording_host.h"

#include <algorithm>

namespace pressidor {

namespace {
constexpr auto kAccessError = static_cast<std::int32_t>(ErrorNumber::PathFileAccessError);
}  // namespace

std::vector<UserAccount> RecordingUsers::Users() {
  const AccessSite site{"UserDirectory", "Users", 0, Direction::Call, {}};
  recorder_.Check(site, kAccessError);
  // The log gets the number of accounts; the accounts themselves go to the caller as a copy.
  recorder_.Log(
      {"UserDirectory", "Users", 0, Direction::Call, Value::Long(static_cast<std::int32_t>(users_.size())), {}, false});
  return users_;
}

bool RecordingUsers::CheckSecret(const std::string& name, const std::string& secret) {
  const AccessSite site{"UserDirectory", "CheckSecret", 0, Direction::Call, {}};
  recorder_.Check(site, kAccessError, Value(), Value::String(name));
  const auto it = secrets_.find(name);
  // An unknown name and a wrong secret both give false, and the log entry is the same for both.
  const bool matches = it != secrets_.end() && it->second == secret;
  recorder_.Log(
      {"UserDirectory", "CheckSecret", 0, Direction::Call, Value::Boolean(matches), Value::String(name), false});
  return matches;
}

void RecordingUsers::Add(const std::string& name, int level, const std::string& secret) {
  // Removing first keeps names unique: adding a known name replaces its level and secret and moves
  // the account to the end of the list.
  Remove(name);
  users_.push_back({name, level});
  secrets_[name] = secret;
}

void RecordingUsers::Remove(const std::string& name) {
  // users_ and secrets_ must lose the name together, or CheckSecret would still accept an account
  // that Users no longer lists. An unknown name changes nothing.
  users_.erase(std::remove_if(users_.begin(), users_.end(), [&](const UserAccount& u) { return u.name == name; }),
               users_.end());
  secrets_.erase(name);
}

AuditHead RecordingAuditTrail::Append(const AuditEntry& entry) {
  const AccessSite site{"AuditTrail", "Append", 0, Direction::Call, {}};
  recorder_.Check(site, kAccessError, Value::String(entry.kind));
  entries_.push_back(entry);
  recorder_.Log({"AuditTrail", "Append", 0, Direction::Call, Value::String(entry.kind), {}, false});
  // Counted after the push, so the first entry is number 1 with "hash-1". After Clear the numbers
  // start at 1 again.
  const auto n = static_cast<std::int64_t>(entries_.size());
  return {n, "hash-" + std::to_string(n)};
}

std::vector<AuditEntry> RecordingAuditTrail::FailedLoginsSinceSuccess(const std::string& user, int limit) {
  const AccessSite site{"AuditTrail", "FailedLoginsSinceSuccess", 0, Direction::Call, {}};
  recorder_.Check(site, kAccessError, Value(), Value::String(user));
  std::vector<AuditEntry> out;
  // Goes from the newest entry back, so the result is newest first. A limit of zero or less gives
  // an empty list.
  for (auto it = entries_.rbegin(); it != entries_.rend() && static_cast<int>(out.size()) < limit; ++it) {
    if (it->user != user) continue;
    // Only a completed login of this user ends the search. With failure 1, login done, failure 2,
    // failure 3, the result is failure 3, failure 2; logins of other users in between were already
    // skipped.
    if (it->kind == kAuditLogin && it->phase == kAuditDone) break;
    if (it->kind == kAuditLoginFailed) out.push_back(*it);
  }
  recorder_.Log({"AuditTrail", "FailedLoginsSinceSuccess", 0, Direction::Call,
                 Value::Long(static_cast<std::int32_t>(out.size())), Value::String(user), false});
  return out;
}

std::vector<AuditEntry> RecordingAuditTrail::EntriesOf(const std::string& kind) const {
  std::vector<AuditEntry> out;
  for (const AuditEntry& e : entries_)
    if (e.kind == kind) out.push_back(e);
  return out;
}

std::vector<AuditEntry> RecordingAuditTrail::EntriesOf(const std::string& kind, const std::string& phase) const {
  std::vector<AuditEntry> out;
  // The phase is compared literally, so "" selects entries with an empty phase and does not mean
  // any phase.
  for (const AuditEntry& e : entries_)
    if (e.kind == kind && e.phase == phase) out.push_back(e);
  return out;
}

std::string RecordingPrinter::PrintScreen(const std::string& footer_line, const PrintTable& table) {
  const AccessSite site{"Printer", "PrintScreen", 0, Direction::Call, {}};
  recorder_.Check(site, kAccessError, Value(), Value::String(footer_line));
  // Line and table are added together, so the same index in FooterLines and Tables belongs to the
  // same print.
  footer_lines_.push_back(footer_line);
  tables_.push_back(table);
  // Only a name is made up here, from the count after the push; no file is written.
  const std::string where = "print-" + std::to_string(footer_lines_.size()) + ".pdf";
  recorder_.Log(
      {"Printer", "PrintScreen", 0, Direction::Call, Value::String(where), Value::String(footer_line), false});
  return where;
}

}  // namespace pressidor
