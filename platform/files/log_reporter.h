#pragma once
// The error reporter on a log file and stderr: one line per report, in a log of bounded size.
//
// The log rotates: beyond LogLimits::max_file_bytes it moves to "NAME.1.EXT" (and that one to "NAME.2.EXT",
// up to max_files; the oldest goes), so it never holds more than (max_files + 1) x max_file_bytes.
//
// A report identical to one written less than a minute before (same number, source, procedure and description)
// is counted instead of written again: a broker away for a night repeats the same ten reports every second.
// Once a minute while they go on, and when one has not come for a minute (seen at the next report, or when
// the log is closed), its count is written: "... repeated 3,600 times until 2026-01-01 06:00:00". A report of
// number 0 is a notice, not a failure.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/error_reporter.h"

namespace spdlog {
class logger;
}

namespace pressidor::files {

struct LogLimits {
  std::size_t max_file_bytes = 4 << 20;
  std::size_t max_files = 4;  // rotated files kept beside the log
};

// The time of the reports; the system clock unless a test runs hours in seconds.
using LogClock = std::function<std::chrono::system_clock::time_point()>;

class LogErrorReporter : public ErrorReporter {
 public:
  // Opens the log file for appending, creating it and its directories; throws 75 when it cannot.
  LogErrorReporter(const std::string& log_path, bool also_stderr, LogLimits limits = {}, LogClock clock = {});
  // Writes the counts still open, like CloseMe, but never throws.
  ~LogErrorReporter() override;

  // A first report is preceded by a line that opens a new block. Throws 75 after CloseMe or when the line
  // cannot be written.
  void ErrMessage(double number, const std::string& description, const std::string& source,
                  const std::string& procedure_name, bool first_report) override;
  // Writes the counts still open, flushes and closes the log; later reports fail. Throws 75 when the flush fails.
  void CloseMe() override;

 private:
  using Key = std::tuple<double, std::string, std::string, std::string>;  // number, description, source, procedure
  struct Run {
    std::string line;  // as it was written
    std::chrono::system_clock::time_point last, counted_since;
    long repeats = 0;  // not yet written
  };

  void Write(std::chrono::system_clock::time_point at, const std::string& text, bool error);
  void WriteCount(std::chrono::system_clock::time_point at, Run& run);
  void EndQuietRuns(std::chrono::system_clock::time_point now);
  void EndAllRuns(std::chrono::system_clock::time_point now);
  void ThrowOnWriteError(const std::string& what);

  std::string log_path_;
  LogClock clock_;
  std::shared_ptr<spdlog::logger> logger_;
  std::shared_ptr<std::string> write_error_ = std::make_shared<std::string>();  // spdlog's last failure, "" for none
  std::map<Key, Run> runs_;
};

// Where a program of this account keeps its error log NAME.log: $XDG_STATE_HOME/pressidor/, else
// ~/.local/state/pressidor/, else pressidor-NAME.log in the temp directory; never inside a project, which may be
// read-only or under version control.
std::filesystem::path UserLogPath(const std::string& name);

class LogErrorReporterFactory : public ErrorReporterFactory {
 public:
  explicit LogErrorReporterFactory(std::string log_path, bool also_stderr = true, LogLimits limits = {},
                                   LogClock clock = {})
      : log_path_(std::move(log_path)), also_stderr_(also_stderr), limits_(limits), clock_(std::move(clock)) {}
  std::unique_ptr<ErrorReporter> Create() override;

 private:
  std::string log_path_;
  bool also_stderr_;
  LogLimits limits_;
  LogClock clock_;
};

}  // namespace pressidor::files
