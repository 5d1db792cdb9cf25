#pragma once
// A trail whose head (the last entry's number and hash) is kept outside it after every append, so that a trail
// cut short, replaced or deleted shows. An entry counts as stored only once its head is kept too: a head that
// cannot be kept fails the append, and so refuses the change whose intent it was.

#include <functional>

#include "platform/audit_trail.h"

namespace pressidor::audit {

class AnchoredTrail : public AuditTrail {
 public:
  // Keeps a head somewhere outside the trail; throws a Failure when it cannot.
  using KeepHead = std::function<void(const AuditHead&)>;

  // The trail must outlive this object.
  AnchoredTrail(AuditTrail& trail, KeepHead keep) : trail_(trail), keep_(std::move(keep)) {}

  // The trail's append, then the head kept; throws the trail's failure, or one saying that the entry is in the
  // trail but its head could not be kept.
  AuditHead Append(const AuditEntry& entry) override;
  std::vector<AuditEntry> FailedLoginsSinceSuccess(const std::string& user, int limit) override {
    return trail_.FailedLoginsSinceSuccess(user, limit);
  }
  std::vector<NumberedAuditEntry> Entries(const AuditQuery& query) override { return trail_.Entries(query); }

 private:
  AuditTrail& trail_;
  KeepHead keep_;
};

}  // namespace pressidor::audit
