#include "platform/files/log_reporter.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <ctime>
#include <vector>

#include "platform/failure.h"

namespace pressidor::files {

namespace {

constexpr std::int32_t kPathFileAccessError = 75;
const char* const kSource = "ErrorReporter";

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

std::string LocalTimestamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

}  // namespace

LogErrorReporter::LogErrorReporter(const std::string& log_path, bool also_stderr) : log_path_(log_path) {
  try {
    std::vector<spdlog::sink_ptr> sinks;
    sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_st>(log_path, false));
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
  if (logger_) logger_->flush();
}

void LogErrorReporter::ErrMessage(double number, const std::string& description, const std::string& source,
                                  const std::string& procedure_name, bool first_report) {
  if (!logger_) throw Failure(kPathFileAccessError, "Error log '" + log_path_ + "' is closed", kSource);
  write_error_->clear();
  if (first_report) logger_->info("---- Pressidor error reports, {} ----", LocalTimestamp());
  logger_->error("Error {}: {} (source: {}, procedure: {})", number, OneLine(description), OneLine(source),
                 OneLine(procedure_name));
  if (!write_error_->empty()) {
    throw Failure(kPathFileAccessError, "Error log '" + log_path_ + "' cannot be written: " + *write_error_, kSource);
  }
}

void LogErrorReporter::CloseMe() {
  if (!logger_) return;
  write_error_->clear();
  logger_->flush();
  // Dropping the logger closes the file.
  logger_.reset();
  if (!write_error_->empty()) {
    throw Failure(kPathFileAccessError, "Error log '" + log_path_ + "' cannot be flushed: " + *write_error_, kSource);
  }
}

std::unique_ptr<ErrorReporter> LogErrorReporterFactory::Create() {
  return std::make_unique<LogErrorReporter>(log_path_, also_stderr_);
}

}  // namespace pressidor::files
