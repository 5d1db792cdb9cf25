/*
 * Appends to the wrapped trail first, since only that yields the head to keep.
 */
#include "platform/audit/anchored_trail.h"

#include "platform/failure.h"

namespace pressidor::audit {

AuditHead AnchoredTrail::Append(const AuditEntry& entry) {
  const AuditHead head = trail_.Append(entry);
  try {
    keep_(head);
  } catch (const Failure& f) {
    // Nothing here takes the entry back out.
    throw Failure(
        f.number,
        "entry " + std::to_string(head.entries) + " is in the trail, but its head could not be kept: " + f.description,
        f.source);
  }
  return head;
}

}  // namespace pressidor::audit
