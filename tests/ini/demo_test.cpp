// The demo project's footer configuration, read the way the page reads it at start-up.

#include <gtest/gtest.h>

#include <string>

#include "platform/files/disk_file_system.h"
#include "platform/files/project_directory.h"
#include "platform/recording/recording_platform.h"
#include "services/names.h"
#include "storage/ini.h"

namespace pressidor {
namespace {

// Loads the demo's real INI file before each test, so a changed entry in that file shows up here
// as a failing test. A failed ASSERT_TRUE in SetUp keeps gtest from running the test body.
class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(OpenIni(s, g, names::IniFile("Pressidor"), true, true)); }
  void TearDown() override { CloseIni(s, g); }

  // A picture name of the footer resolves to a file the demo ships.
  void ExpectPicture(const std::string& name) {
    EXPECT_TRUE(disk.IsOrdinaryFile(project.ProjectFilePath(name))) << name;
  }

  // The initializer of g uses disk, project and rec, so they must be declared, and thereby
  // constructed, before it.
  files::DiskFileSystem disk;
  files::ProjectDirectory project{PRESSIDOR_DEMO_DIR};
  // Real disk and project directory; the rest records.
  RecordingPlatform rec;
  MGlobal g{Platform{rec.variables(), project, rec.reporters(), rec.messages(), disk, rec.pictures(), rec.database()}};
  const std::vector<std::string>& messages = rec.messages().Texts();
  const std::vector<ReportRecord>& reports = rec.reporters().Reports();
  MService s;
};

TEST_F(DemoTest, MachinesHaveTheirOwnKeys) {
  std::string one, two;
  // Gathers one digit per key, so that one comparison shows the pattern of all ten; a missing
  // entry gives '0' just as FALSE does.
  for (int key = 1; key <= 10; ++key) {
    one += InputIniBoolean(s, g, names::MachineSection(1), names::KeyEntry(key), false) ? '1' : '0';
    two += InputIniBoolean(s, g, names::MachineSection(2), names::KeyEntry(key), false) ? '1' : '0';
  }
  EXPECT_EQ(one, "1110001101");  // keys 1, 2, 3, 7, 8 and 10
  EXPECT_NE(two, one);
  EXPECT_TRUE(messages.empty());
}

TEST_F(DemoTest, EveryFooterPictureExists) {
  for (int key = 1; key <= 10; ++key) {
    // Key 3 names no file itself. It is the stem from which LevelPicture forms one picture for
    // each level from 0 to 5, and those are checked below.
    if (key == 3) continue;
    ExpectPicture(InputIniString(s, g, names::kFooterSection, names::KeyEntry(key), true));
  }
  const std::string login = InputIniString(s, g, names::kFooterSection, names::KeyEntry(3), true);
  EXPECT_EQ(login, "Standard\\F_login");
  for (int level = 0; level <= 5; ++level) ExpectPicture(names::LevelPicture(login, level, "1280"));
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(reports.empty());
}

TEST_F(DemoTest, EntryIsPermitted) { EXPECT_EQ(project.QueryEntryPermitted(), -1); }

}  // namespace
}  // namespace pressidor
