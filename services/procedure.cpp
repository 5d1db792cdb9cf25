/*
 * Turns the exception a statement has just thrown into one error report, and holds the trace
 * installed for each thread. Procedure's call operator and test enter ReportCurrent from inside
 * their catch blocks. The trace pointer is borrowed, and what Install returns lets a caller put
 * the earlier trace back.
 */
#include "services/procedure.h"

#include <new>
#include <stdexcept>
#include <utility>

#include "platform/failure.h"

namespace pressidor {

namespace {
thread_local ProcedureTrace* g_trace = nullptr;
}  // namespace

ProcedureTrace* ProcedureTrace::Install(ProcedureTrace* trace) noexcept { return std::exchange(g_trace, trace); }
ProcedureTrace* ProcedureTrace::Current() noexcept { return g_trace; }

void Procedure::ReportCurrent() noexcept {
  try {
    // Rethrows the exception being handled so that the clauses below can sort it by type; with
    // none in flight, this would end the program.
    throw;
  } catch (const Failure& f) {
    errors_.FehlerMelden(static_cast<double>(f.number), f.description, f.source, name_);
  } catch (const std::bad_alloc&) {
    errors_.FehlerMelden(static_cast<double>(ErrorNumber::OutOfMemory), StandardDescription(ErrorNumber::OutOfMemory),
                         "Pressidor", name_);
  } catch (const std::exception& e) {
    errors_.FehlerMelden(static_cast<double>(ErrorNumber::InternalError), e.what(), "Pressidor", name_);
  } catch (...) {
    errors_.FehlerMelden(static_cast<double>(ErrorNumber::InternalError),
                         StandardDescription(ErrorNumber::InternalError), "Pressidor", name_);
  }
}

}  // namespace pressidor
