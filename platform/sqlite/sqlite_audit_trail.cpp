/*
 * Keeps an audit trail as rows in an SQLite table, each hashed over its own fields and the hash of
 * the row before, and reads, queries and verifies that chain. Open prepares the connection for
 * writers and readers alike, and Columns fixes the column order that EntryOf, StoredOf and the
 * verification rely on. Append and VerifyAuditTrail both build the hashed text through HashFields,
 * so a change there in fields, order or format makes existing trails fail verification. A write
 * runs from the last stored hash through the new sequence number and the new hash to the insert,
 * all in one transaction. Verification recomputes the same chain from entry 1 and then compares
 * its end with SQLite's own sequence record and with heads the caller kept elsewhere.
 */
#include "platform/sqlite/sqlite_audit_trail.h"

#include <sodium.h>
#include <sqlite3.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/sqlite/preset_file.h"
#include "platform/sqlite/sqlite_connection.h"

namespace pressidor::sqlite {

namespace {

// Rows are only ever added: the triggers keep the panel's own connection, and anyone who forgets, from
// changing one. The chain in Verify finds a change made past them.
constexpr const char* kSchemaSql =
    "CREATE TABLE IF NOT EXISTS audit ("
    "seq INTEGER PRIMARY KEY AUTOINCREMENT, "
    "time TEXT NOT NULL, kind TEXT NOT NULL, machine TEXT NOT NULL, gauge INTEGER NOT NULL, "
    "old_value TEXT NOT NULL, new_value TEXT NOT NULL, user TEXT NOT NULL, level INTEGER NOT NULL, "
    "panel TEXT NOT NULL, detail TEXT NOT NULL, previous_hash TEXT NOT NULL, hash TEXT NOT NULL, "
    "phase TEXT NOT NULL DEFAULT '', intent INTEGER NOT NULL DEFAULT 0);\n"
    "CREATE TRIGGER IF NOT EXISTS audit_no_update BEFORE UPDATE ON audit "
    "BEGIN SELECT RAISE(ABORT, 'the audit trail is append-only'); END;\n"
    "CREATE TRIGGER IF NOT EXISTS audit_no_delete BEFORE DELETE ON audit "
    "BEGIN SELECT RAISE(ABORT, 'the audit trail is append-only'); END;\n";

// A login counts a user's failed tries from the trail, and a gauge's trend shows its changes: without these,
// each would read the whole file.
constexpr const char* kIndexSql =
    "CREATE INDEX IF NOT EXISTS audit_by_user ON audit (user, seq);\n"
    "CREATE INDEX IF NOT EXISTS audit_by_gauge ON audit (machine, gauge, seq);\n";

// A trail begun before entries had a phase gets the two columns; its old entries keep their hashes, since
// a field at its default adds nothing to the hashed text.
constexpr const char* kAddPhaseSql =
    "ALTER TABLE audit ADD COLUMN phase TEXT NOT NULL DEFAULT '';\n"
    "ALTER TABLE audit ADD COLUMN intent INTEGER NOT NULL DEFAULT 0;\n";

// The order here must match Column, which reads results by position, and the numbered binds in
// Append, which uses the same list for its INSERT.
constexpr const char* kBaseColumns =
    "seq, time, kind, machine, gauge, old_value, new_value, user, level, panel, detail, previous_hash, hash";
// Zero-based result positions for any SELECT that begins with Columns(). Parameters in Append's
// INSERT count from 1, so each is one higher: kHash is 12 here and parameter 13 there. A new
// column has to be placed the same way in the list, in this enum and in the binds.
enum Column {
  kSeq,
  kTime,
  kKind,
  kMachine,
  kGauge,
  kOld,
  kNew,
  kUser,
  kLevel,
  kPanel,
  kDetail,
  kPrevious,
  kHash,
  kPhase,
  kIntent
};

// Gives the bytes in place, without a copy: the view holds only until the statement is stepped,
// reset or finalized. The length comes from SQLite and not from a terminator, so text with a zero
// byte inside keeps its full length. NULL gives an empty view.
std::string_view View(sqlite3_stmt* st, int column) {
  const unsigned char* t = sqlite3_column_text(st, column);
  return t ? std::string_view(reinterpret_cast<const char*>(t),
                              static_cast<std::size_t>(sqlite3_column_bytes(st, column)))
           : std::string_view();
}

// The copy outlives the row, which the entries handed to callers need.
std::string Text(sqlite3_stmt* st, int column) { return std::string(View(st, column)); }

// SQLITE_TRANSIENT makes SQLite take its own copy during the call, so the string may go before the
// statement is stepped. Positions count from 1.
void Bind(const Connection& c, sqlite3_stmt* st, int i, const std::string& text) {
  const int rc = sqlite3_bind_text(st, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) c.FailWith(rc, "Could not write the audit trail");
}

void Bind(const Connection& c, sqlite3_stmt* st, int i, std::int64_t number) {
  const int rc = sqlite3_bind_int64(st, i, number);
  if (rc != SQLITE_OK) c.FailWith(rc, "Could not write the audit trail");
}

// The phase column stands for both added columns. A missing table gives no rows, so the count is 0
// and the answer is false, not an error.
bool HasPhaseColumns(const Connection& c) {
  Statement st = Statement::Prepare(c, "SELECT count(*) FROM pragma_table_info('audit') WHERE name = 'phase'",
                                    "Could not read the audit trail");
  const int rc = sqlite3_step(st.get());
  // count(*) gives one row even when nothing matches, so any result other than a row is a failure.
  if (rc != SQLITE_ROW) c.FailWith(rc, "Could not read the audit trail");
  return sqlite3_column_int(st.get(), 0) > 0;
}

// Every column in the order of Column; a trail without the phase columns gives their defaults.
std::string Columns(const Connection& c) {
  // The constants are exactly the values HashFields leaves out of the hashed text, so a trail
  // without these columns verifies without being altered.
  return std::string(kBaseColumns) + (HasPhaseColumns(c) ? ", phase, intent" : ", '' AS phase, 0 AS intent");
}

void UseWriteAheadLog(const Connection& c, const std::string& path) {
  Statement st = Statement::Prepare(c, "PRAGMA journal_mode = WAL", "Could not set up the audit trail");
  const int rc = sqlite3_step(st.get());
  if (rc != SQLITE_ROW) c.FailWith(rc, "Could not set up the audit trail");
  // The log lives beside the file: a folder that cannot take it leaves the file in another mode.
  if (View(st.get(), 0) != "wal")
    Fail(kReadOnly,
         "The audit trail '" + path + "' cannot keep its write-ahead log beside it: its folder must be writable");
}

// The file as a URI that opens it as never changing: the way to read a write-ahead-log trail in a folder that
// cannot take the log's index, where no panel can be writing it either.
std::string ImmutableUri(const std::string& path) {
  std::string uri = "file:";
  for (const char ch : path) {
    // These three characters have a meaning of their own in a URI: unescaped, '?' or '#' would end
    // the path early and '%' would start an escape. A path "line#2.db" becomes
    // "file:line%232.db?immutable=1".
    if (ch == '%' || ch == '?' || ch == '#') {
      // Room for the percent sign, two hexadecimal digits and the terminator.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(ch));
      uri += hex;
    } else {
      uri += ch;
    }
  }
  return uri + "?immutable=1";
}

// Gives a connection ready for use or throws. A writer gets its journal mode, sync level, table,
// missing columns and indexes set up in that order; a reader changes no schema and steps down from
// read-write to read-only to immutable as the file and its folder require.
std::shared_ptr<Connection> Open(const std::string& path, bool for_writing, bool create) {
  auto c = std::make_shared<Connection>();
  std::error_code ec;
  // Without this check a missing file would be reported as one that cannot be opened, not as error
  // 53. An error while looking also counts as missing.
  if (!create && !std::filesystem::exists(path, ec)) Fail(kFileNotFound, "There is no audit trail '" + path + "'");
  // Reading opens for writing too, where it may: a writer that died mid-entry leaves a log that only a
  // connection allowed to write can bring into the file.
  const int flags = for_writing && create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE;
  const int timeout = for_writing ? kAuditBusyTimeoutMs : kDefaultBusyTimeoutMs;
  int rc = c->Open(path, flags | SQLITE_OPEN_NOFOLLOW, timeout);
  if (rc != SQLITE_OK && !for_writing) {
    // The failed attempt may still have left a handle, and the next Open overwrites the pointer,
    // so it is closed first. Connection::Close is no use here: it marks the connection closed for
    // good, and Exec would then refuse to run.
    sqlite3_close_v2(c->db);
    c->db = nullptr;
    rc = c->Open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, timeout);
  }
  if (rc != SQLITE_OK) c->FailWith(rc, "Could not open the audit trail");
  // Opening does not yet read the file, so a log index that cannot be created shows only at the
  // first query. Only SQLITE_CANTOPEN leads to the immutable attempt; any other error comes up
  // again in the reader's check below and is reported there.
  if (!for_writing && sqlite3_exec(c->db, "SELECT count(*) FROM audit", nullptr, nullptr, nullptr) == SQLITE_CANTOPEN) {
    sqlite3_close_v2(c->db);
    c->db = nullptr;
    rc = c->Open(ImmutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, timeout);
    if (rc != SQLITE_OK) c->FailWith(rc, "Could not open the audit trail");
  }
  if (for_writing) {
    // SQLite may open a write-protected file read-only although read-write was asked for, and
    // still report success. Asking the handle finds this before any setup is tried.
    if (sqlite3_db_readonly(c->db, "main") == 1) Fail(kReadOnly, "The audit trail '" + path + "' is read-only");
    UseWriteAheadLog(*c, path);
    // Committed means on the disk: an entry stands for a change about to happen.
    c->Exec("PRAGMA synchronous = FULL", "Could not set up the audit trail");
    c->Exec(kSchemaSql, "Could not create the audit trail");
    // A table just created has the columns already; only an older table, which CREATE TABLE IF NOT
    // EXISTS left as it was, is altered.
    if (!HasPhaseColumns(*c)) c->Exec(kAddPhaseSql, "Could not bring the audit trail up to date");
    c->Exec(kIndexSql, "Could not create the audit trail");
  } else {
    // A file that has no audit table, or is no database at all, fails here with a clear message
    // and not later in the caller's query.
    c->Exec("SELECT count(*) FROM audit", "Could not read the audit trail");
  }
  return c;
}

// Reads by Column position, so the statement must select Columns() and stand on a row. The
// sequence number and both hashes are left to the caller.
AuditEntry EntryOf(sqlite3_stmt* st) {
  AuditEntry e;
  e.time = Text(st, kTime);
  e.kind = Text(st, kKind);
  e.machine = Text(st, kMachine);
  e.gauge = sqlite3_column_int(st, kGauge);
  e.old_value = Text(st, kOld);
  e.new_value = Text(st, kNew);
  e.user = Text(st, kUser);
  e.level = sqlite3_column_int(st, kLevel);
  e.panel = Text(st, kPanel);
  e.detail = Text(st, kDetail);
  e.phase = Text(st, kPhase);
  e.intent = sqlite3_column_int64(st, kIntent);
  return e;
}

StoredAuditEntry StoredOf(sqlite3_stmt* st) {
  return {sqlite3_column_int64(st, kSeq), EntryOf(st), Text(st, kPrevious), Text(st, kHash)};
}

// The highest sequence number ever given out; with AUTOINCREMENT it survives the removal of the last rows.
std::int64_t HighestIssued(const Connection& c) {
  // Append supplies seq itself, and SQLite still raises this record to the largest number
  // inserted. The table has no row for audit until the first insert, which gives 0.
  Statement st =
      Statement::Prepare(c, "SELECT seq FROM sqlite_sequence WHERE name = 'audit'", "Could not read the audit trail");
  const int rc = sqlite3_step(st.get());
  if (rc == SQLITE_ROW) return sqlite3_column_int64(st.get(), 0);
  if (rc != SQLITE_DONE) c.FailWith(rc, "Could not read the audit trail");
  return 0;
}

// The text an entry's hash is taken of: every field with its length in front, so that no two different
// entries give the same text. Phase and intent come last and only when set, so that entries written before
// they existed keep their hashes.
class HashText {
 public:
  // The length counts bytes: "login" becomes "5:login;". Without it, "ab" then "c" could read the
  // same as "a" then "bc"; here they give "2:ab;1:c;" and "1:a;2:bc;".
  void Field(std::string_view s) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, s.size()).ptr;
    text_.append(digits, end);
    text_ += ':';
    text_.append(s);
    text_ += ';';
  }
  // A number goes in as its decimal text, again with a length: 120 becomes "3:120;". The 24
  // characters hold any 64-bit value with its sign, which needs at most 20.
  void Field(std::int64_t n) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    Field(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  void Clear() { text_.clear(); }

  // 64 hexadecimal digits into out, which holds 65 characters.
  void Digest(char* out) const {
    // The digest is 32 bytes. sodium_bin2hex writes them as 64 lower-case digits and a terminator,
    // and the comparison in VerifyAuditTrail is exact, so the letter case is part of the stored
    // format.
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text_.data()), text_.size());
    sodium_bin2hex(out, crypto_hash_sha256_BYTES * 2 + 1, digest, sizeof digest);
  }

 private:
  std::string text_;
};

// The one definition of which fields are hashed and in what order, shared by writing and
// verifying. With string views as Text, the verification hashes straight from the row without
// copying. Including previous_hash is what links an entry to the one before it.
template <class Text, class Number>
void HashFields(HashText& h, std::int64_t seq, const Text& time, const Text& kind, const Text& machine, Number gauge,
                const Text& old_value, const Text& new_value, const Text& user, Number level, const Text& panel,
                const Text& detail, const Text& previous_hash, const Text& phase, std::int64_t intent) {
  h.Clear();
  h.Field(seq);
  h.Field(time);
  h.Field(kind);
  h.Field(machine);
  h.Field(static_cast<std::int64_t>(gauge));
  h.Field(old_value);
  h.Field(new_value);
  h.Field(user);
  h.Field(static_cast<std::int64_t>(level));
  h.Field(panel);
  h.Field(detail);
  h.Field(previous_hash);
  // Either one being set adds both, so an entry has 12 or 14 hashed fields and never 13. An empty
  // phase with intent 7 adds "0:;1:7;".
  if (!std::string_view(phase).empty() || intent != 0) {
    h.Field(phase);
    h.Field(intent);
  }
}

void RequireSodium() {
  // sodium_init gives 0 the first time and 1 when it has already run, so only a negative result is
  // a failure.
  if (sodium_init() < 0) Fail(kEngineError, "The hash function is not available");
}

}  // namespace

std::string AuditEntryHash(std::int64_t seq, const AuditEntry& e, const std::string& previous_hash) {
  RequireSodium();
  HashText h;
  // The views point into the caller's strings, which stay alive for the whole call.
  HashFields<std::string_view, int>(h, seq, e.time, e.kind, e.machine, e.gauge, e.old_value, e.new_value, e.user,
                                    e.level, e.panel, e.detail, previous_hash, e.phase, e.intent);
  char hex[65];
  h.Digest(hex);
  return hex;
}

SqliteAuditTrail::SqliteAuditTrail(const std::string& path, bool create) : c_(Open(path, true, create)) {}

SqliteAuditTrail::~SqliteAuditTrail() = default;

// Takes the hash of the last row, or the genesis hash for an empty trail, hashes the new entry
// with it and inserts the row. The number and hash returned are a head: kept outside the file, it
// lets VerifyAuditTrail notice a trail that was shortened or rewritten later.
AuditHead SqliteAuditTrail::Append(const AuditEntry& entry) {
  Connection& c = *c_;
  // IMMEDIATE: the last hash read here is still the last one when the row goes in, also with a second writer.
  c.Exec("BEGIN IMMEDIATE", "Could not write the audit trail");
  try {
    std::string previous = kAuditGenesisHash;
    {
      Statement last =
          Statement::Prepare(c, "SELECT hash FROM audit ORDER BY seq DESC LIMIT 1", "Could not read the audit trail");
      const int rc = sqlite3_step(last.get());
      if (rc == SQLITE_ROW)
        previous = Text(last.get(), 0);
      else if (rc != SQLITE_DONE)
        c.FailWith(rc, "Could not read the audit trail");
    }
    // The number follows the highest ever issued, not the last row present. If rows 9 and 10 of
    // ten were removed, the next entry is 11, and the gap stays visible to VerifyAuditTrail
    // instead of being filled.
    const std::int64_t seq = HighestIssued(c) + 1;
    const std::string hash = AuditEntryHash(seq, entry, previous);
    Statement insert = Statement::Prepare(
        c,
        std::string("INSERT INTO audit (") + kBaseColumns + ", phase, intent) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        "Could not write the audit trail");
    sqlite3_stmt* st = insert.get();
    // Positions follow kBaseColumns, then phase and intent. The values bound must be the very ones
    // hashed above, or the row would fail its own check.
    Bind(c, st, 1, seq);
    Bind(c, st, 2, entry.time);
    Bind(c, st, 3, entry.kind);
    Bind(c, st, 4, entry.machine);
    Bind(c, st, 5, static_cast<std::int64_t>(entry.gauge));
    Bind(c, st, 6, entry.old_value);
    Bind(c, st, 7, entry.new_value);
    Bind(c, st, 8, entry.user);
    Bind(c, st, 9, static_cast<std::int64_t>(entry.level));
    Bind(c, st, 10, entry.panel);
    Bind(c, st, 11, entry.detail);
    Bind(c, st, 12, previous);
    Bind(c, st, 13, hash);
    Bind(c, st, 14, entry.phase);
    Bind(c, st, 15, entry.intent);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) c.FailWith(rc, "Could not write the audit trail");
    c.Exec("COMMIT", "Could not write the audit trail");
    return {seq, hash};
  } catch (...) {
    // Called directly and with its result ignored: SQLite may already have undone the transaction,
    // and an error thrown here would replace the one that tells what went wrong.
    sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// Walks the user's login entries from the newest back and stops at the first login that took
// effect. With the rows failed, failed, login done, failed, it gives the two newest. The result is
// newest first and holds at most limit entries.
std::vector<AuditEntry> SqliteAuditTrail::FailedLoginsSinceSuccess(const std::string& user, int limit) {
  const Connection& c = *c_;
  Statement st = Statement::Prepare(c,
                                    "SELECT " + Columns(c) +
                                        " FROM audit WHERE user = ?1 AND kind IN ('login', 'login-failed') "
                                        "ORDER BY seq DESC",
                                    "Could not read the audit trail");
  Bind(c, st.get(), 1, user);
  std::vector<AuditEntry> out;
  int rc = 0;
  while (static_cast<int>(out.size()) < limit && (rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    AuditEntry e = EntryOf(st.get());
    // A login written before entries had a phase was written once it had taken effect.
    if (e.kind == kAuditLogin && (e.phase == kAuditDone || e.phase.empty())) return out;
    if (e.kind == kAuditLoginFailed) out.push_back(std::move(e));
  }
  // Three endings are normal: SQLITE_DONE when the rows ran out, SQLITE_ROW when the limit stopped
  // the loop, and 0 when the limit was zero or less and nothing was stepped.
  if (rc != SQLITE_ROW && rc != SQLITE_DONE && rc != 0) c.FailWith(rc, "Could not read the audit trail");
  return out;
}

namespace {

// Adds a condition for each field of the query that is set, collecting texts as :t1, :t2 and
// numbers as :n1, :n2, then binds them by name. A machine and two kinds give "AND machine = :t1
// AND kind IN (:t2, :t3)", with the limit as :n1.
std::vector<NumberedAuditEntry> QueryEntries(const Connection& c, const AuditQuery& q) {
  std::string sql = "SELECT " + Columns(c) + " FROM audit WHERE 1";
  std::vector<std::string> texts;
  std::vector<std::int64_t> numbers;
  // Every value is bound, never spliced into the statement.
  auto text = [&](const char* condition, const std::string& value) {
    texts.push_back(value);
    sql += std::string(" AND ") + condition + " :t" + std::to_string(texts.size());
  };
  // The start is included and the end is not, so periods that adjoin share no entry. Times are
  // compared as text, which needs bounds written in the stored form.
  if (!q.since.empty()) text("time >=", q.since);
  if (!q.until.empty()) text("time <", q.until);
  if (!q.machine.empty()) text("machine =", q.machine);
  if (!q.user.empty()) text("user =", q.user);
  // An empty list means every kind, so the condition is left out.
  if (!q.kinds.empty()) {
    sql += " AND kind IN (";
    for (std::size_t i = 0; i < q.kinds.size(); ++i) {
      texts.push_back(q.kinds[i]);
      sql += (i ? ", :t" : ":t") + std::to_string(texts.size());
    }
    sql += ")";
  }
  if (q.gauge > 0) {
    numbers.push_back(q.gauge);
    // The gauge is the first number added, so its name is fixed; the names of the later ones
    // depend on which conditions are present.
    sql += " AND gauge = :n1";
  }
  // Serves paging: passing the lowest number of one page gives the entries just before it, without
  // that entry itself.
  if (q.before > 0) {
    numbers.push_back(q.before);
    sql += " AND seq < :n" + std::to_string(numbers.size());
  }
  // SQLite takes a negative LIMIT as no limit at all; raising it to 0 gives no rows instead.
  numbers.push_back(std::max(0, q.limit));
  sql += " ORDER BY seq DESC LIMIT :n" + std::to_string(numbers.size());
  Statement st = Statement::Prepare(c, sql, "Could not read the audit trail");
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // SQLite numbers named parameters by where they first appear, with texts and numbers in one
    // count, so the position is looked up by name.
    const int index = sqlite3_bind_parameter_index(st.get(), (":t" + std::to_string(i + 1)).c_str());
    Bind(c, st.get(), index, texts[i]);
  }
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const int index = sqlite3_bind_parameter_index(st.get(), (":n" + std::to_string(i + 1)).c_str());
    Bind(c, st.get(), index, numbers[i]);
  }
  std::vector<NumberedAuditEntry> out;
  int rc = 0;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
    out.push_back({sqlite3_column_int64(st.get(), kSeq), EntryOf(st.get())});
  if (rc != SQLITE_DONE) c.FailWith(rc, "Could not read the audit trail");
  return out;
}

}  // namespace

std::vector<NumberedAuditEntry> SqliteAuditTrail::Entries(const AuditQuery& query) { return QueryEntries(*c_, query); }

std::vector<NumberedAuditEntry> ReadAuditEntries(const std::string& path, const AuditQuery& query) {
  // The temporary connection lives until the end of this statement, so it outlasts the query that
  // uses it.
  return QueryEntries(*Open(path, false, false), query);
}

AuditHead SqliteAuditTrail::Last() {
  Statement st = Statement::Prepare(*c_, "SELECT seq, hash FROM audit ORDER BY seq DESC LIMIT 1",
                                    "Could not read the audit trail");
  const int rc = sqlite3_step(st.get());
  if (rc == SQLITE_ROW) return {sqlite3_column_int64(st.get(), 0), Text(st.get(), 1)};
  if (rc != SQLITE_DONE) c_->FailWith(rc, "Could not read the audit trail");
  return {};
}

// With a filter set the result can have gaps, so the previous_hash of an entry need not be the
// hash of the one listed before it.
std::vector<StoredAuditEntry> ReadAuditTrail(const std::string& path, const AuditFilter& filter) {
  const auto c = Open(path, false, false);
  std::string sql = "SELECT " + Columns(*c) + " FROM audit WHERE 1";
  // The explicit numbers let either condition stand alone: with only a machine, its value is still
  // parameter 2.
  if (filter.since) sql += " AND time >= ?1";
  if (filter.machine) sql += " AND machine = ?2";
  sql += " ORDER BY seq";
  Statement st = Statement::Prepare(*c, sql, "Could not read the audit trail");
  if (filter.since) Bind(*c, st.get(), 1, *filter.since);
  if (filter.machine) Bind(*c, st.get(), 2, *filter.machine);
  std::vector<StoredAuditEntry> out;
  int rc = 0;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) out.push_back(StoredOf(st.get()));
  if (rc != SQLITE_DONE) c->FailWith(rc, "Could not read the audit trail");
  return out;
}

// Looks at the kind alone, so a login entry of any phase counts.
bool AuditTrailHoldsLogins(const std::string& path) {
  std::error_code ec;
  // Answered before Open, which throws for a missing file.
  if (!std::filesystem::exists(path, ec)) return false;
  const auto c = Open(path, false, false);
  Statement st =
      Statement::Prepare(*c, "SELECT 1 FROM audit WHERE kind = 'login' LIMIT 1", "Could not read the audit trail");
  const int rc = sqlite3_step(st.get());
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) c->FailWith(rc, "Could not read the audit trail");
  return rc == SQLITE_ROW;
}

AuditVerdict VerifyAuditTrail(const std::string& path, const std::optional<AuditHead>& head) {
  return VerifyAuditTrail(path, head ? std::vector<AuditHead>{*head} : std::vector<AuditHead>{});
}

// Checks each row in turn for its number, its own hash, its link to the row before and the heads,
// and stops at the first that fails. Only after the walk can the length record and any head not
// met be judged. A broken trail is returned as a verdict; only a file that cannot be read throws.
AuditVerdict VerifyAuditTrail(const std::string& path, const std::vector<AuditHead>& heads) {
  RequireSodium();
  const auto c = Open(path, false, false);
  AuditVerdict v;
  v.heads_at.assign(heads.size(), 0);
  // One read transaction: the rows and the length record come from the same moment, while panels append.
  c->Exec("BEGIN", "Could not read the audit trail");
  Statement st =
      Statement::Prepare(*c, "SELECT " + Columns(*c) + " FROM audit ORDER BY seq", "Could not read the audit trail");
  // Gives a copy of the verdict with intact still false and entries holding how many passed before
  // the failure. Returning early leaves the read transaction open; the connection rolls it back
  // when it goes.
  auto broken = [&](std::int64_t seq, std::string problem) {
    v.first_broken = seq;
    v.problem = std::move(problem);
    v.last_hash.clear();
    return v;
  };
  const auto name = [](std::int64_t seq) { return "entry " + std::to_string(seq); };
  // The walk reuses its buffers: a trail of a million entries is read in about a second.
  HashText text;
  char previous[65], computed[65];
  // Copies the 64 zeros together with the terminator, which the final assignment to last_hash
  // needs.
  std::memcpy(previous, kAuditGenesisHash.c_str(), sizeof previous);
  std::int64_t expected = 1;
  int rc = 0;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    sqlite3_stmt* row = st.get();
    const std::int64_t seq = sqlite3_column_int64(row, kSeq);
    // With rows 1, 2 and 4 the walk expects 3 when it meets 4, so entry 3 is the one reported.
    if (seq > expected) return broken(expected, name(expected) + " is missing: the trail goes on with " + name(seq));
    // Rows come in ascending order of the primary key, so this is where a number below 1 ends up,
    // such as a row 0 when 1 is expected.
    if (seq < expected) return broken(seq, name(seq) + " appears twice or out of order");
    const std::string_view stored_previous = View(row, kPrevious), stored_hash = View(row, kHash);
    HashFields<std::string_view, int>(
        text, seq, View(row, kTime), View(row, kKind), View(row, kMachine), sqlite3_column_int(row, kGauge),
        View(row, kOld), View(row, kNew), View(row, kUser), sqlite3_column_int(row, kLevel), View(row, kPanel),
        View(row, kDetail), stored_previous, View(row, kPhase), sqlite3_column_int64(row, kIntent));
    text.Digest(computed);
    // The entry's own hash first: an entry moved to another place no longer fits its number, and so is the
    // one named, not the entry before it.
    if (stored_hash != std::string_view(computed, 64))
      return broken(seq,
                    name(seq) + " was changed after it was written or is out of place: its hash does not match it");
    // This row matches its own hash, so the link it carries is the one it was written with. If
    // entry 5 is altered and given a fresh hash, 5 passes the check above, but 6 still carries the
    // old one, so 5 is named.
    if (stored_previous != std::string_view(previous, 64)) {
      if (seq == 1) return broken(1, "entry 1 was changed after it was written: it does not start the chain");
      return broken(seq - 1,
                    name(seq - 1) + " was changed after it was written: " + name(seq) + " carries another hash for it");
    }
    // A first entry of another kind does not break the trail; genesis just stays false.
    if (seq == 1 && View(row, kKind) == kAuditGenesis) {
      v.genesis = true;
      v.begun = std::string(View(row, kDetail)) + ", by panel " + std::string(View(row, kPanel)) + " at " +
                std::string(View(row, kTime));
    }
    for (std::size_t h = 0; h < heads.size(); ++h) {
      const AuditHead& head = heads[h];
      // A head with a number is compared at that entry only. A head numbered 0 is looked for by
      // its hash, so every row that does not carry it is passed over.
      if (head.entries != seq && (head.entries != 0 || head.hash != stored_hash)) continue;
      // Reached with a differing hash only by a head that names this very number.
      if (head.hash != stored_hash) {
        v.broken_head = static_cast<int>(h);
        return broken(seq, name(seq) + " does not carry the hash that the head kept outside the trail names (" +
                               head.hash + "): the trail was replaced or rewritten");
      }
      v.heads_at[h] = seq;
    }
    std::memcpy(previous, computed, sizeof previous);
    ++v.entries;
    ++expected;
  }
  if (rc != SQLITE_DONE) c->FailWith(rc, "Could not read the audit trail");
  // Read inside the same transaction as the rows; an entry appended in between would otherwise
  // look like a missing one.
  const std::int64_t issued = HighestIssued(*c);
  c->Exec("COMMIT", "Could not read the audit trail");
  // Catches rows cut from the end, which leave the remaining chain sound: with 8 rows and a record
  // of 10, entry 9 is reported missing.
  if (issued > v.entries)
    return broken(v.entries + 1, name(v.entries + 1) + " is missing: the trail had " + std::to_string(issued) +
                                     " entries and ends after " + std::to_string(v.entries));
  // Inserting rows raises the record along with them, so a lower one was set by hand: 5 against 8
  // rows reports entry 6.
  if (issued < v.entries)
    return broken(issued + 1, "the trail's record of its length was changed: it names " + std::to_string(issued) +
                                  " of " + std::to_string(v.entries) + " entries");
  // A head still at 0 was met nowhere in the walk: its number lies past the last entry, or no row
  // carries its hash.
  for (std::size_t h = 0; h < heads.size(); ++h) {
    if (v.heads_at[h] != 0) continue;
    v.broken_head = static_cast<int>(h);
    if (heads[h].entries > 0)
      return broken(v.entries + 1, "the trail ends after " + std::to_string(v.entries) +
                                       " entries, but the head kept outside it names entry " +
                                       std::to_string(heads[h].entries) + ": it was shortened or replaced");
    return broken(v.entries + 1, "no entry carries the hash " + heads[h].hash +
                                     " kept outside the trail: it was shortened, replaced or rewritten");
  }
  // Comes after the other checks, so an emptied trail whose record or head still names entries is
  // reported as shortened, not merely as empty.
  if (v.entries == 0) return broken(1, "the trail holds no entry: a panel begins every trail with its genesis entry");
  if (!heads.empty()) v.head_at = v.heads_at[0];
  v.intact = true;
  v.last_hash = previous;
  return v;
}

}  // namespace pressidor::sqlite
