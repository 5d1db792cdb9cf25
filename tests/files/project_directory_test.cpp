// The project service over a directory on disk: name resolution and the panel's settings.

#include "platform/files/project_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "platform/failure.h"
#include "tests/files/temp_dir.h"

namespace pressidor::files {
namespace {

using pressidor::testing::TempDir;
namespace fs = std::filesystem;

class ProjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The project has a sibling directory, "outside", which no name may reach. Dup and Twins hold
    // names that differ only in case, so the temporary directory must be on a case-sensitive file
    // system.
    root.Write("project/Standard/F_Exit_1024.gif", "gif");
    root.Write("project/pressidor/Pressidor.ini", "[Footer]");
    root.Write("project/Dup/a.txt", "lower");
    root.Write("project/Dup/A.TXT", "upper");
    root.Write("project/Twins/B.txt", "one");
    root.Write("project/Twins/b.TXT", "two");
    root.Write("outside/secret.txt", "secret");
    fs::create_directory_symlink(root.path() / "project/Standard", root.path() / "project/inside_link");
    // A relative target is resolved from the directory holding the link, here project/pressidor,
    // so it leads to project/Standard and stays inside.
    fs::create_directory_symlink("../Standard", root.path() / "project/pressidor/relative_link");
    fs::create_directory_symlink(root.path() / "outside", root.path() / "project/outside_link");
    fs::create_symlink("../outside/secret.txt", root.path() / "project/secret_link.txt");
    // The target does not exist, yet its place is outside the project, so the link has to be
    // refused all the same. The next link dangles too but stays inside.
    fs::create_symlink(root.path() / "outside/not_yet.txt", root.path() / "project/dangling_out.txt");
    fs::create_symlink("gone.txt", root.path() / "project/dangling_in.txt");
  }
  std::string Under(const std::string& relative) const {
    // Only the root is made canonical, because the temporary directory may itself lie behind a
    // symlink. The relative part is appended as it stands, since results keep the names of links
    // inside the project.
    return (fs::weakly_canonical(root.path()) / "project" / relative).string();
  }

  TempDir root;
  // Declared after root, which it is built from. It is constructed before SetUp creates the
  // project directory, so names must be looked up on disk later than in the constructor.
  ProjectDirectory project{root.path() / "project"};
};

struct ResolveCase {
  const char* name;
  const char* file_name;
  const char* path;  // beneath the project directory
};
void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.name; }

// An exact name wins over one in another case; among several in another case the first in byte
// order is taken. "a.Txt" fits both A.TXT and a.txt, and "A" (0x41) sorts before "a" (0x61). Parts
// found on disk take the disk's spelling, missing parts keep the caller's:
// "standard\F_PageUp_1024.gif" becomes "Standard/F_PageUp_1024.gif".
const ResolveCase kResolves[] = {
    {"ExactWithBackslash", "Standard\\F_Exit_1024.gif", "Standard/F_Exit_1024.gif"},
    {"ExactWithSlash", "pressidor/Pressidor.ini", "pressidor/Pressidor.ini"},
    {"EveryComponentInOtherCase", "STANDARD\\f_exit_1024.GIF", "Standard/F_Exit_1024.gif"},
    {"ComponentNameAsComponentUses", "Pressidor\\Pressidor.ini", "pressidor/Pressidor.ini"},
    {"MixedSeparators", "Pressidor/pressidor.INI", "pressidor/Pressidor.ini"},
    {"DoubledSeparatorsAndDots", "./Standard\\\\.\\F_Exit_1024.gif", "Standard/F_Exit_1024.gif"},
    {"ExactMatchPreferred", "Dup\\a.txt", "Dup/a.txt"},
    {"ExactMatchPreferredUpper", "Dup\\A.TXT", "Dup/A.TXT"},
    {"SeveralInOtherCaseFirstInByteOrder", "Dup\\a.Txt", "Dup/A.TXT"},
    {"SeveralInOtherCaseAgain", "Twins\\B.TXT", "Twins/B.txt"},
    {"MissingFileInExistingDirectory", "standard\\F_PageUp_1024.gif", "Standard/F_PageUp_1024.gif"},
    {"MissingDirectoryKeptAsWritten", "Missing\\Sub\\x.gif", "Missing/Sub/x.gif"},
    {"SymlinkInsideTheProject", "inside_link\\F_Exit_1024.gif", "inside_link/F_Exit_1024.gif"},
    {"RelativeSymlinkInsideTheProject", "pressidor\\relative_link\\f_exit_1024.gif",
     "pressidor/relative_link/F_Exit_1024.gif"},
    {"DanglingSymlinkInside", "dangling_in.txt", "dangling_in.txt"},
};

class Resolve : public ProjectTest, public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(Resolve, MapsBeneathTheProject) {
  // ProjectFilePath maps a name without requiring the file to exist, so opening it remains the
  // caller's business.
  EXPECT_EQ(project.ProjectFilePath(GetParam().file_name), Under(GetParam().path));
}

INSTANTIATE_TEST_SUITE_P(Project, Resolve, ::testing::ValuesIn(kResolves),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  const char* file;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// Any ".." is refused, even one that would stay inside. Absolute names, shares and drive letters
// are refused in either style of separator, and links are judged by where they lead, also when
// reached through another spelling.
const RefusedCase kRefused[] = {
    {"Empty", ""},
    {"ParentWithBackslash", "..\\outside\\secret.txt"},
    {"ParentWithSlash", "../outside/secret.txt"},
    {"ParentAfterAFolder", "Standard\\..\\..\\outside\\secret.txt"},
    {"ParentStayingInside", "Standard\\..\\F_Exit_1024.gif"},
    {"AbsoluteWithSlash", "/etc/passwd"},
    {"AbsoluteWithBackslash", "\\etc\\passwd"},
    {"NetworkShare", "\\\\server\\share\\x.gif"},
    {"DriveLetter", "C:\\Projects\\x.gif"},
    {"DriveRelative", "c:x.gif"},
    {"ThroughALinkOutside", "outside_link\\secret.txt"},
    {"ThroughALinkOutsideInOtherCase", "OUTSIDE_LINK\\SECRET.TXT"},
    {"LinkOutside", "outside_link"},
    {"FileLinkOutside", "secret_link.txt"},
    {"DanglingLinkOutside", "dangling_out.txt"},
};

class Refuse : public ProjectTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(Refuse, ThrowsNamingTheName) {
  const std::string name = GetParam().file;
  try {
    // The result is kept so that a name wrongly accepted shows in the message where it was mapped
    // to.
    const std::string path = project.ProjectFilePath(name);
    FAIL() << "'" << name << "' mapped to " << path;
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, static_cast<int>(ErrorNumber::BadFileName));
    // The name is quoted exactly as the caller wrote it, with its own case and separators; for the
    // empty name this looks for two quotes side by side.
    EXPECT_NE(f.description.find("'" + name + "'"), std::string::npos) << f.description;
  }
}

INSTANTIATE_TEST_SUITE_P(Project, Refuse, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectTest, MissingProjectDirectoryMapsNamesAsWritten) {
  // With no directory to search there is no spelling to adopt, so just the separators change and
  // no exception is thrown.
  ProjectDirectory missing{root.path() / "nothing"};
  EXPECT_EQ(missing.ProjectFilePath("Standard\\x.gif"),
            (fs::weakly_canonical(root.path()) / "nothing/Standard/x.gif").string());
}

TEST_F(ProjectTest, RootGivenWithTrailingSeparatorStillContainsItsNames) {
  // A path ending in a slash has an empty last component in std::filesystem. Left in place, it
  // would upset a comparison of the root with the paths beneath it, component by component.
  ProjectDirectory slashed{(root.path() / "project").string() + "/"};
  EXPECT_EQ(slashed.ProjectFilePath("Standard\\F_Exit_1024.gif"), Under("Standard/F_Exit_1024.gif"));
}

// ---- Entry permission from project.json.

struct PermissionCase {
  const char* name;
  const char* json;  // nullptr: no settings file
  // -1 means yes and 0 means no, so callers must not compare with 1.
  std::int16_t permitted;
};
void PrintTo(const PermissionCase& c, std::ostream* os) { *os << c.name; }

// Entry is permitted unless the file says false: a missing file and a missing setting both give
// -1. The row with false also has Windows line ends, which the parser must accept.
const PermissionCase kPermissions[] = {
    {"NoSettingsFile", nullptr, -1},
    {"Permitted", R"({"entry_permitted": true})", -1},
    {"NotPermitted", "{\r\n  \"entry_permitted\": false\r\n}\r\n", 0},
    {"SettingMissing", R"({"other": 1})", -1},
    {"EmptyObject", "{}", -1},
};

class Permission : public ProjectTest, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(Permission, ComesFromTheSettingsFile) {
  // A null pointer means that no file is written, which differs from an empty string: an empty
  // file is one of the broken settings below.
  if (GetParam().json) root.Write("project/project.json", GetParam().json);
  EXPECT_EQ(project.QueryEntryPermitted(), GetParam().permitted);
}

INSTANTIATE_TEST_SUITE_P(Project, Permission, ::testing::ValuesIn(kPermissions),
                         [](const auto& info) { return std::string(info.param.name); });

struct BrokenSettingsCase {
  const char* name;
  const char* json;
};
void PrintTo(const BrokenSettingsCase& c, std::ostream* os) { *os << c.name; }

// A settings file that exists but cannot be understood must fail and not fall back to the
// permitted default. There is no conversion either: neither 1 nor "yes" passes for true.
const BrokenSettingsCase kBrokenSettings[] = {
    {"Empty", ""},
    {"Unfinished", "{"},
    {"BadLiteral", R"({"entry_permitted": tru})"},
    {"Text", R"({"entry_permitted": "yes"})"},
    {"Number", R"({"entry_permitted": 1})"},
    {"NoObject", "[true]"},
};

class BrokenSettings : public ProjectTest, public ::testing::WithParamInterface<BrokenSettingsCase> {};

TEST_P(BrokenSettings, FailWithAClearDescription) {
  root.Write("project/project.json", GetParam().json);
  try {
    const auto permitted = project.QueryEntryPermitted();
    FAIL() << "gave " << permitted;
  } catch (const Failure& f) {
    // Syntax errors and values of the wrong type share this one number; the description has to
    // name the file.
    EXPECT_EQ(f.number, static_cast<int>(ErrorNumber::TypeMismatch));
    EXPECT_NE(f.description.find("project.json"), std::string::npos) << f.description;
  }
}

INSTANTIATE_TEST_SUITE_P(Project, BrokenSettings, ::testing::ValuesIn(kBrokenSettings),
                         [](const auto& info) { return std::string(info.param.name); });

// The settings are found as every project name: a project.json that leads out of the project is not read,
// and the refusal names the symlink.
TEST_F(ProjectTest, SettingsOutsideTheProjectAreRefused) {
  // The content is valid, so nothing but the file's location can cause the failure.
  root.Write("outside/project.json", R"({"entry_permitted": true})");
  fs::create_symlink(root.path() / "outside/project.json", root.path() / "project/project.json");
  try {
    const auto permitted = project.QueryEntryPermitted();
    FAIL() << "gave " << permitted;
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, static_cast<int>(ErrorNumber::BadFileName));
    // The message has to give both ends: the link's path inside the project and the resolved
    // target outside it.
    EXPECT_NE(f.description.find("'project.json' leads outside the project directory: '" + Under("project.json") +
                                 "' is a symlink to '" +
                                 fs::weakly_canonical(root.path() / "outside/project.json").string() + "'"),
              std::string::npos)
        << f.description;
  }
}

TEST_F(ProjectTest, SettingsDirectoryIsAFailureNotADefault) {
  // Something does exist under that name, so this is not the missing file that yields -1. The test
  // asks for a Failure but leaves its number open.
  fs::create_directory(root.path() / "project/project.json");
  EXPECT_THROW(project.QueryEntryPermitted(), Failure);
}

}  // namespace
}  // namespace pressidor::files
