/*
 * Wraps a database and its recordsets so that an edit changing an audited column is recorded
 * before the row is stored, and its result afterwards. Edit takes a snapshot of the row, SetField
 * lays the assigned values over it, and Update compares the two, commits the intent and then
 * stores. A database shares one Pending with the recordsets it opens: while a transaction is open
 * Update leaves its intents there, and the commit, rollback, close or destruction of the database
 * concludes them.
 */
#include "platform/audit/audited_database.h"

#include <array>
#include <vector>

#include "platform/audit/audited_variables.h"
#include "services/names.h"

namespace pressidor::audit {

namespace {

// The columns an operator changes in service mode, in the order an entry shows them.
constexpr std::array<const char*, 3> kAuditedColumns{"Min", "Max", "Pass"};

// before and after start out equal and SetField alters after alone, so a column nobody assigned
// can't count as a change.
struct RowChange {
  std::string machine_type, var_name;
  Value offset;
  std::array<Value, kAuditedColumns.size()> before, after;
  std::array<bool, kAuditedColumns.size()> written{};  // the columns the write assigned
};

// The intents of the rows the database's recordsets stored since the transaction began: their outcome comes
// with the commit or the rollback.
struct Pending {
  bool in_transaction = false;
  std::vector<Intent> intents;
};

// Ends every pending intent with the same outcome.
void Conclude(AuditWriter& audit, Pending& pending, const char* phase, const std::string& why) {
  for (const Intent& i : pending.intents) audit.Outcome(i, phase, why);
  pending.intents.clear();
}

// Gives the position shared by before, after and written: "Pass" gives 2, and a column that isn't
// audited gives -1.
int AuditedColumn(const std::string& column) {
  for (std::size_t i = 0; i < kAuditedColumns.size(); ++i)
    if (column == kAuditedColumns[i]) return static_cast<int>(i);
  return -1;
}

// Numbers compare by amount whatever their numeric type, so a 450 stored as an integer and
// assigned as a double is no change.
bool Same(const Value& a, const Value& b) {
  if (a.IsNumeric() && b.IsNumeric()) return a.RawNumber() == b.RawNumber();
  return a == b;
}

// The columns the write assigned, each with its value; an entry names nothing the write left alone.
std::string Columns(const RowChange& c, const std::array<Value, kAuditedColumns.size()>& values) {
  // With Min and Pass assigned and the stored Pass unreadable, the before text is "Min=0 Pass=?".
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (c.written[i])
      out += (out.empty() ? "" : " ") + std::string(kAuditedColumns[i]) + "=" +
             (values[i].IsEmpty() ? "?" : ValueText(values[i]));
  return out;
}

bool Changed(const RowChange& c) {
  for (std::size_t i = 0; i < c.before.size(); ++i)
    if (!Same(c.before[i], c.after[i])) return true;
  return false;
}

AuditEntry EntryOf(const RowChange& c) {
  AuditEntry e;
  e.kind = kAuditBounds;
  e.machine = c.machine_type;
  e.old_value = Columns(c, c.before);
  e.new_value = Columns(c, c.after);
  // Stays -1 when the offset doesn't convert, which sends the row to the detail text below instead
  // of to a gauge.
  int offset = -1;
  try {
    offset = ToInt16(c.offset);
  } catch (const Failure&) {
  }
  // Offsets count from 0 and gauges from 1: offset 2 in the machine's setpoint array is gauge 3.
  // Other rows are named in the detail.
  if (offset >= 0 && offset < 8 && UpperCase(c.var_name) == UpperCase(names::SetpointArray(c.machine_type)))
    e.gauge = offset + 1;
  else
    e.detail = "row " + c.var_name + "[" + ValueText(c.offset) + "]";
  return e;
}

class AuditedRecordset : public Recordset {
 public:
  AuditedRecordset(std::unique_ptr<Recordset> backend, std::shared_ptr<Pending> pending, AuditWriter& audit)
      : backend_(std::move(backend)), pending_(std::move(pending)), audit_(audit) {}

  bool EOF_() override { return backend_->EOF_(); }
  void MoveNext() override { backend_->MoveNext(); }
  Value Field(const std::string& column) override { return backend_->Field(column); }
  Value Bookmark() override { return backend_->Bookmark(); }
  void MoveToBookmark(const Value& bookmark) override { backend_->MoveToBookmark(bookmark); }

  void Edit() override {
    // The backend goes first: if it refuses the edit, the tracked state stays as it was.
    backend_->Edit();
    // The row as stored, read now that it is the one being edited; a value that cannot be read stays unknown.
    change_ = RowChange{};
    change_.machine_type = Text("machine_type");
    change_.var_name = Text("var_name");
    change_.offset = Quietly("offset_or_bitno");
    for (std::size_t i = 0; i < kAuditedColumns.size(); ++i) change_.before[i] = Quietly(kAuditedColumns[i]);
    change_.after = change_.before;
    editing_ = true;
  }

  void SetField(const std::string& column, const Value& value) override {
    // Tracked after the backend took the value, so a refused assignment doesn't show up as
    // written.
    backend_->SetField(column, value);
    if (const int i = AuditedColumn(column); editing_ && i >= 0) {
      change_.after[static_cast<std::size_t>(i)] = value;
      change_.written[static_cast<std::size_t>(i)] = true;
    }
  }

  void ExpectField(const std::string& column, const Value& value) override { backend_->ExpectField(column, value); }

  void Update() override {
    // Assigning the values already stored leaves no entry; the row still goes to the backend.
    if (!editing_ || !Changed(change_)) {
      editing_ = false;
      backend_->Update();
      return;
    }
    editing_ = false;
    // The row's intent is committed before the row goes to the file; without it the row is not stored.
    const Intent intent = audit_.Intend(EntryOf(change_));
    try {
      backend_->Update();
    } catch (const Failure& f) {
      // This row was not stored, so its outcome is recorded now, even inside a transaction, and
      // doesn't wait for the commit.
      audit_.Outcome(intent, OutcomeOf(f), f.description);
      throw;
    }
    // Inside a transaction a stored row can still be undone, so "done" has to wait for
    // CommitTrans.
    if (pending_->in_transaction)
      pending_->intents.push_back(intent);
    else
      audit_.Outcome(intent, kAuditDone);
  }

  void Close() override {
    // An abandoned edit needs no outcome, because its intent would have been made in Update.
    editing_ = false;
    backend_->Close();
  }

 private:
  Value Quietly(const char* column) {
    try {
      return backend_->Field(column);
    } catch (const Failure&) {
      return Value();
    }
  }
  // Guards the conversion as well as the read: a value ToStr can't convert gives an empty text,
  // and Edit goes on.
  std::string Text(const char* column) {
    try {
      return ToStr(Quietly(column));
    } catch (const Failure&) {
      return "";
    }
  }

  std::unique_ptr<Recordset> backend_;
  // Shared ownership keeps the flag and the list valid for a recordset destroyed after its
  // database.
  std::shared_ptr<Pending> pending_;
  AuditWriter& audit_;
  RowChange change_;
  bool editing_ = false;
};

class AuditedDatabase : public Database {
 public:
  AuditedDatabase(std::unique_ptr<Database> backend, AuditWriter& audit)
      : backend_(std::move(backend)), pending_(std::make_shared<Pending>()), audit_(audit) {}

  std::unique_ptr<Recordset> OpenPresets(const std::optional<std::string>& machine_type) override {
    return std::make_unique<AuditedRecordset>(backend_->OpenPresets(machine_type), pending_, audit_);
  }
  std::int64_t CountPresets(const std::optional<std::string>& machine_type) override {
    return backend_->CountPresets(machine_type);
  }

  void BeginTrans() override {
    // If the backend throws here, the pending intents and the transaction flag are left untouched.
    backend_->BeginTrans();
    Conclude(audit_, *pending_, kAuditRefused, "a new write-back began before this one was committed");
    pending_->in_transaction = true;
  }

  void CommitTrans() override {
    try {
      backend_->CommitTrans();
    } catch (const Failure& f) {
      // The file stays as it was: nothing of it happened.
      Forget(OutcomeOf(f), "the write-back was not committed: " + f.description);
      throw;
    } catch (...) {
      Forget(kAuditRefused, "the write-back was not committed");
      throw;
    }
    // Reached when the backend's commit returned without throwing; recording "done" any earlier
    // could claim rows that were never committed.
    Forget(kAuditDone, "");
  }

  void Rollback() override {
    // Concluded before the backend is asked, so the intents get their outcome even if its rollback
    // throws.
    Forget(kAuditRefused, "the write-back was rolled back");
    backend_->Rollback();
  }

  void Close() override {
    Forget(kAuditRefused, "the database was closed before the write-back was committed");
    backend_->Close();
  }

  // After a commit, rollback or Close the list is already empty, and this adds nothing to the
  // trail.
  ~AuditedDatabase() override { Forget(kAuditRefused, "the database was closed before the write-back was committed"); }

 private:
  // Runs in the destructor and in handlers that must rethrow the backend's own exception, so
  // nothing may escape: under noexcept an escaping exception ends the program. Clearing the flag
  // makes a later Update conclude its intent at once.
  void Forget(const char* phase, const std::string& why) noexcept {
    pending_->in_transaction = false;
    Conclude(audit_, *pending_, phase, why);
  }

  std::unique_ptr<Database> backend_;
  std::shared_ptr<Pending> pending_;
  AuditWriter& audit_;
};

}  // namespace

std::unique_ptr<Database> AuditedDatabaseEngine::OpenDatabase(const std::string& path) {
  return std::make_unique<AuditedDatabase>(backend_.OpenDatabase(path), audit_);
}

}  // namespace pressidor::audit
