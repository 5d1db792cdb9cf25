#pragma once
#include <memory>
#include <string>

namespace pressidor {

// The outside component that shows or records the component's failure reports.
class ErrorReporter {
 public:
  virtual ~ErrorReporter() = default;
  // Shows or records one report; first_report opens a new block. Throws a Failure when the report cannot be taken.
  virtual void ErrMessage(double number, const std::string& description, const std::string& source,
                          const std::string& procedure_name, bool first_report) = 0;
  // Flushes and closes the reporter when it is given up; throws a Failure when it cannot.
  virtual void CloseMe() = 0;
};

// Creates the reporter on the first failure after none exists.
class ErrorReporterFactory {
 public:
  virtual ~ErrorReporterFactory() = default;
  // A new reporter; throws a Failure when none can be created.
  virtual std::unique_ptr<ErrorReporter> Create() = 0;
};

}  // namespace pressidor
