#pragma once
// The database engine with an audit: every preset row whose Min, Max or Pass a write-back changes gets its
// intent committed to the trail, with the values before and after of the columns it wrote, before the row goes
// to the backend; its outcome (done, refused, or a conflict when another writer changed the row first) follows
// the commit or the rollback, at once when no transaction is open. A row whose intent cannot be committed is
// refused: Update throws the trail's failure and the backend is not asked. The databases and recordsets it
// hands out wrap the backend's; every value and failure comes back unchanged.

#include <memory>
#include <string>

#include "platform/audit/audit_writer.h"
#include "platform/database.h"

namespace pressidor::audit {

class AuditedDatabaseEngine : public DatabaseEngine {
 public:
  // Both must outlive this object and every database it opens.
  AuditedDatabaseEngine(DatabaseEngine& backend, AuditWriter& audit) : backend_(backend), audit_(audit) {}

  // The backend's database, audited, or its failure.
  std::unique_ptr<Database> OpenDatabase(const std::string& path) override;
  // The backend's, unaudited: nothing read can change a row.
  std::unique_ptr<Database> OpenForReading(const std::string& path) override { return backend_.OpenForReading(path); }

 private:
  DatabaseEngine& backend_;
  AuditWriter& audit_;
};

}  // namespace pressidor::audit
