/*
 * Records which platform accesses happen inside which procedure or wrapped statement, and which
 * handler would answer a failure at each. Enter and Leave keep a stack of open scopes, and the
 * recorder's observer files every access under the scope on top. ScopeKeys numbers the scopes by
 * their path from the root, so traces that share one ScopeKeys give the same path the same key. An
 * AccessTrace is active from its construction to its destruction, and nested traces must end in
 * the reverse order of their start.
 */
#include "tests/sweep/access_trace.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace pressidor::sweep {

namespace {

// "pressidor::Pressidor::WerteLesen()::{lambda()#3}" becomes "{lambda()#3}": the procedure is named anyway.
std::string StatementName(const std::type_info* t) {
  if (!t) return "";
  int status = 0;
  // The demangler returns a buffer from malloc, so it has to be released with free and not with
  // delete.
  const std::unique_ptr<char, decltype(&std::free)> d{abi::__cxa_demangle(t->name(), nullptr, nullptr, &status),
                                                      &std::free};
  std::string name = status == 0 && d ? d.get() : t->name();
  // Searching from the end keeps the innermost lambda, and the offset of 2 skips the colons but
  // not the brace.
  const std::size_t cut = name.rfind("::{");
  return cut == std::string::npos ? name : name.substr(cut + 2);
}

const char* ScopeName(Scope s) {
  switch (s) {
    case Scope::Procedure: return "";
    case Scope::Statement: return "";
    case Scope::PassOn: return "pass-on ";
    case Scope::Attempt: return "attempt ";
  }
  return "";
}

bool IsReporter(const AccessSite& site) {
  return site.object == "ErrorReporter" || site.object == "ErrorReporterFactory";
}

}  // namespace

// The root takes position 0, so real scopes get keys from 1 and a key is always its own index into
// infos_.
ScopeKeys::ScopeKeys() { infos_.push_back({}); }

// A procedure is identified by the address of its name, not by its text. The candidate key is the
// current size of infos_ and counts only if the entry is new, in which case the push keeps keys
// and positions in step.
int ScopeKeys::Key(int parent, Scope scope, const char* procedure, const std::type_info* statement, int occurrence) {
  const void* identity = scope == Scope::Procedure ? static_cast<const void*>(procedure) : statement;
  const auto [it, added] = ids_.try_emplace({parent, scope, identity, occurrence}, static_cast<int>(infos_.size()));
  if (added) infos_.push_back({parent, scope, procedure ? procedure : "", statement, occurrence});
  return it->second;
}

// A scope lies within itself, as the walk starts at the key and not at its parent.
bool ScopeKeys::Within(int key, int ancestor) const {
  for (int k = key; k >= 0; k = info(k).parent)
    if (k == ancestor) return true;
  return false;
}

// Collects the path from the inside out, without the root, and prints it reversed. The second call
// of B from a statement in A reads "A {lambda()#3} > B[2]"; a first occurrence gets no number.
std::string ScopeKeys::Describe(int key) const {
  std::vector<int> chain;
  for (int k = key; k > kRoot; k = info(k).parent) chain.push_back(k);
  std::string s;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Info& i = info(*it);
    if (i.scope == Scope::Procedure) {
      s += (s.empty() ? "" : " > ") + i.procedure;
    } else {
      s += std::string(" ") + ScopeName(i.scope) + StatementName(i.statement);
    }
    if (i.occurrence > 1) s += "[" + std::to_string(i.occurrence) + "]";
  }
  return s.empty() ? "(outside every procedure)" : s;
}

std::string Access::Debug() const {
  std::string s = site.object + "." + site.member;
  if (site.index != 0) s += "(" + std::to_string(site.index) + ")";
  return s + ":" + DirectionName(site.direction);
}

AccessTrace::AccessTrace(ScopeKeys& keys, Recorder& recorder)
    : keys_(keys), recorder_(recorder), previous_(ProcedureTrace::Install(this)) {
  // Enter and Observe both use the top of the stack without checking, so this bottom frame must
  // exist before the observer is set.
  stack_.push_back({ScopeKeys::kRoot, Scope::Procedure, nullptr, {}, 0, false});
  recorder_.SetObserver([this](const AccessSite& site) { Observe(site); });
}

AccessTrace::~AccessTrace() {
  recorder_.SetObserver({});
  ProcedureTrace::Install(previous_);
}

void AccessTrace::Enter(Scope scope, const char* procedure, const std::type_info* statement) noexcept {
  Frame& parent = stack_.back();
  const void* identity = scope == Scope::Procedure ? static_cast<const void*>(procedure) : statement;
  // The counter lives in the parent's frame, so numbering starts again at 1 whenever the parent is
  // entered anew. That makes keys repeatable from run to run.
  const int occurrence = ++parent.children[{scope, identity}];
  const int key = keys_.Key(parent.key, scope, procedure, statement, occurrence);
  stack_.push_back({key, scope, procedure, {}, 0, false});
}

// A procedure left by a failure counts as escaped unless a PassOn scope directly inside it was
// left by that failure first, which marks it as passed on. The bottom frame is never removed.
void AccessTrace::Leave(bool by_failure) noexcept {
  if (stack_.size() <= 1) return;
  const Frame& f = stack_.back();
  if (by_failure && f.scope == Scope::Procedure && !f.passed_on) escaped_.push_back(f.key);
  // Worked out before the pop, because f refers to the frame that the pop destroys.
  const bool passing_on = by_failure && f.scope == Scope::PassOn;
  stack_.pop_back();
  if (passing_on) stack_.back().passed_on = true;
}

// Walks outwards from the innermost scope. With A, a statement, B and a PassOn on the stack, the
// PassOn skips back to B, the loop goes on below it, and the answer is Report with the procedure
// given for A's statement. If nothing is found, the failure is unwrapped at the root.
Handler AccessTrace::HandlerNow() const {
  for (std::size_t i = stack_.size(); i-- > 1;) {
    const Frame& f = stack_[i];
    switch (f.scope) {
      case Scope::Statement: return {Handler::Kind::Report, f.procedure ? f.procedure : "", f.key};
      case Scope::Attempt: return {Handler::Kind::Quiet, "", f.key};
      case Scope::PassOn:
        // The failure leaves the procedure that passes it on: its caller's statement answers.
        while (i > 1 && stack_[i].scope != Scope::Procedure) --i;
        break;
      case Scope::Procedure: return {Handler::Kind::Unwrapped, f.procedure ? f.procedure : "", f.key};
    }
  }
  return {Handler::Kind::Unwrapped, "", ScopeKeys::kRoot};
}

void AccessTrace::Observe(const AccessSite& site) {
  Frame& top = stack_.back();
  // Calls to the reporter are the answer to a failure and not accesses of their own, so they
  // neither enter the list nor raise the scope's access count. ErrMessage leaves the key of the
  // scope that reported.
  if (IsReporter(site)) {
    if (site.member == "ErrMessage") report_scopes_.push_back(top.key);
    return;
  }
  accesses_.push_back({site, top.key, ++top.accesses, HandlerNow()});
}

}  // namespace pressidor::sweep
