/*
 * Keeps a history of alarm events in an SQLite file, one row per machine, gauge and start time.
 * Keep, Acknowledge and Load each run inside Retrying and get their connection from Open, which
 * sets the file up on first use and afterwards checks that the path still names the same file.
 * Writes go through transactions, and a second record of an event is merged into its row instead
 * of failing. Old events are pruned at opening and after a set number of writes, but only once
 * they are both cleared and acknowledged.
 */
#include "platform/sqlite/sqlite_alarm_log.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include "platform/failure.h"
#include "platform/sqlite/sqlite_connection.h"

namespace pressidor::sqlite {

namespace {

// Run at each opening, hence IF NOT EXISTS. A NULL until means not yet cleared and a NULL acked_at
// not yet acknowledged; pruning and loading both depend on this. The primary key is what the
// merge's ON CONFLICT clause names.
constexpr const char* kSchemaSql =
    "CREATE TABLE IF NOT EXISTS alarm_events ("
    "machine TEXT NOT NULL, gauge INTEGER NOT NULL, since INTEGER NOT NULL, until INTEGER, "
    "value REAL NOT NULL, peak REAL NOT NULL, limit_value REAL NOT NULL, acked_by TEXT, acked_at INTEGER, "
    "panel TEXT NOT NULL, PRIMARY KEY (machine, gauge, since));\n"
    "CREATE INDEX IF NOT EXISTS alarm_events_by_since ON alarm_events (since);\n";

// The order is relied on elsewhere: Keep binds ?1 to ?10 by it and Load reads columns 0 to 9 by
// it. A change here must be made in both.
constexpr const char* kColumns = "machine, gauge, since, until, value, peak, limit_value, acked_by, acked_at, panel";

// The merge of a second record of one event, as host::Merged does it: the earlier clearing and
// acknowledgement and the higher peak stand, whoever wrote them; value and limit are the latest writer's.
// Every expression sees the row as it was before the update.
constexpr const char* kMergeSql =
    " ON CONFLICT (machine, gauge, since) DO UPDATE SET "
    "until = CASE WHEN until IS NULL THEN excluded.until WHEN excluded.until IS NULL THEN until "
    "ELSE min(until, excluded.until) END, "
    "value = excluded.value, limit_value = excluded.limit_value, peak = max(peak, excluded.peak), "
    "acked_by = CASE WHEN excluded.acked_at IS NOT NULL AND (acked_at IS NULL OR excluded.acked_at < acked_at OR "
    "(excluded.acked_at = acked_at AND excluded.acked_by < acked_by)) THEN excluded.acked_by ELSE acked_by END, "
    "acked_at = CASE WHEN excluded.acked_at IS NOT NULL AND (acked_at IS NULL OR excluded.acked_at < acked_at OR "
    "(excluded.acked_at = acked_at AND excluded.acked_by < acked_by)) THEN excluded.acked_at ELSE acked_at END, "
    "panel = CASE WHEN excluded.panel < panel THEN excluded.panel ELSE panel END";

constexpr const char* kWhat = "Could not keep the alarm history in";
constexpr const char* kWhatRead = "Could not read the alarm history in";

// Pruning deletes with a subquery over the whole table; after every so many writes is often enough.
constexpr int kPruneEvery = 200;

// A returned row counts as success too; it is not read.
void Step(const Connection& c, const Statement& st, const char* what) {
  const int rc = sqlite3_step(st.get());
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) c.FailWith(rc, what);
}

void BindText(const Connection& c, const Statement& st, int i, const std::string& text) {
  if (sqlite3_bind_text(st.get(), i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    c.FailWith(sqlite3_errcode(c.db), kWhat);
}

void BindNumber(const Connection& c, const Statement& st, int i, std::int64_t v) {
  if (sqlite3_bind_int64(st.get(), i, v) != SQLITE_OK) c.FailWith(sqlite3_errcode(c.db), kWhat);
}

void BindReal(const Connection& c, const Statement& st, int i, double v) {
  if (sqlite3_bind_double(st.get(), i, v) != SQLITE_OK) c.FailWith(sqlite3_errcode(c.db), kWhat);
}

// An absent time is stored as NULL, not 0, since the queries test with IS NULL.
void BindTime(const Connection& c, const Statement& st, int i, const std::optional<std::int64_t>& v) {
  if (v)
    BindNumber(c, st, i, *v);
  else if (sqlite3_bind_null(st.get(), i) != SQLITE_OK)
    c.FailWith(sqlite3_errcode(c.db), kWhat);
}

// The type is checked first because sqlite3_column_int64 gives 0 for NULL, which would pass for a
// real time.
std::optional<std::int64_t> TimeOf(sqlite3_stmt* st, int column) {
  if (sqlite3_column_type(st, column) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int64(st, column);
}

// The text is fetched before its length, the order SQLite asks for, as fetching may convert the
// value. Using the length keeps any zero bytes inside the text.
std::string TextOf(sqlite3_stmt* st, int column) {
  const unsigned char* t = sqlite3_column_text(st, column);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(st, column)))
           : std::string();
}

// Device and inode together identify a file whatever its name. lstat looks at a symbolic link
// itself instead of its target, in keeping with SQLITE_OPEN_NOFOLLOW in Open.
bool FileId(const std::string& path, unsigned long long id[2]) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  id[0] = st.st_dev;
  id[1] = st.st_ino;
  return true;
}

}  // namespace

SqliteAlarmLog::SqliteAlarmLog(std::string path, std::function<std::chrono::system_clock::time_point()> now)
    : path_(std::move(path)), now_(std::move(now)) {}

// Defined here, where Connection is a complete type, as the unique_ptr needs in order to delete
// it.
SqliteAlarmLog::~SqliteAlarmLog() = default;

// Gives the connection in use or builds a new one. The new one stays in a local until the file,
// journal mode, schema and identity are settled, so a failure on the way leaves c_ empty and the
// next call starts over.
Connection& SqliteAlarmLog::Open() {
  if (c_) {
    unsigned long long id[2];
    if (FileId(path_, id) && id[0] == file_id_[0] && id[1] == file_id_[1]) return *c_;
    // Removed or replaced under the panel: what it would write now would go nowhere, or into someone else's
    // file. Closing lets SQLite bring its log home; the next call starts a file of its own.
    c_.reset();
    Fail(kFileNotFound,
         "The alarm history '" + path_ + "' was removed or replaced while the panel ran; it is made anew");
  }
  auto c = std::make_unique<Connection>();
  const int rc = c->Open(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, kBusyTimeoutMs);
  if (rc != SQLITE_OK) c->FailWith(rc, kWhat);
  // SQLite may open a write-protected file read-only even when asked for read and write, and still
  // report success. Without this test the trouble would show only at a later write.
  if (sqlite3_db_readonly(c->db, "main") == 1)
    Fail(kReadOnly, std::string(kWhat) + " '" + path_ + "': the file is read-only");
  {
    Statement wal = Statement::Prepare(*c, "PRAGMA journal_mode = WAL", kWhat);
    const int step = sqlite3_step(wal.get());
    if (step != SQLITE_ROW) c->FailWith(step, kWhat);
    if (TextOf(wal.get(), 0) != "wal")
      Fail(kReadOnly, std::string(kWhat) + " '" + path_ + "': its folder cannot take the write-ahead log");
  }
  // Each commit survives a killed panel; only a power cut may lose the last ones, never the file.
  c->Exec("PRAGMA synchronous = NORMAL", kWhat);
  c->Exec(kSchemaSql, kWhat);
  // Taken once the file surely exists, this is the identity that later calls compare with.
  if (!FileId(path_, file_id_)) Fail(kFileNotFound, std::string(kWhat) + " '" + path_ + "': it is gone");
  c_ = std::move(c);
  try {
    Prune(*c_);
  } catch (const Failure&) {
    // A full disk may refuse even the deletion; the writes say so, and a later opening prunes.
  }
  return *c_;
}

// Deletes finished events that are too old or too many. If kMaxEvents were 3 and the start times
// 50, 40, 30 and 20, the subquery would give 30 and only the event at 20 could go. With fewer
// events than the limit it gives NULL, the comparison is not true, and age alone decides. Open or
// unacknowledged events stay however old they are.
void SqliteAlarmLog::Prune(Connection& c) {
  const auto now = now_ ? now_() : std::chrono::system_clock::now();
  // Start times are stored in milliseconds since the system clock's epoch, so the cutoff is
  // brought to the same unit.
  const std::int64_t cutoff =
      std::chrono::duration_cast<std::chrono::milliseconds>((now - kMaxAge).time_since_epoch()).count();
  InWriteTransaction(c, kWhat, [&] {
    Statement st = Statement::Prepare(
        c,
        "DELETE FROM alarm_events WHERE until IS NOT NULL AND acked_at IS NOT NULL AND (since < ?1 OR since < "
        "(SELECT since FROM alarm_events ORDER BY since DESC LIMIT 1 OFFSET ?2))",
        kWhat);
    BindNumber(c, st, 1, cutoff);
    BindNumber(c, st, 2, static_cast<std::int64_t>(kMaxEvents - 1));
    Step(c, st, kWhat);
  });
}

// Any failure drops the connection, so that the next call opens the file afresh: a disk that had filled up,
// a folder made writable again, a lock given up.
template <class Body>
auto Retrying(std::unique_ptr<Connection>& c, Body body) {
  // The body runs once; a new attempt is left to the caller's next call. Statements local to the
  // body are destroyed by unwinding before the connection is reset, so none outlives it.
  try {
    return body();
  } catch (...) {
    c.reset();
    throw;
  }
}

// Stores one event, merging it with a row already there. former_since names another start time
// under which the same event was recorded; that row is folded into the one at e.since_ms. All of
// it is one transaction, so no reader sees the event twice or not at all.
void SqliteAlarmLog::Keep(const AlarmEvent& e, std::optional<std::int64_t> former_since) {
  Retrying(c_, [&] {
    Connection& c = Open();
    InWriteTransaction(c, kWhat, [&] {
      // Both inserts use ?1 to ?3 for the same key, so it is bound here once for each; the callers
      // bind the rest.
      const auto upsert = [&](const std::string& sql) {
        Statement st = Statement::Prepare(c, sql, kWhat);
        BindText(c, st, 1, e.machine);
        BindNumber(c, st, 2, e.gauge);
        BindNumber(c, st, 3, e.since_ms);
        return st;
      };
      // Equal times are left out because the DELETE below would then remove the event's own row.
      if (former_since && *former_since != e.since_ms) {
        // The row of the later activation goes into the event's own, merged as any second record is.
        Statement fold = upsert(std::string("INSERT INTO alarm_events (") + kColumns +
                                ") SELECT machine, gauge, ?3, until, value, peak, limit_value, acked_by, acked_at, ?5 "
                                "FROM alarm_events WHERE machine = ?1 AND gauge = ?2 AND since = ?4 " +
                                kMergeSql);
        // The copy must come before the DELETE, as it reads the old row. If no row has the former
        // time, the SELECT yields nothing and both statements change nothing.
        BindNumber(c, fold, 4, *former_since);
        BindText(c, fold, 5, e.panel);
        Step(c, fold, kWhat);
        Statement drop =
            Statement::Prepare(c, "DELETE FROM alarm_events WHERE machine = ?1 AND gauge = ?2 AND since = ?3", kWhat);
        BindText(c, drop, 1, e.machine);
        BindNumber(c, drop, 2, e.gauge);
        BindNumber(c, drop, 3, *former_since);
        Step(c, drop, kWhat);
      }
      // This runs after the fold, so e is merged last and its value and limit stand. With a stored
      // peak of 15 and e.peak 12, the peak stays 15.
      Statement st = upsert(std::string("INSERT INTO alarm_events (") + kColumns +
                            ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)" + kMergeSql);
      BindTime(c, st, 4, e.until_ms);
      BindReal(c, st, 5, e.value);
      BindReal(c, st, 6, e.peak);
      BindReal(c, st, 7, e.limit);
      // Without an acknowledgement the name is stored as NULL instead of an empty text.
      if (e.Acknowledged()) {
        BindText(c, st, 8, e.acked_by);
      } else if (sqlite3_bind_null(st.get(), 8) != SQLITE_OK) {
        c.FailWith(sqlite3_errcode(c.db), kWhat);
      }
      BindTime(c, st, 9, e.acked_at_ms);
      BindText(c, st, 10, e.panel);
      Step(c, st, kWhat);
    });
    // Counted after the commit, and outside that transaction because Prune starts its own. It runs
    // when writes_ reaches 200, 400 and so on.
    if (++writes_ % kPruneEvery == 0) Prune(c);
  });
}

// Acknowledges each event of the gauge that started no later than up_to and has no acknowledgement
// yet; earlier ones keep their name and time. The stored time is never before the start: with at =
// 100, an event since 120 gets 120 and one since 90 gets 100. If nothing matches, nothing changes
// and no error is raised.
void SqliteAlarmLog::Acknowledge(const std::string& machine, int gauge, std::int64_t up_to, const std::string& by,
                                 std::int64_t at) {
  Retrying(c_, [&] {
    Connection& c = Open();
    InWriteTransaction(c, kWhat, [&] {
      Statement st = Statement::Prepare(c,
                                        "UPDATE alarm_events SET acked_by = ?1, acked_at = max(?2, since) "
                                        "WHERE machine = ?3 AND gauge = ?4 AND since <= ?5 AND acked_at IS NULL",
                                        kWhat);
      BindText(c, st, 1, by);
      BindNumber(c, st, 2, at);
      BindText(c, st, 3, machine);
      BindNumber(c, st, 4, gauge);
      BindNumber(c, st, 5, up_to);
      Step(c, st, kWhat);
    });
  });
}

// Returns the newest events first, and may return more than count. With count 2 and start times
// 50, 40, 40 and 30, the second newest is 40, so both events at 40 come along. A gauge's latest
// event is added however old it is while it is uncleared or unacknowledged. With fewer than count
// events, coalesce puts the bound at 0.
std::vector<AlarmEvent> SqliteAlarmLog::Load(std::size_t count) {
  return Retrying(c_, [&] {
    Connection& c = Open();
    Statement st = Statement::Prepare(
        c,
        std::string("SELECT ") + kColumns +
            " FROM alarm_events AS e WHERE since >= coalesce((SELECT since FROM alarm_events ORDER BY since DESC "
            "LIMIT 1 OFFSET ?1), 0) OR ((until IS NULL OR acked_at IS NULL) AND since = (SELECT max(since) FROM "
            "alarm_events AS n WHERE n.machine = e.machine AND n.gauge = e.gauge)) ORDER BY since DESC, machine, gauge",
        kWhatRead);
    // A count of 0 is treated as 1, because count - 1 would wrap round in an unsigned type.
    BindNumber(c, st, 1, static_cast<std::int64_t>(count == 0 ? 0 : count - 1));
    std::vector<AlarmEvent> out;
    int rc = 0;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
      sqlite3_stmt* row = st.get();
      AlarmEvent e;
      e.machine = TextOf(row, 0);
      e.gauge = sqlite3_column_int(row, 1);
      e.since_ms = sqlite3_column_int64(row, 2);
      e.until_ms = TimeOf(row, 3);
      e.value = sqlite3_column_double(row, 4);
      e.peak = sqlite3_column_double(row, 5);
      e.limit = sqlite3_column_double(row, 6);
      e.acked_at_ms = TimeOf(row, 8);
      // The name is read only beside a time, so an event without an acknowledgement time carries
      // no name.
      if (e.acked_at_ms) e.acked_by = TextOf(row, 7);
      e.panel = TextOf(row, 9);
      out.push_back(std::move(e));
    }
    // The loop also ends on an error; throwing here keeps a partial list from passing for the
    // whole history.
    if (rc != SQLITE_DONE) c.FailWith(rc, kWhatRead);
    return out;
  });
}

}  // namespace pressidor::sqlite
