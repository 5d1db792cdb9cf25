#include "host/alarms.h"

#include <algorithm>
#include <array>
#include <deque>
#include <limits>
#include <list>
#include <map>
#include <set>

#include "host/alarm_message.h"
#include "platform/audit/audited_variables.h"
#include "services/names.h"

namespace pressidor::host {

namespace {

using WallTime = std::chrono::system_clock::time_point;
using std::chrono::milliseconds;

constexpr int kGauges = 8;
// The INI file has room for 2,000 machines; a count beyond that is a broken variable rather than a plant.
constexpr int kMaxMachines = 2000;
// Machines whose designation and ranges are read per tick. On a broker each first read waits for the broker's
// answer, so a plant of hundreds is taken up over some seconds instead of freezing the screen for one.
constexpr int kDescribedPerTick = 8;
// A machine's designation and ranges are read again after this, so a renamed machine is followed.
constexpr auto kDescribeAgain = std::chrono::seconds(60);
// A log that failed is tried again after this; so is a message the exchange could not send.
constexpr auto kRetryLog = std::chrono::seconds(10);
constexpr auto kRetryShare = std::chrono::seconds(5);
// A rising peak is kept at most this often, besides with every change of state.
constexpr auto kKeepPeakEvery = std::chrono::seconds(10);
// Events held in memory beyond the list, at most, while the log does not take them.
constexpr std::size_t kMaxHeld = 10000;
constexpr const char* kSource = "Alarms";

std::int64_t Ms(WallTime t) { return std::chrono::duration_cast<milliseconds>(t.time_since_epoch()).count(); }

std::optional<std::int64_t> EarlierOf(const std::optional<std::int64_t>& a, const std::optional<std::int64_t>& b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// What panels agree on about an event; a message that says the same needs no answer.
std::string SharedKey(const AlarmEvent& e) {
  auto t = [](const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : std::string("-"); };
  return std::to_string(e.since_ms) + "|" + t(e.until_ms) + "|" + t(e.acked_at_ms) + "|" + e.acked_by;
}

std::optional<std::int16_t> Element(const Value& array, int i) {
  try {
    return ToInt16(array.At(i));
  } catch (const Failure&) {
    return std::nullopt;
  }
}

}  // namespace

AlarmState StateOf(const AlarmEvent& e) {
  if (e.Cleared()) return e.Acknowledged() ? AlarmState::Normal : AlarmState::Cleared;
  return e.Acknowledged() ? AlarmState::Acknowledged : AlarmState::Active;
}

bool SameEvent(const AlarmEvent& a, const AlarmEvent& b) {
  if (a.machine != b.machine || a.gauge != b.gauge) return false;
  if (a.since_ms == b.since_ms) return true;
  constexpr std::int64_t kStillActive = std::numeric_limits<std::int64_t>::max();
  const std::int64_t a_end = a.until_ms.value_or(kStillActive), b_end = b.until_ms.value_or(kStillActive);
  return a.since_ms < b_end && b.since_ms < a_end;
}

AlarmEvent Merged(const AlarmEvent& a, const AlarmEvent& b) {
  AlarmEvent m = a;
  // Ties go the same way on every panel, whichever record is whose.
  if (b.since_ms < a.since_ms || (b.since_ms == a.since_ms && b.panel < a.panel)) {
    m.since_ms = b.since_ms;
    m.panel = b.panel;
  }
  m.until_ms = EarlierOf(a.until_ms, b.until_ms);
  m.peak = std::max(a.peak, b.peak);
  if (b.Acknowledged() && (!a.Acknowledged() || *b.acked_at_ms < *a.acked_at_ms ||
                           (*b.acked_at_ms == *a.acked_at_ms && b.acked_by < a.acked_by))) {
    m.acked_by = b.acked_by;
    m.acked_at_ms = b.acked_at_ms;
  }
  return m;
}

struct Alarms::Impl {
  Impl(AlarmParts p, AlarmSettings s) : parts(std::move(p)), settings(s) {}

  // An event as this panel holds it, with what the log has yet to take of it.
  struct Tracked {
    AlarmEvent e;
    bool dirty = false;         // a change the log has not taken
    bool peak_pending = false;  // a higher peak, kept with the next change or after a while
    WallTime kept_at{};
    std::vector<std::int64_t> former;  // activation times the log may still hold it under
  };

  // What the gauge's shared message says, as last seen.
  struct Seen {
    enum class Kind { Nothing, Event, Unusable };
    Kind kind = Kind::Nothing;
    AlarmEvent event;
  };

  struct Gauge {
    std::optional<GaugeTrouble> trouble;
    std::optional<WallTime> above_since;  // above its limit, the on-delay running
    Tracked* current = nullptr;           // the newest event, closed or not
    Seen seen;
    std::string sent;  // what this panel last shared of it
    WallTime sent_at{};
  };

  struct Machine {
    int number = 0;
    std::string designation;  // "" while it cannot be read
    // Made once per designation: every tick reads them.
    std::string named_for, actual_name, limit_name;
    bool repeated = false;  // an earlier machine has the designation: its arrays are that one's
    std::array<bool, kGauges> negative{};
    bool described = false;
    WallTime described_at{};
    bool failing = false;  // its arrays cannot be read: reported once
  };

  struct PendingAck {
    std::string machine;
    int gauge = 0;
    std::int64_t up_to = 0;
    std::string by;
    std::int64_t at = 0;
  };

  AlarmParts parts;
  AlarmSettings settings;

  std::vector<Machine> roster;
  bool roster_complete = false;
  std::string machines_problem;
  std::map<std::string, std::array<Gauge, kGauges>> gauges;
  std::list<Tracked> events;
  std::vector<PendingAck> pending_acks;
  std::deque<AlarmNote> deferred;

  bool loaded = false;
  bool history_ok = true;
  std::string history_problem;
  WallTime log_retry_at{};
  WallTime share_retry_at{};
  bool share_failing = false;
  bool synced = false;  // the exchange has handed over what the plant's panels shared

  std::deque<std::int64_t> activations;  // activation times within the flood window
  bool flooding = false;
  std::int64_t flood_since = 0;

  std::optional<std::vector<UserAccount>> users;  // read at most once a tick
  bool users_failing = false;

  WallTime Now() const { return parts.clock ? parts.clock() : std::chrono::system_clock::now(); }

  void Report(ErrorNumber n, const std::string& text) {
    if (parts.report) parts.report(Failure(n, text, kSource));
  }

  std::string Publisher() {
    if (parts.exchange) {
      try {
        return parts.exchange->Publisher();
      } catch (const Failure&) {
      }
    }
    return parts.audit.Panel();
  }

  Gauge& GaugeOf(const std::string& machine, int gauge) { return gauges[machine][static_cast<std::size_t>(gauge - 1)]; }

  bool Known(const std::string& designation) const {
    return std::any_of(roster.begin(), roster.end(), [&](const Machine& m) { return m.designation == designation; });
  }

  // --- The project's machines.

  void Describe(Machine& m, WallTime now) {
    try {
      m.designation = ToStr(parts.variables.Read(names::Maschinenbez(m.number)));
    } catch (const Failure&) {
      // A machine without a designation has no arrays; one that had one keeps it until it reads again.
    }
    for (int i = 1; i <= kGauges; ++i) {
      try {
        m.negative[static_cast<std::size_t>(i - 1)] =
            ToBool(parts.variables.Read(names::NegativeRangeFlag(m.number, i)));
      } catch (const Failure&) {
      }
    }
    if (m.named_for != m.designation || m.actual_name.empty()) {
      m.named_for = m.designation;
      m.actual_name = names::ActualArray(m.designation);
      m.limit_name = names::LimitArray(m.designation);
    }
    m.repeated = std::any_of(roster.begin(), roster.end(), [&](const Machine& other) {
      return other.number < m.number && other.designation == m.designation;
    });
    m.described = true;
    m.described_at = now;
  }

  void ReadRoster(WallTime now) {
    int count = 0;
    try {
      count = ToInt16(parts.variables.Read(names::kMaschinenanzahl));
    } catch (const Failure& f) {
      if (machines_problem.empty())
        Report(ErrorNumber::NotAvailable, "The alarms cannot read the number of machines: " + f.description);
      machines_problem = f.description;
      return;
    }
    machines_problem.clear();
    count = std::clamp(count, 0, kMaxMachines);
    const std::size_t before = roster.size();
    roster.resize(static_cast<std::size_t>(count));
    for (std::size_t i = before; i < roster.size(); ++i) roster[i].number = static_cast<int>(i) + 1;
    int budget = kDescribedPerTick;
    for (Machine& m : roster) {
      if (m.described && now - m.described_at < kDescribeAgain) continue;
      if (budget-- == 0) break;
      Describe(m, now);
    }
    roster_complete = std::all_of(roster.begin(), roster.end(), [](const Machine& m) { return m.described; });
  }

  // --- Events.

  Tracked& Insert(const AlarmEvent& e) {
    events.push_back({e, true, false, {}, {}});
    return events.back();
  }

  Tracked* FindSame(const AlarmEvent& e) {
    for (Tracked& t : events)
      if (SameEvent(t.e, e)) return &t;
    return nullptr;
  }

  void Activated(std::int64_t since) { activations.push_back(since); }

  // Takes what the record knows of the event into this panel's, without undoing anything.
  void Fold(Tracked& t, const AlarmEvent& r) {
    const AlarmEvent m = Merged(t.e, r);
    if (SharedKey(m) == SharedKey(t.e) && m.peak == t.e.peak && m.panel == t.e.panel) return;
    if (m.since_ms != t.e.since_ms && parts.log) t.former.push_back(t.e.since_ms);
    const bool cleared_now = m.Cleared() && !t.e.Cleared();
    const bool acked_now = m.Acknowledged() && !t.e.Acknowledged();
    t.e = m;
    t.dirty = true;
    Gauge& g = GaugeOf(t.e.machine, t.e.gauge);
    // Cleared elsewhere: a value still above its limit here starts a new on-delay.
    if (cleared_now && g.current == &t) g.above_since.reset();
    if (acked_now) AckUpTo(t.e.machine, t.e.gauge, t.e.since_ms, t.e.acked_by, *t.e.acked_at_ms);
  }

  // Acknowledges the gauge's events activated at or before up_to; the log does the same for those it holds
  // beyond the ones in memory.
  void AckUpTo(const std::string& machine, int gauge, std::int64_t up_to, const std::string& by, std::int64_t at) {
    for (Tracked& t : events) {
      if (t.e.machine != machine || t.e.gauge != gauge || t.e.Acknowledged() || t.e.since_ms > up_to) continue;
      t.e.acked_by = by;
      t.e.acked_at_ms = std::max(at, t.e.since_ms);
      t.dirty = true;
    }
    if (parts.log) pending_acks.push_back({machine, gauge, up_to, by, at});
  }

  // The newest event of each gauge is its current one.
  void TakeUp(const std::vector<AlarmEvent>& stored) {
    for (const AlarmEvent& e : stored) {
      if (e.gauge < 1 || e.gauge > kGauges) continue;
      Tracked* t = FindSame(e);
      if (t) {
        Fold(*t, e);
      } else {
        t = &Insert(e);
        t->dirty = false;
      }
      Gauge& g = GaugeOf(e.machine, e.gauge);
      if (!g.current || t->e.since_ms > g.current->e.since_ms) g.current = t;
    }
  }

  // --- The other panels' messages.

  bool MayAcknowledgeByName(const std::string& name) {
    if (!users) {
      try {
        users = parts.users.Users();
        users_failing = false;
      } catch (const Failure& f) {
        if (!users_failing)
          Report(ErrorNumber::NotAvailable,
                 "The alarms cannot check who acknowledged an alarm on another panel: " + f.description);
        users_failing = true;
        users.emplace();
      }
    }
    return std::any_of(users->begin(), users->end(),
                       [&](const UserAccount& u) { return u.name == name && u.level >= settings.ack_level; });
  }

  void Ignored(const AlarmNote& note, const std::string& why) {
    Report(ErrorNumber::TypeMismatch, "Alarm message on '" + note.topic + "' ignored: " + why);
  }

  void Apply(const AlarmNote& note) {
    if (!note.machine || note.gauge < 1 || note.gauge > kGauges)
      return Ignored(note, "its topic names no machine and gauge 1 to 8");
    const std::string& machine = *note.machine;
    if (!Known(machine)) return Ignored(note, "the project has no machine '" + machine + "'");
    Gauge& g = GaugeOf(machine, note.gauge);
    // Anything another panel says in its place is answered at once where this panel knows more.
    g.sent.clear();
    if (note.payload.empty()) {
      // Back to normal on another panel. What this panel still holds open it shares again.
      g.seen = {};
      return;
    }
    std::string problem;
    const auto r = ParseAlarmPayload(note.payload, machine, note.gauge, &problem);
    if (!r) {
      g.seen = {Seen::Kind::Unusable, {}};
      return Ignored(note, problem);
    }
    if (r->Acknowledged() && !MayAcknowledgeByName(r->acked_by)) {
      g.seen = {Seen::Kind::Unusable, {}};
      return Ignored(note, "it is acknowledged by '" + r->acked_by + "', who may not acknowledge alarms here");
    }
    g.seen = {Seen::Kind::Event, *r};
    if (Tracked* known = FindSame(*r)) return Fold(*known, *r);
    // An event this panel did not see begin: a panel that started late, or a value it read late.
    Tracked& t = Insert(*r);
    if (!g.current || t.e.since_ms > g.current->e.since_ms) {
      g.current = &t;
      g.above_since.reset();
    }
    Activated(t.e.since_ms);
    if (t.e.Acknowledged()) AckUpTo(machine, note.gauge, t.e.since_ms, t.e.acked_by, *t.e.acked_at_ms);
  }

  void TakeMessages() {
    if (!parts.exchange) return;
    AlarmInbox inbox = parts.exchange->Take();
    for (AlarmNote& note : inbox.notes) deferred.push_back(std::move(note));
    synced = inbox.synced;
    // Whether a machine is the project's can only be told once every machine was read.
    if (!roster_complete) {
      if (deferred.size() > kMaxHeld) {
        Report(ErrorNumber::Overflow, "Alarm messages ignored: " + std::to_string(deferred.size() - kMaxHeld) +
                                          " came before the project's machines could be read");
        deferred.erase(deferred.begin(), deferred.begin() + static_cast<std::ptrdiff_t>(deferred.size() - kMaxHeld));
      }
      return;
    }
    for (const AlarmNote& note : deferred) Apply(note);
    deferred.clear();
  }

  // --- This panel's own evaluation.

  void Evaluate(Gauge& g, const std::string& machine, int gauge, std::optional<std::int16_t> value,
                std::optional<std::int16_t> limit, bool negative, WallTime now) {
    // Without a value or a limit nothing is decided: an alarm already active stays so.
    if (!value || !limit || *limit == 0) {
      g.trouble = value ? GaugeTrouble::LimitUnknown : GaugeTrouble::NoValue;
      g.above_since.reset();
      return;
    }
    g.trouble.reset();
    const double v = *value, l = *limit;
    Tracked* cur = g.current;
    if (cur && !cur->e.Closed()) cur->e.value = v;
    if (cur && !cur->e.Cleared()) {
      cur->e.limit = l;
      if (v > cur->e.peak) {
        cur->e.peak = v;
        cur->peak_pending = true;
      }
      const double hysteresis = settings.hysteresis_percent / 100 * (negative ? 100 : 1000);
      if (v < l - hysteresis) {
        cur->e.until_ms = std::max(Ms(now), cur->e.since_ms);
        cur->dirty = true;
      }
      return;
    }
    if (v <= l) {
      g.above_since.reset();
      return;
    }
    if (!g.above_since) g.above_since = now;
    if (now - *g.above_since < settings.on_delay) return;
    AlarmEvent e;
    e.machine = machine;
    e.gauge = gauge;
    e.since_ms = Ms(now);
    e.value = e.peak = v;
    e.limit = l;
    e.panel = Publisher();
    g.current = &Insert(e);
    g.above_since.reset();
    Activated(e.since_ms);
  }

  void EvaluateAll(WallTime now) {
    for (Machine& m : roster) {
      if (m.designation.empty() || m.repeated) continue;
      Value actual, limits;
      std::string problem;
      bool have_actual = false, have_limits = false;
      try {
        actual = parts.variables.Read(m.actual_name);
        have_actual = true;
      } catch (const Failure& f) {
        problem = f.description;
      }
      try {
        limits = parts.variables.Read(m.limit_name);
        have_limits = true;
      } catch (const Failure& f) {
        if (problem.empty()) problem = f.description;
      }
      if (!problem.empty() && !m.failing)
        Report(ErrorNumber::NotAvailable,
               "The alarms of machine '" + m.designation + "' are not evaluated while: " + problem);
      m.failing = !problem.empty();
      auto& gauges_of = gauges[m.designation];
      for (int i = 0; i < kGauges; ++i) {
        const auto value = have_actual ? Element(actual, i) : std::nullopt;
        const auto limit = have_limits ? Element(limits, i) : std::nullopt;
        Evaluate(gauges_of[static_cast<std::size_t>(i)], m.designation, i + 1, value, limit,
                 m.negative[static_cast<std::size_t>(i)], now);
      }
    }
  }

  void Flood(WallTime now) {
    const std::int64_t from = Ms(now - kFloodWindow);
    activations.erase(std::remove_if(activations.begin(), activations.end(), [&](std::int64_t t) { return t <= from; }),
                      activations.end());
    if (static_cast<int>(activations.size()) > kFloodAlarms) {
      if (!flooding) flood_since = *std::min_element(activations.begin(), activations.end());
      flooding = true;
    } else if (activations.empty()) {
      // The header goes back to the newest alarm once the flood has been quiet for its window.
      flooding = false;
    }
  }

  // --- The log.

  void LogFailed(const Failure& f, WallTime now) {
    if (history_ok) Report(ErrorNumber::DeviceIoError, "The alarm history is not kept: " + f.description);
    history_ok = false;
    history_problem = f.description;
    log_retry_at = now + kRetryLog;
  }

  void KeepChanges(WallTime now) {
    if (!parts.log || now < log_retry_at) return;
    try {
      if (!loaded) {
        TakeUp(parts.log->Load(kShown));
        loaded = true;
      }
      // The file that failed may be another one now (made anew, restored): it gets everything held again, which
      // merges with whatever it holds.
      if (!history_ok)
        for (Tracked& t : events) t.dirty = true;
      for (Tracked& t : events) {
        const bool peak_due = t.peak_pending && now - t.kept_at >= kKeepPeakEvery;
        if (!t.dirty && !peak_due && t.former.empty()) continue;
        if (t.former.empty()) parts.log->Keep(t.e);
        while (!t.former.empty()) {
          parts.log->Keep(t.e, t.former.back());
          t.former.pop_back();
        }
        t.dirty = t.peak_pending = false;
        t.kept_at = now;
      }
      while (!pending_acks.empty()) {
        const PendingAck& a = pending_acks.front();
        parts.log->Acknowledge(a.machine, a.gauge, a.up_to, a.by, a.at);
        pending_acks.erase(pending_acks.begin());
      }
    } catch (const Failure& f) {
      return LogFailed(f, now);
    }
    if (!history_ok) Report(ErrorNumber::DeviceIoError, "The alarm history is kept again");
    history_ok = true;
    history_problem.clear();
  }

  // --- Sharing.

  void Share(WallTime now) {
    // Nothing is shared before this panel knows what the others shared: its own older view would replace theirs.
    if (!parts.exchange || !synced || !deferred.empty() || now < share_retry_at) return;
    try {
      for (auto& [machine, of_machine] : gauges)
        for (int i = 0; i < kGauges; ++i) ShareGauge(machine, i + 1, of_machine[static_cast<std::size_t>(i)], now);
    } catch (const Failure& f) {
      if (!share_failing)
        Report(ErrorNumber::NotAvailable, "The alarms cannot be shared with the other panels: " + f.description);
      share_failing = true;
      share_retry_at = now + kRetryShare;
      return;
    }
    share_failing = false;
  }

  void ShareGauge(const std::string& machine, int gauge, Gauge& g, WallTime now) {
    const Tracked* cur = g.current;
    if (!cur) return;
    const AlarmEvent& e = cur->e;
    const bool matches = g.seen.kind == Seen::Kind::Event && SharedKey(g.seen.event) == SharedKey(e);
    if (e.Closed()) {
      // Back to normal: its last message says who acknowledged it, then it goes. What this panel cannot read
      // is not its own to delete.
      if (g.seen.kind != Seen::Kind::Event) return;
    } else if (matches) {
      return;
    }
    const std::string what = (e.Closed() ? "normal|" : "open|") + SharedKey(e);
    if (what == g.sent && now - g.sent_at < kRetryShare) return;
    if (!matches) parts.exchange->Publish(machine, gauge, AlarmPayload(e, Ms(now)));
    if (e.Closed()) parts.exchange->Publish(machine, gauge, "");
    g.sent = what;
    g.sent_at = now;
  }

  // --- Memory.

  void Prune() {
    if (events.size() <= kShown) return;
    std::set<const Tracked*> current;
    for (auto& [machine, of_machine] : gauges)
      for (const Gauge& g : of_machine)
        if (g.current) current.insert(g.current);
    std::vector<std::list<Tracked>::iterator> candidates;
    for (auto it = events.begin(); it != events.end(); ++it)
      if (!current.count(&*it)) candidates.push_back(it);
    // Acknowledged ones go first, the oldest first.
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
      if (a->e.Acknowledged() != b->e.Acknowledged()) return a->e.Acknowledged();
      return a->e.since_ms < b->e.since_ms;
    });
    for (const auto& it : candidates) {
      if (events.size() <= kShown) break;
      const bool unkept = it->dirty || it->peak_pending || !it->former.empty();
      if (unkept && events.size() <= kMaxHeld) continue;
      events.erase(it);
    }
  }
};

Alarms::Alarms(AlarmParts parts, AlarmSettings settings) : p_(std::make_unique<Impl>(std::move(parts), settings)) {}

Alarms::~Alarms() = default;

void Alarms::Start() {
  if (!p_->parts.log) return;
  try {
    p_->TakeUp(p_->parts.log->Load(kShown));
    p_->loaded = true;
  } catch (const Failure& f) {
    p_->LogFailed(f, p_->Now());
  }
}

void Alarms::Tick() {
  const WallTime now = p_->Now();
  p_->users.reset();
  p_->ReadRoster(now);
  // The other panels first: an activation one of them shared is adopted rather than made a second time.
  p_->TakeMessages();
  p_->EvaluateAll(now);
  p_->Flood(now);
  p_->KeepChanges(now);
  p_->Share(now);
  p_->Prune();
}

bool Alarms::MayAcknowledge(const std::string& user, int level) const {
  return !user.empty() && level >= p_->settings.ack_level;
}

AckResult Alarms::Acknowledge(const std::string& user, int level, const std::string& machine, int gauge) {
  if (user.empty()) return {AckOutcome::NotLoggedIn, 0, ""};
  if (level < p_->settings.ack_level) return {AckOutcome::LevelTooLow, 0, ""};
  const auto it = p_->gauges.find(machine);
  if (it == p_->gauges.end() || gauge < 1 || gauge > kGauges) return {};
  Impl::Gauge& g = it->second[static_cast<std::size_t>(gauge - 1)];
  Impl::Tracked* cur = g.current;
  if (!cur || cur->e.Acknowledged()) return {};
  AuditEntry entry;
  entry.kind = kAuditAlarmAck;
  entry.machine = machine;
  entry.gauge = gauge;
  entry.old_value = cur->e.Cleared() ? "cleared" : "active";
  entry.new_value = "acknowledged";
  entry.detail = "alarm since " + audit::UtcTimestamp(WallTime(milliseconds(cur->e.since_ms))) + ", limit " +
                 audit::ValueText(Value::Double(cur->e.limit)) + ", peak " +
                 audit::ValueText(Value::Double(cur->e.peak));
  audit::Intent intent;
  try {
    intent = p_->parts.audit.IntendFor(user, entry);
  } catch (const Failure& f) {
    return {AckOutcome::TrailRefused, 0, f.description};
  }
  const WallTime now = p_->Now();
  p_->AckUpTo(machine, gauge, cur->e.since_ms, user, std::max(Ms(now), cur->e.since_ms));
  p_->KeepChanges(now);
  p_->Share(now);
  p_->parts.audit.Outcome(intent, kAuditDone,
                          p_->history_ok ? "" : "not kept in the alarm history: " + p_->history_problem);
  return {AckOutcome::Done, 1, ""};
}

AckResult Alarms::AcknowledgeAll(const std::string& user, int level) {
  std::vector<const AlarmEvent*> waiting;
  for (auto& [machine, of_machine] : p_->gauges)
    for (const Impl::Gauge& g : of_machine)
      if (g.current && !g.current->e.Acknowledged()) waiting.push_back(&g.current->e);
  std::sort(waiting.begin(), waiting.end(),
            [](const AlarmEvent* a, const AlarmEvent* b) { return a->since_ms > b->since_ms; });
  std::vector<std::pair<std::string, int>> gauges;
  for (const AlarmEvent* e : waiting) gauges.emplace_back(e->machine, e->gauge);
  AckResult all;
  for (const auto& [machine, gauge] : gauges) {
    const AckResult one = Acknowledge(user, level, machine, gauge);
    if (one.outcome != AckOutcome::Done) {
      if (one.outcome != AckOutcome::NothingToAcknowledge) return {one.outcome, all.acknowledged, one.problem};
      continue;
    }
    all.outcome = AckOutcome::Done;
    ++all.acknowledged;
  }
  return all;
}

std::vector<AlarmEvent> Alarms::Shown() const {
  std::vector<const AlarmEvent*> all;
  for (const Impl::Tracked& t : p_->events) all.push_back(&t.e);
  std::sort(all.begin(), all.end(), [](const AlarmEvent* a, const AlarmEvent* b) {
    if (a->Acknowledged() != b->Acknowledged()) return !a->Acknowledged();
    return a->since_ms > b->since_ms;
  });
  std::vector<AlarmEvent> out;
  for (std::size_t i = 0; i < all.size() && i < kShown; ++i) out.push_back(*all[i]);
  return out;
}

std::vector<TroubleRow> Alarms::Troubles() const {
  std::vector<TroubleRow> out;
  std::set<std::string> seen;
  for (const Impl::Machine& m : p_->roster) {
    if (m.designation.empty() || !seen.insert(m.designation).second) continue;
    const auto it = p_->gauges.find(m.designation);
    if (it == p_->gauges.end()) continue;
    for (GaugeTrouble kind : {GaugeTrouble::NoValue, GaugeTrouble::LimitUnknown}) {
      TroubleRow row{m.designation, kind, {}};
      for (int i = 0; i < kGauges; ++i)
        if (it->second[static_cast<std::size_t>(i)].trouble == kind) row.gauges.push_back(i + 1);
      if (!row.gauges.empty()) out.push_back(std::move(row));
    }
  }
  return out;
}

const std::string& Alarms::MachinesProblem() const { return p_->machines_problem; }

int Alarms::Unacknowledged() const {
  int n = 0;
  for (const auto& [machine, of_machine] : p_->gauges)
    for (const Impl::Gauge& g : of_machine) n += g.current && !g.current->e.Acknowledged();
  return n;
}

int Alarms::Active() const {
  int n = 0;
  for (const auto& [machine, of_machine] : p_->gauges)
    for (const Impl::Gauge& g : of_machine) n += g.current && !g.current->e.Cleared();
  return n;
}

HeaderAlarm Alarms::Header() const {
  HeaderAlarm h;
  if (p_->flooding) {
    h.kind = HeaderAlarm::Kind::Flood;
    h.unacknowledged = Unacknowledged();
    h.flood_since_ms = p_->flood_since;
    return h;
  }
  const AlarmEvent* newest = nullptr;
  for (const auto& [machine, of_machine] : p_->gauges)
    for (const Impl::Gauge& g : of_machine)
      if (g.current && !g.current->e.Acknowledged() && (!newest || g.current->e.since_ms > newest->since_ms))
        newest = &g.current->e;
  if (newest) {
    h.kind = HeaderAlarm::Kind::Newest;
    h.newest = *newest;
  }
  return h;
}

bool Alarms::HistoryKept() const { return !p_->parts.log || p_->history_ok; }
const std::string& Alarms::HistoryProblem() const { return p_->history_problem; }

}  // namespace pressidor::host
