// The error log: what lands in the file, block by block, and what happens when it cannot.

#include "platform/files/log_reporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "services/component_path.h"
#include "services/error_reporting.h"
#include "tests/files/temp_dir.h"

namespace pressidor::files {
namespace {

using pressidor::testing::TempDir;

std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const std::regex kBlockLine{R"(.*---- Pressidor error reports, \d{4}-\d\d-\d\d \d\d:\d\d:\d\d ----$)"};

class LogTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string log = dir / "logs/pressidor.log";  // the directory does not exist yet
  LogErrorReporterFactory factory{log, false};
};

TEST_F(LogTest, EachReportIsOneLineWithAllItsParts) {
  auto reporter = factory.Create();
  reporter->ErrMessage(53, "File not found", "Pressidor", "HoleDateiNamen", true);
  reporter->ErrMessage(-2147217900, "Automation error", "HmiVariables", "WerteLesen", false);
  // Without closing: every report is on the disk at once.
  const auto lines = FileLines(log);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(std::regex_match(lines[0], kBlockLine)) << lines[0];
  EXPECT_NE(lines[1].find("53: File not found (source: Pressidor, procedure: HoleDateiNamen)"), std::string::npos)
      << lines[1];
  EXPECT_NE(lines[2].find("-2147217900: Automation error (source: HmiVariables, procedure: WerteLesen)"),
            std::string::npos)
      << lines[2];
}

TEST_F(LogTest, LineBreaksInADescriptionStayInItsLine) {
  auto reporter = factory.Create();
  reporter->ErrMessage(13, "bad\r\n---- Pressidor error reports, forged ----", "Pressidor", "IniLesen", false);
  const auto lines = FileLines(log);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("bad\\r\\n---- Pressidor"), std::string::npos) << lines[0];
}

TEST_F(LogTest, ReportersAfterOneAnotherAppendNewBlocks) {
  {
    auto first = factory.Create();
    first->ErrMessage(6, "Overflow", "Pressidor", "Timer_Timer", true);
    first->CloseMe();
  }
  auto second = factory.Create();
  second->ErrMessage(9, "Subscript out of range", "Pressidor", "SeiteWechseln", true);
  second->ErrMessage(9, "Subscript out of range", "Pressidor", "SeiteWechseln", false);
  second->CloseMe();
  const auto lines = FileLines(log);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(std::regex_match(lines[0], kBlockLine));
  EXPECT_NE(lines[1].find("Timer_Timer"), std::string::npos);
  EXPECT_TRUE(std::regex_match(lines[2], kBlockLine));
  EXPECT_NE(lines[3].find("SeiteWechseln"), std::string::npos);
  EXPECT_FALSE(std::regex_match(lines[4], kBlockLine));
}

TEST_F(LogTest, ReportAfterCloseFails) {
  auto reporter = factory.Create();
  reporter->CloseMe();
  EXPECT_THROW(reporter->ErrMessage(6, "Overflow", "Pressidor", "Timer_Timer", false), Failure);
  EXPECT_NO_THROW(reporter->CloseMe());
}

TEST_F(LogTest, UncreatableLogFailsTheCreation) {
  const std::string blocker = dir.Write("file", "x");
  LogErrorReporterFactory bad{blocker + "/pressidor.log", false};
  try {
    bad.Create();
    FAIL() << "created";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, 75);
    EXPECT_NE(f.description.find(blocker + "/pressidor.log"), std::string::npos) << f.description;
  }
}

// The component's own reporting on top of the log, as the panel runs it.
TEST_F(LogTest, FehlerMeldenWritesABlockPerReporterLife) {
  ErrorReporting errors{factory};
  errors.FehlerMelden(53, "File not found", "Pressidor", "HoleDateiNamen");
  errors.FehlerMelden(13, "Type mismatch", "Pressidor", "IniLesen");
  errors.GiveUp();
  errors.FehlerMelden(6, "Overflow", "Pressidor", "Timer_Timer");
  const auto lines = FileLines(log);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(std::regex_match(lines[0], kBlockLine));
  EXPECT_FALSE(std::regex_match(lines[2], kBlockLine));
  EXPECT_TRUE(std::regex_match(lines[3], kBlockLine));
  EXPECT_NE(lines[4].find("Timer_Timer"), std::string::npos);
}

TEST_F(LogTest, FehlerMeldenSurvivesAnUncreatableLog) {
  LogErrorReporterFactory bad{dir.Write("file", "x") + "/pressidor.log", false};
  ErrorReporting errors{bad};
  ::testing::internal::CaptureStderr();
  errors.FehlerMelden(53, "File not found", "Pressidor", "HoleDateiNamen");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("File not found"), std::string::npos) << err;
}

TEST(ComponentPath, IsTheLoadedComponentLibrary) {
  const std::string path = LoadedComponentPath();
  EXPECT_TRUE(std::filesystem::path(path).is_absolute()) << path;
  EXPECT_EQ(std::filesystem::path(path).filename(), "Pressidor.so");
  EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
}

}  // namespace
}  // namespace pressidor::files
