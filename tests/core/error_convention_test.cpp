/*
 * Checks that exceptions thrown inside a Procedure end up as reports and don't escape to the
 * caller. A statement or condition runs as a lambda through the Procedure; what it throws goes to
 * the shared ErrorReporting, which obtains a reporter from its factory and hands over number,
 * description, source and procedure name. Log plays that factory: its reporters write back into
 * its vectors and counters, and two switches make creation or delivery fail.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/failure.h"
#include "services/error_reporting.h"
#include "services/procedure.h"

namespace pressidor {
namespace {

struct Report {
  double number;
  std::string description, source, procedure;
  bool first;
  int reporter;  // which reporter instance took it
};

// A reporter factory that keeps what its reporters were told in plain vectors.
struct Log : ErrorReporterFactory {
  std::vector<Report> reports;
  int created = 0, closed = 0;
  bool fail_create = false, fail_message = false;

  struct R : ErrorReporter {
    // A reference to the factory, so the Log has to outlive its reporters. The tests declare it
    // before ErrorReporting, which is therefore destroyed first.
    Log& log;
    int id;
    R(Log& l, int i) : log(l), id(i) {}
    void ErrMessage(double n, const std::string& d, const std::string& s, const std::string& p, bool first) override {
      // Throws before anything is stored, so a failed delivery leaves no entry in reports.
      if (log.fail_message) throw Failure(ErrorNumber::AutomationError, "reporter down");
      log.reports.push_back({n, d, s, p, first, id});
    }
    void CloseMe() override { ++log.closed; }
  };
  std::unique_ptr<ErrorReporter> Create() override {
    if (fail_create) throw Failure(ErrorNumber::AutomationError, "cannot create");
    // Ids start at 1 and grow with creation, which lets a test tell a reused reporter from a new
    // one.
    return std::make_unique<R>(*this, ++created);
  }
};

[[noreturn]] void Boom(ErrorNumber n = ErrorNumber::TypeMismatch) { Fail(n, StandardDescription(n), "Test"); }

TEST(ErrorConvention, FailedStatementIsReportedOnceAndTheRestRuns) {
  Log log;
  ErrorReporting errors(log);
  std::vector<int> ran;
  {
    Procedure p{"WerteLesen", errors};
    for (int s = 1; s <= 10; ++s)
      p([&] {
        // Leaves only this lambda: statement 3 adds nothing to ran, and the loop goes on with 4.
        if (s == 3) Boom();
        ran.push_back(s);
      });
  }
  EXPECT_EQ((std::vector<int>{1, 2, 4, 5, 6, 7, 8, 9, 10}), ran);
  ASSERT_EQ(1u, log.reports.size());
  EXPECT_EQ(13, log.reports[0].number);
  EXPECT_EQ("Type mismatch", log.reports[0].description);
  EXPECT_EQ("Test", log.reports[0].source);
  EXPECT_EQ("WerteLesen", log.reports[0].procedure);
  EXPECT_TRUE(log.reports[0].first);
}

TEST(ErrorConvention, FailedConditionRunsItsBranch) {
  Log log;
  ErrorReporting errors(log);
  Procedure p{"Timer_Timer", errors};
  bool guarded = false, other = false;
  // The explicit bool return type is needed because Boom returns nothing. A condition that fails
  // counts as true, so the guarded branch runs.
  if (p.test([&]() -> bool { Boom(); })) {
    guarded = true;
  } else {
    other = true;
  }
  EXPECT_TRUE(guarded);
  EXPECT_FALSE(other);
  EXPECT_FALSE(p.test([] { return false; }));
  EXPECT_EQ(1u, log.reports.size());
}

TEST(ErrorConvention, ReporterIsSharedUntilGivenUp) {
  Log log;
  ErrorReporting errors(log);  // one per thread, shared by two instances
  Procedure a{"UserControl_Show", errors};
  Procedure b{"SeiteWechseln", errors};
  a([] { Boom(); });
  b([] { Boom(); });
  errors.GiveUp();  // the first instance shuts down
  EXPECT_EQ(0, errors.ReportCount());
  // Procedure b still works after GiveUp: the report gets a second reporter and is marked as first
  // again.
  b([] { Boom(); });
  ASSERT_EQ(3u, log.reports.size());
  EXPECT_TRUE(log.reports[0].first);
  EXPECT_FALSE(log.reports[1].first);
  EXPECT_EQ(log.reports[0].reporter, log.reports[1].reporter);
  EXPECT_TRUE(log.reports[2].first);
  EXPECT_NE(log.reports[0].reporter, log.reports[2].reporter);
  EXPECT_EQ(1, log.closed);
  EXPECT_EQ(2, log.created);
}

TEST(ErrorConvention, NegativeAutomationCodeArrivesAsDouble) {
  Log log;
  ErrorReporting errors(log);
  Procedure p{"IniLesen", errors};
  p([] { throw Failure(static_cast<std::int32_t>(0x80004005), "Unspecified error", "DAO"); });
  ASSERT_EQ(1u, log.reports.size());
  // 0x80004005 is 2147500037 unsigned; less 4294967296 that gives the signed -2147467259, which a
  // double holds exactly.
  EXPECT_EQ(-2147467259.0, log.reports[0].number);
}

TEST(ErrorConvention, ForeignExceptionsBecomeReports) {
  Log log;
  ErrorReporting errors(log);
  Procedure p{"PosObjekt", errors};
  p([] { throw std::runtime_error("boom"); });
  p([] { throw 42; });
  ASSERT_EQ(2u, log.reports.size());
  EXPECT_EQ(51, log.reports[0].number);
  EXPECT_EQ("boom", log.reports[0].description);
}

TEST(ErrorConvention, BrokenReporterNeverEndsTheProcess) {
  Log log;
  ErrorReporting errors(log);
  Procedure p{"UserControl_Initialize", errors};
  log.fail_create = true;
  testing::internal::CaptureStderr();
  p([] { Boom(); });
  EXPECT_EQ(0, errors.ReportCount());  // no reporter: the next report tries again
  log.fail_create = false;
  log.fail_message = true;
  // Creation works this time but delivery throws. The report still counts, hence 1 below, and its
  // text goes to stderr as well.
  p([] { Boom(ErrorNumber::Overflow); });
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, err.find("error 13: Type mismatch"));
  EXPECT_NE(std::string::npos, err.find("error 6: Overflow"));
  EXPECT_NE(std::string::npos, err.find("UserControl_Initialize"));
  EXPECT_EQ(1, errors.ReportCount());
}

TEST(ErrorConvention, ReportCountStopsAt32767) {
  Log log;
  ErrorReporting errors(log);
  for (int i = 0; i < 32800; ++i) errors.FehlerMelden(5, "x", "s", "p");
  EXPECT_EQ(32767, errors.ReportCount());
  // The last 33 reports are still delivered although the counter stands still, and by the same
  // reporter.
  EXPECT_EQ(32800u, log.reports.size());
  EXPECT_EQ(1, log.created);
}

}  // namespace
}  // namespace pressidor
