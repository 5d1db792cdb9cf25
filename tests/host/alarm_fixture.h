#pragma once
// The alarms of the host fixture's machines A and B, kept in a real alarms.db in the project, with an alarm
// board the test may share them on. Nothing is above its limit at first; Tick() moves the clock a second and
// runs one tick, as the panel does after the page's refresh.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/alarms.h"
#include "platform/memory/memory_alarm_exchange.h"
#include "platform/sqlite/sqlite_alarm_log.h"
#include "tests/host/host_fixture.h"

namespace pressidor::host {

struct AlarmFixture : HostFixture {
  AlarmBoard board;
  std::vector<Failure> reports;
  AlarmSettings settings;

  AlarmFixture() {
    // B's gauge 4 stands above its limit in the host fixture.
    Actual("B", 4, Value::Integer(30));
  }

  std::filesystem::path LogPath() const { return project / "Pressidor" / "alarms.db"; }

  // A panel's alarms: this fixture's variables, users and trail, a log on the file, and an exchange on the
  // board when shared.
  struct Panel {
    std::unique_ptr<sqlite::SqliteAlarmLog> log;
    std::unique_ptr<MemoryAlarmExchange> exchange;
    std::unique_ptr<Alarms> alarms;
    Alarms* operator->() { return alarms.get(); }
  };
  Panel MakePanel(const std::string& name, bool shared, const std::filesystem::path& log_path) {
    Panel p;
    if (!log_path.empty()) p.log = std::make_unique<sqlite::SqliteAlarmLog>(log_path.string(), [this] { return wall; });
    if (shared) p.exchange = std::make_unique<MemoryAlarmExchange>(board, name);
    p.alarms = std::make_unique<Alarms>(
        AlarmParts{variables, writer, users, p.log.get(), p.exchange.get(),
                   [this](const Failure& f) { reports.push_back(f); }, [this] { return wall; }},
        settings);
    p.alarms->Start();
    return p;
  }

  Panel panel;
  // This test's one panel; call before the first Tick.
  Alarms& Make(bool shared = false) {
    panel = MakePanel("panel-1", shared, LogPath());
    return *panel.alarms;
  }
  Alarms& alarms() { return *panel.alarms; }

  void Actual(const std::string& machine, int gauge, const Value& v) { Element(names::ActualArray(machine), gauge, v); }
  void Limit(const std::string& machine, int gauge, const Value& v) { Element(names::LimitArray(machine), gauge, v); }
  void Element(const std::string& array, int gauge, const Value& v) {
    Value a = Var(array);
    a.At(gauge - 1) = v;
    Set(array, a);
  }

  // A second on, then one tick of every panel given (this test's own one without any).
  void Tick(std::vector<Alarms*> panels = {}) {
    Advance(std::chrono::seconds(1));
    if (panels.empty()) panels.push_back(panel.alarms.get());
    for (Alarms* a : panels) a->Tick();
  }

  // The newest event of the gauge as the list shows it; nullopt when it has none.
  static std::optional<AlarmEvent> Newest(const Alarms& a, const std::string& machine, int gauge) {
    std::optional<AlarmEvent> newest;
    for (const AlarmEvent& e : a.Shown())
      if (e.machine == machine && e.gauge == gauge && (!newest || e.since_ms > newest->since_ms)) newest = e;
    return newest;
  }
  // "-" without an event, else "A" active, "K" active and acknowledged, "C" cleared, "N" back to normal.
  static std::string Code(const Alarms& a, const std::string& machine, int gauge) {
    const auto e = Newest(a, machine, gauge);
    if (!e) return "-";
    switch (StateOf(*e)) {
      case AlarmState::Active: return "A";
      case AlarmState::Acknowledged: return "K";
      case AlarmState::Cleared: return "C";
      case AlarmState::Normal: return "N";
    }
    return "?";
  }

  std::int64_t WallMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch()).count();
  }

  std::string Reports() const {
    std::string s;
    for (const Failure& f : reports) s += f.description + "\n";
    return s;
  }
};

}  // namespace pressidor::host
