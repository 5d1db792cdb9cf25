// The machine change on real page instances: the choice, the variable written, a new page for the machine.

#include "host/machine_change.h"

#include <gtest/gtest.h>

#include "host/session.h"
#include "tests/host/host_fixture.h"

namespace pressidor::host {
namespace {

// Changes between machines A and B and checks that the variable, the page and the audit trail
// agree after every outcome. SetUp builds the first page, so a build count of 1 means the page was
// kept and 2 that one change rebuilt it. A change that succeeds leaves an intent and a done entry
// in the trail; one that fails leaves the old machine number in place.
struct MachineChangeTest : HostFixture {
  MachineChange machines{variables, pages, writer};
  void SetUp() override { pages.Rebuild(); }
};

TEST_F(MachineChangeTest, ListsTheProjectsMachines) {
  std::string problem;
  const auto list = machines.Machines(&problem);
  ASSERT_EQ(list.size(), 2u) << problem;
  EXPECT_EQ(list[0].number, 1);
  EXPECT_EQ(list[0].designation, "A");
  EXPECT_EQ(list[1].number, 2);
  EXPECT_EQ(list[1].designation, "B");
  EXPECT_EQ(machines.Current().designation, "A");
}

TEST_F(MachineChangeTest, AChangeToBMakesANewPageOfB) {
  std::string problem;
  ASSERT_EQ(machines.Change(2, &problem), MachineOutcome::Changed) << problem;
  EXPECT_EQ(Var(names::kAktuelleMaschine), Value::Integer(2));
  EXPECT_EQ(pages.builds, 2);
  EXPECT_EQ(Page().state().MachineName, "B");
  EXPECT_EQ(Page().state().CurrentMachine, 2);
  // 450 is the first of B's setpoints in the fixture, so the new page has read B's values.
  EXPECT_EQ(Prop("Sollwert(1)", "Value"), Value::Double(450));
  EXPECT_EQ(trail.EntriesOf("machine", "intent").size(), 1u);
  const auto e = trail.EntriesOf("machine", "done");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].old_value, "A");
  EXPECT_EQ(e[0].new_value, "B");
  // The done entry already carries the new machine, and the writer keeps B for the entries that
  // follow.
  EXPECT_EQ(e[0].machine, "B");
  EXPECT_EQ(writer.Machine(), "B");
}

TEST_F(MachineChangeTest, TheSameMachineChangesNothing) {
  // Machine 1 is already the current one, so neither a page build nor a trail entry may result.
  EXPECT_EQ(machines.Change(1, nullptr), MachineOutcome::Unchanged);
  EXPECT_EQ(pages.builds, 1);
  EXPECT_TRUE(trail.Entries().empty());
}

TEST_F(MachineChangeTest, WaitsForAPendingEdit) {
  Edit(1, 500);
  EXPECT_EQ(machines.Change(2, nullptr), MachineOutcome::EditPending);
  // The change stops before it writes anything, so the edit still belongs to the machine it was
  // made on.
  EXPECT_EQ(Var(names::kAktuelleMaschine), Value::Integer(1));
  EXPECT_EQ(pages.builds, 1);
}

struct RefusedCase {
  const char* name;
  // Must be an empty text, not nullptr, when nothing is to fail, because the test reads its first
  // character.
  const char* fail;  // injected failure
  int machine;
  const char* says;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class MachineRefusedTest : public MachineChangeTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(MachineRefusedTest, WritesNothingAndKeepsThePage) {
  if (*GetParam().fail) rec.recorder().Fail(GetParam().fail);
  std::string problem;
  EXPECT_EQ(machines.Change(GetParam().machine, &problem), MachineOutcome::Unavailable);
  EXPECT_NE(problem.find(GetParam().says), std::string::npos) << problem;
  // The failures are lifted first, so that they cannot disturb the reads that check the result.
  rec.recorder().HealAll();
  EXPECT_EQ(Var(names::kAktuelleMaschine), Value::Integer(1));
  EXPECT_EQ(pages.builds, 1);
  // Nothing changed: no entry, or an intent that ends refused.
  EXPECT_TRUE(trail.EntriesOf("machine", "done").empty());
  // Equal counts cover both ways to fail: none of either when the change stops before its intent,
  // or one refused entry for each intent.
  EXPECT_EQ(trail.EntriesOf("machine", "intent").size(), trail.EntriesOf("machine", "refused").size());
}

// In the last row the trail cannot take the intent, and the change is refused so that no machine
// change goes unrecorded.
const RefusedCase kRefused[] = {
    {"NoDesignation", "", 3, "machine 3 has no designation"},
    {"DesignationUnreadable", "read:parameter<.maschinenbez_2>", 2, "no designation"},
    {"WriteRefused", "write:Ch-1.intern<.aktuelle_maschine>", 2, "injected"},
    {"IntentRefused", "AuditTrail.Append", 2, "The change was refused"},
};

INSTANTIATE_TEST_SUITE_P(Machine, MachineRefusedTest, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MachineChangeTest, AnUnreadableCountOffersNoMachines) {
  rec.recorder().Fail("read:" + names::kMaschinenanzahl);
  std::string problem;
  EXPECT_TRUE(machines.Machines(&problem).empty());
  // The problem text tells a count that could not be read from a project without machines.
  EXPECT_NE(problem, "");
}

}  // namespace
}  // namespace pressidor::host
