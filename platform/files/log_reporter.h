#pragma once
// The error reporter on a log file and stderr: one line per report.

#include <memory>
#include <string>

#include "platform/error_reporter.h"

namespace spdlog {
class logger;
}

namespace pressidor::files {

class LogErrorReporter : public ErrorReporter {
 public:
  // Opens the log file for appending, creating it and its directories; throws 75 when it cannot.
  LogErrorReporter(const std::string& log_path, bool also_stderr);
  ~LogErrorReporter() override;

  // A first report is preceded by a line that opens a new block. Throws 75 after CloseMe or when the line
  // cannot be written.
  void ErrMessage(double number, const std::string& description, const std::string& source,
                  const std::string& procedure_name, bool first_report) override;
  // Flushes and closes the log; later reports fail. Throws 75 when the flush fails.
  void CloseMe() override;

 private:
  std::string log_path_;
  std::shared_ptr<spdlog::logger> logger_;
  std::shared_ptr<std::string> write_error_ = std::make_shared<std::string>();  // spdlog's last failure, "" for none
};

class LogErrorReporterFactory : public ErrorReporterFactory {
 public:
  explicit LogErrorReporterFactory(std::string log_path, bool also_stderr = true)
      : log_path_(std::move(log_path)), also_stderr_(also_stderr) {}
  std::unique_ptr<ErrorReporter> Create() override;

 private:
  std::string log_path_;
  bool also_stderr_;
};

}  // namespace pressidor::files
