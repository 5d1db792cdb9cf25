#pragma once
// The head of an audit trail kept outside it: the last entry's number and hash, in a small file of the panel's
// own state folder ($XDG_STATE_HOME/pressidor/heads/, else ~/.local/state/pressidor/heads/), one per trail.
// Whoever cuts the trail's tail, replaces the file or deletes it leaves a trail that no longer holds its head.
//
// Several panels of one account may keep the head of one trail: a head is only ever replaced by a later one,
// under a lock, so a panel never puts back an earlier head that another has passed.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/audit_trail.h"

namespace pressidor::files {

// Where this account keeps the head of the trail at that path (made absolute).
std::filesystem::path AuditHeadPath(const std::filesystem::path& trail);

class AuditHeadFile {
 public:
  AuditHeadFile(std::filesystem::path file, std::filesystem::path trail)
      : file_(std::move(file)), trail_(std::move(trail)) {}

  // The head kept; nullopt when none is kept yet. Throws 75 when the file cannot be read and 13 when it is
  // not a head of this trail.
  std::optional<AuditHead> Read() const;
  // Keeps the head unless a later one is kept already; written whole and through to the disk before it
  // returns. Throws 75, the file as it was, when it cannot.
  void Keep(const AuditHead& head);
  // Keeps the head whatever was kept before: for a new trail that a technician accepted.
  void Replace(const AuditHead& head);

  const std::filesystem::path& File() const { return file_; }

 private:
  void Write(const AuditHead& head, bool only_later);

  std::filesystem::path file_, trail_;
};

}  // namespace pressidor::files
