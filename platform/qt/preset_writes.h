#pragma once
// Watches the preset database's engine: how many write-backs were committed and how many calls failed, so
// that the site can tell the technician whether the bounds just entered reached the file. Every call and every
// failure passes through unchanged.

#include <memory>

#include "platform/database.h"

namespace pressidor::qt {

class PresetWrites : public DatabaseEngine {
 public:
  struct Tally {
    int commits = 0;    // CommitTrans calls that returned
    int failures = 0;   // calls that threw: opening, walking, editing, storing, committing
    int conflicts = 0;  // of those, the ones that found a row another writer had changed or removed
  };

  // `engine` must outlive this object and every database it opens.
  explicit PresetWrites(DatabaseEngine& engine) : engine_(engine) {}

  std::unique_ptr<Database> OpenDatabase(const std::string& path) override;
  // The engine's, unwatched: a read is no write-back.
  std::unique_ptr<Database> OpenForReading(const std::string& path) override { return engine_.OpenForReading(path); }

  // The counts since this object was made.
  Tally Counts() const { return tally_; }

  // Whether the calls between two tallies committed a write-back and failed in nothing.
  static bool Saved(const Tally& before, const Tally& after) {
    return after.commits > before.commits && after.failures == before.failures;
  }
  // Whether a write-back between two tallies found that someone else had written first.
  static bool ChangedElsewhere(const Tally& before, const Tally& after) { return after.conflicts > before.conflicts; }

 private:
  DatabaseEngine& engine_;
  Tally tally_;
};

}  // namespace pressidor::qt
