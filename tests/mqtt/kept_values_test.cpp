// The kept values and their subscriptions' progress, without a broker: the order of chunks and markers, what a
// read is answered, and what a new connection forgets.

#include "platform/mqtt/kept_values.h"

#include <gtest/gtest.h>

#include <string>

namespace pressidor::mqtt {
namespace {

using State = KeptValues::State;

// Sends the text through Decode with its length, as the payload of a message would be, so the
// tests hand Take what Decode makes of it. An empty string is a deletion, not a value.
KeptValues::Message Msg(const std::string& payload) { return KeptValues::Decode(payload.data(), payload.size()); }

TEST(KeptValuesDecode, EveryKindOfMessage) {
  struct Case {
    const char* name;
    std::string payload;
    bool deleted, unreadable;
    Value value;
  };
  const std::vector<Case> cases{
      {"Number", R"({"v":5,"ts":1})", false, false, Value::Integer(5)},
      {"Empty", R"({"ts":1})", false, false, Value()},
      {"Deleted", "", true, false, Value()},
      {"NotJson", "garbage", false, true, Value()},
      {"Nested", R"({"v":{"a":1}})", false, true, Value()},
      {"TooLarge", R"({"v":")" + std::string(1 << 20, 'x') + R"("})", false, true, Value()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto m = Msg(c.payload);
    EXPECT_EQ(m.deleted, c.deleted);
    EXPECT_EQ(m.unreadable, c.unreadable);
    // An unreadable message has to give a reason; its value is left out of the comparison, so
    // nothing may be relied on there.
    if (c.unreadable)
      EXPECT_FALSE(m.why.empty());
    else
      EXPECT_EQ(m.value, c.value);
  }
  // The 1,048,576 letters and the eight bytes of JSON around them make 1,048,584 bytes of
  // well-formed JSON, so the reason has to name the size and not the syntax.
  EXPECT_NE(Msg(R"({"v":")" + std::string(1 << 20, 'x') + R"("})").why.find("too large"), std::string::npos);
}

// GoogleTest builds a new fixture for each test, so every one starts with no wanted names and can
// number its markers from 1.
class KeptValuesTest : public ::testing::Test {
 protected:
  KeptValues kept;
};

TEST_F(KeptValuesTest, ARetainedValueAnswersAsSoonAsItComes) {
  // True means the name is new and still has to be subscribed; the second call finds it wanted
  // already and returns false.
  EXPECT_TRUE(kept.Want("a"));
  EXPECT_FALSE(kept.Want("a"));
  EXPECT_EQ(kept.Find("a").state, State::Waiting);
  // At most ten names, tied to marker 1. Taking them only hands them over for subscribing: "a"
  // goes on waiting until a message or its marker comes.
  EXPECT_EQ(kept.TakeChunk(10, 1), std::vector<std::string>{"a"});
  EXPECT_TRUE(kept.Take("a", Msg(R"({"v":7})")));
  EXPECT_EQ(kept.Find("a").state, State::Kept);  // before its marker
  EXPECT_EQ(kept.Find("a").value, Value::Integer(7));
}

TEST_F(KeptValuesTest, ANameWithoutValueIsMissingOnceItsMarkerIsBack) {
  kept.Want("a");
  kept.TakeChunk(10, 1);
  EXPECT_EQ(kept.Find("a").state, State::Waiting);
  kept.MarkerReturned(1);
  EXPECT_EQ(kept.Find("a").state, State::Missing);
  // Missing is not final: a value arriving after the marker still replaces it, and each later
  // message replaces the state again.
  kept.Take("a", Msg(R"({"v":1})"));
  EXPECT_EQ(kept.Find("a").state, State::Kept);
  kept.Take("a", Msg(""));  // deleted on the broker
  EXPECT_EQ(kept.Find("a").state, State::Missing);
  kept.Take("a", Msg("garbage"));
  EXPECT_EQ(kept.Find("a").state, State::Unreadable);
  EXPECT_FALSE(kept.Find("a").why.empty());
}

TEST_F(KeptValuesTest, AMarkerAnswersItsChunkAndTheOnesBeforeButNotLaterOnes) {
  for (const char* n : {"a", "b", "c"}) kept.Want(n);
  EXPECT_EQ(kept.TakeChunk(2, 1), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(kept.TakeChunk(2, 2), std::vector<std::string>{"c"});
  EXPECT_FALSE(kept.HasUnsent());
  // Marker 1 went with "a" and "b", so it says nothing about "c", which left in the second chunk
  // and must go on waiting.
  kept.MarkerReturned(1);
  EXPECT_EQ(kept.Find("b").state, State::Missing);
  EXPECT_EQ(kept.Find("c").state, State::Waiting);
  kept.MarkerReturned(2);
  EXPECT_EQ(kept.Find("c").state, State::Missing);
}

TEST_F(KeptValuesTest, OnlyWantedNamesAreKept) {
  EXPECT_FALSE(kept.Take("other machine", Msg(R"({"v":1})")));
  EXPECT_EQ(kept.Size(), 0u);
  EXPECT_EQ(kept.Find("other machine").state, State::Waiting);
  // The change count is current, so no newer message stands in the way; the value is dropped only
  // because nobody wanted the name.
  kept.KeepWritten("written only", Value::Integer(1), kept.Changes());
  EXPECT_EQ(kept.Size(), 0u);
}

TEST_F(KeptValuesTest, ARefusalHoldsUntilTheNextConnection) {
  kept.Want("a");
  kept.TakeChunk(10, 1);
  kept.Refuse("a", 0x87);
  // The marker comes back for a refused name too, and must not turn the refusal into Missing,
  // which would lose the reason code.
  kept.MarkerReturned(1);
  EXPECT_EQ(kept.Find("a").state, State::Refused);
  EXPECT_EQ(kept.Find("a").reason, 0x87);
  kept.Restart();
  EXPECT_EQ(kept.Find("a").state, State::Waiting);
  EXPECT_EQ(kept.TakeChunk(10, 1), std::vector<std::string>{"a"});
}

TEST_F(KeptValuesTest, ANewConnectionForgetsValuesAndSubscribesTheSameNamesAgainInChunks) {
  for (const char* n : {"a", "b", "c"}) kept.Want(n);
  kept.TakeChunk(10, 1);
  kept.Take("a", Msg(R"({"v":1})"));
  kept.MarkerReturned(1);
  ASSERT_TRUE(kept.Refilled());

  kept.Restart();
  EXPECT_FALSE(kept.Refilled());
  EXPECT_EQ(kept.Find("a").state, State::Waiting);  // a value deleted meanwhile must not linger
  EXPECT_EQ(kept.Answered(), 0u);
  // Queued behind the three names being subscribed again, so chunks of two give "a", "b" and then
  // "c", "d". The refill now lasts until marker 2, as marker 1 leaves the second chunk open.
  kept.Want("d");  // read first during the refill
  EXPECT_EQ(kept.TakeChunk(2, 1), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(kept.TakeChunk(2, 2), (std::vector<std::string>{"c", "d"}));
  kept.MarkerReturned(1);
  EXPECT_FALSE(kept.Refilled());
  kept.MarkerReturned(2);
  EXPECT_TRUE(kept.Refilled());
  // Size counts wanted names, not values: none has arrived since the restart.
  EXPECT_EQ(kept.Size(), 4u);
}

TEST_F(KeptValuesTest, NothingToRefillIsRefilledWithTheFirstMarker) {
  kept.Restart();
  // The empty chunk still uses up marker 1; without its return a connection with no names would
  // never count as refilled.
  EXPECT_TRUE(kept.TakeChunk(10, 1).empty());
  EXPECT_FALSE(kept.Refilled());
  kept.MarkerReturned(1);
  EXPECT_TRUE(kept.Refilled());
}

TEST_F(KeptValuesTest, ANameWantedOnceIsGoneAfterTheConnectionUnlessReadMeanwhile) {
  kept.WantOnce("checked");
  kept.WantOnce("then read");
  EXPECT_EQ(kept.TakeChunk(10, 1), (std::vector<std::string>{"checked", "then read"}));
  // Returns false, yet changes the name from wanted once to wanted for good, which is why it
  // outlives the restart and the DoneOnce below.
  EXPECT_FALSE(kept.Want("then read"));  // already subscribed
  kept.Restart();
  EXPECT_FALSE(kept.Wanted("checked"));
  EXPECT_EQ(kept.TakeChunk(10, 1), std::vector<std::string>{"then read"});
  // Or once its check is done, on the same connection; a name read meanwhile stays.
  kept.WantOnce("checked again");
  kept.DoneOnce("checked again");
  kept.DoneOnce("then read");
  EXPECT_FALSE(kept.Wanted("checked again"));
  EXPECT_TRUE(kept.Wanted("then read"));
  EXPECT_EQ(kept.Size(), 1u);
}

TEST_F(KeptValuesTest, AnAcknowledgedWriteIsKeptUnlessANewerMessageCameFirst) {
  kept.Want("a");
  kept.TakeChunk(10, 1);
  kept.MarkerReturned(1);
  // The count is taken at the acknowledgement and handed back with the value, so KeepWritten can
  // tell whether a message came in between. Here none did, and 1 is kept.
  const auto acknowledged = kept.Changes();
  kept.KeepWritten("a", Value::Integer(1), acknowledged);
  EXPECT_EQ(kept.Find("a").value, Value::Integer(1));

  const auto acknowledged_again = kept.Changes();
  kept.Take("a", Msg(R"({"v":2})"));  // another panel's write, after our acknowledgement
  // The message with 2 came after the count was taken, so the written 3 is the older value and is
  // dropped.
  kept.KeepWritten("a", Value::Integer(3), acknowledged_again);
  EXPECT_EQ(kept.Find("a").value, Value::Integer(2));
}

}  // namespace
}  // namespace pressidor::mqtt
