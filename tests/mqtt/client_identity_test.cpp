// The id a service goes by without a client_id: kept across restarts, unique among services running at once,
// in this process and beside another one.

#include "platform/mqtt/client_identity.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace pressidor::mqtt {
namespace {

TEST(ClientIdentity, AGivenIdIsTakenAsItIs) { EXPECT_EQ(ClientIdentity("panel-hall2-left").Id(), "panel-hall2-left"); }

TEST(ClientIdentity, TwoAtOnceDifferAndAnIdIsFreeAgainOnceItsHolderIsGone) {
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
