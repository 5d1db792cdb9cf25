/*
 * Keeps an append-only table in which each row carries the hash of the row before it, so a changed
 * row stops matching its own hash or the one its successor holds. Append reads the last hash,
 * takes the next number and inserts, all under one write lock. VerifyAuditTrail walks the rows
 * from the genesis hash and recomputes the chain. Both use AuditEntryHash, so a change to the text
 * it hashes would make existing trails fail verification.
 */
#include "platform/sqlite/sqlite_audit_trail.h"

#include <sodium.h>
#include <sqlite3.h>

#include <filesystem>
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
    "panel TEXT NOT NULL, detail TEXT NOT NULL, previous_hash TEXT NOT NULL, hash TEXT NOT NULL);\n"
    "CREATE TRIGGER IF NOT EXISTS audit_no_update BEFORE UPDATE ON audit "
    "BEGIN SELECT RAISE(ABORT, 'the audit trail is append-only'); END;\n"
    "CREATE TRIGGER IF NOT EXISTS audit_no_delete BEFORE DELETE ON audit "
    "BEGIN SELECT RAISE(ABORT, 'the audit trail is append-only'); END;\n";

// The order is shared by position: EntryOf and StoredOf read from column 0, Append binds from
// parameter 1. time is therefore column 1 but parameter 2, and a reordering has to be made in all
// of these places.
constexpr const char* kColumns =
    "seq, time, kind, machine, gauge, old_value, new_value, user, level, panel, detail, previous_hash, hash";

// Takes the length from SQLite instead of stopping at a zero byte, and asks for it after the text
// so that it measures the UTF-8 form. NULL becomes an empty string.
std::string Text(sqlite3_stmt* st, int column) {
  const unsigned char* t = sqlite3_column_text(st, column);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(st, column)))
           : std::string();
}

void Bind(const Connection& c, sqlite3_stmt* st, int i, const std::string& text) {
  const int rc = sqlite3_bind_text(st, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) c.FailWith(rc, "Could not write the audit trail");
}

void Bind(const Connection& c, sqlite3_stmt* st, int i, std::int64_t number) {
  const int rc = sqlite3_bind_int64(st, i, number);
  if (rc != SQLITE_OK) c.FailWith(rc, "Could not write the audit trail");
}

std::shared_ptr<Connection> Open(const std::string& path, bool for_writing) {
  auto c = std::make_shared<Connection>();
  std::error_code ec;
  // Checked first so that a missing trail gets its own error; the flags for reading do not create
  // a file.
  if (!for_writing && !std::filesystem::exists(path, ec)) Fail(kFileNotFound, "There is no audit trail '" + path + "'");
  // Reading opens for writing too, where it may: a writer that died mid-entry leaves a journal that only a
  // connection allowed to write can roll back, and until then no reader gets at the rows.
  const int flags = for_writing ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE;
  int rc = c->Open(path, flags | SQLITE_OPEN_NOFOLLOW, kDefaultBusyTimeoutMs);
  if (rc != SQLITE_OK && !for_writing) {
    // SQLite usually hands back a handle even when opening fails, so it has to be closed before
    // the second attempt replaces it.
    sqlite3_close_v2(c->db);
    c->db = nullptr;
    rc = c->Open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, kDefaultBusyTimeoutMs);
  }
  if (rc != SQLITE_OK) c->FailWith(rc, "Could not open the audit trail");
  if (for_writing) {
    // SQLite may quietly open a write-protected file read-only although writing was asked for, so
    // success alone does not show that entries can be added.
    if (sqlite3_db_readonly(c->db, "main") == 1) Fail(kReadOnly, "The audit trail '" + path + "' is read-only");
    // Committed means on the disk: an entry stands for a change that has already happened.
    c->Exec("PRAGMA synchronous = FULL", "Could not set up the audit trail");
    // Every statement in it says IF NOT EXISTS, so it runs on each opening and leaves the rows of
    // an existing trail alone.
    c->Exec(kSchemaSql, "Could not create the audit trail");
  } else {
    // SQLite reads little of a file until the first statement, so this query brings out a file
    // that is no database or has no audit table here and not in the caller.
    c->Exec("SELECT count(*) FROM audit", "Could not read the audit trail");
  }
  return c;
}

AuditEntry EntryOf(sqlite3_stmt* st) {
  AuditEntry e;
  e.time = Text(st, 1);
  e.kind = Text(st, 2);
  e.machine = Text(st, 3);
  e.gauge = sqlite3_column_int(st, 4);
  e.old_value = Text(st, 5);
  e.new_value = Text(st, 6);
  e.user = Text(st, 7);
  e.level = sqlite3_column_int(st, 8);
  e.panel = Text(st, 9);
  e.detail = Text(st, 10);
  return e;
}

StoredAuditEntry StoredOf(sqlite3_stmt* st) {
  return {sqlite3_column_int64(st, 0), EntryOf(st), Text(st, 11), Text(st, 12)};
}

// The highest sequence number ever given out; with AUTOINCREMENT it survives the removal of the last rows.
std::int64_t HighestIssued(const Connection& c) {
  // The row in sqlite_sequence appears with the first insert. Before that the query finds nothing
  // and the result is 0, which makes the first entry number 1.
  Statement st =
      Statement::Prepare(c, "SELECT seq FROM sqlite_sequence WHERE name = 'audit'", "Could not read the audit trail");
  const int rc = sqlite3_step(st.get());
  if (rc == SQLITE_ROW) return sqlite3_column_int64(st.get(), 0);
  if (rc != SQLITE_DONE) c.FailWith(rc, "Could not read the audit trail");
  return 0;
}

}  // namespace

std::string AuditEntryHash(std::int64_t seq, const AuditEntry& e, const std::string& previous_hash) {
  // Calling this again is allowed: it gives 1 when the library is already set up and a negative
  // value only on failure.
  if (sodium_init() < 0) Fail(kEngineError, "The hash function is not available");
  // Every field with its length in front, so that no two different entries give the same text.
  std::string text;
  // The fields "ab" and "c" give 2:ab;1:c; while "a" and "bc" give 1:a;2:bc; although both pairs
  // join to the same letters. An empty field still adds 0:; to the text.
  for (const std::string& field : {std::to_string(seq), e.time, e.kind, e.machine, std::to_string(e.gauge), e.old_value,
                                   e.new_value, e.user, std::to_string(e.level), e.panel, e.detail, previous_hash})
    text += std::to_string(field.size()) + ":" + field + ";";
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  // Two hex digits for each of the 32 bytes and a terminating zero, 65 characters in all.
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

SqliteAuditTrail::SqliteAuditTrail(const std::string& path) : c_(Open(path, true)) {}

SqliteAuditTrail::~SqliteAuditTrail() = default;

void SqliteAuditTrail::Append(const AuditEntry& entry) {
  Connection& c = *c_;
  // IMMEDIATE: the last hash read here is still the last one when the row goes in, also with a second writer.
  c.Exec("BEGIN IMMEDIATE", "Could not write the audit trail");
  try {
    // Stays in place when the table has no rows, so the first entry links to the genesis hash.
    std::string previous = kAuditGenesisHash;
    {
      // The inner block ends this statement's life before the insert and the COMMIT.
      Statement last =
          Statement::Prepare(c, "SELECT hash FROM audit ORDER BY seq DESC LIMIT 1", "Could not read the audit trail");
      const int rc = sqlite3_step(last.get());
      if (rc == SQLITE_ROW)
        previous = Text(last.get(), 0);
      else if (rc != SQLITE_DONE)
        c.FailWith(rc, "Could not read the audit trail");
    }
    // The number is chosen here and not by SQLite because the hash covers it. It follows the
    // highest ever issued, not the last row: if entries 9 and 10 were removed, the next is 11 and
    // the gap stays visible to VerifyAuditTrail.
    const std::int64_t seq = HighestIssued(c) + 1;
    Statement insert =
        Statement::Prepare(c, std::string("INSERT INTO audit (") + kColumns + ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                           "Could not write the audit trail");
    sqlite3_stmt* st = insert.get();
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
    Bind(c, st, 13, AuditEntryHash(seq, entry, previous));
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) c.FailWith(rc, "Could not write the audit trail");
    c.Exec("COMMIT", "Could not write the audit trail");
  } catch (...) {
    // Also frees the write lock for other writers. The result is ignored so that the first failure
    // is the one reported.
    sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// Gives the matching rows in sequence order without checking the chain.
std::vector<StoredAuditEntry> ReadAuditTrail(const std::string& path, const AuditFilter& filter) {
  const auto c = Open(path, false);
  // The constant condition lets each filter begin with AND. The parameters have fixed numbers, so
  // machine can be bound as 2 when since is absent.
  std::string sql = std::string("SELECT ") + kColumns + " FROM audit WHERE 1";
  // Compared as text and inclusive, so since has to be written in the same format as the stored
  // times.
  if (filter.since) sql += " AND time >= ?1";
  if (filter.machine) sql += " AND machine = ?2";
  sql += " ORDER BY seq";
  Statement st = Statement::Prepare(*c, sql, "Could not read the audit trail");
  if (filter.since) Bind(*c, st.get(), 1, *filter.since);
  if (filter.machine) Bind(*c, st.get(), 2, *filter.machine);
  std::vector<StoredAuditEntry> out;
  int rc = 0;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) out.push_back(StoredOf(st.get()));
  // An error ends the loop just as the last row does; without this test a partial list would pass
  // for the whole trail.
  if (rc != SQLITE_DONE) c->FailWith(rc, "Could not read the audit trail");
  return out;
}

AuditVerdict VerifyAuditTrail(const std::string& path) {
  const auto c = Open(path, false);
  AuditVerdict v;
  Statement st = Statement::Prepare(*c, std::string("SELECT ") + kColumns + " FROM audit ORDER BY seq",
                                    "Could not read the audit trail");
  // Fills in v and returns a copy, in which entries still counts the rows accepted before the
  // problem.
  auto broken = [&](std::int64_t seq, std::string problem) {
    v.first_broken = seq;
    v.problem = std::move(problem);
    return v;
  };
  std::string previous = kAuditGenesisHash;
  std::int64_t expected = 1;
  int rc = 0;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    const StoredAuditEntry e = StoredOf(st.get());
    const std::string n = std::to_string(e.seq);
    // With rows 1, 2 and 4, row 4 arrives while 3 is expected, and entry 3 is reported missing.
    if (e.seq > expected)
      return broken(expected, "entry " + std::to_string(expected) + " is missing: the trail goes on with entry " + n);
    if (e.seq < expected) return broken(e.seq, "entry " + n + " appears twice or out of order");
    if (e.previous_hash != previous && e.seq == 1)
      return broken(1, "entry 1 was changed after it was written: it does not start the chain");
    // The link is tested before the row's own hash. If entry 5 was altered and its hash
    // recomputed, it passes by itself, and the mismatch appears at entry 6, so the entry before
    // the current one is named.
    if (e.previous_hash != previous)
      return broken(e.seq - 1, "entry " + std::to_string(e.seq - 1) + " was changed after it was written: entry " + n +
                                   " carries another hash for it");
    if (AuditEntryHash(e.seq, e.entry, e.previous_hash) != e.hash)
      return broken(e.seq, "entry " + n + " was changed after it was written: its hash does not match it");
    previous = e.hash;
    ++v.entries;
    ++expected;
  }
  if (rc != SQLITE_DONE) c->FailWith(rc, "Could not read the audit trail");
  // The chain cannot show rows missing from its end, so the count is compared with the highest
  // number issued. With 10 issued and the rows ending at 8, entry 9 is reported missing.
  const std::int64_t issued = HighestIssued(*c);
  if (issued > v.entries)
    return broken(v.entries + 1, "entry " + std::to_string(v.entries + 1) + " is missing: the trail had " +
                                     std::to_string(issued) + " entries and ends after " + std::to_string(v.entries));
  // More rows than numbers issued means the sequence record was altered: 3 issued against 5 rows
  // names entry 4.
  if (issued < v.entries)
    return broken(issued + 1, "the trail's record of its length was changed: it names " + std::to_string(issued) +
                                  " of " + std::to_string(v.entries) + " entries");
  v.intact = true;
  // A trail without entries counts as intact and gives an empty last hash, not the genesis hash.
  v.last_hash = v.entries ? previous : "";
  return v;
}

}  // namespace pressidor::sqlite
