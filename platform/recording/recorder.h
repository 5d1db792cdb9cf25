#pragma once
// The call log and the failure injector that every recording object of one
// recording platform shares, so a test sees one ordered trace of everything
// the component did and can make any single access fail.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/value.h"

namespace pressidor {

enum class Direction { Get, Put, Call };
const char* DirectionName(Direction d);  // "get", "put", "call"

// One access as the component made it.
struct CallRecord {
  std::string object;  // child full name ("Tacho(2)") or service name ("HmiVariables", "Container", ...)
  std::string member;  // member name; for HmiVariables the variable name
  int index = 0;       // key number of a keyed member, otherwise 0
  Direction direction = Direction::Call;
  Value value;          // the value read or written; Empty for a call without one
  Value argument;       // a call's argument where it has one (a text key, a file path); Empty otherwise
  bool failed = false;  // the access threw (injected, unknown name, member not supported, ...)

  std::string Debug() const;  // "Tacho(2).Istwert put 500"
};

// Where an access happens, as the injector matches it.
struct AccessSite {
  std::string object;
  std::string member;
  int index = 0;
  Direction direction = Direction::Call;
  std::string file;  // the path or project name a file access concerns; empty otherwise
};

// What a failure name stands for, once parsed.
struct FailureTarget {
  bool any = false;                    // every access (FailNthAccess)
  bool file = false;                   // "file:NAME": file_name matches a path or the end of one
  std::string file_name;               // with "/" for "\\"
  std::string object, member;          // "read:N" and "write:N" give object "HmiVariables" and member N
  bool object_family = false;          // "Tacho" stands for every "Tacho(k)"
  std::optional<int> index;            // "(k)" after the member
  std::optional<Direction> direction;  // ":get", ":put", ":call"; read: and write: set it too
};

class Recorder {
 public:
  // --- The call log.
  const std::vector<CallRecord>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  // The records of one object (and member, when given), in order.
  std::vector<CallRecord> CallsOf(const std::string& object, const std::string& member = "") const;
  // Every record as one line each, for failure messages of tests.
  std::string Dump() const;
  void Log(CallRecord record) {
    if (logging_) calls_.push_back(std::move(record));
  }
  // A long run (many timer ticks) that nobody inspects need not keep its log; injection works either way.
  void SetLogging(bool on) { logging_ = on; }

  // --- Failure injection. A name is one of
  //   "Tacho(2).Istwert"             any access of that member ("Tacho.Istwert": of every element)
  //   "Sollwert(1).Enabled:get"      one direction only (":get", ":put", ":call")
  //   "Fußzeile.TasteFarbeLesen(3)"  one key of a keyed member
  //   "read:NAME", "write:NAME"      an HMI variable
  //   "file:NAME"                    a file path, or a project name ("Pressidor\Pressidor.ini") whose mapped
  //                                  path ends so
  //   "Container.Width:put", "ErrorReporterFactory.Create", ...  any service member the same way
  // Counting starts when the rule is set; number 0 means the access's usual number (440 for an automation
  // call, 75 for a file access). Returns false, and sets nothing, for a name that does not parse.
  bool Fail(const std::string& what, std::int32_t number = 0);              // every matching access from now on
  bool FailNth(const std::string& what, int n, std::int32_t number = 0);    // only the n-th matching access
  bool FailAfter(const std::string& what, int n, std::int32_t number = 0);  // the first n pass, all later fail
  // The n-th access from now on of any object, whatever it is: a sweep fails each access of a run in turn.
  // Healed as "access #N".
  bool FailNthAccess(int n, std::int32_t number = 0);
  void Heal(const std::string& what);  // removes every rule set under that name
  void HealAll();
  // Whether a failure name parses; the reason when it does not.
  static std::optional<std::string> CheckName(const std::string& what);
  // The parsed name; nullopt, with the reason in why, when it does not parse.
  static std::optional<FailureTarget> ParseName(const std::string& what, std::string* why = nullptr);

  // Sees every access before any rule does, injected or not; for tests that attribute accesses to the code
  // that made them. An empty function removes it.
  void SetObserver(std::function<void(const AccessSite&)> observer) { observer_ = std::move(observer); }

  // For the recording objects: throws the injected failure for this access, after logging it as failed,
  // when a rule matches. Every matching rule counts the access.
  void Check(const AccessSite& site, std::int32_t default_number, const Value& value = Value(),
             const Value& argument = Value());
  // Logs a failed access and rethrows the failure being handled; use inside a catch block.
  [[noreturn]] void LogFailureAndRethrow(const AccessSite& site, const Value& value = Value(),
                                         const Value& argument = Value());

 private:
  struct Rule {
    std::string what;
    FailureTarget target;
    long skip = 0;        // matching accesses to let pass first
    long remaining = -1;  // failures left to give; -1 without end
    std::int32_t number = 0;
  };
  static bool Matches(const FailureTarget& r, const AccessSite& site);
  bool Add(const std::string& what, long skip, long remaining, std::int32_t number);

  std::vector<CallRecord> calls_;
  bool logging_ = true;
  std::vector<Rule> rules_;
  std::function<void(const AccessSite&)> observer_;
};

}  // namespace pressidor
