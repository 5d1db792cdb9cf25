/*
 * Passes error reports to a reporter created on demand and falls back to stderr. The count links
 * the methods: at 0 the next report creates a reporter, each report handed over raises it, even if
 * the call fails, and GiveUp sets it back to 0.
 */
#include "services/error_reporting.h"

#include <cstdio>
#include <limits>

#include "platform/failure.h"

namespace pressidor {

namespace {

// The last resort when no reporter takes the report: one line on stderr.
void ToStderr(double number, const std::string& description, const std::string& source,
              const std::string& procedure_name, const char* why) noexcept {
  std::fprintf(stderr, "Pressidor: error %.0f: %s (source %s, in %s) [%s]\n", number, description.c_str(),
               source.c_str(), procedure_name.c_str(), why);
}

}  // namespace

void ErrorReporting::FehlerMelden(double number, const std::string& description, const std::string& source,
                                  const std::string& procedure_name) noexcept {
  bool first_report = false;
  if (report_count_ == 0) {
    reporter_.reset();
    try {
      reporter_ = factory_.Create();
    } catch (...) {
      reporter_.reset();
    }
    first_report = true;
  }
  if (!reporter_) {
    ToStderr(number, description, source, procedure_name, "no error reporter");
    // Leaves the count at 0, so the next report tries the factory again.
    return;
  }
  try {
    reporter_->ErrMessage(number, description, source, procedure_name, first_report);
  } catch (...) {
    ToStderr(number, description, source, procedure_name, "error reporter failed");
  }
  // A count wrapped to a negative number would make GiveUp return before closing the reporter.
  if (report_count_ < std::numeric_limits<std::int16_t>::max()) ++report_count_;
}

void ErrorReporting::GiveUp() noexcept {
  if (report_count_ <= 0) return;
  try {
    if (reporter_) reporter_->CloseMe();
  } catch (...) {
    std::fprintf(stderr, "Pressidor: the error reporter could not be closed\n");
  }
  // Stands outside the try so that the reporter is released even when CloseMe throws.
  reporter_.reset();
  report_count_ = 0;
}

}  // namespace pressidor
