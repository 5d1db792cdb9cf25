// What the audited variable service and database engine write to the trail while an operator works on a real
// page: setpoints accepted with key 10 and bounds stored in service mode, each with its old and new values,
// and only once the HMI or the database has taken them.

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
  const auto e = trail.EntriesOf("setpoint");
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
  const auto e = trail.EntriesOf("setpoint");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].gauge, 7);
  EXPECT_EQ(e[0].old_value, "70");
  EXPECT_EQ(e[0].new_value, "777");
}

TEST_F(AuditEntriesTest, ADiscardedOrRefusedSetpointIsNotAudited) {
  session.Login("operator", "2222");
  Edit(1, 15);
  Page().Fußzeile_TasteClick(11);
  rec.recorder().Fail("write:" + names::SetpointArray("A"));
  Edit(1, 16);
  Page().Fußzeile_TasteClick(10);
  EXPECT_TRUE(trail.EntriesOf("setpoint").empty());
  EXPECT_TRUE(pages.EditPending());  // the page keeps the edit it could not write
}

TEST_F(AuditEntriesTest, BoundsStoredInServiceModeAreAuditedWithOldAndNew) {
  session.Login("technician", "5555");
  Page().Fußzeile_TasteClick(4);
  ASSERT_TRUE(Page().state().ServiceMode);
  EditBounds(2, 100, 800, 4);
  const auto e = trail.EntriesOf("bounds");
  ASSERT_EQ(e.size(), 1u) << "only the changed row";
  EXPECT_EQ(e[0].machine, "A");
  EXPECT_EQ(e[0].gauge, 2);
  EXPECT_EQ(e[0].old_value, "Min=0 Max=1000 Pass=0");
  EXPECT_EQ(e[0].new_value, "Min=100 Max=800 Pass=4");
  EXPECT_EQ(e[0].user, "technician");
  EXPECT_EQ(e[0].level, 5);
}

TEST_F(AuditEntriesTest, BoundsTheDatabaseDidNotTakeAreNotAudited) {
  session.Login("technician", "5555");
  Page().Fußzeile_TasteClick(4);
  rec.recorder().Fail("Database.CommitTrans");
  EditBounds(1, 100, 800, 4);
  EXPECT_TRUE(trail.EntriesOf("bounds").empty());
  rec.recorder().HealAll();
  rec.recorder().FailNth("Recordset.Update", 1);
  EditBounds(1, 100, 800, 4);
  // The one row whose update failed is the only changed one; the others went in unchanged.
  EXPECT_TRUE(trail.EntriesOf("bounds").empty());
  EditBounds(1, 100, 800, 4);
  EXPECT_EQ(trail.EntriesOf("bounds").size(), 1u);
}

// The trail failing never fails the change, which has already happened; the host hears of it.
TEST_F(AuditEntriesTest, ATrailThatFailsDoesNotUndoTheChange) {
  session.Login("operator", "2222");
  Edit(1, 15);
  rec.recorder().Fail("AuditTrail.Append");
  Page().Fußzeile_TasteClick(10);
  EXPECT_EQ(ToDouble(Var(names::SetpointArray("A")).At(0)), 15);
  EXPECT_EQ(Var(names::ChangeSignal("A")), Value::Integer(1));
  EXPECT_EQ(audit_failures.size(), 1u);
  EXPECT_TRUE(Reports().empty()) << DumpReports();
}

}  // namespace
}  // namespace pressidor::host
