/*
 * Exports a project's recorded history as text or CSV. RunHistoryTool wraps Run, which checks the
 * arguments, opens the database for reading and passes each chosen machine to ExportMachine; that
 * reads minutes, then seconds, and feeds Rows to one Writer. Wrong arguments travel as a thrown
 * Usage, other failures as exceptions, and RunHistoryTool alone turns them into messages and exit
 * statuses. Times are whole seconds since 1970 in UTC throughout, and a NaN marks a value that is
 * absent.
 */
#include "apps/history/history_tool.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <ostream>

#include "apps/cli/command_line.h"
#include "apps/presets/csv.h"
#include "platform/failure.h"
#include "platform/files/project_directory.h"
#include "platform/project_files.h"
#include "platform/sqlite/sqlite_history.h"

namespace pressidor::history_tool {

namespace {

inline constexpr const char* kProgram = "pressidor-history";
constexpr std::int64_t kMinute = 60;
// The file is read a day at a time, so that an export of years never holds more than one in memory.
constexpr std::int64_t kChunk = 24 * 3600;

// Thrown for a wrong command line; not a std::exception, so RunHistoryTool catches it by its own
// type and gives exit status 2.
struct Usage {
  std::string message;
};

// The defaults select everything: an empty machine matches each one, and the span runs from since,
// included, to until, left out.
struct Choice {
  std::string machine;
  int gauge = 0;  // 0: all
  std::int64_t since = 0;
  std::int64_t until = INT64_MAX;
  bool csv = false;
};

std::string UtcText(std::int64_t second) {
  const std::time_t t = static_cast<std::time_t>(second);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// The shortest text that reads back as the same float; "" for a gap.
std::string Number(float v) {
  if (std::isnan(v)) return "";
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  // to_chars writes no terminating zero, so the text is bounded by the end it returns.
  return std::string(text, end);
}

// One gauge at one moment. For a single second, low and high equal actual; for a minute they are
// its least and greatest values.
struct Row {
  std::int64_t time;
  std::string machine;
  int gauge;
  int seconds;  // 1 or 60
  float actual, low, high, setpoint, limit;
};

class Writer {
 public:
  // The header goes out on construction, so a CSV export without rows still has one.
  Writer(std::ostream& out, bool csv) : out_(out), csv_(csv) {
    if (csv_) out_ << "time,machine,gauge,seconds,actual,actual_min,actual_max,setpoint,limit\r\n";
  }
  void Put(const Row& r) {
    // Low and high do not count here: a row stays as long as the actual value, setpoint or limit
    // is a number.
    if (std::isnan(r.actual) && std::isnan(r.setpoint) && std::isnan(r.limit)) return;
    if (csv_) {
      out_ << UtcText(r.time) << "," << CsvField(r.machine) << "," << r.gauge << "," << r.seconds << ","
           << Number(r.actual) << "," << Number(r.low) << "," << Number(r.high) << "," << Number(r.setpoint) << ","
           << Number(r.limit) << "\r\n";
      return;
    }
    auto shown = [](float v) { return std::isnan(v) ? std::string("-") : Number(v); };
    out_ << UtcText(r.time) << "  " << r.machine << "  gauge " << r.gauge;
    if (r.seconds > 1) out_ << "  minute";
    out_ << "  actual " << shown(r.actual);
    if (r.seconds > 1 && !std::isnan(r.actual)) out_ << " (" << shown(r.low) << " .. " << shown(r.high) << ")";
    out_ << "  setpoint " << shown(r.setpoint) << "  limit " << shown(r.limit) << "\n";
  }

 private:
  std::ostream& out_;
  bool csv_;
};

// Writes one machine's rows, oldest first, in two passes that meet at seconds_from, so that no
// moment is listed both as a minute and as seconds.
void ExportMachine(HistoryStore& store, const std::string& machine, const Choice& c, Writer& w) {
  const std::vector<int> gauges = c.gauge ? std::vector<int>{c.gauge} : std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8};
  // Minutes up to the first second still kept, seconds from there on.
  const HistoryExtent kept = store.Extent(machine);
  // Rounded down to a full minute: with a first second of 125 this gives 120, so the minute
  // starting at 60 is the last taken from the minutes, and the seconds cover the rest. Without
  // seconds, INT64_MAX leaves the minutes unbounded here.
  const std::int64_t seconds_from = kept.first_second ? *kept.first_second - (*kept.first_second % kMinute) : INT64_MAX;
  if (kept.first_minute) {
    // The end is exclusive, so a minute's length is added to keep the last one in. Relies on the
    // store giving last_minute whenever it gives first_minute.
    const std::int64_t minutes_until = std::min<std::int64_t>({c.until, seconds_from, *kept.last_minute + kMinute});
    // Starting no earlier than the first stored minute spares reading empty days from 1970 on when
    // no --since is given.
    for (std::int64_t from = std::max(c.since, *kept.first_minute); from < minutes_until; from += kChunk) {
      for (const HistoryMinute& m : store.Minutes(machine, from, std::min(from + kChunk, minutes_until)))
        for (const int g : gauges) {
          auto v = [&](HistorySeries s, HistoryStat stat) { return m.values[MinuteIndex(g, s, stat)]; };
          w.Put({m.minute, machine, g, 60, v(HistorySeries::Actual, HistoryStat::Middle),
                 v(HistorySeries::Actual, HistoryStat::Min), v(HistorySeries::Actual, HistoryStat::Max),
                 v(HistorySeries::Setpoint, HistoryStat::Middle), v(HistorySeries::Limit, HistoryStat::Middle)});
        }
    }
  }
  if (!kept.first_second) return;
  // One past the last second, as the end is exclusive here too.
  const std::int64_t seconds_until = std::min(c.until, *kept.last_second + 1);
  for (std::int64_t from = std::max(c.since, seconds_from); from < seconds_until; from += kChunk)
    for (const HistorySecond& s : store.Seconds(machine, from, std::min(from + kChunk, seconds_until)))
      for (const int g : gauges) {
        // A second holds a single sample, which serves as average, least and greatest alike.
        const float a = s.values[SecondIndex(g, HistorySeries::Actual)];
        w.Put({s.second, machine, g, 1, a, a, a, s.values[SecondIndex(g, HistorySeries::Setpoint)],
               s.values[SecondIndex(g, HistorySeries::Limit)]});
      }
}

// Turns an option's time into seconds since 1970; the option's name is passed in only for the
// message.
std::int64_t SecondGiven(const std::string& option, const std::string& value) {
  const auto when = cli::TimeGiven(value);
  if (!when) throw Usage{option + " needs a date and time such as 2024-05-01 or 2024-05-01T08:30, not '" + value + "'"};
  return std::chrono::duration_cast<std::chrono::seconds>(when->time_since_epoch()).count();
}

// Reads the options after the project and the command, which Run has already checked to be there.
// A repeated option overrides the earlier one.
Choice ChoiceOf(const std::vector<std::string>& args) {
  Choice c;
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Known before the branches below, so that "--gauge" as the last argument, lacking its value,
    // gets the list of what export takes rather than "unknown option".
    const bool takes_value = a == "--machine" || a == "--gauge" || a == "--since" || a == "--until";
    if (a == "--csv") {
      c.csv = true;
    } else if (takes_value && i + 1 < args.size()) {
      const std::string& value = args[++i];
      if (a == "--machine") {
        c.machine = value;
      } else if (a == "--gauge") {
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), c.gauge);
        // The number must fill the whole text: "3x" stops before the end and is refused, as are
        // "9" and a number too large for an int.
        if (ec != std::errc() || end != value.data() + value.size() || c.gauge < 1 || c.gauge > kHistoryGauges)
          throw Usage{"--gauge needs a gauge from 1 to 8, not '" + value + "'"};
      } else if (a == "--since") {
        c.since = SecondGiven(a, value);
      } else {
        c.until = SecondGiven(a, value);
      }
    } else if (a.rfind('-', 0) == 0 && !takes_value) {
      throw Usage{cli::Unknown(a)};
    } else {
      throw Usage{"export takes --machine NAME, --gauge N, --since TIME, --until TIME and --csv, not '" + a + "'"};
    }
  }
  return c;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Comes before every other check, so help and version need neither a project nor a command.
  if (const std::string asked = cli::HelpOrVersion(args, kProgram, HistoryHelp()); !asked.empty()) {
    out << asked;
    return kExitOk;
  }
  // Tested before the count, so a lone "--bogus" is named as an unknown option instead of drawing
  // the message about a missing project.
  if (!args.empty() && args[0].rfind('-', 0) == 0) throw Usage{cli::Unknown(args[0])};
  if (args.size() < 2) throw Usage{"needs a project and a command"};
  if (args[1] != "export") throw Usage{cli::Unknown(args[1])};
  const Choice choice = ChoiceOf(args);
  if (std::string problem = cli::PathProblem(args[0], cli::PathKind::Directory, true); !problem.empty()) {
    err << kProgram << ": the project directory " << problem << "\n";
    return kExitFailed;
  }
  const std::string path = files::ProjectDirectory(args[0]).ProjectFilePath(project_files::kHistoryDatabase);
  sqlite::SqliteHistory store(path, sqlite::SqliteHistory::Mode::Read);
  // Created only after the store is open, so a failure to open it leaves the output without a
  // stray CSV header.
  Writer writer(out, choice.csv);
  for (const std::string& machine : store.Machines())
    if (choice.machine.empty() || machine == choice.machine) ExportMachine(store, machine, choice, writer);
  return kExitOk;
}

}  // namespace

std::string HistoryHelp() {
  return R"(Usage: pressidor-history PROJECT export [--machine NAME] [--gauge N] [--since TIME] [--until TIME] [--csv]

The values a project's panels recorded, PROJECT/Pressidor/history.db: the
actual value, setpoint and limit of every machine's eight gauges, each second
for the last hours (history_raw_hours in project.json, 48 unless it says
otherwise) and each minute for the days before (history_minute_days, 400).

Commands:
  export               the values, machine by machine, oldest first: each
                       minute's average, least and greatest actual value and the
                       setpoint and limit at its end, then each second
    --machine NAME     only the machine with that designation
    --gauge N          only gauge N, 1 to 8
    --since TIME       only values at or after TIME: 2024-05-01, 2024-05-01T08:30
                       or 2024-05-01 08:30:05, local time; with a trailing Z, UTC
    --until TIME       only values before TIME, given as for --since
    --csv              as CSV with a header line: time, machine, gauge, seconds
                       (1 or 60), actual, actual_min, actual_max, setpoint, limit

Options:
  -h, --help           show this text
  --version            show the version

Times are listed in UTC (ISO 8601 with a trailing Z). A value the panel could
not read (stale, or no number) is left empty, and a moment when it could read
none of a gauge's is left out.

Exit status:
  0   success
  1   the history cannot be read
  2   a wrong command line
)";
}

// Rows written before a failure stay in the output, so only the exit status tells whether an
// export is complete.
int RunHistoryTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    return Run(args, out, err);
  } catch (const Usage& u) {
    err << cli::WrongUse(kProgram, u.message, HistoryHelp());
    return kExitUsage;
  } catch (const Failure& f) {
    err << kProgram << ": " << f.description << "\n";
  } catch (const std::exception& e) {
    err << kProgram << ": " << e.what() << "\n";
  }
  return kExitFailed;
}

}  // namespace pressidor::history_tool
