#include "apps/audit/audit_tool.h"

#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "apps/cli/command_line.h"
#include "apps/presets/csv.h"
#include "platform/audit/audit_writer.h"
#include "platform/files/audit_head_file.h"
#include "platform/files/project_directory.h"
#include "platform/sqlite/sqlite_audit_trail.h"

namespace pressidor::audit_tool {

namespace fs = std::filesystem;

namespace {

inline constexpr const char* kTrailFile = "Pressidor\\audit.db";
inline constexpr const char* kProgram = "pressidor-audit";

struct Usage {
  std::string message;
};

std::string Gauge(int gauge) { return gauge > 0 ? std::to_string(gauge) : ""; }

void List(const std::vector<sqlite::StoredAuditEntry>& entries, bool csv, std::ostream& out) {
  if (csv) {
    out << "seq,time,kind,machine,gauge,old,new,user,level,panel,detail,hash\r\n";
    for (const auto& s : entries) {
      const AuditEntry& e = s.entry;
      out << s.seq;
      for (const std::string& f : {e.time, e.kind, e.machine, Gauge(e.gauge), e.old_value, e.new_value, e.user,
                                   std::to_string(e.level), e.panel, e.detail, s.hash})
        out << "," << CsvField(f);
      out << "\r\n";
    }
    return;
  }
  for (const auto& s : entries) {
    const AuditEntry& e = s.entry;
    out << s.seq << "  " << e.time << "  " << e.kind;
    if (!e.machine.empty()) out << "  machine " << e.machine;
    if (e.gauge > 0) out << " gauge " << e.gauge;
    if (!e.old_value.empty() || !e.new_value.empty()) out << "  " << e.old_value << " -> " << e.new_value;
    out << "  user " << (e.user.empty() ? "(none)" : e.user) << " level " << e.level << "  panel " << e.panel;
    if (!e.detail.empty()) out << "  (" << e.detail << ")";
    out << "\n";
  }
}

// "HASH" or "N:HASH".
AuditHead HeadOf(const std::string& text) {
  AuditHead head;
  const auto colon = text.find(':');
  std::string hash = text;
  if (colon != std::string::npos) {
    try {
      std::size_t used = 0;
      head.entries = std::stoll(text.substr(0, colon), &used);
      if (used != colon || head.entries < 1) throw std::invalid_argument("entries");
    } catch (const std::exception&) {
      throw Usage{"--head takes HASH or N:HASH, not '" + text + "'"};
    }
    hash = text.substr(colon + 1);
  }
  if (hash.size() != 64 || hash.find_first_not_of("0123456789abcdef") != std::string::npos)
    throw Usage{"--head takes the 64 hexadecimal digits of an entry's hash, not '" + text + "'"};
  head.hash = hash;
  return head;
}

int Verify(const std::string& path, const files::AuditHeadFile& head_file, const std::vector<std::string>& options,
           std::ostream& out) {
  std::optional<AuditHead> head;
  std::string against;
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (options[i] == "--head" && i + 1 < options.size()) {
      head = HeadOf(options[++i]);
      against = "the head given";
    } else {
      throw Usage{"verify takes --head HASH, not '" + options[i] + "'"};
    }
  }
  if (!head && (head = head_file.Read())) against = "the head kept in " + head_file.File().string();
  const sqlite::AuditVerdict v = sqlite::VerifyAuditTrail(path, head);
  if (!v.intact) {
    out << "broken at entry " << v.first_broken << ": " << v.problem << "\n";
    if (!against.empty()) out << "checked against " << against << "\n";
    return kExitFailed;
  }
  out << "intact: " << v.entries << " entries, the last with hash " << v.last_hash << "\n";
  out << (v.genesis ? "begun: " + v.begun : std::string("begun before trails had a genesis entry")) << "\n";
  if (head)
    out << "holds " << against << " at entry " << v.head_at << "\n";
  else
    out << "no head kept outside the trail was checked: a cut tail or a replaced file would not show\n";
  return kExitOk;
}

// A new trail in place of one that is gone, or the trail as it stands in place of the one its head named: an
// entry of the trail itself says who accepted it and why, and the head is kept anew.
int Accept(const std::string& project, const std::string& path, files::AuditHeadFile& head_file,
           const std::vector<std::string>& options, std::ostream& out) {
  std::string reason;
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (options[i] == "--reason" && i + 1 < options.size())
      reason = options[++i];
    else
      throw Usage{"accept takes --reason TEXT, not '" + options[i] + "'"};
  }
  if (reason.empty()) throw Usage{"accept needs --reason TEXT: why the trail is accepted"};
  const std::optional<AuditHead> kept = head_file.Read();
  std::error_code ec;
  std::string replaced = "no trail and no head were kept before";
  if (fs::exists(fs::symlink_status(path, ec))) {
    sqlite::AuditVerdict v;
    try {
      v = sqlite::VerifyAuditTrail(path, kept);
    } catch (const Failure& f) {
      // Nothing is written into a file that is no trail: it may be someone's evidence.
      Fail(ErrorNumber::PathFileAccessError, f.description + "; move the file away, then accept a new trail");
    }
    if (v.intact) {
      out << "nothing to accept: the trail is intact and holds its head\n";
      return kExitOk;
    }
    replaced = "the trail as found: broken at entry " + std::to_string(v.first_broken) + ": " + v.problem;
  } else if (kept) {
    replaced = "a new trail; the one before is missing";
  }
  if (kept)
    replaced += "; the head kept before named entry " + std::to_string(kept->entries) + " with hash " + kept->hash;
  sqlite::SqliteAuditTrail trail(path);
  const char* user = std::getenv("USER");
  audit::AuditWriter writer(trail, kProgram);
  writer.SetUser(user ? user : "", 0);
  if (trail.Last().entries == 0) {
    AuditEntry genesis;
    genesis.kind = kAuditGenesis;
    genesis.new_value = cli::PackageVersion();
    genesis.detail = "project " + fs::absolute(project).lexically_normal().string();
    if (!writer.Write(genesis))
      Fail(ErrorNumber::PathFileAccessError, "the genesis entry could not be written", kProgram);
  }
  AuditEntry accepted;
  accepted.kind = kAuditTrailAccepted;
  accepted.detail = "accepted: " + reason + "; in place of " + replaced;
  Failure failure;
  writer.SetFailureSink([&](const Failure& f) { failure = f; });
  if (!writer.Write(accepted)) throw failure;
  const AuditHead last = trail.Last();
  head_file.Replace(last);
  out << "accepted: entry " << last.entries << " says so; the head is kept in " << head_file.File().string() << "\n";
  return kExitOk;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (const std::string asked = cli::HelpOrVersion(args, kProgram, AuditHelp()); !asked.empty()) {
    out << asked;
    return kExitOk;
  }
  if (!args.empty() && args[0].rfind('-', 0) == 0) throw Usage{cli::Unknown(args[0])};
  if (args.size() < 2) throw Usage{"needs a project and a command"};
  if (args[1] != "list" && args[1] != "verify" && args[1] != "accept") throw Usage{cli::Unknown(args[1])};
  if (std::string problem = cli::PathProblem(args[0], cli::PathKind::Directory, true); !problem.empty()) {
    err << kProgram << ": the project directory " << problem << "\n";
    return kExitFailed;
  }
  const std::string path = files::ProjectDirectory(args[0]).ProjectFilePath(kTrailFile);
  const std::string& command = args[1];

  files::AuditHeadFile head_file(files::AuditHeadPath(path), path);
  if (command == "verify") return Verify(path, head_file, std::vector<std::string>(args.begin() + 2, args.end()), out);
  if (command == "accept")
    return Accept(args[0], path, head_file, std::vector<std::string>(args.begin() + 2, args.end()), out);
  sqlite::AuditFilter filter;
  bool csv = false;
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--csv") {
      csv = true;
    } else if ((a == "--since" || a == "--machine") && i + 1 < args.size()) {
      const std::string& value = args[++i];
      if (a == "--machine") {
        filter.machine = value;
      } else if (!(filter.since = SinceAsUtc(value))) {
        throw Usage{"--since needs a date and time such as 2024-05-01 or 2024-05-01T08:30, not '" + value + "'"};
      }
    } else if (a.rfind('-', 0) == 0 && a != "--since" && a != "--machine") {
      throw Usage{cli::Unknown(a)};
    } else {
      throw Usage{"list takes --since TIME, --machine NAME and --csv, not '" + a + "'"};
    }
  }
  List(sqlite::ReadAuditTrail(path, filter), csv, out);
  return kExitOk;
}

}  // namespace

std::optional<std::string> SinceAsUtc(const std::string& text) {
  const auto when = cli::TimeGiven(text);
  if (!when) return std::nullopt;
  return audit::UtcTimestamp(*when);
}

std::string AuditHelp() {
  return R"(Usage: pressidor-audit PROJECT list [--since TIME] [--machine NAME] [--csv]
   or: pressidor-audit PROJECT verify [--head [N:]HASH]
   or: pressidor-audit PROJECT accept --reason TEXT

The audit trail of a project's panels, PROJECT/Pressidor/audit.db: every login,
logout, auto-logout and failed login, every setpoint accepted on a panel and
every bound or access level stored in service mode, with who, where and when.

Commands:
  list                 every entry, oldest first
    --since TIME       only entries at or after TIME: 2024-05-01, 2024-05-01T08:30
                       or 2024-05-01 08:30:05, local time; with a trailing Z, UTC
    --machine NAME     only entries of the machine with that designation
    --csv              as CSV with a header line, times in UTC
  verify               checks that no entry was changed, removed or reordered:
                       each carries the hash of the one before; names the first
                       broken entry and exits with 1. It also checks that the
                       trail still holds the head (last entry's number and hash)
                       this account's panels keep outside it, so that a cut tail,
                       a replaced or an emptied file shows.
    --head [N:]HASH    checks against a hash kept elsewhere instead (printed,
                       mailed): entry N, or any entry, must carry it
  accept               makes a new trail where one is missing, or takes the trail
                       as it stands where it does not hold its head, with an entry
                       saying so, and keeps its head anew; run it as the account
                       the panel runs as, whose panels refuse a missing trail
    --reason TEXT      why, for the entry

Options:
  -h, --help           show this text
  --version            show the version

Times are stored and listed in UTC (ISO 8601 with a trailing Z).

Exit status:
  0   success
  1   the trail is broken or cannot be read
  2   a wrong command line
)";
}

int RunAuditTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    return Run(args, out, err);
  } catch (const Usage& u) {
    err << cli::WrongUse(kProgram, u.message, AuditHelp());
    return kExitUsage;
  } catch (const Failure& f) {
    err << "pressidor-audit: " << f.description << "\n";
  } catch (const std::exception& e) {
    err << "pressidor-audit: " << e.what() << "\n";
  }
  return kExitFailed;
}

}  // namespace pressidor::audit_tool
