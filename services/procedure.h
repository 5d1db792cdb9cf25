#pragma once
// The component's failure convention: every statement of a procedure that fails
// is reported with the procedure's name and the next statement runs.
//
//   Procedure p{"WerteLesen", errors};
//   p([&] { setpoints = hmi.Read(name); });      // a failure is reported, then on
//   if (p.test([&] { return level == 5; })) ...  // a failed test runs its branch

#include <exception>
#include <string>
#include <utility>

#include "services/error_reporting.h"

namespace pressidor {

class Procedure {
 public:
  Procedure(const char* name, ErrorReporting& errors) : name_(name), errors_(errors) {}
  Procedure(const Procedure&) = delete;
  Procedure& operator=(const Procedure&) = delete;

  // Runs one statement; a failure is reported and cleared.
  template <class Statement>
  void operator()(Statement&& statement) noexcept {
    try {
      std::forward<Statement>(statement)();
    } catch (...) {
      ReportCurrent();
    }
  }

  // Evaluates one condition test; true when it holds or when it failed (the guarded branch then runs).
  template <class Condition>
  bool test(Condition&& condition) noexcept {
    try {
      return static_cast<bool>(std::forward<Condition>(condition)());
    } catch (...) {
      ReportCurrent();
      return true;
    }
  }

  const char* name() const { return name_; }

 private:
  void ReportCurrent() noexcept;  // reports the exception being handled

  const char* name_;
  ErrorReporting& errors_;
};

}  // namespace pressidor
