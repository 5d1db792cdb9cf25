// What the audited variable service and database engine write to the trail while an operator works on a real
// page: setpoints accepted with key 10 and bounds stored in service mode, each with its old and new values,
// their intent before the HMI or the database sees them and their outcome after.

#include <gtest/gtest.h>

#include "host/session.h"
#include "tests/host/host_fixture.h"

namespace pressidor::host {
namespace {

using namespace std::chrono_literals;

struct AuditEntriesTest : HostFixture {
  Session session{users, variables, pages, writer, SessionSettings{0, 10min, {}}, [this] { return steady; }};
  void SetUp() override {
    session.Start();
    writer.SetMachine("A");
  }

  // In service mode, the bounds dialog of slot k finished with these values.
  void EditBounds(int k, double min, double max, int pass) {
    Page().Sollwert_MouseDown(static_cast<std::int16_t>(k));
    Child("IniEingabe").SetProperty("MinWert", Value::Double(min));
    Child("IniEingabe").SetProperty("MaxWert", Value::Double(max));
    Child("IniEingabe").SetProperty("PassWert", Value::Integer(static_cast<std::int16_t>(pass)));
    Page().IniEingabe_EingabeFertig();
  }
};

TEST_F(AuditEntriesTest, AnAcceptedSetpointIsAuditedPerGauge) {
  session.Login("operator", "2222");
  Edit(1, 15);
  Edit(2, -25);
  EXPECT_TRUE(trail.EntriesOf("setpoint").empty());  // nothing reached the HMI yet
  Page().Fußzeile_TasteClick(10);
  EXPECT_EQ(trail.EntriesOf("setpoint", "intent").size(), 2u);
  const auto e = trail.EntriesOf("setpoint", "done");
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].machine, "A");
  EXPECT_EQ(e[0].gauge, 1);
  EXPECT_EQ(e[0].old_value, "10");
  EXPECT_EQ(e[0].new_value, "15");
  EXPECT_EQ(e[0].user, "operator");
  EXPECT_EQ(e[0].level, 2);
  EXPECT_EQ(e[0].panel, "panel-1");
  EXPECT_EQ(e[1].gauge, 2);
  EXPECT_EQ(e[1].old_value, "-20");
  EXPECT_EQ(e[1].new_value, "-25");
}

TEST_F(AuditEntriesTest, ASetpointOnPage2NamesItsGauge) {
  session.Login("technician", "5555");
  Page().Fußzeile_TasteClick(6);
  Edit(3, 777);
  Page().Fußzeile_TasteClick(10);
  const auto e = trail.EntriesOf("setpoint", "done");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].gauge, 7);
  EXPECT_EQ(e[0].old_value, "70");
  EXPECT_EQ(e[0].new_value, "777");
}

TEST_F(AuditEntriesTest, ADiscardedSetpointIsNotAuditedARefusedOneEndsRefused) {
  session.Login("operator", "2222");
  Edit(1, 15);
  Page().Fußzeile_TasteClick(11);
  EXPECT_TRUE(trail.EntriesOf("setpoint").empty());
  rec.recorder().Fail("write:" + names::SetpointArray("A"));
  Edit(1, 16);
  Page().Fußzeile_TasteClick(10);
  ASSERT_EQ(trail.EntriesOf("setpoint", "intent").size(), 1u);
  const auto refused = trail.EntriesOf("setpoint", "refused");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].new_value, "16");
  EXPECT_NE(refused[0].detail.find("injected"), std::string::npos) << refused[0].detail;
  EXPECT_TRUE(trail.EntriesOf("setpoint", "done").empty());
  EXPECT_TRUE(pages.EditPending());  // the page keeps the edit it could not write
}

TEST_F(AuditEntriesTest, BoundsStoredInServiceModeAreAuditedWithOldAndNew) {
  session.Login("technician", "5555");
  Page().Fußzeile_TasteClick(4);
  ASSERT_TRUE(Page().state().ServiceMode);
  EditBounds(3, 100, 800, 4);
  EXPECT_EQ(trail.EntriesOf("bounds", "intent").size(), 1u);
  const auto e = trail.EntriesOf("bounds", "done");
  ASSERT_EQ(e.size(), 1u) << "only the changed row";
  EXPECT_EQ(e[0].machine, "A");
  EXPECT_EQ(e[0].gauge, 3);
  EXPECT_EQ(e[0].old_value, "Min=0 Max=1000 Pass=3");
  EXPECT_EQ(e[0].new_value, "Min=100 Max=800 Pass=4");
  EXPECT_EQ(e[0].user, "technician");
  EXPECT_EQ(e[0].level, 5);
}

// Another panel raised gauge 4 to level 5 after this page loaded. This technician's save of gauge 3 leaves the
// raise alone and the trail names only gauge 3's Max; a save of gauge 4 from the old load stores nothing and
// ends in the trail as a conflict.
TEST_F(AuditEntriesTest, AnotherPanelsChangeIsNotAuditedUnderThisTechnician) {
  session.Login("technician", "5555");
  Page().Fußzeile_TasteClick(4);
  testing_support::ExecSql(DbPath(),
                           "UPDATE PRESET_DEFS SET Pass = 5 WHERE machine_type = 'A' AND offset_or_bitno = 3");
  EditBounds(3, 0, 900, 3);
  EditBounds(4, 0, 800, 3);
  const auto e = trail.EntriesOf("bounds", "done");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].gauge, 3);
  EXPECT_EQ(e[0].old_value, "Max=1000");
  EXPECT_EQ(e[0].new_value, "Max=900");
  const auto conflict = trail.EntriesOf("bounds", "conflict");
  ASSERT_EQ(conflict.size(), 1u);
  EXPECT_EQ(conflict[0].gauge, 4);
  EXPECT_EQ(DbRows()[6], "A 3 1000.0 0.0 1000.0 0.0 5");
}

// A trigger planted in the preset database would lower every access level with the next save while the trail
// recorded the raise. It does not run: the file holds what the trail says, and nothing else changed.
TEST_F(AuditEntriesTest, APlantedTriggerLowersNothing) {
  testing_support::ExecSql(
      DbPath(), "CREATE TRIGGER lower AFTER UPDATE ON PRESET_DEFS BEGIN UPDATE PRESET_DEFS SET Pass = 0; END");
  session.Login("technician", "5555");
  Page().Fußzeile_TasteClick(4);
  auto want = DbRows();
  EditBounds(3, 0, 1000, 5);
  want[4] = "A 2 1000.0 0.0 1000.0 0.0 5";
  EXPECT_EQ(DbRows(), want);
  const auto e = trail.EntriesOf("bounds", "done");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].old_value, "Pass=3");
  EXPECT_EQ(e[0].new_value, "Pass=5");
}

TEST_F(AuditEntriesTest, BoundsTheDatabaseDidNotTakeEndRefused) {
  session.Login("technician", "5555");
  Page().Fußzeile_TasteClick(4);
  rec.recorder().Fail("Database.CommitTrans");
  EditBounds(1, 100, 800, 4);
  EXPECT_TRUE(trail.EntriesOf("bounds", "done").empty());
  EXPECT_EQ(trail.EntriesOf("bounds", "refused").size(), 1u);
  rec.recorder().HealAll();
  rec.recorder().FailNth("Recordset.Update", 1);
  EditBounds(1, 100, 800, 4);
  // The one row whose update failed is the only changed one; the others went in unchanged.
  EXPECT_TRUE(trail.EntriesOf("bounds", "done").empty());
  EXPECT_EQ(trail.EntriesOf("bounds", "refused").size(), 2u);
  EditBounds(1, 100, 800, 4);
  EXPECT_EQ(trail.EntriesOf("bounds", "done").size(), 1u);
  EXPECT_EQ(trail.EntriesOf("bounds", "intent").size(), 3u);
}

// A change whose intent the trail cannot take is not made: the HMI keeps its array, the edit stays for another
// try, the page reports the refusal and the host hears of the trail's failure.
TEST_F(AuditEntriesTest, ATrailThatFailsRefusesTheChange) {
  session.Login("operator", "2222");
  Edit(1, 15);
  rec.recorder().Fail("AuditTrail.Append");
  Page().Fußzeile_TasteClick(10);
  EXPECT_EQ(ToDouble(Var(names::SetpointArray("A")).At(0)), 10);
  EXPECT_EQ(Var(names::ChangeSignal("A")), Value::Integer(0));
  EXPECT_TRUE(pages.EditPending());
  EXPECT_EQ(audit_failures.size(), 1u);
  ASSERT_EQ(Reports().size(), 1u) << DumpReports();
  EXPECT_NE(Reports()[0].description.find("refused"), std::string::npos) << DumpReports();
  rec.recorder().HealAll();
  Page().Fußzeile_TasteClick(10);
  EXPECT_EQ(ToDouble(Var(names::SetpointArray("A")).At(0)), 15);
  EXPECT_EQ(trail.EntriesOf("setpoint", "done").size(), 1u);
}

TEST_F(AuditEntriesTest, BoundsWhoseIntentTheTrailRefusesAreNotStored) {
  session.Login("technician", "5555");
  Page().Fußzeile_TasteClick(4);
  const auto before = DbRows();
  rec.recorder().Fail("AuditTrail.Append");
  EditBounds(3, 100, 800, 4);
  rec.recorder().HealAll();
  EXPECT_TRUE(trail.EntriesOf("bounds").empty());
  EXPECT_EQ(DbRows(), before);
}

}  // namespace
}  // namespace pressidor::host
