// The audited variable service and database engine hand every value and failure of their backend through
// unchanged and add no call of their own to the variables; each change's intent is in the trail before the
// backend is asked, and a change whose intent the trail refuses never reaches the backend.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/audit/audited_database.h"
#include "platform/audit/audited_variables.h"
#include "platform/element_changes.h"
#include "services/names.h"

namespace pressidor::audit {
namespace {

// Puts the audited wrappers over fake backends in memory and compares what the caller gets, what
// the backend was asked and what reached the trail. Calls run from the test through the wrapper to
// the fake, while audit entries run from the wrapper through an AuditWriter into Trail. A fake
// throws this one failure when its fail string names the variable or member in use, and
// ExpectRefused checks that it arrives unaltered. The fake engine, its databases and their
// recordsets share one fail string by reference, so a single assignment steers them all.
const Failure kRefused{123, "refused by the backend", "Backend"};

// Entries in a list; `backend_calls` is how many calls the backend had taken when each entry came, and
// `refuse_at` makes that one append (1, 2, ...) fail.
struct Trail : AuditTrail {
  std::vector<AuditEntry> entries;
  std::vector<int> backend_calls;
  const int* calls = nullptr;
  int appends = 0, refuse_at = 0;
  AuditHead Append(const AuditEntry& e) override {
    if (++appends == refuse_at) throw Failure(3043, "disk full", "SQLite");
    entries.push_back(e);
    backend_calls.push_back(calls ? *calls : 0);
    return {static_cast<std::int64_t>(entries.size()), "h"};
  }
  std::vector<AuditEntry> FailedLoginsSinceSuccess(const std::string&, int) override { return {}; }
  std::vector<std::string> Phases() const {
    std::vector<std::string> out;
    for (const AuditEntry& e : entries) out.push_back(e.phase);
    return out;
  }
};

// Variables in a plain map; every access counted; "fail" names the variable whose accesses fail.
struct MapVariables : HmiVariables {
  std::map<std::string, Value> values;
  std::string fail;
  int reads = 0, writes = 0;
  // Counted before the failure is thrown, so refused accesses count too. A name that is not in the
  // map raises std::out_of_range, which ExpectRefused does not take for a backend failure.
  Value Read(const std::string& name) override {
    ++reads;
    if (name == fail) throw kRefused;
    return values.at(name);
  }
  // The throw comes before the assignment, so a refused write leaves the old value in place. The
  // status argument is left untouched.
  void Write(const std::string& name, const Value& value, std::int16_t&) override {
    ++writes;
    if (name == fail) throw kRefused;
    values[name] = value;
  }
};

// ADD_FAILURE only records, so a call that returns normally is reported and the test goes on.
// Comparing number, description and source shows that the wrapper neither rewords nor replaces the
// failure.
void ExpectRefused(const std::function<void()>& call) {
  try {
    call();
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, kRefused.number);
    EXPECT_EQ(f.description, kRefused.description);
    EXPECT_EQ(f.source, kRefused.source);
  }
}

TEST(AuditedVariables, PassesValuesAndFailuresThrough) {
  Trail trail;
  AuditWriter writer(trail, "p");
  MapVariables backend;
  trail.calls = &backend.writes;
  const std::string setpoints = "Ch1.A_T_pressidor<.mA_druk_soll>";
  backend.values[setpoints] = Value::Array({Value::Double(1), Value::Double(2)});
  AuditedVariables v(backend, writer);
  std::int16_t status = 0;

  EXPECT_EQ(v.Read(setpoints), backend.values[setpoints]);
  v.Write(setpoints, Value::Array({Value::Integer(1), Value::Double(3)}), status);
  EXPECT_EQ(backend.reads, 1);  // nothing read beyond what the caller read
  EXPECT_EQ(backend.writes, 1);
  // 1 as an integer is no change of 1.0: one gauge, its intent before the write and its outcome after it.
  ASSERT_EQ(trail.Phases(), (std::vector<std::string>{"intent", "done"}));
  EXPECT_EQ(trail.backend_calls, (std::vector<int>{0, 1}));
  for (const AuditEntry& e : trail.entries) {
    EXPECT_EQ(e.gauge, 2);
    EXPECT_EQ(e.old_value, "2");
    EXPECT_EQ(e.new_value, "3");
  }
  EXPECT_EQ(trail.entries[1].intent, 1);

  backend.fail = setpoints;
  ExpectRefused([&] { v.Read(setpoints); });
  ExpectRefused([&] { v.Write(setpoints, Value::Array({Value::Double(9), Value::Double(9)}), status); });
  ASSERT_EQ(trail.Phases(), (std::vector<std::string>{"intent", "done", "intent", "intent", "refused", "refused"}));
  EXPECT_EQ(trail.entries[4].intent, 3);
  EXPECT_EQ(trail.entries[5].intent, 4);
  EXPECT_EQ(trail.entries[4].detail, kRefused.description);
  EXPECT_EQ(v.LastKnown(setpoints)->value, Value::Array({Value::Integer(1), Value::Double(3)}));
  EXPECT_EQ(v.LastKnown(setpoints)->serial, 2u);  // one read, one write; the failed ones do not count
}

// How a failed write ends in the trail, by the failure the backend gave.
TEST(AuditedVariables, RecordsTheOutcomeTheBackendGives) {
  struct Row {
    const char* name;
    std::int32_t number;
    const char* phase;
  } rows[] = {{"Refused", 3146, "refused"},
              {"Conflict", static_cast<std::int32_t>(ErrorNumber::WriteConflict), "conflict"},
              {"NotConfirmed", static_cast<std::int32_t>(ErrorNumber::WriteNotConfirmed), "not confirmed"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    struct Failing : HmiVariables {
      std::int32_t number;
      Value Read(const std::string&) override { return Value::Array({Value::Double(1)}); }
      void Write(const std::string&, const Value&, std::int16_t&) override { throw Failure(number, "no", "B"); }
    } backend;
    backend.number = row.number;
    Trail trail;
    AuditWriter writer(trail, "p");
    AuditedVariables v(backend, writer);
    std::int16_t status = 0;
    EXPECT_THROW(v.Write("Ch1.A_T_pressidor<.mA_druk_soll>", Value::Array({Value::Double(4)}), status), Failure);
    EXPECT_EQ(trail.Phases(), (std::vector<std::string>{"intent", row.phase}));
  }
}

// The trail refusing an intent refuses the write: the backend never sees it, the intents already committed get
// their outcome, and the caller hears the trail's reason.
TEST(AuditedVariables, AnIntentTheTrailRefusesKeepsTheWriteFromTheBackend) {
  Trail trail;
  std::vector<Failure> heard;
  AuditWriter writer(trail, "p", {}, [&](const Failure& f) { heard.push_back(f); });
  MapVariables backend;
  const std::string setpoints = "Ch1.A_T_pressidor<.mA_druk_soll>";
  backend.values[setpoints] = Value::Array({Value::Double(1), Value::Double(2)});
  AuditedVariables v(backend, writer);
  v.Read(setpoints);
  trail.refuse_at = 2;  // the first gauge's intent goes in, the second's does not
  std::int16_t status = 0;
  try {
    v.Write(setpoints, Value::Array({Value::Double(5), Value::Double(6)}), status);
    ADD_FAILURE() << "the write went through";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, 3043);
    EXPECT_NE(f.description.find("refused"), std::string::npos) << f.description;
    EXPECT_NE(f.description.find("disk full"), std::string::npos) << f.description;
  }
  EXPECT_EQ(backend.writes, 0);
  EXPECT_EQ(backend.values[setpoints], Value::Array({Value::Double(1), Value::Double(2)}));
  EXPECT_EQ(trail.Phases(), (std::vector<std::string>{"intent", "refused"}));
  EXPECT_EQ(trail.entries[1].gauge, 1);
  EXPECT_EQ(heard.size(), 1u);
}

TEST(AuditedVariables, OnlySetpointArraysAreAudited) {
  Trail trail;
  AuditWriter writer(trail, "p");
  MapVariables backend;
  AuditedVariables v(backend, writer);
  std::int16_t status = 0;
  for (const std::string name : {"Ch1.A_T_pressidor<.mA_druk_grenz>", "Ch1.A_T_pressidor<.mB_druk_soll>",
                                 "Ch-1.intern<.passwort>", "Ch1.A_T_pressidor<.mA_druk_aender>"})
    v.Write(name, Value::Array({Value::Integer(5)}), status);
  EXPECT_TRUE(trail.entries.empty());
  EXPECT_EQ(names::SetpointArrayMachine("Ch1.Press 2_T_pressidor<.mPress 2_druk_soll>"), "Press 2");
}

// A change of elements whose outcome the test decides, as a broker's owner would, later.
struct LaterVariables : MapVariables {
  std::map<WriteTicket, WriteOutcome> outcomes;
  WriteTicket next = 1;
  WriteTicket ChangeElements(const std::string& name, const std::vector<ElementChange>&) override {
    if (name == fail) throw kRefused;
    outcomes[next] = {};
    return next++;
  }
  WriteOutcome Outcome(WriteTicket t) override {
    const auto it = outcomes.find(t);
    return it == outcomes.end() ? UnknownTicket(t) : it->second;
  }
};

// A change is audited by what became of it, once, when that is known, whether or not the page asks again: made,
// a conflict (naming the gauge and the value that stands), refused, or not confirmed and then made after all.
TEST(AuditedVariables, AChangeOfElementsIsAuditedByItsOutcome) {
  using State = WriteOutcome::State;
  const std::string setpoints = "Ch1.A_T_pressidor<.mA_druk_soll>";
  const std::vector<ElementChange> change{{1, Value::Integer(20), Value::Integer(450)}};
  auto outcome = [](State state, bool late = false) {
    WriteOutcome o;
    o.state = state;
    o.late = late;
    o.why = "why";
    if (state == State::Conflict) o.conflicts = {{1, Value::Integer(300), "panel-2"}};
    return o;
  };
  const struct {
    const char* name;
    std::vector<WriteOutcome> steps;  // what the backend says before each further call
    std::vector<std::string> phases;  // the entries after the intent, in order
    std::string detail;               // found in the last entry's detail
  } rows[] = {
      {"made", {outcome(State::Done)}, {kAuditDone}, ""},
      {"conflict", {outcome(State::Conflict)}, {kAuditConflict}, "gauge 2 had been changed to 300 by panel-2"},
      {"refused", {outcome(State::Refused)}, {kAuditRefused}, "not written: why"},
      {"not confirmed, then made",
       {outcome(State::NotConfirmed), outcome(State::NotConfirmed), outcome(State::Done, true)},
       {kAuditNotConfirmed, kAuditDone},
       "confirmed after it had been reported as not confirmed"},
      {"not confirmed, then forgotten",
       {outcome(State::NotConfirmed), outcome(State::Unknown)},
       {kAuditNotConfirmed},
       "why"},
      {"still waiting", {WriteOutcome{}, WriteOutcome{}}, {}, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Trail trail;
    AuditWriter writer(trail, "p");
    LaterVariables backend;
    backend.values[setpoints] = Value::Array({Value::Integer(10), Value::Integer(20)});
    AuditedVariables v(backend, writer);
    const WriteTicket t = v.ChangeElements(setpoints, change);
    ASSERT_EQ(trail.Phases(), std::vector<std::string>{kAuditIntent});  // before anything was sent
    for (const WriteOutcome& o : row.steps) {
      backend.outcomes[t] = o;
      v.Read(setpoints);  // any call looks after the open changes, not only Outcome
    }
    v.Outcome(t);
    std::vector<std::string> phases;
    for (const auto& e : trail.entries) {
      if (e.phase != kAuditIntent) {
        phases.push_back(e.phase);
        EXPECT_EQ(e.intent, 1);
      }
      EXPECT_EQ(e.kind, kAuditSetpoint);
      EXPECT_EQ(e.machine, "A");
      EXPECT_EQ(e.gauge, 2);
      EXPECT_EQ(e.old_value, "20");
      EXPECT_EQ(e.new_value, "450");
    }
    EXPECT_EQ(phases, row.phases);
    if (trail.entries.size() > 1) {
      EXPECT_NE(trail.entries.back().detail.find(row.detail), std::string::npos) << trail.entries.back().detail;
    }
  }

  Trail trail;
  AuditWriter writer(trail, "p");
  LaterVariables backend;
  backend.fail = setpoints;
  AuditedVariables v(backend, writer);
  ExpectRefused([&] { v.ChangeElements(setpoints, change); });
  EXPECT_EQ(trail.Phases(), (std::vector<std::string>{kAuditIntent, kAuditRefused}));
  // A change whose intent the trail refuses is never sent.
  trail.refuse_at = trail.appends + 1;
  backend.fail.clear();
  EXPECT_THROW(v.ChangeElements(setpoints, change), Failure);
  EXPECT_TRUE(backend.outcomes.empty());
}

// A database whose every member can be made to fail, and whose rows are a fixed map.
struct FakeRecordset : Recordset {
  std::string& fail;
  std::map<std::string, Value> row{
      {"machine_type", Value::String("A")},   {"var_name", Value::String("Ch1.A_T_pressidor<.mA_druk_soll>")},
      {"offset_or_bitno", Value::Integer(2)}, {"Min", Value::Double(0)},
      {"Max", Value::Double(1000)},           {"Pass", Value::Integer(1)}};
  explicit FakeRecordset(std::string& f) : fail(f) {}
  void Maybe(const char* member) {
    if (fail == member) throw kRefused;
  }
  bool EOF_() override { return false; }
  void MoveNext() override { Maybe("MoveNext"); }
  Value Field(const std::string& c) override {
    Maybe("Field");
    return row.at(c);
  }
  Value Bookmark() override {
    Maybe("Bookmark");
    return Value::Integer(1);
  }
  void MoveToBookmark(const Value&) override { Maybe("MoveToBookmark"); }
  void Edit() override { Maybe("Edit"); }
  void SetField(const std::string&, const Value&) override { Maybe("SetField"); }
  void ExpectField(const std::string&, const Value&) override { Maybe("ExpectField"); }
  void Update() override { Maybe("Update"); }
  void Close() override { Maybe("RecordsetClose"); }
};

struct FakeDatabase : Database {
  std::string& fail;
  explicit FakeDatabase(std::string& f) : fail(f) {}
  void Maybe(const char* member) {
    if (fail == member) throw kRefused;
  }
  std::unique_ptr<Recordset> OpenPresets(const std::optional<std::string>&) override {
    Maybe("OpenPresets");
    return std::make_unique<FakeRecordset>(fail);
  }
  // No transaction state is kept here, so the wrapper has to know by itself whether an Update must
  // wait for CommitTrans.
  void BeginTrans() override { Maybe("BeginTrans"); }
  void CommitTrans() override { Maybe("CommitTrans"); }
  void Rollback() override { Maybe("Rollback"); }
  void Close() override { Maybe("Close"); }
};

struct FakeEngine : DatabaseEngine {
  std::string fail;
  std::unique_ptr<Database> OpenDatabase(const std::string&) override {
    if (fail == "OpenDatabase") throw kRefused;
    return std::make_unique<FakeDatabase>(fail);
  }
};

TEST(AuditedDatabase, PassesEveryFailureThroughAndAuditsNothingUncommitted) {
  const char* members[] = {"OpenDatabase",   "OpenPresets", "MoveNext",    "Field",       "Bookmark",
                           "MoveToBookmark", "Edit",        "SetField",    "ExpectField", "Update",
                           "RecordsetClose", "BeginTrans",  "CommitTrans", "Rollback",    "Close"};
  for (const char* member : members) {
    SCOPED_TRACE(member);
    Trail trail;
    AuditWriter writer(trail, "p");
    FakeEngine backend;
    AuditedDatabaseEngine engine(backend, writer);
    std::unique_ptr<Database> db;
    std::unique_ptr<Recordset> rs;
    backend.fail = member;
    auto step = [&](const char* name, const std::function<void()>& call) {
      if (backend.fail == name)
        ExpectRefused(call);
      else
        call();
    };
    step("OpenDatabase", [&] { db = engine.OpenDatabase("x"); });
    if (!db) continue;
    step("OpenPresets", [&] { rs = db->OpenPresets(std::nullopt); });
    if (!rs) continue;
    step("MoveNext", [&] { rs->MoveNext(); });
    step("Bookmark", [&] { rs->Bookmark(); });
    step("BeginTrans", [&] { db->BeginTrans(); });
    step("MoveToBookmark", [&] { rs->MoveToBookmark(Value::Integer(1)); });
    step("Edit", [&] { rs->Edit(); });
    step("SetField", [&] { rs->SetField("Max", Value::Double(800)); });
    step("ExpectField", [&] { rs->ExpectField("Max", Value::Double(1000)); });
    step("Update", [&] { rs->Update(); });
    step("Field", [&] { rs->Field("Max"); });
    step("CommitTrans", [&] { db->CommitTrans(); });
    step("Rollback", [&] { db->Rollback(); });
    step("RecordsetClose", [&] { rs->Close(); });
    step("Close", [&] { db->Close(); });
    // A row that was never edited has no intent; one whose store or commit failed was refused.
    const std::string m = member;
    const bool edited = m != "Edit" && m != "SetField";
    const bool stored = edited && m != "Update" && m != "CommitTrans";
    using Phases = std::vector<std::string>;
    const Phases expected = !edited ? Phases{} : stored ? Phases{"intent", "done"} : Phases{"intent", "refused"};
    EXPECT_EQ(trail.Phases(), expected);
    if (m == "Field") {
      // The row could not be read: the change is still audited, with what is not known marked so.
      EXPECT_EQ(trail.entries[0].gauge, 0);
      EXPECT_EQ(trail.entries[0].old_value, "Max=?");
      EXPECT_EQ(trail.entries[0].new_value, "Max=800");
    } else if (!trail.entries.empty()) {
      // Only what was written: Min and Pass stayed as they were.
      EXPECT_EQ(trail.entries[0].gauge, 3);
      EXPECT_EQ(trail.entries[0].old_value, "Max=1000");
      EXPECT_EQ(trail.entries[0].new_value, "Max=800");
    }
  }
}

TEST(AuditedDatabase, AnUpdateOutsideATransactionIsAuditedAtOnce) {
  Trail trail;
  AuditWriter writer(trail, "p");
  FakeEngine backend;
  AuditedDatabaseEngine engine(backend, writer);
  auto db = engine.OpenDatabase("x");
  auto rs = db->OpenPresets(std::nullopt);
  rs->Edit();
  rs->SetField("Pass", Value::Integer(4));
  rs->Update();
  ASSERT_EQ(trail.Phases(), (std::vector<std::string>{"intent", "done"}));
  EXPECT_EQ(trail.entries[1].old_value, "Pass=1");
  EXPECT_EQ(trail.entries[1].new_value, "Pass=4");
  rs->Edit();  // unchanged
  rs->Update();
  EXPECT_EQ(trail.entries.size(), 2u);
}

// Rows stored in a write-back that is then rolled back, or whose database goes before the commit, were
// refused; a row whose intent the trail refuses is not stored at all.
TEST(AuditedDatabase, RowsNotCommittedEndRefused) {
  for (const char* ending : {"Rollback", "Close", "Destroyed", "IntentRefused"}) {
    SCOPED_TRACE(ending);
    Trail trail;
    AuditWriter writer(trail, "p");
    FakeEngine backend;
    AuditedDatabaseEngine engine(backend, writer);
    auto db = engine.OpenDatabase("x");
    auto rs = db->OpenPresets(std::nullopt);
    db->BeginTrans();
    rs->Edit();
    rs->SetField("Min", Value::Double(5));
    const std::string e = ending;
    if (e == "IntentRefused") {
      trail.refuse_at = 1;
      EXPECT_THROW(rs->Update(), Failure);
      db->CommitTrans();
      EXPECT_TRUE(trail.entries.empty());
      continue;
    }
    rs->Update();
    if (e == "Rollback") db->Rollback();
    if (e == "Close") db->Close();
    rs.reset();
    if (e == "Destroyed") db.reset();
    ASSERT_EQ(trail.Phases(), (std::vector<std::string>{"intent", "refused"}));
    EXPECT_EQ(trail.entries[1].intent, 1);
  }
}

TEST(AuditWriter, StampsAndReportsAFailedAppend) {
  struct Refusing : AuditTrail {
    AuditHead Append(const AuditEntry&) override { throw kRefused; }
    std::vector<AuditEntry> FailedLoginsSinceSuccess(const std::string&, int) override { throw kRefused; }
  } refusing;
  std::vector<Failure> heard;
  AuditWriter writer(refusing, "p", {}, [&](const Failure& f) { heard.push_back(f); });
  EXPECT_FALSE(writer.Write(AuditEntry{}));
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].description, kRefused.description);
  EXPECT_EQ(UtcTimestamp(std::chrono::system_clock::time_point{} + std::chrono::milliseconds(1714552205123)),
            "2024-05-01T08:30:05.123Z");
}

}  // namespace
}  // namespace pressidor::audit
