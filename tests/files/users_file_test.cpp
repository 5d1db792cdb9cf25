// The users file on disk: Argon2id hashes only, the owner's alone to read, and every malformed file refused
// without quoting what it holds.

#include "platform/files/users_file.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <filesystem>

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
    {"C1ControlInName", R"({"users": [{"name": "a\u0085b", "level": 1}]})", "control character"},
    // "technician" shown backwards after the override: a name that reads as another in a list or the trail.
    {"DirectionOverrideInName", R"({"users": [{"name": "x\u202Enaicinhcet", "level": 1}]})", "writing direction"},
    {"DirectionIsolateInName", R"({"users": [{"name": "a\u2067b", "level": 1}]})", "writing direction"},
    {"RightToLeftMarkInName", R"({"users": [{"name": "a\u200Fb", "level": 1}]})", "writing direction"},
    // A cost that would freeze a login for hours or take 4 GiB of memory.
    {"AbsurdPasses",
     R"({"users": [{"name": "a", "level": 5, "secret": "$argon2id$v=19$m=65536,t=1000000000,p=1$c2FsdA$SECRETPART"}]})",
     "costs more than a login may take"},
    {"AbsurdMemory",
     R"({"users": [{"name": "a", "level": 5, "secret": "$argon2id$v=19$m=4194304,t=2,p=1$c2FsdA$SECRETPART"}]})",
     "costs more than a login may take"},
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

// Only a regular file of bounded size is read: a FIFO would hang the start or the first login for good, and a
// file of hundreds of megabytes would be read whole at every login.
TEST_F(UsersFileTest, OnlyARegularFileOfBoundedSizeIsRead) {
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  try {
    LoadUsers(path);  // returns at once: nothing waits for a writer of the FIFO
    ADD_FAILURE() << "a FIFO was taken";
  } catch (const Failure& f) {
    EXPECT_NE(f.description.find("no regular file"), std::string::npos) << f.description;
  }
  std::filesystem::remove(path);
  dir.Write("users.json", R"({"users": []})");
  std::filesystem::resize_file(path, 300ull << 20);  // sparse: 300 MB that take no room on the disk
  try {
    LoadUsers(path);
    ADD_FAILURE() << "300 MB were taken";
  } catch (const Failure& f) {
    EXPECT_NE(f.description.find("larger than 1024 KiB"), std::string::npos) << f.description;
  }
}

// A hash cheaper than the tool's is taken, so that a login still works, but is known to be cheap: the panel warns.
TEST_F(UsersFileTest, ACheapHashIsTakenAndKnownAsCheap) {
  char cheap[crypto_pwhash_STRBYTES];
  ASSERT_EQ(crypto_pwhash_str(cheap, "2222", 4, 1, crypto_pwhash_MEMLIMIT_INTERACTIVE), 0);
  SaveUsers(path, {{"operator", 2, cheap}, {"technician", 5, HashSecret("5555")}});
  const auto users = LoadUsers(path);
  EXPECT_TRUE(CheaperThanTheTool(users[0].secret_hash));
  EXPECT_FALSE(CheaperThanTheTool(users[1].secret_hash));
  EXPECT_TRUE(UsersFile(path).CheckSecret("operator", "2222"));
}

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
