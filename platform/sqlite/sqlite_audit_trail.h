#pragma once
// The audit trail in an SQLite file of its own: one row per entry, each carrying the SHA-256 hash of the
// entry before it, so that an entry edited, removed or reordered afterwards shows in Verify.
//
// Every append is one transaction that reads the last entry's hash and inserts the new row, written through
// to the disk before it returns: a crash leaves either the whole entry or none of it. The file is kept in
// write-ahead-log mode, so that a reader (a backup, a verify, an sqlite3 shell) never holds the panel up; a
// writer that holds the file waits the panel only kAuditBusyTimeoutMs before the append fails. The hash chain
// finds changes made with any SQLite tool; someone who rewrites every hash after the change, cuts the tail or
// replaces the file is found only by comparing with a head kept elsewhere (Verify takes one).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audit_trail.h"

namespace pressidor::sqlite {

struct Connection;

// How long an append waits for another writer of the file, in milliseconds: short enough that the screen
// never seems to freeze, long enough for another panel's append.
inline constexpr int kAuditBusyTimeoutMs = 300;

class SqliteAuditTrail : public AuditTrail {
 public:
  // Opens the trail, creating the file and its table when missing and `create` is set, else failing 53.
  // Throws a Failure (3049 cannot open, 3051 read-only file or folder, 3343 damaged or another format,
  // 3260 locked) when it cannot be written.
  explicit SqliteAuditTrail(const std::string& path, bool create = true);
  ~SqliteAuditTrail() override;

  // Throws a Failure, having stored nothing, when the file cannot take the entry.
  AuditHead Append(const AuditEntry& entry) override;
  std::vector<AuditEntry> FailedLoginsSinceSuccess(const std::string& user, int limit) override;
  std::vector<NumberedAuditEntry> Entries(const AuditQuery& query) override;

  // The last entry; entries 0 for an empty trail. Throws a Failure when the file cannot be read.
  AuditHead Last();

 private:
  std::shared_ptr<Connection> c_;
};

struct StoredAuditEntry {
  std::int64_t seq = 0;  // 1, 2, ... in the order of appending
  AuditEntry entry;
  std::string previous_hash, hash;  // 64 hexadecimal digits each
};

struct AuditFilter {
  std::optional<std::string> since;    // entries at or after this UTC time (the stored form or a prefix of it)
  std::optional<std::string> machine;  // entries of this machine designation only (exact)
};

// The stored entries in the order of appending; throws a Failure when the file cannot be read.
std::vector<StoredAuditEntry> ReadAuditTrail(const std::string& path, const AuditFilter& filter = {});

struct AuditVerdict {
  bool intact = false;
  std::int64_t entries = 0;
  std::string last_hash;               // the hash of the last entry; empty for an empty trail
  std::int64_t first_broken = 0;       // the first entry that fails, 0 when intact
  std::string problem;                 // what is wrong with it, for a person
  bool genesis = false;                // entry 1 is a genesis entry
  std::string begun;                   // the genesis entry's project, panel and time, for a person
  std::int64_t head_at = 0;            // the entry that carries the (first) head's hash, when a head was given
  std::vector<std::int64_t> heads_at;  // for each head given, the entry that carries its hash
  int broken_head = -1;                // the head given that the trail does not hold; -1 when none
};

// The entries of the trail at that path that match, newest first, as AuditTrail::Entries; throws a Failure when
// the file cannot be read.
std::vector<NumberedAuditEntry> ReadAuditEntries(const std::string& path, const AuditQuery& query);

// Walks the whole chain and, when a head is given, checks that the trail still holds it: the entry of that
// number (or, for a head whose number is 0, some entry) carries its hash. A trail that holds no entry is
// broken (a panel begins every trail with its genesis entry). Throws a Failure when the file cannot be read.
AuditVerdict VerifyAuditTrail(const std::string& path, const std::optional<AuditHead>& head = std::nullopt);
// The same against several heads kept apart (a head file, a broker's copy), each of which the trail must hold.
AuditVerdict VerifyAuditTrail(const std::string& path, const std::vector<AuditHead>& heads);

// Whether the trail at that path holds a login; false when there is no file. Throws a Failure when it cannot be
// read.
bool AuditTrailHoldsLogins(const std::string& path);

// The hash an entry must carry after the one whose hash is previous_hash.
std::string AuditEntryHash(std::int64_t seq, const AuditEntry& entry, const std::string& previous_hash);

// The previous hash of the first entry.
inline const std::string kAuditGenesisHash(64, '0');

}  // namespace pressidor::sqlite
