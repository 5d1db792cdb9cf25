// The id a service goes by without a client_id: kept across restarts, unique among services running at once,
// in this process and beside another one.

#include "platform/mqtt/client_identity.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace pressidor::mqtt {
namespace {

// Ids are claimed per program and computer, and the other tests of this program claim theirs at the same
// time: a test goes by a program name of its own while this stands. Its process id is spelt in letters, so
// that a digit in an id can only be its slot.
class OwnProgramName {
 public:
  OwnProgramName() : saved_(program_invocation_short_name) {
    name_ = std::string("pressidor-idtest-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-";
    for (char digit : std::to_string(getpid())) name_ += static_cast<char>('a' + (digit - '0'));
    program_invocation_short_name = name_.data();
  }
  ~OwnProgramName() { program_invocation_short_name = saved_; }
  OwnProgramName(const OwnProgramName&) = delete;
  OwnProgramName& operator=(const OwnProgramName&) = delete;

 private:
  char* saved_;
  std::string name_;
};

TEST(ClientIdentity, AGivenIdIsTakenAsItIs) { EXPECT_EQ(ClientIdentity("panel-hall2-left").Id(), "panel-hall2-left"); }

TEST(ClientIdentity, TwoAtOnceDifferAndAnIdIsFreeAgainOnceItsHolderIsGone) {
  const OwnProgramName own;
  auto first = std::make_unique<ClientIdentity>("");
  const std::string id = first->Id();
  ClientIdentity second("");
  EXPECT_NE(second.Id(), id);
  first.reset();
  EXPECT_EQ(ClientIdentity("").Id(), id);
  EXPECT_EQ(id.find(std::to_string(getpid())), std::string::npos) << id;
}

// A process killed while it holds an id leaves it free for the next one.
TEST(ClientIdentity, AKilledProcessLeavesItsIdToTheNext) {
  const OwnProgramName own;
  ClientIdentity mine("");
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ClientIdentity theirs("");
    const std::string& id = theirs.Id();
    if (write(pipe_fds[1], id.data(), id.size()) < 0) _exit(1);
    close(pipe_fds[1]);
    pause();
    _exit(0);
  }
  close(pipe_fds[1]);
  char buffer[256] = {};
  const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer - 1);
  close(pipe_fds[0]);
  ASSERT_GT(n, 0);
  const std::string theirs(buffer, static_cast<std::size_t>(n));
  EXPECT_NE(theirs, mine.Id());
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(ClientIdentity("").Id(), theirs);
}

}  // namespace
}  // namespace pressidor::mqtt
