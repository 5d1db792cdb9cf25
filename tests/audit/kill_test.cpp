// Real kills around the publish and the commit: a writer process changes a setpoint array on a real mosquitto,
// or a bound in a real preset database, through the audited service over a real trail, again and again, and is
// killed with SIGKILL at a moment drawn around the call that makes the change. Whatever stands afterwards on
// the broker or in the file must have its intent in the trail, and the trail must still verify.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "platform/audit/audit_writer.h"
#include "platform/audit/audited_database.h"
#include "platform/audit/audited_variables.h"
#include "platform/mqtt/mqtt_variables.h"
#include "platform/sqlite/preset_store.h"
#include "platform/sqlite/sqlite_audit_trail.h"
#include "platform/sqlite/sqlite_engine.h"
#include "services/names.h"
#include "tests/files/temp_dir.h"
#include "tests/mqtt/test_broker.h"

namespace pressidor::audit {
namespace {

using namespace std::chrono_literals;

constexpr int kWriters = 8;  // at once, each on its own array or file and its own trail
constexpr int kRounds = 13;  // kills per writer: 8 x 13 = 104 per kind of change

// A writer killed at a moment drawn around its k-th change: it tells the test, through a pipe, just before it
// asks the backend; the test waits for a few of these and then kills after up to 3 ms. Writers are forked from
// the test's one thread (a fork beside running threads could copy a lock one of them holds); the kills then run
// on a thread each, so that eight writers die at once.
class KilledWriter {
 public:
  template <class Work>
  KilledWriter(std::mt19937& random, Work&& work) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      try {
        work([fd = fds[1]] {
          const char c = 'x';
          if (::write(fd, &c, 1) != 1) ::_exit(4);
        });
      } catch (...) {
      }
      ::_exit(3);
    }
    ::close(fds[1]);
    from_ = fds[0];
    changes_ = std::uniform_int_distribution<int>(1, 4)(random);
    after_us_ = std::uniform_int_distribution<int>(0, 3000)(random);
  }
  // Waits for the writer's changes (a minute at most, a writer that hangs is killed all the same), then kills.
  void Kill() {
    for (int i = 0; i < changes_; ++i) {
      pollfd p{from_, POLLIN, 0};
      char c = 0;
      if (::poll(&p, 1, 60000) != 1 || ::read(from_, &c, 1) != 1) {
        told_ = false;
        break;
      }
    }
    // The moment of the kill, drawn on purpose: before, during or after the call that makes the change. The
    // pipe stays open until then, so that the writer's next word does not end it first.
    std::this_thread::sleep_for(std::chrono::microseconds(after_us_));
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
    ::close(from_);
  }
  bool Killed() const { return told_ && WIFSIGNALED(status_) && WTERMSIG(status_) == SIGKILL; }

 private:
  pid_t pid_ = -1;
  int from_ = -1;
  int changes_ = 1, after_us_ = 0;
  bool told_ = true;
  int status_ = 0;
};

// Forks one writer per slot, then kills them all at once; the number killed as planned.
template <class Work>
int KillRound(std::mt19937& random, Work&& work) {
  std::vector<std::unique_ptr<KilledWriter>> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.push_back(std::make_unique<KilledWriter>(
        random, [&, w](const std::function<void()>& about_to_change) { work(w, about_to_change); }));
  std::vector<std::thread> killers;
  for (auto& writer : writers) killers.emplace_back([&writer] { writer->Kill(); });
  for (auto& t : killers) t.join();
  int killed = 0;
  for (const auto& writer : writers) killed += writer->Killed();
  return killed;
}

// The values the trail's intents of a kind wanted, as their texts.
std::set<std::string> IntendedValues(const std::string& trail, const char* kind) {
  std::set<std::string> out;
  for (const auto& e : sqlite::ReadAuditTrail(trail))
    if (e.entry.kind == kind && e.entry.phase == kAuditIntent) out.insert(e.entry.new_value);
  return out;
}

void ExpectVerifies(const std::string& trail) {
  const sqlite::AuditVerdict v = sqlite::VerifyAuditTrail(trail);
  if (v.entries > 0) {
    EXPECT_TRUE(v.intact) << v.problem;
  }
}

TEST(KilledWriters, EverySetpointOnTheBrokerHasItsIntent) {
  if (const auto missing = mqtt::testing::MissingTools(); !missing.empty())
    GTEST_SKIP() << "mosquitto is not installed (" << missing << "); .ci/run installs it";
  mqtt::testing::TestBroker broker;
  ASSERT_TRUE(broker.Start());
  pressidor::testing::TempDir dir;
  const auto settings = [&](const std::string& id) {
    mqtt::MqttSettings s;
    mqtt::ApplyUrl(s, broker.Url("kill"));
    s.client_id = id;
    s.write_timeout = 1000ms;
    return s;
  };
  const auto machine = [](int w) { return "M" + std::to_string(w); };
  {
    mqtt::MqttVariables setup(settings("kill-setup"));
    ASSERT_TRUE(setup.WaitUntilReady(5s));
    for (int w = 0; w < kWriters; ++w) {
      std::int16_t status = 0;
      setup.Write(names::SetpointArray(machine(w)), Value::Array({Value::Long(0), Value::Long(0)}), status);
    }
  }
  std::mt19937 random(20);
  int kills = 0;
  for (int round = 0; round < kRounds; ++round) {
    kills += KillRound(random, [&](int w, const std::function<void()>& about_to_change) {
      sqlite::SqliteAuditTrail trail(dir / ("trail-" + std::to_string(w) + ".db"));
      AuditWriter audit(trail, "panel-" + std::to_string(w));
      mqtt::MqttVariables broker_side(settings("kill-" + std::to_string(w) + "-" + std::to_string(round)));
      if (!broker_side.WaitUntilReady(5s)) return;
      AuditedVariables hmi(broker_side, audit);
      const std::string name = names::SetpointArray(machine(w));
      for (long i = 1;; ++i) {
        try {
          const Value now = hmi.Read(name);
          const long value = (round + 1) * 1000000L + i;
          about_to_change();
          std::int16_t status = 0;
          hmi.Write(name, Value::Array({Value::Long(static_cast<std::int32_t>(value)), now.At(1)}), status);
        } catch (const Failure&) {
          // A write refused or not acknowledged is an outcome like any other: the next one goes on.
        }
      }
    });
    // What stands on the broker now, read by a client of its own that subscribes afresh.
    mqtt::MqttVariables reader(settings("kill-reader-" + std::to_string(round)));
    ASSERT_TRUE(reader.WaitUntilReady(5s));
    for (int w = 0; w < kWriters; ++w) {
      SCOPED_TRACE("writer " + std::to_string(w) + ", round " + std::to_string(round));
      const std::string trail = dir / ("trail-" + std::to_string(w) + ".db");
      std::string stands;
      try {
        stands = ValueText(reader.Read(names::SetpointArray(machine(w))).At(0));
      } catch (const Failure& f) {
        FAIL() << f.description;
      }
      if (stands != "0") {
        EXPECT_EQ(IntendedValues(trail, kAuditSetpoint).count(stands), 1u) << stands << " stands without its intent";
      }
      ExpectVerifies(trail);
    }
  }
  EXPECT_EQ(kills, kWriters * kRounds);
}

TEST(KilledWriters, EveryBoundInTheFileHasItsIntent) {
  pressidor::testing::TempDir dir;
  const auto file = [&](int w) { return dir / ("presets-" + std::to_string(w) + ".db"); };
  for (int w = 0; w < kWriters; ++w)
    sqlite::CreatePresetDatabaseFile(
        file(w), {{Value::String("A"), Value::String(names::SetpointArray("A")), Value::Integer(0), Value::Double(5000),
                   Value::Double(0), Value::Double(1000), Value::Double(0), Value::Integer(1)}});
  std::mt19937 random(21);
  int kills = 0;
  for (int round = 0; round < kRounds; ++round) {
    kills += KillRound(random, [&](int w, const std::function<void()>& about_to_change) {
      sqlite::SqliteAuditTrail trail(dir / ("trail-" + std::to_string(w) + ".db"));
      AuditWriter audit(trail, "panel-" + std::to_string(w));
      sqlite::SqliteEngine engine;
      AuditedDatabaseEngine audited(engine, audit);
      for (long i = 1;; ++i) try {
          auto db = audited.OpenDatabase(file(w));
          auto rows = db->OpenPresets(std::nullopt);
          db->BeginTrans();
          rows->Edit();
          rows->SetField("Max", Value::Double(static_cast<double>((round + 1) * 100000L + i)));
          about_to_change();
          rows->Update();
          db->CommitTrans();
          rows->Close();
          db->Close();
        } catch (const Failure&) {
          // The next write-back goes on.
        }
    });
    for (int w = 0; w < kWriters; ++w) {
      SCOPED_TRACE("writer " + std::to_string(w) + ", round " + std::to_string(round));
      const std::string trail = dir / ("trail-" + std::to_string(w) + ".db");
      std::string stands;
      try {
        // Opened as the panel opens it, which rolls back what a killed writer left half done.
        sqlite::SqliteEngine engine;
        auto db = engine.OpenDatabase(file(w));
        stands = "Max=" + ValueText(db->OpenPresets(std::nullopt)->Field("Max"));
        db->Close();
      } catch (const Failure& f) {
        FAIL() << f.description;
      }
      if (stands != "Max=1000") {
        EXPECT_EQ(IntendedValues(trail, kAuditBounds).count(stands), 1u) << stands << " stands without its intent";
      }
      ExpectVerifies(trail);
    }
  }
  EXPECT_EQ(kills, kWriters * kRounds);
}

}  // namespace
}  // namespace pressidor::audit
