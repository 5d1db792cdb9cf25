// Every public method and event handler, from every state the sweep knows, run once clean and then once
// for each outside access it made, with exactly that access failing. Each run must keep the failure inside
// the page (a noexcept member that lets one out terminates the program), report it once, from the statement
// that made the access and under its procedure's name (an attempt's expected answer: not at all), let no
// failure leave a procedure other than through its pass-on block, and still make the rest of the failed
// statement when the access gave it nothing to use. As no failure gets past its statement, every other
// access of the clean run that is missing later depends on the failed value: code that went another way on
// it, or statements that failed on it in turn. The expectations come from the clean run's trace alone, so
// the sweep follows the procedures as they change.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/sweep/access_trace.h"
#include "tests/sweep/page_world.h"

namespace pressidor::sweep {
namespace {

// What a noexcept member that lets a failure out would end in: say which run it was before the abort.
std::string g_running;
void OnTerminate() {
  std::fprintf(stderr, "A failure left the page (std::terminate) during %s\n", g_running.c_str());
  std::abort();
}

struct Figures {
  long entries = 0, runs = 0, accesses = 0;
  std::set<std::string> procedures;
  ~Figures() {
    if (entries == 0) return;
    std::string names;
    for (const std::string& p : procedures) names += (names.empty() ? "" : ", ") + p;
    std::printf(
        "[sweep] %ld entry points from their states, %ld accesses failed one by one in %ld runs, %zu "
        "procedures answer for them: %s\n",
        entries, accesses, runs, procedures.size(), names.c_str());
  }
};
Figures g_figures;

struct Case {
  std::size_t state, entry;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << PageStates()[c.state].name << " " << EntryPoints()[c.entry].name;
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (std::size_t s = 0; s < PageStates().size(); ++s)
    for (std::size_t e = 0; e < EntryPoints().size(); ++e)
      if (EntryPoints()[e].on_new_page == !PageStates()[s].started) cases.push_back({s, e});
  return cases;
}

struct RunResult {
  std::vector<Access> accesses;
  std::vector<int> escaped;
  std::vector<std::pair<ReportRecord, int>> reports;  // with the scope that reported
};

class Sweep : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
    project_ = new SweepProject();
    std::set_terminate(OnTerminate);
  }
  static void TearDownTestSuite() {
    delete project_;
    project_ = nullptr;
  }

  const PageState& state() const { return PageStates()[GetParam().state]; }
  const EntryPoint& entry() const { return EntryPoints()[GetParam().entry]; }

  // Runs the entry point from its state, with access n failing (0: none).
  RunResult Run(int n) {
    PageWorld world(*project_, state());
    if (!world.failure.empty()) ADD_FAILURE() << state().name << ": " << world.failure;
    RunResult r;
    {
      AccessTrace trace(keys_, world.rec.recorder());
      if (n > 0) world.rec.recorder().FailNthAccess(n);
      entry().call(*world.page);
      r.accesses = trace.accesses();
      r.escaped = trace.escaped();
      const auto& reports = world.rec.reporters().Reports();
      const auto& scopes = trace.report_scopes();
      for (std::size_t i = 0; i < reports.size(); ++i)
        r.reports.push_back({reports[i], i < scopes.size() ? scopes[i] : ScopeKeys::kRoot});
    }
    return r;
  }

  std::string Where(const Access& a) const { return a.Debug() + " in " + keys_.Describe(a.scope); }

  static SweepProject* project_;
  ScopeKeys keys_;
};
SweepProject* Sweep::project_ = nullptr;

TEST_P(Sweep, EveryAccessFailedInTurn) {
  const std::string name = std::string(state().name) + " " + entry().name;
  g_running = name + ", clean run";
  const RunResult clean = Run(0);
  for (const auto& [report, scope] : clean.reports)
    ADD_FAILURE() << "the clean run reported " << report.procedure << ": " << report.description;
  for (const Access& a : clean.accesses) {
    if (!a.handler.procedure.empty()) g_figures.procedures.insert(a.handler.procedure);
    if (a.handler.kind == Handler::Kind::Unwrapped)
      ADD_FAILURE() << Where(a) << " is made outside any statement: its failure would leave the procedure";
  }
  ++g_figures.entries;
  if (::testing::Test::HasFailure()) return;

  int violations = 0;
  const int total = static_cast<int>(clean.accesses.size());
  for (int n = 1; n <= total && violations < 10; ++n) {
    const Access& x = clean.accesses[static_cast<std::size_t>(n - 1)];
    g_running = name + ", access " + std::to_string(n) + " failing (" + Where(x) + ")";
    const RunResult run = Run(n);
    ++g_figures.runs;
    ++g_figures.accesses;
    const std::string at =
        "with access " + std::to_string(n) + " of " + std::to_string(total) + ", " + Where(x) + ", failing: ";
    auto violation = [&](const std::string& what) {
      ADD_FAILURE() << at << what;
      ++violations;
    };

    // The run up to the failure is the clean one.
    if (run.accesses.size() < static_cast<std::size_t>(n) ||
        run.accesses[static_cast<std::size_t>(n - 1)].scope != x.scope) {
      violation("the run took another way before it reached the access");
      continue;
    }

    const std::string mark = "(injected: access #" + std::to_string(n) + ")";
    std::vector<std::pair<ReportRecord, int>> injected;
    for (const auto& r : run.reports)
      if (r.first.description.find(mark) != std::string::npos) injected.push_back(r);
    if (x.handler.kind == Handler::Kind::Report) {
      if (injected.size() != 1) {
        violation("reported " + std::to_string(injected.size()) + " times instead of once");
      } else if (injected[0].first.procedure != x.handler.procedure || injected[0].second != x.handler.scope) {
        violation("reported by " + injected[0].first.procedure + " in " + keys_.Describe(injected[0].second) +
                  " instead of by " + x.handler.procedure + " in " + keys_.Describe(x.handler.scope));
      }
    } else if (!injected.empty()) {
      violation("an expected answer of an attempt was reported as " + injected[0].first.procedure + ": " +
                injected[0].first.description);
    }

    // Later accesses missing from the run are those of the failed statement itself and whatever the failed
    // value flowed into: code that went another way, statements that failed on it in turn. Only the failed
    // statement's rest is certain not to depend on it, when the access gave it nothing to use.
    std::set<std::pair<int, int>> made;
    for (const Access& a : run.accesses) made.insert({a.scope, a.ordinal});
    if (x.site.direction == Direction::Put) {
      for (int i = n; i < total; ++i) {
        const Access& a = clean.accesses[static_cast<std::size_t>(i)];
        if (!made.count({a.scope, a.ordinal}) && keys_.Within(a.scope, x.handler.scope)) {
          violation("the access " + std::to_string(i + 1) + ", " + Where(a) +
                    ", was skipped with the failed statement although the failed access gives nothing it could use");
          break;
        }
      }
    }
    // No failure, the injected one or one that followed from it, may leave its procedure on its own.
    for (int key : run.escaped) violation("a failure left " + keys_.Describe(key) + " and skipped its statements");
  }
  if (violations >= 10) ADD_FAILURE() << "stopped after 10 runs that went wrong";
}

INSTANTIATE_TEST_SUITE_P(Page, Sweep, ::testing::ValuesIn(Cases()), [](const ::testing::TestParamInfo<Case>& info) {
  return std::string(PageStates()[info.param.state].name) + "_" + EntryPoints()[info.param.entry].name;
});

}  // namespace
}  // namespace pressidor::sweep
