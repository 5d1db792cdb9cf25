// Finding a gauge's row among the held presets.

#include "tests/presets/preset_fixture.h"

namespace pressidor::testing {
namespace {

using PresetLookupTest = PresetTest;

TEST_F(PresetLookupTest, FindsTheLastRowOfThatNameAndElement) {
  // Writes rows from index 0 and sets the count separately, so a case can place a match beyond it:
  // with X and kVarA stored but a count of 1, the search must stop after X and give -1. Rows of
  // earlier cases stay in the shared service_ beyond those written here, and only PresetCount
  // shuts them out.
  auto hold = [&](std::vector<std::pair<std::string, std::int16_t>> rows, int count) {
    for (std::size_t k = 0; k < rows.size(); ++k) {
      service_.Presets[k].VarName = rows[k].first;
      service_.Presets[k].OffsetOrBitNo = rows[k].second;
    }
    service_.PresetCount = static_cast<std::int16_t>(count);
  };
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::int16_t>> rows;
    int count;
    std::string var;
    std::int16_t offset;
    // Position counted from 1, or -1 for no match; kVarA at index 1 therefore gives 2.
    std::int16_t expected;
  };
  const std::vector<Case> cases = {
      {"nothing held", {{kVarA, 0}}, 0, kVarA, 0, -1},
      {"exact", {{"X", 0}, {kVarA, 0}}, 2, kVarA, 0, 2},
      {"any letter case", {{"ch1.a_t_PRESSIDOR<.ma_druk_soll>", 3}}, 1, kVarA, 3, 1},
      {"the later of two", {{kVarA, 5}, {"X", 5}, {kVarA, 5}}, 3, kVarA, 5, 3},
      {"another element does not match", {{kVarA, 1}}, 1, kVarA, 0, -1},
      {"element 0 matches only 0", {{kVarA, 1}, {kVarA, 0}, {kVarA, 2}}, 3, kVarA, 0, 2},
      {"no trimming", {{kVarA + " ", 0}}, 1, kVarA, 0, -1},
      {"rows past the count are not read", {{"X", 0}, {kVarA, 0}}, 1, kVarA, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hold(c.rows, c.count);
    EXPECT_EQ(INI_Daten_Lesen(service_, global_, c.var, c.offset), c.expected);
  }
  // A miss is an ordinary answer and must not reach the error reporter.
  EXPECT_TRUE(Reports().empty()) << ReportDump();
}

}  // namespace
}  // namespace pressidor::testing
