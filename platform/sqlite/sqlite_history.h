#pragma once
// The history in an SQLite file of its own (Pressidor/history.db), in write-ahead-log mode so that a reader
// (the trend, pressidor-history, a backup) never holds the recording up.
//
// A row holds a block of one machine: a minute of seconds, or an hour of minutes, each value a 32-bit float
// (NaN for a gap), laid out value by value and byte by byte and compressed with zlib, which leaves little of a
// steady setpoint or limit. A block is changed only inside a transaction that read it, so two panels recording
// into one file fill each other's gaps and never overwrite each other's values.

#include <memory>
#include <string>

#include "platform/history_store.h"

namespace pressidor::sqlite {

struct Connection;

class SqliteHistory : public HistoryStore {
 public:
  enum class Mode { Write, Read };
  // Write makes the file and its tables where missing; Read fails 3024 for a missing file. Throws a Failure
  // (3049 cannot open, 3051 read-only, 3343 damaged or another program's file, 3260 locked) when it cannot.
  SqliteHistory(const std::string& path, Mode mode);
  // Makes the minutes still running from the seconds they hold.
  ~SqliteHistory() override;

  void Store(const std::map<std::string, std::vector<HistorySecond>>& seconds) override;
  void Thin(std::int64_t seconds_before, std::int64_t minutes_before) override;
  std::optional<std::int64_t> LastSecond() override;
  std::vector<std::string> Machines() override;
  std::vector<HistorySecond> Seconds(const std::string& machine, std::int64_t from, std::int64_t to) override;
  std::vector<HistoryMinute> Minutes(const std::string& machine, std::int64_t from, std::int64_t to) override;
  HistoryExtent Extent(const std::string& machine) override;

 private:
  struct Recording;
  std::shared_ptr<Connection> c_;
  std::unique_ptr<Recording> r_;  // the writing's own, from its first batch
};

// A block's values as stored: `values` floats per slot, `slots` slots, compressed at zlib's `level` (read back
// alike whatever the level); throws 3343 when the text is none.
std::string EncodeHistoryBlock(const std::vector<float>& by_value_then_slot, int values, int slots, int level = 6);
std::vector<float> DecodeHistoryBlock(const std::string& blob, int values, int slots);

}  // namespace pressidor::sqlite
