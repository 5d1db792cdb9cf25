#pragma once
// The audit trail in an SQLite file of its own: one row per entry, each carrying the SHA-256 hash of the
// entry before it, so that an entry edited, removed or reordered afterwards shows in Verify.
//
// Every append is one transaction that reads the last entry's hash and inserts the new row, written through
// to the disk before it returns: a crash leaves either the whole entry or none of it. The hash chain finds
// changes made with any SQLite tool; someone who rewrites every hash after the change is found only by
// comparing the last hash with a copy kept elsewhere (Verify gives it).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audit_trail.h"

namespace pressidor::sqlite {

struct Connection;

class SqliteAuditTrail : public AuditTrail {
 public:
  // Opens the trail, creating the file and its table when missing. Throws a Failure (3049 cannot open,
  // 3051 read-only, 3343 damaged or another format, 3260 locked) when it cannot be written.
  explicit SqliteAuditTrail(const std::string& path);
  ~SqliteAuditTrail() override;

  // Throws a Failure, having stored nothing, when the file cannot take the entry.
  void Append(const AuditEntry& entry) override;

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
  std::string last_hash;          // the hash of the last entry; empty for an empty trail
  std::int64_t first_broken = 0;  // the first entry that fails, 0 when intact
  std::string problem;            // what is wrong with it, for a person
};

// Walks the whole chain; throws a Failure when the file cannot be read at all.
AuditVerdict VerifyAuditTrail(const std::string& path);

// The hash an entry must carry after the one whose hash is previous_hash.
std::string AuditEntryHash(std::int64_t seq, const AuditEntry& entry, const std::string& previous_hash);

// The previous hash of the first entry.
inline const std::string kAuditGenesisHash(64, '0');

}  // namespace pressidor::sqlite
