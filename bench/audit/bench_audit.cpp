// pressidor-audit verify on a trail of a million entries, beside the floor: a bare SQLite walk over the same
// rows taking the SHA-256 of each row's text, which is the least any check of the chain must do. And the
// panel's append while a verify of that trail runs beside it, which must not wait for the reader.

#include <benchmark/benchmark.h>
#include <sodium.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "bench/side_by_side.h"
#include "platform/sqlite/sqlite_audit_trail.h"

namespace pressidor {
namespace {

constexpr std::int64_t kEntries = 1000000;

// A trail of kEntries setpoint entries, made once in one transaction (an append each would take hours).
const std::string& Trail() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "pressidor-bench-audit.db").string();
    std::filesystem::remove(p);
    std::filesystem::remove(p + "-wal");
    std::filesystem::remove(p + "-shm");
    { sqlite::SqliteAuditTrail create(p); }
    sqlite3* db = nullptr;
    sqlite3_open(p.c_str(), &db);
    sqlite3_exec(db, "DROP TRIGGER audit_no_update; DROP TRIGGER audit_no_delete; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO audit (seq, time, kind, machine, gauge, old_value, new_value, user, level, panel, "
                       "detail, previous_hash, hash, phase, intent) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &st, nullptr);
    std::string previous = sqlite::kAuditGenesisHash;
    for (std::int64_t seq = 1; seq <= kEntries; ++seq) {
      AuditEntry e;
      e.time = "2024-05-01T08:30:05.123Z";
      e.kind = kAuditSetpoint;
      e.machine = "Press 2";
      e.gauge = static_cast<int>(1 + seq % 8);
      e.old_value = std::to_string(seq);
      e.new_value = std::to_string(seq + 1);
      e.user = "operator";
      e.level = 2;
      e.panel = "hall-2";
      e.phase = seq % 2 ? kAuditIntent : kAuditDone;
      e.intent = seq % 2 ? 0 : seq - 1;
      const std::string hash = sqlite::AuditEntryHash(seq, e, previous);
      int i = 1;
      sqlite3_bind_int64(st, i++, seq);
      for (const std::string* t : std::initializer_list<const std::string*>{&e.time, &e.kind, &e.machine})
        sqlite3_bind_text(st, i++, t->c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(st, i++, e.gauge);
      for (const std::string* t : std::initializer_list<const std::string*>{&e.old_value, &e.new_value, &e.user})
        sqlite3_bind_text(st, i++, t->c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(st, i++, e.level);
      for (const std::string* t :
           std::initializer_list<const std::string*>{&e.panel, &e.detail, &previous, &hash, &e.phase})
        sqlite3_bind_text(st, i++, t->c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, i++, e.intent);
      if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
      sqlite3_reset(st);
      previous = hash;
    }
    sqlite3_finalize(st);
    sqlite3_exec(
        db, ("UPDATE sqlite_sequence SET seq = " + std::to_string(kEntries) + " WHERE name = 'audit'; COMMIT").c_str(),
        nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return p;
  }();
  return path;
}

void LandedVerify() {
  const sqlite::AuditVerdict v = sqlite::VerifyAuditTrail(Trail());
  if (!v.intact || v.entries != kEntries) throw std::runtime_error("the trail does not verify: " + v.problem);
}

// The floor: every row read and its columns hashed as one text, nothing compared.
void FloorWalk() {
  sqlite3* db = nullptr;
  sqlite3_open_v2(Trail().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM audit ORDER BY seq", -1, &st, nullptr);
  unsigned char digest[crypto_hash_sha256_BYTES];
  std::string text;
  while (sqlite3_step(st) == SQLITE_ROW) {
    text.clear();
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      const unsigned char* t = sqlite3_column_text(st, c);
      if (t) text.append(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(st, c)));
    }
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  benchmark::DoNotOptimize(digest);
}

void BM_VerifyAMillionEntries(benchmark::State& state) {
  if (sodium_init() < 0) state.SkipWithError("no libsodium");
  Trail();
  bench::SideBySide(state, LandedVerify, FloorWalk);
}

// The panel's append while a verify reads the same trail: in write-ahead-log mode the reader holds it up for
// nothing, so this is the time of an append alone (an fsync of the log).
void BM_AppendWhileVerifyRuns(benchmark::State& state) {
  Trail();
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) sqlite::VerifyAuditTrail(Trail());
  });
  sqlite::SqliteAuditTrail trail(Trail());
  AuditEntry e;
  e.time = "2024-05-01T08:30:05.123Z";
  e.kind = kAuditSetpoint;
  e.phase = kAuditIntent;
  for (auto _ : state) trail.Append(e);
  stop = true;
  reader.join();
  // The trail grew: made afresh by the next run.
  std::filesystem::remove(Trail());
}

BENCHMARK(BM_VerifyAMillionEntries)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AppendWhileVerifyRuns)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
}  // namespace pressidor

BENCHMARK_MAIN();
