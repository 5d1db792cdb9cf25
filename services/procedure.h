#pragma once
// The component's failure convention: every statement of a procedure that fails
// is reported with the procedure's name and the next statement runs.
//
//   Procedure p{"WerteLesen", errors};
//   p([&] { setpoints = hmi.Read(name); });      // a failure is reported, then on
//   if (!p([&] { db.BeginTrans(); })) ...        // the statement did not run to its end
//   if (p.test([&] { return level == 5; })) ...  // a failed test runs its branch
//   p.passOn([&] { ... });                       // failures go to the caller, by design
//   if (!Attempt([&] { file = Open(path); }))    // a failure is an expected answer, not reported
//
// A condition joins its parts as the classic And and Or do: every part is read, whatever the first gives, so
// each read happens, and may fail, on every test. Read them into locals first, then combine:
//
//   if (p.test([&] {
//         const bool mask = c.eingabemaske().Aktiv();  // read even when the next one decides
//         const bool ini = c.iniEingabe().Aktiv();
//         return !mask && !ini;                        // a failed read failed the test: its branch runs
//       })) ...

#include <exception>
#include <string>
#include <typeinfo>
#include <utility>

#include "services/error_reporting.h"

namespace pressidor {

// Watches the procedures and statements running on this thread, so that a test can tell which statement
// made each outside access and which procedure has to report its failure. Off unless a test installs one;
// its members must not throw.
class ProcedureTrace {
 public:
  enum class Scope {
    Procedure,  // a procedure began (statement: nullptr)
    Statement,  // one statement or condition test of the procedure
    PassOn,     // statements whose failures the procedure leaves to its caller
    Attempt,    // a step whose failure is an expected answer (procedure: nullptr)
  };
  virtual ~ProcedureTrace() = default;
  // statement identifies the statement's code: every pass of a loop gives the same one.
  virtual void Enter(Scope scope, const char* procedure, const std::type_info* statement) noexcept = 0;
  // by_failure: the scope is left by a failure that goes on to its caller.
  virtual void Leave(bool by_failure) noexcept = 0;

  // Installs a trace for this thread (nullptr removes it) and gives the one installed before.
  static ProcedureTrace* Install(ProcedureTrace* trace) noexcept;
  static ProcedureTrace* Current() noexcept;
};

namespace detail {
class TraceScope {
 public:
  TraceScope(ProcedureTrace::Scope scope, const char* procedure, const std::type_info* statement) noexcept
      : trace_(ProcedureTrace::Current()), unwinding_(trace_ ? std::uncaught_exceptions() : 0) {
    if (trace_) trace_->Enter(scope, procedure, statement);
  }
  ~TraceScope() {
    if (trace_) trace_->Leave(std::uncaught_exceptions() > unwinding_);
  }
  TraceScope(const TraceScope&) = delete;
  TraceScope& operator=(const TraceScope&) = delete;

 private:
  ProcedureTrace* trace_;
  int unwinding_;  // failures on their way out when the scope began
};
}  // namespace detail

class Procedure {
 public:
  Procedure(const char* name, ErrorReporting& errors)
      : name_(name), errors_(errors), scope_(ProcedureTrace::Scope::Procedure, name, nullptr) {}
  Procedure(const Procedure&) = delete;
  Procedure& operator=(const Procedure&) = delete;

  // Runs one statement; a failure is reported and cleared. True when the statement ran to its end.
  template <class Statement>
  bool operator()(Statement&& statement) noexcept {
    detail::TraceScope scope(ProcedureTrace::Scope::Statement, name_, &typeid(Statement));
    try {
      std::forward<Statement>(statement)();
      return true;
    } catch (...) {
      ReportCurrent();
      return false;
    }
  }

  // Evaluates one condition test; true when it holds or when it failed (the guarded branch then runs).
  template <class Condition>
  bool test(Condition&& condition) noexcept {
    detail::TraceScope scope(ProcedureTrace::Scope::Statement, name_, &typeid(Condition));
    try {
      return static_cast<bool>(std::forward<Condition>(condition)());
    } catch (...) {
      ReportCurrent();
      return true;
    }
  }

  // Runs statements whose failures this procedure does not handle: they leave it and fail the caller's
  // statement, where its own rule says so.
  template <class Block>
  void passOn(Block&& block) {
    detail::TraceScope scope(ProcedureTrace::Scope::PassOn, name_, &typeid(Block));
    std::forward<Block>(block)();
  }

  const char* name() const { return name_; }

 private:
  void ReportCurrent() noexcept;  // reports the exception being handled

  const char* name_;
  ErrorReporting& errors_;
  detail::TraceScope scope_;
};

// Runs a step whose failure is one of its expected outcomes (a file that is not there) rather than a fault:
// nothing is reported. False when it failed.
template <class Step>
bool Attempt(Step&& step) noexcept {
  detail::TraceScope scope(ProcedureTrace::Scope::Attempt, nullptr, &typeid(Step));
  try {
    std::forward<Step>(step)();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace pressidor
