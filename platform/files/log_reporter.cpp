#include "platform/files/log_reporter.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/failure.h"

namespace pressidor::files {

namespace {

using TimePoint = std::chrono::system_clock::time_point;

constexpr std::int32_t kPathFileAccessError = 75;
const char* const kSource = "ErrorReporter";
// A repeat is counted while it comes again within this, and its count is written this often.
constexpr auto kRunGap = std::chrono::minutes(1);
constexpr auto kCountEvery = std::chrono::minutes(1);
// Distinct reports counted at one time; beyond, the one unseen longest has its count written and goes.
constexpr std::size_t kMaxRuns = 256;

// Descriptions come from outside (files, databases, the HMI): a line break in one must not forge a line of
// its own in the log.
std::string OneLine(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (u < 0x20 || u == 0x7F) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

std::string LocalTimestamp(TimePoint at) {
  const std::time_t t = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

// "once", "2 times", "3,600 times".
std::string Times(long n) {
  if (n == 1) return "once";
  std::string digits = std::to_string(n);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
  return digits + " times";
}

std::string ReportLine(double number, const std::string& description, const std::string& source,
                       const std::string& procedure) {
  // Number 0 is "no error" in the classic numbering: a notice that corrects or completes a report.
  if (number == 0)
    return fmt::format("Notice: {} (source: {}{}{})", OneLine(description), OneLine(source),
                       procedure.empty() ? "" : ", procedure: ", OneLine(procedure));
  return fmt::format("Error {}: {} (source: {}, procedure: {})", number, OneLine(description), OneLine(source),
                     OneLine(procedure));
}

}  // namespace

LogErrorReporter::LogErrorReporter(const std::string& log_path, bool also_stderr, LogLimits limits, LogClock clock)
    : log_path_(log_path), clock_(clock ? std::move(clock) : [] { return std::chrono::system_clock::now(); }) {
  try {
    // spdlog creates the file but not its directory.
    const auto dir = std::filesystem::path(log_path).parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir);
    std::vector<spdlog::sink_ptr> sinks;
    sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_st>(
        log_path, std::max<std::size_t>(limits.max_file_bytes, 1), limits.max_files, false));
    if (also_stderr) sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_st>());
    // Not registered: several reporters may log to the same file one after the other.
    logger_ = std::make_shared<spdlog::logger>("pressidor", sinks.begin(), sinks.end());
    logger_->set_pattern("%Y-%m-%d %H:%M:%S.%e %v");
    // Every report reaches the disk at once: the host may end without closing the reporter.
    logger_->flush_on(spdlog::level::trace);
    // spdlog hands write failures to its handler instead of throwing; keep them for the caller.
    logger_->set_error_handler([error = write_error_](const std::string& message) { *error = message; });
  } catch (const std::exception& e) {
    throw Failure(kPathFileAccessError, "Error log '" + log_path + "' cannot be created: " + e.what(), kSource);
  }
}

LogErrorReporter::~LogErrorReporter() {
  if (!logger_) return;
  try {
    EndAllRuns(clock_());
    logger_->flush();
  } catch (...) {
    // The host goes on without the last counts.
  }
}

void LogErrorReporter::Write(TimePoint at, const std::string& text, bool error) {
  logger_->log(at, spdlog::source_loc{}, error ? spdlog::level::err : spdlog::level::info, text);
}

void LogErrorReporter::WriteCount(TimePoint at, Run& run) {
  if (run.repeats == 0) return;
  Write(at, run.line + " \u2026 repeated " + Times(run.repeats) + " until " + LocalTimestamp(run.last), true);
  run.repeats = 0;
  run.counted_since = at;
}

void LogErrorReporter::EndQuietRuns(TimePoint now) {
  for (auto it = runs_.begin(); it != runs_.end();) {
    if (now - it->second.last < kRunGap) {
      ++it;
      continue;
    }
    WriteCount(now, it->second);
    it = runs_.erase(it);
  }
}

void LogErrorReporter::EndAllRuns(TimePoint now) {
  for (auto& [key, run] : runs_) WriteCount(now, run);
  runs_.clear();
}

void LogErrorReporter::ThrowOnWriteError(const std::string& what) {
  if (!write_error_->empty())
    throw Failure(kPathFileAccessError, "Error log '" + log_path_ + "' cannot be " + what + ": " + *write_error_,
                  kSource);
}

void LogErrorReporter::ErrMessage(double number, const std::string& description, const std::string& source,
                                  const std::string& procedure_name, bool first_report) {
  if (!logger_) throw Failure(kPathFileAccessError, "Error log '" + log_path_ + "' is closed", kSource);
  write_error_->clear();
  const TimePoint now = clock_();
  EndQuietRuns(now);
  if (first_report) Write(now, "---- Pressidor error reports, " + LocalTimestamp(now) + " ----", false);
  Key key{number, description, source, procedure_name};
  if (const auto it = runs_.find(key); it != runs_.end()) {
    Run& run = it->second;
    ++run.repeats;
    run.last = now;
    if (now - run.counted_since >= kCountEvery) WriteCount(now, run);
  } else {
    Run run{ReportLine(number, description, source, procedure_name), now, now, 0};
    Write(now, run.line, number != 0);
    if (runs_.size() >= kMaxRuns) {
      auto oldest = runs_.begin();
      for (auto r = runs_.begin(); r != runs_.end(); ++r)
        if (r->second.last < oldest->second.last) oldest = r;
      WriteCount(now, oldest->second);
      runs_.erase(oldest);
    }
    runs_.emplace(std::move(key), std::move(run));
  }
  ThrowOnWriteError("written");
}

void LogErrorReporter::CloseMe() {
  if (!logger_) return;
  write_error_->clear();
  EndAllRuns(clock_());
  logger_->flush();
  // Dropping the logger closes the file.
  logger_.reset();
  ThrowOnWriteError("flushed");
}

std::unique_ptr<ErrorReporter> LogErrorReporterFactory::Create() {
  return std::make_unique<LogErrorReporter>(log_path_, also_stderr_, limits_, clock_);
}

std::filesystem::path UserLogPath(const std::string& name) {
  const std::string file = name + ".log";
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
    return std::filesystem::path(state) / "pressidor" / file;
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "state" / "pressidor" / file;
  return std::filesystem::temp_directory_path() / ("pressidor-" + file);
}

}  // namespace pressidor::files
