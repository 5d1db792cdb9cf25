#pragma once
// Which statement made each outside access of one run, as the procedures' trace and the recorder's
// observer tell it together. Every scope that ran (a procedure, one pass of a statement, a pass-on block,
// an attempt) gets a key that names the same code in every run of the same setup: its parent's key, what
// it is (a procedure by its name, the others by their code), and how many times the same code ran before
// under that parent. Two runs are compared by key.

#include <map>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "platform/recording/recorder.h"
#include "services/procedure.h"

namespace pressidor::sweep {

using Scope = ProcedureTrace::Scope;

// Scope keys, shared by every run of a test so that equal keys mean the same code.
class ScopeKeys {
 public:
  static constexpr int kRoot = 0;
  struct Info {
    int parent = -1;
    Scope scope = Scope::Procedure;
    std::string procedure;                      // the procedure's name; "" for an attempt outside one
    const std::type_info* statement = nullptr;  // the statement's code
    int occurrence = 0;
  };
  ScopeKeys();
  int Key(int parent, Scope scope, const char* procedure, const std::type_info* statement, int occurrence);
  const Info& info(int key) const { return infos_.at(static_cast<std::size_t>(key)); }
  // Whether `key` is `ancestor` or lies inside it.
  bool Within(int key, int ancestor) const;
  // "UserControl_Show > SeiteWechseln{lambda#4}[2] > ...", for messages.
  std::string Describe(int key) const;

 private:
  std::map<std::tuple<int, Scope, const void*, int>, int> ids_;
  std::vector<Info> infos_;
};

// Who has to answer the failure of an access, by the scopes it was made in.
struct Handler {
  enum class Kind {
    Report,     // the procedure of the innermost running statement reports it
    Quiet,      // an attempt takes it as an expected answer
    Unwrapped,  // made outside any statement: the failure would leave its procedure unreported
  };
  Kind kind = Kind::Unwrapped;
  std::string procedure;
  int scope = ScopeKeys::kRoot;  // the statement or attempt the failure leaves
};

struct Access {
  AccessSite site;
  int scope = ScopeKeys::kRoot;  // innermost scope
  int ordinal = 0;               // the how-many-th access of that scope
  Handler handler;
  std::string Debug() const;
};

// Installs itself as the thread's procedure trace and as the recorder's observer for its lifetime.
class AccessTrace : public ProcedureTrace {
 public:
  AccessTrace(ScopeKeys& keys, Recorder& recorder);
  ~AccessTrace() override;
  AccessTrace(const AccessTrace&) = delete;
  AccessTrace& operator=(const AccessTrace&) = delete;

  void Enter(Scope scope, const char* procedure, const std::type_info* statement) noexcept override;
  void Leave(bool by_failure) noexcept override;

  // The accesses of the page, in order; the reporter's own are kept apart.
  const std::vector<Access>& accesses() const { return accesses_; }
  // The scope of each ErrMessage call, in order: the statement whose failure it reports.
  const std::vector<int>& report_scopes() const { return report_scopes_; }
  // The procedures a failure left other than through a pass-on block: the statements after its own were skipped.
  const std::vector<int>& escaped() const { return escaped_; }

 private:
  struct Frame {
    int key;
    Scope scope;
    const char* procedure;
    std::map<std::pair<Scope, const void*>, int> children;  // passes so far of each code inside this one
    int accesses = 0;
    bool passed_on = false;  // a failure left its pass-on block
  };
  void Observe(const AccessSite& site);
  Handler HandlerNow() const;

  ScopeKeys& keys_;
  Recorder& recorder_;
  ProcedureTrace* previous_;
  std::vector<Frame> stack_;
  std::vector<Access> accesses_;
  std::vector<int> report_scopes_;
  std::vector<int> escaped_;
};

}  // namespace pressidor::sweep
