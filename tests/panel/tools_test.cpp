// Every pressidor-* program on its command line as Debian's own tools behave: --version, an unknown option
// or command named before the usage, and a directory where a file belongs (or the other way round) named so.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <functional>

#include "tests/panel/demo_copy.h"

namespace pressidor::panel {
namespace {

namespace fs = std::filesystem;

// Compares with a slash before the name, so only a whole file name counts: "/pressidor-run" does
// not match a path ending in "/my-pressidor-run". The first hit in the '|'-separated list wins; an
// empty result means no such program, which Start reports.
QString Tool(const std::string& name) {
  for (const QString& tool : QString(PRESSIDOR_TOOL_EXES).split('|', Qt::SkipEmptyParts))
    if (tool.endsWith(QString::fromStdString("/" + name))) return tool;
  return {};
}

// A status of -1 stands for a run without a normal exit: not built, not started, timed out or
// crashed. No test here expects -1, so such a run fails the status check, and err carries the
// reason where Start knows it.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

// Runs one program to its end and blocks meanwhile. Trouble in running it comes back as a ToolRun
// rather than an exception, so the caller's expectations print it.
ToolRun Start(const std::string& name, const QStringList& args, const fs::path& cwd) {
  const QString tool = Tool(name);
  if (tool.isEmpty()) return {-1, "", name + " is not built"};
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Qt's offscreen platform lets the panel run on a machine without a display.
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // Keeps per-user state inside the demo copy instead of the home of whoever runs the tests.
  env.insert("XDG_STATE_HOME", QString::fromStdString((cwd / "state").string()));
  p.setProcessEnvironment(env);
  // Relative arguments such as x.png resolve inside the copy.
  p.setWorkingDirectory(QString::fromStdString(cwd.string()));
  p.start(tool, args);
  // Also false when the process could not be started, so that case reads "did not finish" too.
  if (!p.waitForFinished(60000)) {
    p.kill();
    // kill() only sends the signal; this waits until the process is gone before p is destroyed.
    p.waitForFinished();
    return {-1, "", name + " did not finish"};
  }
  // exitCode() means something only after a normal exit, so a crash becomes -1 and cannot pass for
  // a real status.
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString(),
          p.readAllStandardError().toStdString()};
}

// A name here that has no entry in PRESSIDOR_TOOL_EXES fails the test with "is not built"; it is
// not skipped.
const char* const kTools[] = {"pressidor-panel", "pressidor-check", "pressidor-presets", "pressidor-run",
                              "pressidor-mqtt",  "pressidor-users", "pressidor-audit",   "pressidor-history"};

TEST(Tools, EachGivesItsVersionAndNamesABadOptionBeforeItsUsage) {
  const DemoCopy demo;
  for (const char* name : kTools) {
    SCOPED_TRACE(name);
    const ToolRun version = Start(name, {"--version"}, demo.Root());
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, std::string(name) + " " + PRESSIDOR_VERSION + "\n");
    const ToolRun bad = Start(name, {"--bogus"}, demo.Root());
    EXPECT_EQ(bad.status, 2) << bad.err;
    // rfind with position 0 can match only at the very start, so 0 means the error comes first
    // with the usage right behind it; any other text in front gives npos.
    EXPECT_EQ(bad.err.rfind(std::string(name) + ": unknown option --bogus\nUsage: " + name, 0), 0) << bad.err;
    // The usage after an error belongs on stderr; stdout stays empty for whoever pipes it.
    EXPECT_EQ(bad.out, "");
  }
}

// A port on the loopback where nothing listens: one the system just gave out and took back.
int ClosedPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  // Returned as it is when the socket, the bind or the lookup fails.
  int port = 1;
  // sin_port is still 0 from the initialiser, so bind lets the system choose a free port and
  // getsockname reads back which. listen is never called.
  if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) == 0)
    port = ntohs(a.sin_port);
  if (s >= 0) ::close(s);
  return port;
}

// args is a function because the paths exist only once the test has made its DemoCopy; it may also
// change that copy on disk before the program starts.
struct Case {
  const char* name;
  const char* tool;
  std::function<QStringList(const DemoCopy&)> args;
  int status;
  std::vector<std::string> said;  // each in what it printed
};

// Status 2 goes with a wrong command line, 1 with a path of the wrong kind or a broker that is not
// reached. ScenarioThatIsADirectory is the exception: pressidor-run answers 2 there.
const Case kCases[] = {
    {"UnknownPresetsCommand",
     "pressidor-presets",
     [](const DemoCopy&) { return QStringList{"frob"}; },
     2,
     {"pressidor-presets: unknown command frob\nUsage:"}},
    {"UnknownUsersCommand",
     "pressidor-users",
     [](const DemoCopy& d) {
       // Users, audit and history take the project directory before the command, while presets and
       // mqtt take the command first.
       return QStringList{QString::fromStdString(d.Root().string()), "frob", "x"};
     },
     2,
     {"pressidor-users: unknown command frob\nUsage:"}},
    {"UnknownAuditCommand",
     "pressidor-audit",
     [](const DemoCopy& d) {
       return QStringList{QString::fromStdString(d.Root().string()), "frob"};
     },
     2,
     {"pressidor-audit: unknown command frob\nUsage:"}},
    {"UnknownHistoryCommand",
     "pressidor-history",
     [](const DemoCopy& d) {
       return QStringList{QString::fromStdString(d.Root().string()), "frob"};
     },
     2,
     {"pressidor-history: unknown command frob\nUsage:"}},
    {"UnknownMqttCommand",
     "pressidor-mqtt",
     [](const DemoCopy&) {
       // The broker is given so that the command is what the program complains about.
       return QStringList{"frob", "--broker", "mqtt://127.0.0.1"};
     },
     2,
     {"pressidor-mqtt: unknown command frob\nUsage:"}},
    // A sample sent once and lost would stand for good while its machine is quiet.
    {"MqttQos0WithoutRepublishing",
     "pressidor-mqtt",
     [](const DemoCopy&) {
       return QStringList{"simulate", "--broker", "mqtt://127.0.0.1", "--actual-qos", "0", "--republish-ms", "0"};
     },
     2,
     {"--actual-qos 0 needs --republish-ms above 0\nUsage:"}},
    {"UnknownOptionAfterTheUsersCommand",
     "pressidor-users",
     [](const DemoCopy& d) {
       return QStringList{QString::fromStdString(d.Root().string()), "add", "x", "--level", "2", "--bogus"};
     },
     2,
     {"pressidor-users: unknown option --bogus: add takes only --level N after the name\nUsage:"}},
    {"UnknownOptionOfTheAuditList",
     "pressidor-audit",
     [](const DemoCopy& d) {
       return QStringList{QString::fromStdString(d.Root().string()), "list", "--bogus"};
     },
     2,
     {"pressidor-audit: unknown option --bogus\nUsage:"}},
    // A file where a directory belongs.
    {"CheckOnAFile",
     "pressidor-check",
     [](const DemoCopy& d) { return QStringList{QString::fromStdString((d / "variables.json").string())}; },
     1,
     {"variables.json' is a file, not a directory"}},
    {"UsersOnAFile",
     "pressidor-users",
     [](const DemoCopy& d) {
       // The expected text begins at the file name, as the path before it differs with each copy.
       return QStringList{QString::fromStdString((d / "variables.json").string()), "list"};
     },
     1,
     {"variables.json' is a file, not a directory"}},
    {"AuditOnAFile",
     "pressidor-audit",
     [](const DemoCopy& d) {
       return QStringList{QString::fromStdString((d / "variables.json").string()), "verify"};
     },
     1,
     {"variables.json' is a file, not a directory"}},
    {"HistoryOnAFile",
     "pressidor-history",
     [](const DemoCopy& d) {
       return QStringList{QString::fromStdString((d / "variables.json").string()), "export"};
     },
     1,
     {"variables.json' is a file, not a directory"}},
    {"PanelOnAFile",
     "pressidor-panel",
     [](const DemoCopy& d) {
       return QStringList{"--project", QString::fromStdString((d / "variables.json").string()), "--screenshot",
                          "x.png"};
     },
     1,
     {"variables.json' is not a directory"}},
    // A directory where a file belongs.
    {"UsersFileThatIsADirectory",
     "pressidor-users",
     [](const DemoCopy& d) {
       // The file has to go first, since create_directory cannot replace it. This runs while the
       // arguments are built, so the program already finds the directory.
       fs::remove(d / "users.json");
       fs::create_directory(d / "users.json");
       return QStringList{QString::fromStdString(d.Root().string()), "list"};
     },
     1,
     {"users.json' is a directory, not a file"}},
    {"PresetDatabaseThatIsADirectory",
     "pressidor-presets",
     [](const DemoCopy& d) {
       return QStringList{"create", "--replace", QString::fromStdString((d / "Standard").string())};
     },
     1,
     {"Standard' is a directory, not a file"}},
    {"PresetCsvThatIsADirectory",
     "pressidor-presets",
     [](const DemoCopy& d) {
       return QStringList{"create", QString::fromStdString((d / "new.mdb").string()),
                          QString::fromStdString((d / "Standard").string())};
     },
     1,
     {"Standard' is a directory, not a file"}},
    {"ScenarioThatIsADirectory",
     "pressidor-run",
     [](const DemoCopy& d) { return QStringList{QString::fromStdString(d.Root().string())}; },
     2,
     {"is a directory, not a file"}},
    {"MqttVariablesThatAreADirectory",
     "pressidor-mqtt",
     [](const DemoCopy& d) {
       // The expected text is about the path, so the program must report it although no broker is
       // needed to answer on port 1.
       return QStringList{"publish-demo", "--broker", "mqtt://127.0.0.1:1", "--variables",
                          QString::fromStdString(d.Root().string())};
     },
     1,
     {"is a directory, not a file"}},
    {"MqttSettingsThatAreADirectory",
     "pressidor-mqtt",
     [](const DemoCopy& d) {
       return QStringList{"simulate", "--broker", "mqtt://127.0.0.1:1", "--mqtt-settings",
                          QString::fromStdString(d.Root().string())};
     },
     1,
     {"is a directory, not a file"}},
    {"PanelMqttSettingsThatAreADirectory",
     "pressidor-panel",
     [](const DemoCopy& d) {
       // Both options get the same directory, which is right for --project; "MQTT settings file"
       // in the expected text shows which of the two was refused.
       return QStringList{
           "--project",       QString::fromStdString(d.Root().string()), "--variables",  "mqtt://127.0.0.1:1",
           "--mqtt-settings", QString::fromStdString(d.Root().string()), "--screenshot", "x.png"};
     },
     1,
     {"MQTT settings file", "is a directory, not a file"}},
    // A simulator without a broker gives up as publish-demo does, after its connect timeout.
    {"SimulateWithoutABroker",
     "pressidor-mqtt",
     [](const DemoCopy&) {
       // The port is picked when this case runs, not when the table is built.
       return QStringList{"simulate", "--broker", QString("mqtt://127.0.0.1:%1").arg(ClosedPort())};
     },
     1,
     {"not reached"}},
};
// GoogleTest finds this by argument lookup, so it must stay in Case's namespace; without it a
// failing case would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ToolUse : public ::testing::TestWithParam<Case> {};

TEST_P(ToolUse, SaysWhatIsWrong) {
  const Case& c = GetParam();
  const DemoCopy demo;
  // demo is a fresh copy for each case, so one that changes files cannot disturb another.
  const ToolRun run = Start(c.tool, c.args(demo), demo.Root());
  EXPECT_EQ(run.status, c.status) << run.err;
  // Searches both streams joined, so a case does not fix which one the message goes to.
  for (const std::string& part : c.said)
    EXPECT_NE((run.out + run.err).find(part), std::string::npos) << part << "\n" << run.out << run.err;
}

// The name becomes the end of the test's name, as in Tools/ToolUse.SaysWhatIsWrong/CheckOnAFile,
// so it must be unique in the table and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tools, ToolUse, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pressidor::panel
