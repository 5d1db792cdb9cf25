// The write acknowledgements without a broker: early and late acknowledgements, the service's own messages,
// message ids that start again on each connection, and writes in doubt that turn out to have arrived.

#include "platform/mqtt/write_acks.h"

#include <gtest/gtest.h>

namespace pressidor::mqtt {
namespace {

using Outcome = WriteAcks::Outcome;
using namespace std::chrono_literals;

// Each test starts with its own empty acks and a fixed t0. Times handed to acks are t0 or offsets
// from it, so ageing is tested without sleeping.
class WriteAcksTest : public ::testing::Test {
 protected:
  WriteAcks acks;
  WriteAcks::Clock::time_point t0 = WriteAcks::Clock::now();
};

TEST_F(WriteAcksTest, AcknowledgementsBeforeAndAfterTheWriterWaits) {
  struct Case {
    const char* name;
    bool early;
    int reason;
    Outcome outcome;
  };
  // 0x10 is not zero and still counts as taken, so the outcome is no plain test for zero; 0x87 is
  // a refusal. The rows run both orders, since a reply may overtake the writer's own call to Sent.
  for (const Case& c :
       {Case{"Late", false, 0, Outcome::Taken}, Case{"Early", true, 0, Outcome::Taken},
        Case{"NoSubscribers", false, 0x10, Outcome::Taken}, Case{"Refused", false, 0x87, Outcome::Refused},
        Case{"EarlyRefused", true, 0x87, Outcome::Refused}}) {
    SCOPED_TRACE(c.name);
    WriteAcks a;
    if (c.early) {
      // Nothing has been sent under id 7 yet, so no arrival is reported. The reply is kept, and
      // Sent(7) below picks it up and returns a ticket that is settled at once.
      EXPECT_FALSE(a.Acknowledged(7, c.reason, 41));
    }
    const auto ticket = a.Sent(7, "x", "{}");
    if (!c.early) {
      EXPECT_EQ(a.Find(ticket).outcome, Outcome::Pending);
      EXPECT_FALSE(a.Acknowledged(7, c.reason, 41));
    }
    EXPECT_EQ(a.Find(ticket).outcome, c.outcome);
    // as_of is the 41 given to Acknowledged, and it must survive the early order too, where the
    // ticket did not exist yet.
    EXPECT_EQ(a.Find(ticket).as_of, 41u);
    if (c.outcome == Outcome::Refused) {
      EXPECT_EQ(a.Find(ticket).reason, c.reason);
    }
    // Forgetting a settled write leaves no doubt behind, whether it was taken or refused. Only a
    // write without an answer becomes one.
    a.Forget(ticket, t0);
    EXPECT_TRUE(a.InDoubt().empty());
  }
}

TEST_F(WriteAcksTest, TheServicesOwnMessagesAreNoWrites) {
  bool own = false;
  acks.Own(3);
  EXPECT_FALSE(acks.Acknowledged(3, 0, 1, &own));
  EXPECT_TRUE(own);
  // An own message acknowledged before Own heard of it must not be taken for a later write with that id.
  acks.Acknowledged(4, 0, 1, &own);
  EXPECT_FALSE(own);
  // Own uses up the early acknowledgement of id 4. If it stayed, the Sent below would find it and
  // be Taken without any reply of its own.
  acks.Own(4);
  const auto ticket = acks.Sent(4, "x", "{}");
  EXPECT_EQ(acks.Find(ticket).outcome, Outcome::Pending);
}

TEST_F(WriteAcksTest, MessageIdsOfANewConnectionAreOtherWrites) {
  const auto old_write = acks.Sent(1, "x", "old");
  // Losing the connection settles the pending write as Lost and frees its id. The next Sent with
  // id 1 gets a new ticket, and the reply for id 1 settles that one alone.
  acks.ConnectionLost();
  EXPECT_EQ(acks.Find(old_write).outcome, Outcome::Lost);
  const auto new_write = acks.Sent(1, "x", "new");
  EXPECT_NE(old_write, new_write);
  acks.Acknowledged(1, 0, 1);
  EXPECT_EQ(acks.Find(new_write).outcome, Outcome::Taken);
  EXPECT_EQ(acks.Find(old_write).outcome, Outcome::Lost);
}

TEST_F(WriteAcksTest, ALateAcknowledgementOfATimedOutWriteIsAnArrival) {
  const auto ticket = acks.Sent(5, "setpoints", "p1");
  // The write is still pending, so Forget moves it into doubt with t0 as its time of failure,
  // which comes back as failed_at. Id 5 stays linked to it for a late reply.
  acks.Forget(ticket, t0);  // timed out
  EXPECT_EQ(acks.InDoubt(), std::vector<std::string>{"setpoints"});
  const auto arrival = acks.Acknowledged(5, 0, 1);
  ASSERT_TRUE(arrival);
  EXPECT_EQ(arrival->name, "setpoints");
  EXPECT_TRUE(arrival->acknowledged);
  EXPECT_EQ(arrival->failed_at, t0);
  EXPECT_FALSE(acks.IsInDoubt("setpoints"));
}

TEST_F(WriteAcksTest, ALateRefusalOnlyConfirmsTheFailure) {
  const auto ticket = acks.Sent(5, "setpoints", "p1");
  acks.Forget(ticket, t0);
  // A refusal returns no arrival, but it does answer the question, so the doubt ends.
  EXPECT_FALSE(acks.Acknowledged(5, 0x87, 1));
  EXPECT_FALSE(acks.IsInDoubt("setpoints"));
}

TEST_F(WriteAcksTest, AWriteLostWithItsConnectionArrivesWhenItsPayloadComesBack) {
  const auto ticket = acks.Sent(5, "setpoints", "p1");
  acks.ConnectionLost();
  acks.Forget(ticket, t0);
  // After ConnectionLost, id 5 no longer leads to the old write, so this reply neither reports an
  // arrival nor ends the doubt. Only Heard with the same name and the same payload does.
  EXPECT_FALSE(acks.Acknowledged(5, 0, 1));  // an id of the next connection
  EXPECT_TRUE(acks.IsInDoubt("setpoints"));
  EXPECT_FALSE(acks.Heard("setpoints", "someone else's"));
  EXPECT_FALSE(acks.Heard("other", "p1"));
  const auto arrival = acks.Heard("setpoints", "p1");
  ASSERT_TRUE(arrival);
  EXPECT_FALSE(arrival->acknowledged);
  EXPECT_FALSE(acks.IsInDoubt("setpoints"));
}

TEST_F(WriteAcksTest, AnArrivalMakesOlderDoubtsOfTheNameMoot) {
  acks.Unconfirmed("setpoints", "p1", t0);
  acks.Unconfirmed("setpoints", "p2", t0 + 1s);
  acks.Unconfirmed("setpoints", "p3", t0 + 2s);
  // Hearing p2 removes p2 and the older p1 but keeps p3, which was written later and may still
  // arrive.
  ASSERT_TRUE(acks.Heard("setpoints", "p2"));
  EXPECT_FALSE(acks.Heard("setpoints", "p1"));
  EXPECT_TRUE(acks.Heard("setpoints", "p3"));
}

TEST_F(WriteAcksTest, DoubtsEndWithALaterWriteWithAgeAndBeyondTheBound) {
  acks.Unconfirmed("a", "p", t0);
  acks.Unconfirmed("b", "p", t0 + 10min);
  // Superseded ends the doubt about a by name, whatever its age; b is left for Expire.
  acks.Superseded("a");
  EXPECT_EQ(acks.InDoubt(), std::vector<std::string>{"b"});
  acks.Expire(t0 + 11min);
  EXPECT_TRUE(acks.InDoubt().empty());

  // All entries carry the same t0, so which one is dropped follows from the order of entry and not
  // from the time. Five more than the bound go in, and the size stays at the bound.
  for (std::size_t i = 0; i < WriteAcks::kMaxInDoubt + 5; ++i) acks.Unconfirmed("n" + std::to_string(i), "p", t0);
  EXPECT_EQ(acks.InDoubt().size(), WriteAcks::kMaxInDoubt);
  EXPECT_FALSE(acks.IsInDoubt("n0"));  // the oldest went first
  EXPECT_TRUE(acks.IsInDoubt("n" + std::to_string(WriteAcks::kMaxInDoubt + 4)));
}

}  // namespace
}  // namespace pressidor::mqtt
