#pragma once
// FehlerMelden and the reporter it keeps: one per thread of the host, shared by
// every instance of the component on it (the host makes one per thread).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/error_reporter.h"

namespace pressidor {

class ErrorReporting {
 public:
  explicit ErrorReporting(ErrorReporterFactory& factory) : factory_(factory) {}

  // Hands one report to the reporter, creating it first when none exists. Never throws: a reporter that
  // cannot be created or whose call fails sends the report to stderr instead.
  void FehlerMelden(double number, const std::string& description, const std::string& source,
                    const std::string& procedure_name) noexcept;

  // Gives up the reporter (CloseMe, release, count 0) when one exists; never throws.
  void GiveUp() noexcept;

  // Reports made since the reporter was created; 0 means none exists. Stops at 32767.
  std::int16_t ReportCount() const { return report_count_; }

 private:
  ErrorReporterFactory& factory_;
  std::unique_ptr<ErrorReporter> reporter_;
  std::int16_t report_count_ = 0;
};

}  // namespace pressidor
