// The panel proves its audit trail at every start, on a copy of the demo with real files: a new trail begins
// with its genesis entry, every start is an entry, and a trail that was cut, replaced, emptied, deleted or
// edited shows at start (refused, or started with a warning in the header and an entry saying so) and in
// pressidor-audit verify, until a technician accepts it. The lockout holds across a restart.

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <sstream>

#include "apps/audit/audit_tool.h"
#include "apps/panel/dialogs/login_dialog.h"
#include "platform/files/audit_head_file.h"
#include "platform/qt/qt_header.h"
#include "platform/sqlite/sqlite_audit_trail.h"
#include "tests/panel/panel_fixture.h"
#include "tests/support/exec_sql.h"

namespace pressidor::panel {
namespace {

class TrailAtStart : public PanelOnDemo {
 protected:
  void SetUp() override { ASSERT_EQ(PrepareStartUp({}, demo.Root(), &start), ""); }

  // Starts the panel; "" or why it refused.
  std::string Start() {
    PanelSettings settings;
    settings.log = demo / "panel.log";
    settings.confirm_messages = true;
    settings.simulate = false;
    settings.leave = [] {};
    try {
      panel = std::make_unique<Panel>(start, settings);
    } catch (const std::exception& e) {
      return e.what();
    }
    QCoreApplication::processEvents();
    return "";
  }
  void Stop() { panel.reset(); }

  std::string TrailPath() const { return (demo / "Pressidor/audit.db").string(); }
  std::vector<std::string> Kinds() {
    std::vector<std::string> out;
    for (const auto& e : sqlite::ReadAuditTrail(TrailPath())) out.push_back(e.entry.kind);
    return out;
  }
  std::pair<int, std::string> Tool(std::vector<std::string> args) {
    args.insert(args.begin(), demo.Root().string());
    std::ostringstream out, err;
    const int status = audit_tool::RunAuditTool(args, out, err);
    return {status, out.str() + err.str()};
  }
  QString HeaderStatus() { return Child<qt::QtHeader>("Header").Status(); }
};

TEST_F(TrailAtStart, ANewTrailBeginsWithItsGenesisAndEveryStartIsAnEntry) {
  ASSERT_EQ(Start(), "");
  Stop();
  ASSERT_EQ(Start(), "");
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"genesis", "panel-started", "panel-started"}));
  const auto entries = sqlite::ReadAuditTrail(TrailPath());
  EXPECT_EQ(entries[0].entry.detail, "project " + demo.Root().string());
  EXPECT_NE(entries[1].entry.detail.find("version " PRESSIDOR_VERSION ", process user "), std::string::npos)
      << entries[1].entry.detail;
  EXPECT_EQ(HeaderStatus(), "");
  const auto head = files::AuditHeadFile(files::AuditHeadPath(TrailPath()), TrailPath()).Read();
  ASSERT_TRUE(head);
  EXPECT_EQ(head->entries, 3);
  EXPECT_EQ(head->hash, entries[2].hash);
  const auto [status, text] = Tool({"verify"});
  EXPECT_EQ(status, audit_tool::kExitOk) << text;
  EXPECT_NE(text.find("holds the head kept in"), std::string::npos) << text;
}

// What someone with write access to the project can do to the trail, and what the next start makes of it.
struct Tampering {
  const char* name;
  std::function<void(const std::string& path)> tamper;
  bool refused;             // the panel does not start; else it starts with the header's warning and an entry
  const char* says;         // in the refusal, or in the entry the start wrote
  const char* verify_says;  // in verify's verdict after those starts
};

const Tampering kTamperings[] = {
    {"Deleted", [](const std::string& path) { std::filesystem::remove(path); }, true, "is missing",
     "There is no audit trail"},
    {"ReplacedByAnEmptyDatabase",
     [](const std::string& path) {
       std::filesystem::remove(path);
       testing_support::ExecSql(path, "CREATE TABLE t (x)", true);
     },
     true, "It may have been replaced", "Could not read the audit trail"},
    {"TailCut",
     [](const std::string& path) {
       testing_support::ExecSql(path,
                                "DROP TRIGGER audit_no_delete; DELETE FROM audit WHERE seq > 2; "
                                "UPDATE sqlite_sequence SET seq = 2 WHERE name = 'audit'");
     },
     false, "it was shortened or replaced", "the head kept outside the trail"},
    {"EntryEdited",
     [](const std::string& path) {
       testing_support::ExecSql(path, "DROP TRIGGER audit_no_update; UPDATE audit SET detail = 'x' WHERE seq = 2");
     },
     false, "entry 2 was changed", "entry 2 was changed"},
};

class TamperedTrail : public TrailAtStart, public ::testing::WithParamInterface<Tampering> {};

TEST_P(TamperedTrail, ShowsAtStartAndInVerifyUntilATechnicianAcceptsIt) {
  const Tampering& t = GetParam();
  ASSERT_EQ(Start(), "");
  Stop();
  ASSERT_EQ(Start(), "");
  Stop();
  t.tamper(TrailPath());

  const std::string refusal = Start();
  if (t.refused) {
    EXPECT_NE(refusal.find(t.says), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("pressidor-audit " + demo.Root().string() + " accept --reason"), std::string::npos)
        << refusal;
    EXPECT_EQ(Start(), refusal);  // and again, never a fresh trail unasked
  } else {
    ASSERT_EQ(refusal, "");
    EXPECT_NE(HeaderStatus().toStdString().find("Audit-Trail ab Eintrag"), std::string::npos)
        << HeaderStatus().toStdString();
    const auto entries = sqlite::ReadAuditTrail(TrailPath());
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[entries.size() - 2].entry.kind, kAuditTrailBroken);
    EXPECT_NE(entries[entries.size() - 2].entry.detail.find(t.says), std::string::npos)
        << entries[entries.size() - 2].entry.detail;
    Stop();
    ASSERT_EQ(Start(), "");  // every start says it again
    EXPECT_FALSE(HeaderStatus().isEmpty());
    Stop();
  }
  auto [status, text] = Tool({"verify"});
  EXPECT_EQ(status, audit_tool::kExitFailed) << text;
  EXPECT_NE(text.find(t.verify_says), std::string::npos) << text;

  if (std::string(t.name) == "ReplacedByAnEmptyDatabase") {
    std::tie(status, text) = Tool({"accept", "--reason", "x"});
    EXPECT_EQ(status, audit_tool::kExitFailed);
    EXPECT_NE(text.find("move the file away"), std::string::npos) << text;
    std::filesystem::rename(TrailPath(), TrailPath() + ".found");
  }
  std::tie(status, text) = Tool({"accept", "--reason", "restored after the disk was replaced"});
  ASSERT_EQ(status, audit_tool::kExitOk) << text;
  const auto entries = sqlite::ReadAuditTrail(TrailPath());
  const AuditEntry& accepted = entries.back().entry;
  EXPECT_EQ(accepted.kind, kAuditTrailAccepted);
  EXPECT_NE(accepted.detail.find("restored after the disk was replaced"), std::string::npos) << accepted.detail;
  EXPECT_NE(accepted.detail.find("the head kept before named entry"), std::string::npos) << accepted.detail;
  ASSERT_EQ(Start(), "");
  if (t.refused) {
    EXPECT_EQ(HeaderStatus(), "");  // a new trail, accepted
    EXPECT_EQ(Tool({"verify"}).first, audit_tool::kExitOk);
  }
}

INSTANTIATE_TEST_SUITE_P(Trail, TamperedTrail, ::testing::ValuesIn(kTamperings),
                         [](const auto& info) { return std::string(info.param.name); });

// Five wrong PINs, a restart, and the right PIN: still locked, since the count is in the trail.
TEST_F(TrailAtStart, TheLockoutHoldsAcrossARestart) {
  ASSERT_EQ(Start(), "");
  for (int i = 0; i < 5; ++i) panel->Session().Login("technician", "0000");
  Stop();
  ASSERT_EQ(Start(), "");
  const host::LoginResult r = panel->Session().Login("technician", "5555");
  EXPECT_EQ(r.outcome, host::LoginOutcome::LockedOut);
  EXPECT_GT(r.locked_seconds, 50);
  EXPECT_FALSE(panel->Session().LoggedIn());
}

}  // namespace
}  // namespace pressidor::panel
