#pragma once
// The host's own services, recording: users, audit trail and printer. Every call is logged under
// "UserDirectory", "AuditTrail" and "Printer" on the platform's recorder and can be made to fail there.

#include <map>
#include <string>
#include <vector>

#include "platform/audit_trail.h"
#include "platform/printer.h"
#include "platform/recording/recorder.h"
#include "platform/user_directory.h"

namespace pressidor {

class RecordingUsers : public UserDirectory {
 public:
  explicit RecordingUsers(Recorder& recorder) : recorder_(recorder) {}

  // Injected: "UserDirectory.Users", "UserDirectory.CheckSecret" (75). The log names the user, never the secret.
  std::vector<UserAccount> Users() override;
  bool CheckSecret(const std::string& name, const std::string& secret) override;

  // Test set-up; neither is logged nor fails.
  void Add(const std::string& name, int level, const std::string& secret);
  void Remove(const std::string& name);

 private:
  Recorder& recorder_;
  std::vector<UserAccount> users_;
  std::map<std::string, std::string> secrets_;
};

class RecordingAuditTrail : public AuditTrail {
 public:
  explicit RecordingAuditTrail(Recorder& recorder) : recorder_(recorder) {}

  // Injected: "AuditTrail.Append" (75); an entry that failed is not kept. Its hash is "hash-N".
  AuditHead Append(const AuditEntry& entry) override;
  // Injected: "AuditTrail.FailedLoginsSinceSuccess" (75).
  std::vector<AuditEntry> FailedLoginsSinceSuccess(const std::string& user, int limit) override;

  const std::vector<AuditEntry>& Entries() const { return entries_; }
  // The entries of one kind, in order; with a phase, only those of that phase ("" for events).
  std::vector<AuditEntry> EntriesOf(const std::string& kind) const;
  std::vector<AuditEntry> EntriesOf(const std::string& kind, const std::string& phase) const;
  void Clear() { entries_.clear(); }

 private:
  Recorder& recorder_;
  std::vector<AuditEntry> entries_;
};

class RecordingPrinter : public Printer {
 public:
  explicit RecordingPrinter(Recorder& recorder) : recorder_(recorder) {}

  // Gives "print-N.pdf" for the n-th print; injected: "Printer.PrintScreen" (75).
  std::string PrintScreen(const std::string& footer_line, const PrintTable& table) override;

  const std::vector<std::string>& FooterLines() const { return footer_lines_; }
  const std::vector<PrintTable>& Tables() const { return tables_; }

 private:
  Recorder& recorder_;
  std::vector<std::string> footer_lines_;
  std::vector<PrintTable> tables_;
};

}  // namespace pressidor
