// pressidor-panel as a user runs it: exit status, what it says, and the screenshot it leaves.

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "apps/panel/panel_options.h"
#include "tests/panel/demo_copy.h"

namespace pressidor::panel {
namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs the program in the given working directory, without a display (so that it takes a screenshot), or on
// one with that Qt platform.
Outcome RunProgram(const QStringList& args, const std::filesystem::path& cwd, const char* platform = nullptr) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");
  if (platform) {
    env.insert("DISPLAY", ":none");
    env.insert("QT_QPA_PLATFORM", platform);
  }
  env.insert("XDG_STATE_HOME", QString::fromStdString((cwd / "state").string()));
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(QString::fromStdString(cwd.string()));
  p.start(PRESSIDOR_PANEL_EXE, args);
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
    ADD_FAILURE() << "pressidor-panel did not finish";
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString(),
          p.readAllStandardError().toStdString()};
}

QString Path(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

std::string Contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct ProgramCase {
  const char* name;
  std::function<QStringList(const DemoCopy&)> args;
  int status;
  const char* says;                // a part of stdout or stderr
  const char* platform = nullptr;  // runs as on a display with this Qt platform: the panel itself
};
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

const ProgramCase kCases[] = {
    {"Help", [](const DemoCopy&) { return QStringList{"--help"}; }, kExitOk, "--screenshot FILE"},
    {"UnknownOption", [](const DemoCopy&) { return QStringList{"--fast"}; }, kExitUsage, "unknown option --fast"},
    {"BadWidth",
     [](const DemoCopy&) {
       return QStringList{"--width", "640"};
     },
     kExitUsage, "--width needs"},
    {"MissingProject",
     [](const DemoCopy& d) {
       return QStringList{"--project", Path(d / "none")};
     },
     kExitProjectError, "does not exist"},
    {"BrokenProject",
     [](const DemoCopy& d) {
       d.Write("variables.json", "[");
       return QStringList{"--project", Path(d.Root())};
     },
     kExitProjectError, "variables.json cannot be used"},
    {"UnknownMachine",
     [](const DemoCopy& d) {
       return QStringList{"--project", Path(d.Root()), "--machine", "9"};
     },
     kExitProjectError, "machine 9 is not in the project"},
    {"LevelBesideUsers",
     [](const DemoCopy& d) {
       return QStringList{"--project", Path(d.Root()), "--level", "5"};
     },
     kExitProjectError, "--level is refused: the project has users"},
    {"UnwritableAuditTrail",
     [](const DemoCopy& d) {
       std::filesystem::create_directories(d / "Pressidor/audit.db");  // a directory where the file belongs
       return QStringList{"--project", Path(d.Root())};
     },
     kExitProjectError, "does not start without it. This account must be able to write it", "offscreen"},
    {"ScreenshotBesideAnUnwritableAuditTrail",
     [](const DemoCopy& d) {
       std::filesystem::create_directories(d / "Pressidor/audit.db");
       return QStringList{"--project", Path(d.Root()), "--screenshot", Path(d / "x.png")};
     },
     kExitOk, "Saved the page to"},
    // A window on a display would take touches, which a screenshot run has no trail to audit.
    {"ScreenshotOnADisplayIsTakenOffscreen",
     [](const DemoCopy& d) {
       return QStringList{"--project", Path(d.Root()), "--screenshot", Path(d / "x.png")};
     },
     kExitOk, "Saved the page to", "xcb"},
    // Qt would abort and a service manager restart it without end; the panel says so once, by its own status.
    {"NoDisplayDevice",
     [](const DemoCopy& d) {
       return QStringList{"--project", Path(d.Root())};
     },
     kExitNoDisplay, "no display device: QT_QPA_PLATFORM=linuxfb:fb=/nonexistent/fb9 draws to /nonexistent/fb9",
     "linuxfb:fb=/nonexistent/fb9"},
    {"MisspeltSetting",
     [](const DemoCopy& d) {
       d.Write("project.json", R"({"auto_logout_minute": 5})");
       return QStringList{"--project", Path(d.Root()), "--screenshot", Path(d / "x.png")};
     },
     kExitOk,
     "project.json: \"auto_logout_minute\" is no setting and is ignored (did you mean \"auto_logout_minutes\"?)"},
    {"UnwritableScreenshot",
     [](const DemoCopy& d) {
       return QStringList{"--project", Path(d.Root()), "--screenshot", Path(d / "no/dir/x.png")};
     },
     kExitProjectError, "cannot save the screenshot"},
};

class ProgramTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramTest, ExitsAndSays) {
  DemoCopy demo;
  const Outcome run = RunProgram(GetParam().args(demo), demo.Root(), GetParam().platform);
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  EXPECT_NE((run.out + run.err).find(GetParam().says), std::string::npos) << run.out << run.err;
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Program, ScreenshotHasTheScreensSize) {
  DemoCopy demo;
  const auto file = demo / "page.png";
  const Outcome run =
      RunProgram({"--project", Path(demo.Root()), "--width", "1024", "--screenshot", Path(file)}, demo.Root());
  ASSERT_EQ(run.status, kExitOk) << run.err;
  EXPECT_EQ(QImage(Path(file)).size(), QSize(1024, 768));
}

// A screenshot takes no input, so it leaves the project as it found it: no audit trail, no bound saved.
TEST(Program, AScreenshotChangesNothingInTheProject) {
  DemoCopy demo;
  // The screenshot goes beside the error log (RunProgram's XDG_STATE_HOME), neither of them a project file.
  const QStringList args{"--project", Path(demo.Root()), "--screenshot", Path(demo / "state/x.png")};
  std::filesystem::create_directories(demo / "state");
  // The first start makes the preset database from its CSV, as a fresh clone needs.
  ASSERT_EQ(RunProgram(args, demo.Root()).status, kExitOk);
  auto files = [&] {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(demo.Root()))
      if (entry.is_regular_file() && *entry.path().lexically_relative(demo.Root()).begin() != "state")
        contents[entry.path().string()] = Contents(entry.path());
    return contents;
  };
  const auto before = files();
  const Outcome run = RunProgram(args, demo.Root());
  ASSERT_EQ(run.status, kExitOk) << run.err;
  EXPECT_FALSE(std::filesystem::exists(demo / "Pressidor/audit.db"));
  auto after = files();
  for (const auto& [file, text] : before) {
    EXPECT_EQ(after.count(file), 1u) << file << " is gone";
    EXPECT_TRUE(after[file] == text) << file << " was changed";
    after.erase(file);
  }
  for (const auto& made : after) ADD_FAILURE() << made.first << " was made";
}

// A service manager stops the panel with SIGTERM: it logs the user out and ends with 0.
TEST(Program, SigtermEndsThePanelWithStatus0) {
  DemoCopy demo;
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", ":none");  // a display to run on instead of a screenshot to take
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_STATE_HOME", Path(demo / "state"));
  p.setProcessEnvironment(env);
  p.start(PRESSIDOR_PANEL_EXE, {"--project", Path(demo.Root())});
  ASSERT_TRUE(p.waitForStarted());
  QByteArray err;
  for (int i = 0; i < 300 && !err.contains("failure reports"); ++i) {
    p.waitForReadyRead(100);
    err += p.readAllStandardError();
  }
  ASSERT_TRUE(err.contains("failure reports")) << err.toStdString();
  p.terminate();
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
}

TEST(Program, WithoutADisplaySavesAScreenshotAndSaysWhere) {
  DemoCopy demo;
  const Outcome run = RunProgram({"--project", Path(demo.Root()), "--width", "800"}, demo.Root());
  ASSERT_EQ(run.status, kExitOk) << run.err;
  const auto file = demo / "pressidor-panel.png";
  EXPECT_NE(run.out.find("offscreen to " + file.string()), std::string::npos) << run.out;
  EXPECT_EQ(QImage(Path(file)).size(), QSize(800, 600));
}

// Every tool explains itself on --help: on standard output, with status 0, giving each option's default.
TEST(Program, EveryToolsHelpExitsZeroAndGivesTheDefaults) {
  const QStringList tools = QString(PRESSIDOR_TOOL_EXES).split('|', Qt::SkipEmptyParts);
  ASSERT_GE(tools.size(), 4);
  for (const QString& tool : tools) {
    QProcess p;
    p.start(tool, {"--help"});
    ASSERT_TRUE(p.waitForFinished(30000)) << tool.toStdString();
    const std::string out = p.readAllStandardOutput().toStdString();
    EXPECT_EQ(p.exitCode(), 0) << tool.toStdString();
    EXPECT_NE(out, "") << tool.toStdString() << " says nothing on standard output";
    // Every option the text offers is followed, within its description, by its default.
    if (tool.endsWith("pressidor-panel")) {
      for (const char* option : {"--machine", "--level", "--width", "--language", "--screenshot"}) {
        const auto at = out.find(std::string("  ") + option);
        ASSERT_NE(at, std::string::npos) << option;
        const auto next = out.find("\n  --", at + 1);
        EXPECT_NE(out.substr(at, next - at).find("default"), std::string::npos) << option;
      }
    }
  }
}

// Arrays nested 30,000 deep once took the stack of the tools' value readers, a million deep that of the checker's
// report on a text. Each tool now refuses such a document with a report that says so, and ends as after any
// unusable file.
TEST(Program, EveryToolRefusesJsonNestedTooDeep) {
  // Deep enough for a recursive reader to run out of stack, small enough for the users file's size bound.
  const std::string deep = std::string(300000, '[') + std::string(300000, ']');
  const std::string deep_object = "{\"x\": " + deep + "}";
  struct Case {
    const char* name;
    const char* tool;
    const char* file;  // the demo's file that becomes the deep document
    std::function<QStringList(const DemoCopy&)> args;
  };
  auto project = [](const DemoCopy& d) { return QStringList{"--project", Path(d.Root()), "--screenshot", "x.png"}; };
  auto root = [](const DemoCopy& d) { return QStringList{Path(d.Root())}; };
  const std::vector<Case> cases = {
      {"panel, variables", "pressidor-panel", "variables.json", project},
      {"panel, settings", "pressidor-panel", "project.json", project},
      {"panel, users", "pressidor-panel", "users.json", project},
      {"panel, texts", "pressidor-panel", "texts/de.json", project},
      {"checker, variables", "pressidor-check", "variables.json", root},
      {"checker, texts", "pressidor-check", "texts/de.json", root},
      {"publisher, variables", "pressidor-mqtt", "variables.json",
       [](const DemoCopy& d) {
         return QStringList{"publish-demo", "--broker", "mqtt://127.0.0.1:1", "--variables",
                            Path(d / "variables.json")};
       }},
      {"runner, scenario", "pressidor-run", "scenario.json",
       [](const DemoCopy& d) { return QStringList{Path(d / "scenario.json")}; }},
  };
  const QStringList tools = QString(PRESSIDOR_TOOL_EXES).split('|', Qt::SkipEmptyParts);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto tool = std::find_if(tools.begin(), tools.end(), [&](const QString& t) { return t.endsWith(c.tool); });
    ASSERT_NE(tool, tools.end());
    DemoCopy demo;
    demo.Write(c.file, std::string(c.file) == "scenario.json" ? "{\"variables\": " + deep_object + "}" : deep_object);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_STATE_HOME", Path(demo / "state"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(Path(demo.Root()));
    p.start(*tool, c.args(demo));
    ASSERT_TRUE(p.waitForFinished(60000));
    const std::string said = p.readAllStandardOutput().toStdString() + p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << said;
    EXPECT_NE(said.find("nested more than 64 arrays or objects deep"), std::string::npos) << said;
  }
}

TEST(Program, NamesTheErrorLogOnlyWhereItIs) {
  DemoCopy demo;
  const auto log = demo / "state" / "pressidor" / "panel.log";
  Outcome run = RunProgram({"--project", Path(demo.Root())}, demo.Root());
  ASSERT_EQ(run.status, kExitOk) << run.err;
  ASSERT_FALSE(std::filesystem::exists(log));  // the demo starts without a failure
  EXPECT_NE(run.err.find("will go to " + log.string() + ", created on the first report"), std::string::npos) << run.err;
  // A variable the page cannot read makes reports at start: the log is named as where they went.
  std::ifstream in(demo / "variables.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string line = "\"parameter<.maschinenanzahl>\": 2,";
  ASSERT_NE(text.find(line), std::string::npos);
  demo.Write("variables.json", text.replace(text.find(line), line.size(), ""));
  run = RunProgram({"--project", Path(demo.Root())}, demo.Root());
  ASSERT_EQ(run.status, kExitOk) << run.err;
  ASSERT_TRUE(std::filesystem::exists(log)) << run.err;
  EXPECT_NE(run.err.find("failure reports go to " + log.string()), std::string::npos) << run.err;
}

}  // namespace
}  // namespace pressidor::panel
