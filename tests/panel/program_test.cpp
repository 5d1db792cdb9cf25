// pressidor-panel as a user runs it: exit status, what it says, and the screenshot it leaves.

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include "apps/panel/panel_options.h"
#include "tests/panel/demo_copy.h"

namespace pressidor::panel {
namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs the program without a display, in the given working directory.
Outcome RunProgram(const QStringList& args, const std::filesystem::path& cwd) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");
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

struct ProgramCase {
  const char* name;
  std::function<QStringList(const DemoCopy&)> args;
  int status;
  const char* says;  // a part of stdout or stderr
};
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

const ProgramCase kCases[] = {
    {"Help", [](const DemoCopy&) { return QStringList{"--help"}; }, kExitOk, "--screenshot FILE"},
    {"UnknownOption", [](const DemoCopy&) { return QStringList{"--fast"}; }, kExitUsage, "unknown option '--fast'"},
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
    {"UnwritableScreenshot",
     [](const DemoCopy& d) {
       return QStringList{"--project", Path(d.Root()), "--screenshot", Path(d / "no/dir/x.png")};
     },
     kExitProjectError, "cannot save the screenshot"},
};

class ProgramTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramTest, ExitsAndSays) {
  DemoCopy demo;
  const Outcome run = RunProgram(GetParam().args(demo), demo.Root());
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

TEST(Program, WithoutADisplaySavesAScreenshotAndSaysWhere) {
  DemoCopy demo;
  const Outcome run = RunProgram({"--project", Path(demo.Root()), "--width", "800"}, demo.Root());
  ASSERT_EQ(run.status, kExitOk) << run.err;
  const auto file = demo / "pressidor-panel.png";
  EXPECT_NE(run.out.find("offscreen to " + file.string()), std::string::npos) << run.out;
  EXPECT_EQ(QImage(Path(file)).size(), QSize(800, 600));
}

}  // namespace
}  // namespace pressidor::panel
