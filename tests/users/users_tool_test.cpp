// pressidor-users: the commands on a real users file, and the real program on a terminal, which never shows
// the secret typed and never takes one from anywhere else.

#include "apps/users/users_tool.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <sstream>

#include "platform/files/users_file.h"
#include "tests/files/temp_dir.h"

namespace pressidor::users {
namespace {

// Stands in for the terminal: hands out the scripted lines front to back, one for each question.
struct Answers : SecretPrompt {
  std::deque<std::string> lines;
  std::vector<std::string> prompts;
  std::optional<std::string> Ask(const std::string& prompt) override {
    prompts.push_back(prompt);
    // An exhausted script answers with nullopt, the same as having no terminal; the NoTerminal row
    // below relies on this by scripting nothing.
    if (lines.empty()) return std::nullopt;
    std::string line = lines.front();
    lines.pop_front();
    return line;
  }
};

struct Outcome {
  int status;
  std::string out, err;
};

// gtest builds a new fixture for each test, so no users file carries over from one test to the
// next.
struct UsersToolTest : ::testing::Test {
  pressidor::testing::TempDir dir;
  // Must stay declared after dir, which its initializer uses. The tool is only given the
  // directory, so this name has to match the file it picks there itself.
  std::string users = dir / "users.json";

  Outcome Run(std::vector<std::string> args, std::deque<std::string> answers = {}) {
    // The project directory goes in front of the command, as on the real command line; the
    // program's own name is not part of args.
    args.insert(args.begin(), dir.path().string());
    Answers prompt;
    prompt.lines = std::move(answers);
    std::ostringstream out, err;
    const int status = RunUsersTool(args, prompt, out, err);
    return {status, out.str(), err.str()};
  }
};

TEST_F(UsersToolTest, AddsListsChangesAndRemoves) {
  // Two answers, because the tool asks for the secret and then for its repetition.
  ASSERT_EQ(Run({"add", "operator", "--level", "2"}, {"2222", "2222"}).status, kExitOk);
  ASSERT_EQ(Run({"add", "technician", "--level=5"}, {"5555", "5555"}).status, kExitOk);
  Outcome list = Run({"list"});
  EXPECT_EQ(list.out, "operator\t2\ntechnician\t5\n");
  // Kept open across the passwd below: the later checks hold only if CheckSecret sees what the
  // tool has written to the file since.
  files::UsersFile file(users);
  EXPECT_TRUE(file.CheckSecret("operator", "2222"));

  ASSERT_EQ(Run({"passwd", "operator"}, {"9876", "9876"}).status, kExitOk);
  EXPECT_TRUE(file.CheckSecret("operator", "9876"));
  EXPECT_FALSE(file.CheckSecret("operator", "2222"));

  ASSERT_EQ(Run({"remove", "operator"}).status, kExitOk);
  EXPECT_EQ(Run({"list"}).out, "technician\t5\n");
  // Removing the last user is allowed and succeeds, but has to warn on the error stream.
  const Outcome last = Run({"remove", "technician"});
  EXPECT_EQ(last.status, kExitOk);
  EXPECT_NE(last.err.find("nobody can log in"), std::string::npos);
}

TEST_F(UsersToolTest, RefusalsChangeNothing) {
  ASSERT_EQ(Run({"add", "operator", "--level", "2"}, {"2222", "2222"}).status, kExitOk);
  // The state each refused command must leave behind. The rows share this one file, so a row that
  // wrote to it would also upset the rows after it.
  const auto before = files::LoadUsers(users);
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::deque<std::string> answers;
    int status;
    const char* says;
  } rows[] = {
      {"Mismatch", {"passwd", "operator"}, {"1234", "1235"}, kExitFailed, "differ"},
      {"TooShort", {"passwd", "operator"}, {"123", "123"}, kExitFailed, "4 to 128"},
      {"NoTerminal", {"passwd", "operator"}, {}, kExitFailed, "no terminal"},
      {"Twice", {"add", "Operator", "--level", "1"}, {"1234", "1234"}, kExitFailed, "already"},
      {"BadName", {"add", " x", "--level", "1"}, {"1234", "1234"}, kExitFailed, "blank"},
      // "technician" as a list shows it after the override, but another name in the file and the trail.
      {"DirectionOverrideInName",
       {"add", "x\u202Enaicinhcet", "--level", "5"},
       {"1234", "1234"},
       kExitFailed,
       "writing direction"},
      {"C1ControlInName", {"add", "a\u0085b", "--level", "1"}, {"1234", "1234"}, kExitFailed, "control character"},
      {"NoLevel", {"add", "new"}, {}, kExitUsage, "needs --level"},
      {"LevelTooHigh", {"add", "new", "--level", "6"}, {}, kExitUsage, "from 0 to 5"},
      {"SecretOnTheCommandLine", {"add", "new", "--level", "1", "--pin", "1234"}, {}, kExitUsage, "only --level"},
      {"UnknownUser", {"passwd", "nobody"}, {"1234", "1234"}, kExitFailed, "no user 'nobody'"},
      {"UnknownCommand", {"rename", "operator"}, {}, kExitUsage, "unknown command"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome o = Run(row.args, row.answers);
    EXPECT_EQ(o.status, row.status);
    EXPECT_NE(o.err.find(row.says), std::string::npos) << o.err;
    // A refusal must not repeat the typed secret on either stream, not even when the secret itself
    // is the reason.
    for (const std::string& a : row.answers) EXPECT_EQ((o.out + o.err).find(a), std::string::npos);
    const auto after = files::LoadUsers(users);
    // Stops here on a wrong count, since after[0] below needs an entry.
    ASSERT_EQ(after.size(), before.size());
    // A passwd that went through would keep the count at one and show only in the hash.
    EXPECT_EQ(after[0].secret_hash, before[0].secret_hash);
  }
}

// The users file takes no two names that differ in letter case alone, umlauts included; the tool must not
// write one that it and the panel would then refuse.
TEST_F(UsersToolTest, AddRefusesANameThatDiffersOnlyInTheCaseOfAnUmlaut) {
  // The umlaut lies outside ASCII, so comparing with only A to Z folded would take the two
  // spellings for different names.
  ASSERT_EQ(Run({"add", "jürgen", "--level", "2"}, {"2222", "2222"}).status, kExitOk);
  const Outcome o = Run({"add", "JÜRGEN", "--level", "3"}, {"3333", "3333"});
  EXPECT_EQ(o.status, kExitFailed);
  EXPECT_NE(o.err.find("there is a user 'jürgen' already"), std::string::npos) << o.err;
  ASSERT_EQ(files::LoadUsers(users).size(), 1u);
}

TEST_F(UsersToolTest, HelpNamesNoSecretOption) {
  const Outcome o = Run({"--help"});
  EXPECT_EQ(o.status, kExitOk);
  EXPECT_NE(o.out.find("never taken from the command line"), std::string::npos);
  EXPECT_EQ(o.out.find("--pin"), std::string::npos);
  EXPECT_EQ(o.out.find("--password"), std::string::npos);
}

// Everything the terminal shows while the program runs on it.
std::string RunOnTerminal(const std::vector<std::string>& args, const std::vector<std::string>& typed, int* status) {
  // The child gets the pty as its controlling terminal and standard streams; this end reads what
  // it shows and types into it.
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (child == 0) {
    std::vector<char*> argv{const_cast<char*>(PRESSIDOR_USERS_EXE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(PRESSIDOR_USERS_EXE, argv.data());
    ::_exit(127);
  }
  std::string shown;
  std::size_t next = 0;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    // Waits up to 20 seconds for each piece of output, not for the whole run, so a silent program
    // cannot hang the test.
    if (::poll(&p, 1, 20000) <= 0) break;
    char buf[512];
    const ssize_t n = ::read(master, buf, sizeof buf);
    // Also the normal end: on Linux the read fails once the child has closed its side.
    if (n <= 0) break;
    shown.append(buf, static_cast<std::size_t>(n));
    // Types the next line once the program has asked for it.
    const std::size_t asked = std::count(shown.begin(), shown.end(), ':');
    // Each colon shown so far counts as one question. After the first prompt asked is 1 and next
    // 0, so one line goes out; the second waits for the second colon. Typing earlier could be
    // echoed while the terminal still has echo on.
    while (next < typed.size() && asked > next) {
      const std::string line = typed[next++] + "\n";
      (void)!::write(master, line.data(), line.size());
    }
  }
  ::close(master);
  ::waitpid(child, status, 0);
  return shown;
}

TEST_F(UsersToolTest, TheProgramAsksOnTheTerminalWithoutEcho) {
  int status = 0;
  const std::string shown =
      RunOnTerminal({dir.path().string(), "add", "technician", "--level", "5"}, {"5555", "5555"}, &status);
  // The exit code below means something only if the program ended by itself and not by a signal.
  ASSERT_TRUE(WIFEXITED(status)) << shown;
  EXPECT_EQ(WEXITSTATUS(status), 0) << shown;
  EXPECT_NE(shown.find("New PIN or password for technician:"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("5555"), std::string::npos) << "the secret was echoed: " << shown;
  EXPECT_TRUE(files::UsersFile(users).CheckSecret("technician", "5555"));
}

TEST_F(UsersToolTest, TheProgramReadsNoSecretFromAPipe) {
  // No terminal at all: the program must refuse rather than read the secret from its input.
  const std::string command = "printf '5555\\n5555\\n' | setsid -w " + std::string(PRESSIDOR_USERS_EXE) + " " +
                              dir.path().string() + " add technician --level 5 >/dev/null 2>&1";
  // setsid starts the tool in a session without a controlling terminal, and -w passes its exit
  // status on. The pipe offers two matching lines, enough for the add to succeed if they were
  // read.
  const int status = std::system(command.c_str());
  EXPECT_NE(WEXITSTATUS(status), 0);
  // The refusal must come before anything is written, so not even an empty file may appear.
  EXPECT_FALSE(std::filesystem::exists(users));
}

}  // namespace
}  // namespace pressidor::users
