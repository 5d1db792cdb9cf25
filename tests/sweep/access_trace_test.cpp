// The sweep's attribution on small procedures written for the purpose: that it tells who has to answer each
// access, and sees a failure that leaves its procedure, is what lets the sweep find unwrapped statements.

#include "tests/sweep/access_trace.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/recording/recording_platform.h"
#include "services/error_reporting.h"

namespace pressidor::sweep {
namespace {

struct TraceTest : ::testing::Test {
  RecordingPlatform rec;
  ErrorReporting errors{rec.reporters()};
  ScopeKeys keys;

  TraceTest() {
    for (const char* name : {"a", "b", "c"}) rec.variables().Set(name, Value::Integer(1));
  }
  HmiVariables& hmi() { return rec.variables(); }

  // A caller whose statements call the callee, as the page's procedures call the storage routines.
  void Caller(const std::function<void()>& callee) {
    Procedure p{"Caller", errors};
    p([&] { callee(); });
    p([&] { hmi().Read("c"); });
  }
};

TEST_F(TraceTest, EachAccessIsAnsweredWhereItsFailureWouldBeCaught) {
  AccessTrace trace(keys, rec.recorder());
  Caller([&] {
    Procedure p{"Callee", errors};
    hmi().Read("a");                     // between statements: nobody catches it in the callee
    p([&] { hmi().Read("b"); });         // the callee's own statement
    p.passOn([&] { hmi().Read("a"); });  // the caller's statement, by design
    Attempt([&] { hmi().Read("b"); });   // an expected answer
  });
  const std::vector<Access>& a = trace.accesses();
  ASSERT_EQ(5u, a.size());
  EXPECT_EQ(Handler::Kind::Unwrapped, a[0].handler.kind);
  EXPECT_EQ("Callee", a[0].handler.procedure);
  EXPECT_EQ(Handler::Kind::Report, a[1].handler.kind);
  EXPECT_EQ("Callee", a[1].handler.procedure);
  EXPECT_EQ(a[1].scope, a[1].handler.scope);
  EXPECT_EQ(Handler::Kind::Report, a[2].handler.kind);
  EXPECT_EQ("Caller", a[2].handler.procedure);
  EXPECT_TRUE(keys.Within(a[2].scope, a[2].handler.scope));
  EXPECT_EQ(Handler::Kind::Quiet, a[3].handler.kind);
  EXPECT_EQ(Handler::Kind::Report, a[4].handler.kind);
  EXPECT_EQ("Caller", a[4].handler.procedure);
}

TEST_F(TraceTest, AFailureThatLeavesItsProcedureIsSeenAndOnePassedOnIsNot) {
  const struct {
    const char* name;
    bool pass_on;
    bool escapes;
  } rows[] = {{"unwrapped", false, true}, {"passed on", true, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    rec.reporters().Clear();
    rec.recorder().Fail("read:a");
    AccessTrace trace(keys, rec.recorder());
    Caller([&] {
      Procedure p{"Callee", errors};
      if (row.pass_on)
        p.passOn([&] { hmi().Read("a"); });
      else
        hmi().Read("a");
      p([&] { hmi().Read("b"); });  // skipped by the failure
    });
    rec.recorder().HealAll();
    ASSERT_EQ(1u, rec.reporters().Reports().size());
    EXPECT_EQ("Caller", rec.reporters().Reports()[0].procedure);
    ASSERT_EQ(1u, trace.report_scopes().size());
    EXPECT_EQ(row.escapes ? 1u : 0u, trace.escaped().size());
    if (row.escapes) {
      EXPECT_EQ(Scope::Procedure, keys.info(trace.escaped()[0]).scope);
      EXPECT_EQ("Callee", keys.info(trace.escaped()[0]).procedure);
    }
  }
}

TEST_F(TraceTest, TheSameCodeGetsTheSameKeyInEveryRunAndEveryPassItsOwn) {
  auto run = [&] {
    AccessTrace trace(keys, rec.recorder());
    Procedure p{"Loop", errors};
    for (int i = 0; i < 3; ++i) p([&] { hmi().Read("a"); });
    p([&] {
      hmi().Read("b");
      hmi().Read("c");
    });
    return trace.accesses();
  };
  const std::vector<Access> first = run(), second = run();
  ASSERT_EQ(5u, first.size());
  ASSERT_EQ(5u, second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].scope, second[i].scope);
    EXPECT_EQ(first[i].ordinal, second[i].ordinal);
  }
  EXPECT_NE(first[0].scope, first[1].scope);  // two passes of one statement
  EXPECT_EQ(2, keys.info(first[1].scope).occurrence);
  EXPECT_EQ(first[3].scope, first[4].scope);  // two accesses of one statement
  EXPECT_EQ(2, first[4].ordinal);
}

}  // namespace
}  // namespace pressidor::sweep
