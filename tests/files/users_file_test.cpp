// The users file on disk: Argon2id hashes only, the owner's alone to read, and every malformed file refused
// without quoting what it holds.

#include "platform/files/users_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/failure.h"
#include "tests/files/temp_dir.h"
#include "tests/support/file_bytes.h"

namespace pressidor::files {
namespace {
using testing_support::FileBytes;

// Runs the users file functions against real files, each test in a fresh temporary directory.
// Users are written with SaveUsers and read back through LoadUsers or a UsersFile, so what is
// checked has been through the disk. A table of malformed JSON texts then goes through one
// parameterized test that looks at both the error number and the wording. The path is built from
// dir, so dir has to stay declared before it.
struct UsersFileTest : ::testing::Test {
  pressidor::testing::TempDir dir;
  std::string path = dir / "users.json";
};

TEST_F(UsersFileTest, StoresOnlyHashesReadableByItsOwner) {
  SaveUsers(path, {{"operator", 2, HashSecret("2222")}, {"technician", 5, HashSecret("5555")}});
  const std::string text = FileBytes(path);
  EXPECT_EQ(text.find("2222"), std::string::npos);
  EXPECT_EQ(text.find("5555"), std::string::npos);
  EXPECT_NE(text.find("$argon2id$"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask strips the file type bits that stat also returns, leaving the permissions: read and
  // write for the owner, nothing for group and others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  UsersFile users(path);
  const auto list = users.Users();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "operator");
  EXPECT_EQ(list[0].level, 2);
  EXPECT_EQ(list[1].name, "technician");
  EXPECT_EQ(list[1].level, 5);
  EXPECT_TRUE(users.CheckSecret("technician", "5555"));
  EXPECT_FALSE(users.CheckSecret("technician", "2222"));
  // The right secret with one more digit, so a comparison that stops at the stored length would be
  // caught.
  EXPECT_FALSE(users.CheckSecret("technician", "55555"));
  EXPECT_FALSE(users.CheckSecret("Technician", "5555"));  // names are exact
  EXPECT_FALSE(users.CheckSecret("nobody", "5555"));
}

TEST_F(UsersFileTest, TheSameSecretHashesDifferently) {
  const std::string a = HashSecret("1234"), b = HashSecret("1234");
  EXPECT_NE(a, b);  // salted
  EXPECT_TRUE(SecretMatches(a, "1234"));
  EXPECT_TRUE(SecretMatches(b, "1234"));
  EXPECT_FALSE(SecretMatches("1234", "1234"));  // a secret in the clear is never taken as a hash
}

TEST_F(UsersFileTest, AReplacementLeavesNoTemporaryFileBehind) {
  SaveUsers(path, {{"a", 1, HashSecret("1111")}});
  SaveUsers(path, {{"b", 2, HashSecret("2222")}});
  // Each regular file adds 1, so a temporary file left by either save would make the count 2.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
  EXPECT_EQ(LoadUsers(path).at(0).name, "b");
}

struct MalformedCase {
  const char* name;
  const char* json;
  // A fragment that the failure's description must contain.
  const char* says;
};
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

// A well-formed hash put in wherever a case says HASH, so that "Twice" gets past the hash check
// and fails on its names: Ann and ann collide here, although CheckSecret tells upper from lower
// case.
constexpr const char* kHash = "$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHRzYWx0$aGFzaGhhc2hoYXNoaGFzaGhhc2g";

const MalformedCase kMalformed[] = {
    {"NotJson", R"({"users": [ {"name": "a", "level": 1, "secret": "$argon2id$SECRETPART)", "not JSON"},
    {"NoUsers", R"({"people": []})", "\"users\" array"},
    {"UserNoObject", R"({"users": [5]})", "user 1 is no object"},
    {"NoName", R"({"users": [{"level": 1}]})", "no \"name\""},
    {"EmptyName", R"({"users": [{"name": "", "level": 1}]})", "the name is empty"},
    {"ControlInName", R"({"users": [{"name": "a\nb", "level": 1}]})", "control character"},
    {"LevelTooHigh", R"({"users": [{"name": "a", "level": 6, "secret": "x"}]})", "from 0 to 5"},
    {"LevelNoNumber", R"({"users": [{"name": "a", "level": "5", "secret": "x"}]})", "from 0 to 5"},
    {"SecretInClear", R"({"users": [{"name": "a", "level": 5, "secret": "SECRETPART"}]})", "no Argon2id hash"},
    {"OtherHash", R"({"users": [{"name": "a", "level": 5, "secret": "$argon2i$SECRETPART"}]})", "no Argon2id hash"},
    {"Twice",
     R"({"users": [{"name": "Ann", "level": 1, "secret": "HASH"}, {"name": "ann", "level": 2, "secret": "HASH"}]})",
     "given twice"},
};

class MalformedUsersTest : public UsersFileTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedUsersTest, IsRefusedWithoutQuotingASecret) {
  std::string json = GetParam().json;
  // Replaces every HASH, two of them in "Twice". The loop ends because kHash itself does not
  // contain that word in capitals.
  for (std::size_t at; (at = json.find("HASH")) != std::string::npos;) json.replace(at, 4, kHash);
  dir.Write("users.json", json);
  try {
    LoadUsers(path);
    FAIL() << "taken";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, static_cast<int>(ErrorNumber::TypeMismatch));
    EXPECT_NE(f.description.find(GetParam().says), std::string::npos) << f.description;
    EXPECT_EQ(f.description.find("SECRETPART"), std::string::npos) << f.description;
    // This piece occurs in kHash, so a message may speak of Argon2id but not quote a stored hash.
    EXPECT_EQ(f.description.find("argon2id$v"), std::string::npos) << f.description;
  }
  // Construction and check stand in one expression, so the test holds whichever of the two throws.
  EXPECT_THROW(UsersFile(path).CheckSecret("a", "x"), Failure);
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Users, MalformedUsersTest, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UsersFileTest, AMissingFileFails53) {
  try {
    LoadUsers(path);
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, static_cast<int>(ErrorNumber::FileNotFound));
  }
}

}  // namespace
}  // namespace pressidor::files
