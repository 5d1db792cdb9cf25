#pragma once
// The alarm events in an SQLite file of their own (Pressidor/alarms.db), one row per event, named by machine,
// gauge and activation time.
//
// Every write is one transaction in write-ahead-log mode, so a panel killed at any moment leaves each event as
// it was before the write or after it, and a second panel on the same file waits for the other's write
// instead of failing. The file stays bounded: events cleared and acknowledged go once they are more than 400
// days old or not among the newest 10,000; an event that still needs someone is never removed. The file comes
// from outside, so the triggers and views it may hold never run.
//
// A file that cannot be opened or written is tried again on the next call; one that was removed or replaced
// while the panel ran is left alone once and made anew on the next call, so that the caller can write again
// what it holds. Nothing here replaces or repairs a damaged file: that stays for someone to look at.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/alarm_log.h"

namespace pressidor::sqlite {

struct Connection;

class SqliteAlarmLog : public AlarmLog {
 public:
  static constexpr std::size_t kMaxEvents = 10000;
  static constexpr std::chrono::hours kMaxAge{400 * 24};
  // How long a write waits for another panel's on the same file, in milliseconds: the screen never seems to
  // freeze, and another panel's write of an event is done by then.
  static constexpr int kBusyTimeoutMs = 300;

  // Opens nothing yet; the first call does. `now` stamps the age bound (empty: the system clock).
  explicit SqliteAlarmLog(std::string path, std::function<std::chrono::system_clock::time_point()> now = {});
  ~SqliteAlarmLog() override;

  // Each throws a Failure (3049 cannot open, 3051 read-only, 3343 damaged, 3043 disk full, 3260 locked, 53
  // removed while in use) having stored nothing.
  void Keep(const AlarmEvent& event, std::optional<std::int64_t> former_since = std::nullopt) override;
  void Acknowledge(const std::string& machine, int gauge, std::int64_t up_to_since_ms, const std::string& by,
                   std::int64_t at_ms) override;
  std::vector<AlarmEvent> Load(std::size_t count) override;

  const std::string& Path() const { return path_; }

 private:
  Connection& Open();
  void Prune(Connection& c);

  std::string path_;
  std::function<std::chrono::system_clock::time_point()> now_;
  std::unique_ptr<Connection> c_;
  unsigned long long file_id_[2] = {0, 0};  // device and inode of the file opened
  int writes_ = 0;
};

}  // namespace pressidor::sqlite
