/*
 * Lists a project's audit trail, verifies it against heads kept outside it, or accepts a missing
 * or broken trail by writing an entry into it. RunAuditTool calls Run, which checks the command
 * line, resolves the trail's path and hands the remaining arguments to Verify or Accept; list is
 * parsed and printed in Run itself. Verify and Accept both collect heads from the head file and,
 * when asked, from the broker, then let sqlite::VerifyAuditTrail judge the trail against them.
 * Accept has to reach a broker it is given before it writes, and replaces the kept head only once
 * its entry is in the trail. Errors travel as exceptions, and RunAuditTool turns them into
 * messages and exit codes.
 */
#include "apps/audit/audit_tool.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "apps/cli/command_line.h"
#include "apps/presets/csv.h"
#include "embed/assembly/project_loaders.h"
#include "platform/audit/audit_writer.h"
#include "platform/audit/trail_head.h"
#include "platform/files/audit_head_file.h"
#include "platform/files/project_directory.h"
#include "platform/mqtt/mqtt_settings.h"
#include "platform/mqtt/mqtt_variables.h"
#include "platform/mqtt/variable_service.h"
#include "platform/sqlite/sqlite_audit_trail.h"

namespace pressidor::audit_tool {

namespace fs = std::filesystem;

namespace {

// Spelled with a backslash, so it goes through ProjectDirectory::ProjectFilePath before anything
// opens it.
inline constexpr const char* kTrailFile = "Pressidor\\audit.db";
// Besides naming the tool in messages, this is the name Accept hands to its AuditWriter.
inline constexpr const char* kProgram = "pressidor-audit";
// How long verify and accept wait for a broker they are given, as the other tools do.
constexpr auto kConnectTimeout = std::chrono::seconds(10);

// Thrown for a wrong command line. It does not derive from std::exception, so it needs its own
// handler in RunAuditTool, which prints the help and returns kExitUsage.
struct Usage {
  std::string message;
};

// Leaves the CSV field empty for an entry without a gauge: 3 becomes "3", 0 becomes "".
std::string Gauge(int gauge) { return gauge > 0 ? std::to_string(gauge) : ""; }

// Writes the entries in the order given, either as CSV or as one readable line per entry that
// leaves out empty parts. The hash appears in the CSV form only.
void List(const std::vector<sqlite::StoredAuditEntry>& entries, bool csv, std::ostream& out) {
  if (csv) {
    // These twelve names must stay in step with the sequence number and the eleven fields written
    // below, since nothing else ties a column to its heading.
    out << "seq,time,kind,machine,gauge,old,new,user,level,panel,detail,hash\r\n";
    for (const auto& s : entries) {
      const AuditEntry& e = s.entry;
      // The sequence number goes out without a comma, so that the fields after it can each put one
      // in front of themselves.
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
    // One filled side is enough, so a value that was empty before still shows its change.
    if (!e.old_value.empty() || !e.new_value.empty()) out << "  " << e.old_value << " -> " << e.new_value;
    out << "  user " << (e.user.empty() ? "(none)" : e.user) << " level " << e.level << "  panel " << e.panel;
    if (!e.detail.empty()) out << "  (" << e.detail << ")";
    out << "\n";
  }
}

// "HASH" or "N:HASH".
AuditHead HeadOf(const std::string& text) {
  // The colon decides the form, as the digits of a hash cannot contain one: "12:HASH" is read as a
  // numbered head, and a bad one is not tried again as a bare hash.
  if (text.find(':') != std::string::npos) {
    if (const auto head = audit::ParseHead(text)) return *head;
    throw Usage{"--head takes HASH or N:HASH, N from 1, not '" + text + "'"};
  }
  if (!audit::IsEntryHash(text))
    throw Usage{"--head takes the 64 hexadecimal digits of an entry's hash, not '" + text + "'"};
  // Zero stands for no particular entry, as numbers given by the user start at 1; any entry of the
  // trail may then carry the hash.
  return AuditHead{0, text};
}

// The broker that keeps the panel's head too, as the other tools name a broker.
struct BrokerOptions {
  // An empty url means that no broker was asked for; the callers test that before they connect.
  std::string url, settings_file, panel;
};

// Takes the option at options[i] (and its value) when it is one of the broker's; false for any other.
bool TakeBrokerOption(const std::vector<std::string>& options, std::size_t& i, BrokerOptions& broker) {
  // On success i is left on the value, and the caller's own ++i steps past it: "--panel P7" at 0
  // and 1 leaves i at 1, and the loop goes on at 2.
  const std::string& a = options[i];
  if (a != "--broker" && a != "--variables" && a != "--mqtt-settings" && a != "--panel") return false;
  if (i + 1 >= options.size()) throw Usage{a + " needs a value"};
  const std::string& value = options[++i];
  if (a == "--mqtt-settings") {
    broker.settings_file = value;
  } else if (a == "--panel") {
    broker.panel = value;
  } else {
    // Both --broker and --variables arrive here and set the same url, so the later one wins when
    // both are given.
    if (!mqtt::IsMqttUrl(value)) throw Usage{a + " needs mqtt://HOST[:PORT][/PREFIX], not '" + value + "'"};
    broker.url = value;
  }
  return true;
}

// Runs after the whole option loop because the order is free: "--panel P7 --broker URL" is as good
// as the reverse.
void CheckBrokerOptions(const BrokerOptions& broker) {
  if (broker.url.empty() && (!broker.settings_file.empty() || !broker.panel.empty()))
    throw Usage{"--mqtt-settings and --panel go with --broker URL"};
}

// The panel whose head the broker keeps: as given, else as the project names it to its trail.
std::string PanelOf(const std::string& project, const BrokerOptions& broker) {
  // A panel given by name wins before the project's settings are read, so --panel works without
  // loading them.
  if (!broker.panel.empty()) return broker.panel;
  files::ProjectDirectory directory(project);
  host::HostSettings settings;
  // The loader returns its error as text, empty on success; Fail leaves by an exception, so
  // settings are used below only after a good load.
  if (std::string e = assembly::LoadHostSettings(directory, &settings); !e.empty()) Fail(ErrorNumber::BadFileName, e);
  return audit::TrailPanelName(settings.panel_id);
}

// The service on the broker once it is connected; nullptr, with why in *problem, when it is not within the time.
std::unique_ptr<mqtt::MqttVariables> Connect(const BrokerOptions& broker, std::string* problem) {
  mqtt::ServiceOptions options;
  options.settings_file = broker.settings_file;
  // The address comes from the command line, while ResolveSettings adds the rest from the settings
  // file when one is named.
  auto service = std::make_unique<mqtt::MqttVariables>(mqtt::ResolveSettings(broker.url, options));
  // Blocks for up to kConnectTimeout. On success the caller owns the service and must keep it
  // alive for as long as it reads or writes on the broker.
  if (service->WaitUntilReady(kConnectTimeout)) return service;
  *problem = "broker " + service->Broker() + " not reached within " +
             std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kConnectTimeout).count()) + " s";
  return nullptr;
}

// The head the broker keeps for the panel; nullopt, with why in *problem, when it keeps none that is a head.
std::optional<AuditHead> BrokerHead(mqtt::MqttVariables& service, const std::string& panel, std::string* problem) {
  const std::string name = audit::BrokerHeadName(panel);
  std::string text;
  // A missing value arrives as a Failure with the number NotAvailable and gets a hint about
  // --panel; other failures keep their own description.
  try {
    text = ToStr(service.Read(name));
  } catch (const Failure& f) {
    *problem = f.number == static_cast<int>(ErrorNumber::NotAvailable)
                   ? "broker " + service.Broker() + " holds no head of panel '" + panel + "' (" + name +
                         "): name the panel as its trail does with --panel ID; a panel keeps its head there after "
                         "every entry it writes while connected"
                   : f.description;
    return std::nullopt;
  }
  const auto head = audit::ParseHead(text);
  // The value is cut to 200 characters, so that a large payload under this name does not flood the
  // message.
  if (!head) *problem = name + " on broker " + service.Broker() + " is no head: '" + text.substr(0, 200) + "'";
  return head;
}

// Prints the verdict on the trail and, per head, the entry that carries it. Returns kExitOk only
// when the trail is intact and a broker that was asked for could be checked as well.
int Verify(const std::string& project, const std::string& path, const files::AuditHeadFile& head_file,
           const std::vector<std::string>& options, std::ostream& out) {
  std::optional<AuditHead> given;
  BrokerOptions broker;
  for (std::size_t i = 0; i < options.size(); ++i) {
    // A --head without a value fails this test, is none of the broker's options either, and so
    // ends in the usage error below.
    if (options[i] == "--head" && i + 1 < options.size()) {
      given = HeadOf(options[++i]);
    } else if (!TakeBrokerOption(options, i, broker)) {
      throw Usage{"verify takes --head HASH and --broker URL, not '" + options[i] + "'"};
    }
  }
  CheckBrokerOptions(broker);
  // Every head kept apart from the trail must hold: the one given or the file's, and the broker's.
  std::vector<AuditHead> heads;
  // Runs parallel to heads: entry k describes heads[k]. The verdict's broken_head and heads_at use
  // the same positions, so both vectors have to grow together.
  std::vector<std::string> against;
  // A head given on the command line takes the place of the kept one; the head file is not read at
  // all then.
  if (given) {
    heads.push_back(*given);
    against.push_back("the head given");
  } else if (const auto kept = head_file.Read()) {
    heads.push_back(*kept);
    against.push_back("the head kept in " + head_file.File().string());
  }
  std::string unchecked;  // why the broker's head was asked for and not checked
  // Trouble with the broker only fills unchecked. The trail is still verified against the heads at
  // hand, and the reason is printed after that verdict.
  if (!broker.url.empty()) {
    const std::string panel = PanelOf(project, broker);
    if (const auto service = Connect(broker, &unchecked))
      if (const auto head = BrokerHead(*service, panel, &unchecked)) {
        heads.push_back(*head);
        against.push_back("the head kept on broker " + service->Broker() + " as " + audit::BrokerHeadName(panel));
      }
  }
  const sqlite::AuditVerdict v = sqlite::VerifyAuditTrail(path, heads);
  if (!unchecked.empty()) unchecked = "not checked against the broker: " + unchecked + "\n";
  if (!v.intact) {
    out << "broken at entry " << v.first_broken << ": " << v.problem << "\n";
    // A negative broken_head points at no head, so the line is left out rather than indexing with
    // it.
    if (v.broken_head >= 0) out << "checked against " << against[static_cast<std::size_t>(v.broken_head)] << "\n";
    out << unchecked;
    return kExitFailed;
  }
  out << "intact: " << v.entries << " entries, the last with hash " << v.last_hash << "\n";
  out << (v.genesis ? "begun: " + v.begun : std::string("begun before trails had a genesis entry")) << "\n";
  for (std::size_t h = 0; h < heads.size(); ++h) out << "holds " << against[h] << " at entry " << v.heads_at[h] << "\n";
  if (heads.empty())
    out << "no head kept outside the trail was checked: a cut tail or a replaced file would not show\n";
  out << unchecked;
  // An intact trail still gives kExitFailed when the broker check was asked for and not done, so a
  // script cannot take the skipped check for a success.
  return unchecked.empty() ? kExitOk : kExitFailed;
}

// A new trail in place of one that is gone, or the trail as it stands in place of the one its head named: an
// entry of the trail itself says who accepted it and why, and the head is kept anew.
int Accept(const std::string& project, const std::string& path, files::AuditHeadFile& head_file,
           const std::vector<std::string>& options, std::ostream& out) {
  // Refuses both a missing --reason and an empty one, since the text goes into the trail as the
  // explanation.
  std::string reason;
  BrokerOptions broker;
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (options[i] == "--reason" && i + 1 < options.size())
      reason = options[++i];
    else if (!TakeBrokerOption(options, i, broker))
      throw Usage{"accept takes --reason TEXT and --broker URL, not '" + options[i] + "'"};
  }
  if (reason.empty()) throw Usage{"accept needs --reason TEXT: why the trail is accepted"};
  CheckBrokerOptions(broker);
  // The broker is reached before anything is written: an accept that cannot keep the head there as well does
  // not begin.
  std::string unreached;
  // Finding the panel may load the project's settings and fail; it happens here, ahead of the
  // connection and of any write.
  const std::string panel = broker.url.empty() ? "" : PanelOf(project, broker);
  const auto service = broker.url.empty() ? nullptr : Connect(broker, &unreached);
  if (!broker.url.empty() && !service) Fail(ErrorNumber::NotAvailable, unreached + "; nothing was accepted", kProgram);
  std::optional<AuditHead> on_broker;
  if (service) {
    std::string none;  // a broker without a head of the panel has none to hold
    on_broker = BrokerHead(*service, panel, &none);
  }
  // The old heads are read before anything changes: they decide whether there is something to
  // accept, and their numbers and hashes go into the new entry.
  const std::optional<AuditHead> kept = head_file.Read();
  std::vector<AuditHead> heads;
  for (const auto& head : {kept, on_broker})
    if (head) heads.push_back(*head);
  std::error_code ec;
  std::string replaced = "no trail and no head were kept before";
  // symlink_status does not follow a link, so a link whose target is gone counts as present and
  // goes to verification instead of being taken for a missing trail.
  if (fs::exists(fs::symlink_status(path, ec))) {
    sqlite::AuditVerdict v;
    try {
      v = sqlite::VerifyAuditTrail(path, heads);
    } catch (const Failure& f) {
      // Nothing is written into a file that is no trail: it may be someone's evidence.
      Fail(ErrorNumber::PathFileAccessError, f.description + "; move the file away, then accept a new trail");
    }
    // Returns before the trail is opened for writing, so neither the trail nor a kept head changes
    // here.
    if (v.intact) {
      out << "nothing to accept: the trail is intact and holds its head\n";
      return kExitOk;
    }
    replaced = "the trail as found: broken at entry " + std::to_string(v.first_broken) + ": " + v.problem;
  } else if (!heads.empty()) {
    replaced = "a new trail; the one before is missing";
  }
  // The replaced head's number and hash are written into the entry, because Replace below
  // overwrites the file that held them.
  if (kept)
    replaced += "; the head kept before named entry " + std::to_string(kept->entries) + " with hash " + kept->hash;
  // The broker's head is named only if it adds something: with the same hash in the file and on
  // the broker it appears once, with different ones both are recorded.
  if (on_broker && (!kept || kept->hash != on_broker->hash))
    replaced += "; the head kept on the broker named entry " + std::to_string(on_broker->entries) + " with hash " +
                on_broker->hash;
  sqlite::SqliteAuditTrail trail(path);
  const char* user = std::getenv("USER");
  audit::AuditWriter writer(trail, kProgram);
  // getenv gives null when USER is not set, and a string cannot be built from that, so an empty
  // name is passed instead.
  writer.SetUser(user ? user : "", 0);
  // An empty trail gets its genesis entry first, so a new trail starts with genesis as its first
  // entry and the acceptance as its second. A trail that has entries is simply continued.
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
  // Write reports failure by returning false and hands the cause to this sink; it is kept here and
  // thrown, so that RunAuditTool prints the cause.
  writer.SetFailureSink([&](const Failure& f) { failure = f; });
  if (!writer.Write(accepted)) throw failure;
  // Read after the write, so the head names the acceptance entry itself. If the write had failed,
  // the old head would still be in place.
  const AuditHead last = trail.Last();
  head_file.Replace(last);
  out << "accepted: entry " << last.entries << " says so; the head is kept in " << head_file.File().string() << "\n";
  if (!service) return kExitOk;
  // The head of the trail it replaces stays on the broker otherwise, until the panel's next entry.
  const std::string name = audit::BrokerHeadName(panel);
  // The trail and the head file are already changed at this point. A failure on the broker is
  // therefore reported with kExitFailed and nothing is rolled back.
  try {
    std::int16_t status = 0;
    service->Write(name, Value::String(audit::HeadText(last)), status);
  } catch (const Failure& f) {
    out << "the head could not be kept on broker " << service->Broker() << " as " << name << ": " << f.description
        << "; the panel keeps it there after its next entry\n";
    return kExitFailed;
  }
  out << "and on broker " << service->Broker() << " as " << name << "\n";
  return kExitOk;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Comes before the checks on the arguments, so help and version need no project.
  if (const std::string asked = cli::HelpOrVersion(args, kProgram, AuditHelp()); !asked.empty()) {
    out << asked;
    return kExitOk;
  }
  // rfind with position 0 tests the first character only: "-x" in the project's place is an
  // unknown option, "plant-2" is a name.
  if (!args.empty() && args[0].rfind('-', 0) == 0) throw Usage{cli::Unknown(args[0])};
  if (args.size() < 2) throw Usage{"needs a project and a command"};
  if (args[1] != "list" && args[1] != "verify" && args[1] != "accept") throw Usage{cli::Unknown(args[1])};
  // A bad directory gives kExitFailed without the help text, unlike a wrong command line.
  if (std::string problem = cli::PathProblem(args[0], cli::PathKind::Directory, true); !problem.empty()) {
    err << kProgram << ": the project directory " << problem << "\n";
    return kExitFailed;
  }
  const std::string path = files::ProjectDirectory(args[0]).ProjectFilePath(kTrailFile);
  const std::string& command = args[1];

  // The head file's path is derived from the trail's, so the resolved path has to be known first.
  files::AuditHeadFile head_file(files::AuditHeadPath(path), path);
  if (command == "verify")
    return Verify(args[0], path, head_file, std::vector<std::string>(args.begin() + 2, args.end()), out);
  if (command == "accept")
    return Accept(args[0], path, head_file, std::vector<std::string>(args.begin() + 2, args.end()), out);
  sqlite::AuditFilter filter;
  bool csv = false;
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--csv") {
      // From here on the loop is for list alone; the other two commands have returned.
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

// Parsing is left to cli::TimeGiven; what it refuses comes back as nullopt, which Run reports as a
// wrong --since.
std::optional<std::string> SinceAsUtc(const std::string& text) {
  const auto when = cli::TimeGiven(text);
  if (!when) return std::nullopt;
  return audit::UtcTimestamp(*when);
}

// Printed on request and after each wrong command line, so its options have to follow what Run,
// Verify, Accept and TakeBrokerOption really parse.
std::string AuditHelp() {
  return R"(Usage: pressidor-audit PROJECT list [--since TIME] [--machine NAME] [--csv]
   or: pressidor-audit PROJECT verify [--head [N:]HASH] [--broker URL [--mqtt-settings FILE] [--panel ID]]
   or: pressidor-audit PROJECT accept --reason TEXT [--broker URL [--mqtt-settings FILE] [--panel ID]]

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
    --broker URL       also checks against the head the panel keeps retained on
                       this MQTT broker (mqtt://HOST[:PORT][/PREFIX], mqtts:// for
                       TLS; --variables URL says the same); exits with 1 when the
                       broker is not reached or holds no head of the panel
  accept               makes a new trail where one is missing, or takes the trail
                       as it stands where it does not hold its head, with an entry
                       saying so, and keeps its head anew; run it as the account
                       the panel runs as, whose panels refuse a missing trail
    --reason TEXT      why, for the entry
    --broker URL       also takes the head kept on the broker as one the trail must
                       hold, and keeps the new head there too (accepts nothing
                       when the broker is not reached)

Broker options:
  --mqtt-settings FILE the broker's settings: client_id, user, password, ca_file,
                       tls, ... (or PRESSIDOR_MQTT_SETTINGS=FILE; PRESSIDOR_MQTT_USER,
                       PRESSIDOR_MQTT_PASSWORD, PRESSIDOR_MQTT_CA_FILE and
                       PRESSIDOR_MQTT_CLIENT_ID override it)
  --panel ID           the panel whose head it is, as its trail names it (default:
                       the project's panel_id, else this computer's name)

Options:
  -h, --help           show this text
  --version            show the version

Times are stored and listed in UTC (ISO 8601 with a trailing Z).

Exit status:
  0   success
  1   the trail is broken or cannot be read, or the head on a broker given
      could not be checked
  2   a wrong command line
)";
}

// The outer edge of the tool. A wrong command line returns from its handler, while the other two
// handlers fall through to the shared kExitFailed at the end.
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
