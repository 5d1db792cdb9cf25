#pragma once
// The database engine with an audit: every preset row whose Min, Max or Pass a write-back changed is written to
// the trail once the database has committed it (at once when no transaction is open), with the values before
// and after of the columns it wrote. The databases and recordsets it hands out wrap the backend's; every value and
// failure comes back unchanged.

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

 private:
  DatabaseEngine& backend_;
  AuditWriter& audit_;
};

}  // namespace pressidor::audit
