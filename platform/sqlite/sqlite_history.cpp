#include "platform/sqlite/sqlite_history.h"

#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <thread>

#include "platform/sqlite/sqlite_connection.h"

namespace pressidor::sqlite {

namespace {

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 3600;
constexpr int kSlots = 60;  // seconds of a minute block, minutes of an hour block
// Tells this program's file from any other SQLite file, and its layout from a later one.
constexpr int kApplicationId = 0x50485354;  // "PHST"
constexpr int kFormat = 1;
// The recording waits this long for another panel's transaction; it runs on a thread of its own.
constexpr int kWriteBusyMs = 2000;
constexpr int kReadBusyMs = 200;
constexpr std::size_t kHeaderBytes = 6;
// A minute's seconds are written again at every batch while it runs, and kept for two days: zlib's level 3
// costs less than half of level 6 on them, for up to a tenth more bytes. An hour's minutes are kept a year.
constexpr int kSecondsLevel = 3;
constexpr int kMinutesLevel = 6;

constexpr const char* kSchemaSql =
    "CREATE TABLE IF NOT EXISTS seconds (machine TEXT NOT NULL, start INTEGER NOT NULL, data BLOB NOT NULL, "
    "PRIMARY KEY (machine, start));\n"
    "CREATE TABLE IF NOT EXISTS minutes (machine TEXT NOT NULL, start INTEGER NOT NULL, data BLOB NOT NULL, "
    "PRIMARY KEY (machine, start));\n";

std::int64_t Floor(std::int64_t t, std::int64_t unit) { return t - ((t % unit) + unit) % unit; }

// A block in memory: `values` series of kSlots each, value by value.
struct Block {
  int values = 0;
  std::vector<float> v;
  explicit Block(int n) : values(n), v(static_cast<std::size_t>(n) * kSlots, kHistoryGap) {}
  float& at(int value, int slot) { return v[static_cast<std::size_t>(value) * kSlots + slot]; }
  bool SlotEmpty(int slot) const {
    for (int i = 0; i < values; ++i)
      if (!std::isnan(v[static_cast<std::size_t>(i) * kSlots + slot])) return false;
    return true;
  }
};

const std::string& What(bool writing) {
  static const std::string write = "Could not write the history", read = "Could not read the history";
  return writing ? write : read;
}

int Int(const Connection& c, const char* sql) {
  Statement st = Statement::Prepare(c, sql, What(false));
  const int rc = sqlite3_step(st.get());
  if (rc != SQLITE_ROW) c.FailWith(rc, What(false));
  return sqlite3_column_int(st.get(), 0);
}

// An empty file becomes a history; one that holds anything else is left as it is.
void RequireOurs(Connection& c, bool writing) {
  const int id = Int(c, "PRAGMA application_id");
  const int tables = Int(c, "SELECT count(*) FROM sqlite_master");
  if (id == 0 && tables == 0 && writing) {
    c.Exec(kSchemaSql, "Could not create the history");
    c.Exec(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str(), "Could not create the history");
    c.Exec(("PRAGMA user_version = " + std::to_string(kFormat)).c_str(), "Could not create the history");
    return;
  }
  if (id != kApplicationId)
    Fail(kUnrecognizedFormat, "The file '" + c.path + "' is no history of this program; move it away to begin one");
  if (Int(c, "PRAGMA user_version") != kFormat)
    Fail(kUnrecognizedFormat, "The history '" + c.path + "' is of another version of this program");
}

std::shared_ptr<Connection> Open(const std::string& path, SqliteHistory::Mode mode) {
  const bool writing = mode == SqliteHistory::Mode::Write;
  std::error_code ec;
  if (!writing && !std::filesystem::exists(path, ec)) Fail(kFileNotFound, "There is no history '" + path + "'");
  auto c = std::make_shared<Connection>();
  const int flags = writing ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
  const int rc = c->Open(path, flags | SQLITE_OPEN_NOFOLLOW, writing ? kWriteBusyMs : kReadBusyMs);
  if (rc != SQLITE_OK) c->FailWith(rc, "Could not open the history");
  if (writing) {
    if (sqlite3_db_readonly(c->db, "main") == 1) Fail(kReadOnly, "The history '" + path + "' is read-only");
    Statement wal = Statement::Prepare(*c, "PRAGMA journal_mode = WAL", "Could not set up the history");
    // The change of journal takes no busy handler: two panels making the file at once try again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteBusyMs);
    int step = sqlite3_step(wal.get());
    while (step == SQLITE_BUSY && std::chrono::steady_clock::now() < deadline) {
      sqlite3_reset(wal.get());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      step = sqlite3_step(wal.get());
    }
    if (step != SQLITE_ROW) c->FailWith(step, "Could not set up the history");
    // What a power cut takes is at most the last few seconds, never the file.
    c->Exec("PRAGMA synchronous = NORMAL", "Could not set up the history");
  }
  c->Exec("BEGIN IMMEDIATE", What(writing));
  try {
    RequireOurs(*c, writing);
    c->Exec("COMMIT", What(writing));
  } catch (...) {
    sqlite3_exec(c->db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  return c;
}

void Shuffle(const float* in, std::size_t n, unsigned char* out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(in);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t b = 0; b < sizeof(float); ++b) out[b * n + i] = bytes[i * sizeof(float) + b];
}

void Unshuffle(const unsigned char* in, std::size_t n, float* out) {
  auto* bytes = reinterpret_cast<unsigned char*>(out);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t b = 0; b < sizeof(float); ++b) bytes[i * sizeof(float) + b] = in[b * n + i];
}

class Blocks {
 public:
  Blocks(Connection& c, const char* table, int level) : c_(c), table_(table), level_(level) {}

  // The block stored at start, or an empty one.
  Block Load(const std::string& machine, std::int64_t start, int values, bool* found) {
    if (!select_)
      select_ = Statement::Prepare(c_, std::string("SELECT data FROM ") + table_ + " WHERE machine = ?1 AND start = ?2",
                                   What(true));
    select_.Reset();
    sqlite3_bind_text(select_.get(), 1, machine.data(), static_cast<int>(machine.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(select_.get(), 2, start);
    Block b(values);
    *found = false;
    const int rc = sqlite3_step(select_.get());
    if (rc == SQLITE_ROW) {
      const std::string blob = Blob(select_.get(), 0);
      // A statement left on its row would hold a read transaction past the commit, and the next batch could
      // not begin its write once another panel wrote.
      select_.Reset();
      b.v = DecodeHistoryBlock(blob, values, kSlots);
      *found = true;
    } else if (rc != SQLITE_DONE) {
      c_.FailWith(rc, What(true));
    }
    return b;
  }

  void Save(const std::string& machine, std::int64_t start, const Block& b) {
    if (!upsert_)
      upsert_ = Statement::Prepare(c_,
                                   std::string("INSERT INTO ") + table_ +
                                       " (machine, start, data) VALUES (?1, ?2, ?3) "
                                       "ON CONFLICT (machine, start) DO UPDATE SET data = excluded.data",
                                   What(true));
    upsert_.Reset();
    const std::string blob = EncodeHistoryBlock(b.v, b.values, kSlots, level_);
    sqlite3_bind_text(upsert_.get(), 1, machine.data(), static_cast<int>(machine.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(upsert_.get(), 2, start);
    sqlite3_bind_blob(upsert_.get(), 3, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(upsert_.get());
    if (rc != SQLITE_DONE) c_.FailWith(rc, What(true));
  }

  // The start of the machine's latest block; nullopt for none.
  std::optional<std::int64_t> Latest(const std::string& machine) {
    if (!latest_)
      latest_ =
          Statement::Prepare(c_, std::string("SELECT max(start) FROM ") + table_ + " WHERE machine = ?1", What(true));
    latest_.Reset();
    sqlite3_bind_text(latest_.get(), 1, machine.data(), static_cast<int>(machine.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(latest_.get());
    if (rc != SQLITE_ROW) c_.FailWith(rc, What(true));
    std::optional<std::int64_t> start;
    if (sqlite3_column_type(latest_.get(), 0) != SQLITE_NULL) start = sqlite3_column_int64(latest_.get(), 0);
    latest_.Reset();
    return start;
  }

  static std::string Blob(sqlite3_stmt* st, int column) {
    const void* data = sqlite3_column_blob(st, column);
    return data
               ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(sqlite3_column_bytes(st, column)))
               : std::string();
  }

 private:
  Connection& c_;
  const char* table_;
  int level_;
  Statement select_, upsert_, latest_;
};

std::vector<HistorySecond> SecondsOf(std::int64_t start, const Block& b) {
  std::vector<HistorySecond> out;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (b.SlotEmpty(slot)) continue;
    HistorySecond s;
    s.second = start + slot;
    for (int i = 0; i < kSecondValues; ++i) s.values[i] = b.v[static_cast<std::size_t>(i) * kSlots + slot];
    out.push_back(s);
  }
  return out;
}

void PutMinute(Block& hour, int slot, const HistoryMinute& m) {
  for (int i = 0; i < kMinuteValues; ++i) hour.at(i, slot) = m.values[i];
}

}  // namespace

std::string EncodeHistoryBlock(const std::vector<float>& values, int per_slot, int slots, int level) {
  const std::size_t n = values.size();
  if (n != static_cast<std::size_t>(per_slot) * slots) Fail(kEngineError, "A history block of the wrong size");
  std::vector<unsigned char> shuffled(n * sizeof(float));
  Shuffle(values.data(), n, shuffled.data());
  uLongf packed = compressBound(static_cast<uLong>(shuffled.size()));
  std::string out(kHeaderBytes + packed, '\0');
  out[0] = static_cast<char>(kFormat);
  out[1] = 0;
  out[2] = static_cast<char>(per_slot & 0xff);
  out[3] = static_cast<char>(per_slot >> 8);
  out[4] = static_cast<char>(slots & 0xff);
  out[5] = static_cast<char>(slots >> 8);
  if (compress2(reinterpret_cast<Bytef*>(out.data() + kHeaderBytes), &packed, shuffled.data(),
                static_cast<uLong>(shuffled.size()), level) != Z_OK)
    Fail(kEngineError, "A history block could not be compressed");
  out.resize(kHeaderBytes + packed);
  return out;
}

std::vector<float> DecodeHistoryBlock(const std::string& blob, int per_slot, int slots) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(blob[i]); };
  if (blob.size() < kHeaderBytes || byte(0) != kFormat || (byte(2) | byte(3) << 8) != per_slot ||
      (byte(4) | byte(5) << 8) != slots)
    Fail(kUnrecognizedFormat, "A block of the history is damaged");
  const std::size_t n = static_cast<std::size_t>(per_slot) * slots;
  std::vector<unsigned char> shuffled(n * sizeof(float));
  uLongf size = static_cast<uLongf>(shuffled.size());
  if (uncompress(shuffled.data(), &size, reinterpret_cast<const Bytef*>(blob.data() + kHeaderBytes),
                 static_cast<uLong>(blob.size() - kHeaderBytes)) != Z_OK ||
      size != shuffled.size())
    Fail(kUnrecognizedFormat, "A block of the history is damaged");
  std::vector<float> out(n);
  Unshuffle(shuffled.data(), n, out.data());
  return out;
}

SqliteHistory::SqliteHistory(const std::string& path, Mode mode) : c_(Open(path, mode)) {}

// Remaking the hour's block at every batch was most of the recording's work: a minute is made once the batches
// reach its last second (or the store closes), and again when a later batch changes its seconds.
struct SqliteHistory::Recording {
  Blocks raw, minutes;
  // By machine: the starts of blocks whose minute is not made from what they hold yet.
  std::map<std::string, std::set<std::int64_t>> unmade;
  // Machines whose latest block before this run is among `unmade`: a panel that ended within it did not make it.
  std::set<std::string> looked_back;
  bool failed = false;  // the last write failed
  explicit Recording(Connection& c) : raw(c, "seconds", kSecondsLevel), minutes(c, "minutes", kMinutesLevel) {}
};

namespace {

// Makes the minute of every block in `unmade` whose last second is at or before `upto`, each hour's block
// written once; `fresh` holds the blocks this transaction wrote already.
void MakeMinutes(Blocks& raw, Blocks& minutes, std::map<std::string, std::set<std::int64_t>>& unmade, std::int64_t upto,
                 const std::map<std::pair<std::string, std::int64_t>, Block>& fresh) {
  for (auto& entry : unmade) {
    // Named, not bound: a lambda may not capture a structured binding in C++20.
    const std::string& machine = entry.first;
    std::set<std::int64_t>& starts = entry.second;
    std::optional<std::int64_t> hour;
    Block h(kMinuteValues);
    auto save = [&] {
      if (hour) minutes.Save(machine, *hour, h);
    };
    for (auto it = starts.begin(); it != starts.end() && *it + kSlots - 1 <= upto; it = starts.erase(it)) {
      const std::int64_t start = *it;
      if (const std::int64_t its_hour = Floor(start, kHour); hour != its_hour) {
        save();
        bool found = false;
        h = minutes.Load(machine, its_hour, kMinuteValues, &found);
        hour = its_hour;
      }
      bool found = true;
      const auto known = fresh.find({machine, start});
      const Block b = known != fresh.end() ? known->second : raw.Load(machine, start, kSecondValues, &found);
      // Seconds thinned away meanwhile leave the minute made of them as it is.
      if (found) PutMinute(h, static_cast<int>((start - *hour) / kMinute), MinuteOf(start, SecondsOf(start, b)));
    }
    save();
  }
  std::erase_if(unmade, [](const auto& m) { return m.second.empty(); });
}

}  // namespace

void SqliteHistory::Store(const std::map<std::string, std::vector<HistorySecond>>& seconds) {
  Connection& c = *c_;
  if (!r_) r_ = std::make_unique<Recording>(c);
  Recording& r = *r_;
  // What stays of the transaction only once it committed.
  auto unmade = r.unmade;
  auto looked_back = r.looked_back;
  r.failed = true;
  InWriteTransaction(c, What(true), [&] {
    std::map<std::pair<std::string, std::int64_t>, Block> fresh;
    std::int64_t newest = std::numeric_limits<std::int64_t>::min();
    for (const auto& [machine, list] : seconds) {
      std::map<std::int64_t, std::vector<const HistorySecond*>> by_block;
      for (const HistorySecond& s : list) {
        by_block[Floor(s.second, kMinute)].push_back(&s);
        newest = std::max(newest, s.second);
      }
      if (looked_back.insert(machine).second)
        if (const auto latest = r.raw.Latest(machine)) unmade[machine].insert(*latest);
      for (const auto& [start, in_block] : by_block) {
        bool found = false;
        Block b = r.raw.Load(machine, start, kSecondValues, &found);
        bool changed = false;
        for (const HistorySecond* s : in_block) {
          const int slot = static_cast<int>(s->second - start);
          for (int i = 0; i < kSecondValues; ++i) {
            float& stored = b.at(i, slot);
            if (std::isnan(stored) && !std::isnan(s->values[i])) {
              stored = s->values[i];
              changed = true;
            }
          }
        }
        if (!changed) continue;
        r.raw.Save(machine, start, b);
        unmade[machine].insert(start);
        fresh.emplace(std::pair{machine, start}, std::move(b));
      }
    }
    MakeMinutes(r.raw, r.minutes, unmade, newest, fresh);
  });
  r.unmade = std::move(unmade);
  r.looked_back = std::move(looked_back);
  r.failed = false;
}

SqliteHistory::~SqliteHistory() {
  // The minutes still running are made from what their seconds hold; a store that just failed is not tried
  // again on the way out, and what stays unmade is made when its seconds are thinned.
  if (!r_ || r_->failed || r_->unmade.empty()) return;
  try {
    InWriteTransaction(*c_, What(true), [&] {
      MakeMinutes(r_->raw, r_->minutes, r_->unmade, std::numeric_limits<std::int64_t>::max(), {});
    });
  } catch (const Failure&) {
  }
}

void SqliteHistory::Thin(std::int64_t seconds_before, std::int64_t minutes_before) {
  Connection& c = *c_;
  if (r_) r_->failed = true;
  InWriteTransaction(c, What(true), [&] {
    Blocks minutes(c, "minutes", kMinutesLevel);
    // A minute the recording did not make (a panel that stopped within it) is made from its seconds first.
    Statement old =
        Statement::Prepare(c, "SELECT machine, start, data FROM seconds WHERE start + 60 <= ?1", What(true));
    sqlite3_bind_int64(old.get(), 1, seconds_before);
    int rc = 0;
    while ((rc = sqlite3_step(old.get())) == SQLITE_ROW) {
      const std::string machine(reinterpret_cast<const char*>(sqlite3_column_text(old.get(), 0)),
                                static_cast<std::size_t>(sqlite3_column_bytes(old.get(), 0)));
      const std::int64_t start = sqlite3_column_int64(old.get(), 1);
      const std::int64_t hour = Floor(start, kHour);
      if (hour + kHour <= minutes_before) continue;
      bool found = false;
      Block h = minutes.Load(machine, hour, kMinuteValues, &found);
      const int slot = static_cast<int>((start - hour) / kMinute);
      if (!h.SlotEmpty(slot)) continue;
      Block b(kSecondValues);
      b.v = DecodeHistoryBlock(Blocks::Blob(old.get(), 2), kSecondValues, kSlots);
      PutMinute(h, slot, MinuteOf(start, SecondsOf(start, b)));
      minutes.Save(machine, hour, h);
    }
    if (rc != SQLITE_DONE) c.FailWith(rc, What(true));
    Statement drop_seconds = Statement::Prepare(c, "DELETE FROM seconds WHERE start + 60 <= ?1", What(true));
    sqlite3_bind_int64(drop_seconds.get(), 1, seconds_before);
    if ((rc = sqlite3_step(drop_seconds.get())) != SQLITE_DONE) c.FailWith(rc, What(true));
    Statement drop_minutes = Statement::Prepare(c, "DELETE FROM minutes WHERE start + 3600 <= ?1", What(true));
    sqlite3_bind_int64(drop_minutes.get(), 1, minutes_before);
    if ((rc = sqlite3_step(drop_minutes.get())) != SQLITE_DONE) c.FailWith(rc, What(true));
  });
  if (r_) r_->failed = false;
}

std::optional<std::int64_t> SqliteHistory::LastSecond() {
  Connection& c = *c_;
  Statement st = Statement::Prepare(c, "SELECT start, data FROM seconds WHERE start = (SELECT max(start) FROM seconds)",
                                    What(false));
  std::optional<std::int64_t> last;
  int rc = 0;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    const std::int64_t start = sqlite3_column_int64(st.get(), 0);
    Block b(kSecondValues);
    b.v = DecodeHistoryBlock(Blocks::Blob(st.get(), 1), kSecondValues, kSlots);
    for (int slot = kSlots - 1; slot >= 0; --slot)
      if (!b.SlotEmpty(slot)) {
        last = std::max(last.value_or(start + slot), start + slot);
        break;
      }
  }
  if (rc != SQLITE_DONE) c.FailWith(rc, What(false));
  return last;
}

std::vector<std::string> SqliteHistory::Machines() {
  Connection& c = *c_;
  Statement st = Statement::Prepare(c, "SELECT machine FROM seconds UNION SELECT machine FROM minutes ORDER BY machine",
                                    What(false));
  std::vector<std::string> out;
  int rc = 0;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
    out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)),
                     static_cast<std::size_t>(sqlite3_column_bytes(st.get(), 0)));
  if (rc != SQLITE_DONE) c.FailWith(rc, What(false));
  return out;
}

namespace {

// The blocks of [from, to) of one machine, each as it is decoded: a damaged one is left out, a gap.
template <class Each>
void ReadBlocks(Connection& c, const char* table, const std::string& machine, std::int64_t from, std::int64_t to,
                std::int64_t span, int values, Each each) {
  Statement st = Statement::Prepare(c,
                                    std::string("SELECT start, data FROM ") + table +
                                        " WHERE machine = ?1 AND start > ?2 AND start < ?3 ORDER BY start",
                                    What(false));
  sqlite3_bind_text(st.get(), 1, machine.data(), static_cast<int>(machine.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(st.get(), 2, from - span);
  sqlite3_bind_int64(st.get(), 3, to);
  int rc = 0;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    Block b(values);
    try {
      b.v = DecodeHistoryBlock(Blocks::Blob(st.get(), 1), values, kSlots);
    } catch (const Failure&) {
      continue;
    }
    each(sqlite3_column_int64(st.get(), 0), b);
  }
  if (rc != SQLITE_DONE) c.FailWith(rc, What(false));
}

}  // namespace

std::vector<HistorySecond> SqliteHistory::Seconds(const std::string& machine, std::int64_t from, std::int64_t to) {
  std::vector<HistorySecond> out;
  ReadBlocks(*c_, "seconds", machine, from, to, kMinute, kSecondValues, [&](std::int64_t start, const Block& b) {
    for (const HistorySecond& s : SecondsOf(start, b))
      if (s.second >= from && s.second < to) out.push_back(s);
  });
  return out;
}

std::vector<HistoryMinute> SqliteHistory::Minutes(const std::string& machine, std::int64_t from, std::int64_t to) {
  std::vector<HistoryMinute> out;
  ReadBlocks(*c_, "minutes", machine, from, to, kHour, kMinuteValues, [&](std::int64_t hour, const Block& b) {
    for (int slot = 0; slot < kSlots; ++slot) {
      const std::int64_t minute = hour + slot * kMinute;
      if (b.SlotEmpty(slot) || minute < from || minute >= to) continue;
      HistoryMinute m;
      m.minute = minute;
      for (int i = 0; i < kMinuteValues; ++i) m.values[i] = b.v[static_cast<std::size_t>(i) * kSlots + slot];
      out.push_back(m);
    }
  });
  return out;
}

namespace {

// The first (or last) slot with a value of a machine's blocks in the table.
std::optional<std::int64_t> End(Connection& c, const char* table, const std::string& machine, int values,
                                std::int64_t slot_length, bool last) {
  Statement st = Statement::Prepare(
      c, std::string("SELECT start, data FROM ") + table + " WHERE machine = ?1 ORDER BY start" + (last ? " DESC" : ""),
      What(false));
  sqlite3_bind_text(st.get(), 1, machine.data(), static_cast<int>(machine.size()), SQLITE_TRANSIENT);
  int rc = 0;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    Block b(values);
    b.v = DecodeHistoryBlock(Blocks::Blob(st.get(), 1), values, kSlots);
    for (int i = 0; i < kSlots; ++i) {
      const int slot = last ? kSlots - 1 - i : i;
      if (!b.SlotEmpty(slot)) return sqlite3_column_int64(st.get(), 0) + slot * slot_length;
    }
  }
  if (rc != SQLITE_DONE) c.FailWith(rc, What(false));
  return std::nullopt;
}

}  // namespace

HistoryExtent SqliteHistory::Extent(const std::string& machine) {
  HistoryExtent e;
  e.first_second = End(*c_, "seconds", machine, kSecondValues, 1, false);
  e.last_second = End(*c_, "seconds", machine, kSecondValues, 1, true);
  e.first_minute = End(*c_, "minutes", machine, kMinuteValues, kMinute, false);
  e.last_minute = End(*c_, "minutes", machine, kMinuteValues, kMinute, true);
  return e;
}

}  // namespace pressidor::sqlite
