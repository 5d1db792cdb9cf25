#pragma once
// The host's logic around real page instances on the recording platform: the variable service and the
// database engine wrapped by their audited forms, recording users and trail, machines A and B, a clock the
// test moves, and a page host that builds a new page on every Rebuild as the panel does.

#include <chrono>
#include <memory>

#include "host/page_host.h"
#include "platform/audit/audit_writer.h"
#include "platform/audit/audited_database.h"
#include "platform/audit/audited_variables.h"
#include "platform/recording/recording_host.h"
#include "tests/control/page_fixture.h"

namespace pressidor::host {

// Builds a page on the module for every Rebuild, runs its start-up and Show, and ends it with Terminate.
class RecordingPageHost : public PageHost {
 public:
  RecordingPageHost(Module& module, RecordingPlatform& rec) : module_(module), rec_(rec) {}
  ~RecordingPageHost() override { End(); }

  bool EditPending() override { return page_ && (page_->state().ValuesChanged || page_->state().ConfirmPending); }
  void DiscardPendingEdit() override {
    ++discards;
    if (page_) page_->Fußzeile_TasteClick(11);
  }
  void Rebuild() override {
    End();
    page_ = std::make_unique<Pressidor>(module_, rec_.container(), rec_.factory());
    page_->UserControl_Initialize();
    page_->UserControl_Show();
    ++builds;
  }
  void Withdraw() override {
    End();
    ++withdrawals;
  }

  Pressidor* page() { return page_.get(); }
  int builds = 0, withdrawals = 0, discards = 0;

 private:
  void End() {
    if (!page_) return;
    page_->UserControl_Terminate();
    page_.reset();
  }
  Module& module_;
  RecordingPlatform& rec_;
  std::unique_ptr<Pressidor> page_;
};

struct HostFixture : testing_support::PageFixture {
  using Steady = std::chrono::steady_clock;

  RecordingUsers users{rec.recorder()};
  RecordingAuditTrail trail{rec.recorder()};
  std::chrono::system_clock::time_point wall =
      std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} + std::chrono::hours(8);
  Steady::time_point steady = Steady::time_point{} + std::chrono::hours(1);
  std::vector<Failure> audit_failures;
  audit::AuditWriter writer{trail, "panel-1", [this] { return wall; },
                            [this](const Failure& f) { audit_failures.push_back(f); }};
  audit::AuditedVariables variables{rec.variables(), writer};
  audit::AuditedDatabaseEngine database{rec.database(), writer};
  Module audited{
      Platform{variables, rec.project(), rec.reporters(), rec.messages(), rec.files(), rec.pictures(), database}};
  RecordingPageHost pages{audited, rec};

  HostFixture() {
    users.Add("operator", 2, "2222");
    users.Add("technician", 5, "5555");
    Set(names::kPasswort, Value::Integer(5));  // what a previous run may have left
    Set(names::Maschinenbez(2), Value::String("B"));
    for (int i = 1; i <= 8; ++i) Set(names::NegativeRangeFlag(2, i), Value::Boolean(false));
    Set(names::ActualArray("B"), testing_support::Numbers({450, 700, 300, 50, 660, 150, 820, 88}));
    Set(names::LimitArray("B"), testing_support::Numbers({700, 900, 500, 40, 800, 300, 950, 95}));
    Set(names::SetpointArray("B"), testing_support::Numbers({450, 700, 320, 50, 650, 150, 800, 85}));
    Set(names::ChangeSignal("B"), Value::Integer(0));
    std::vector<testing_support::PresetRow> rows;
    for (int i = 0; i < 8; ++i) {
      // Gauge 2 of A has the negative range.
      rows.push_back(testing_support::Row("A", i, i == 1 ? -100 : 0, i == 1 ? 0 : 1000, i < 2 ? 0 : 3));
      rows.push_back(testing_support::Row("B", i, 0, 1000, 1));
    }
    UseProject(rows,
               "[Footer]\r\nF3=Standard\\F_login\r\nF4=Standard\\F_engine_1280.gif\r\n"
               "F10=Standard\\F_Save_1280.gif\r\n[Machine1]\r\nF3=TRUE\r\nF10=TRUE\r\n[Machine2]\r\nF3=TRUE\r\n"
               "F10=TRUE\r\n");
  }

  Pressidor& Page() {
    if (!pages.page()) throw std::runtime_error("no page");
    return *pages.page();
  }
  int PageLevel() { return Page().state().PasswordLevel; }

  // The operator changes the field of slot k to v on the keypad and finishes the entry.
  void Edit(int k, double v) {
    Page().Sollwert_MouseDown(static_cast<std::int16_t>(k));
    Child("Sollwert(" + std::to_string(k) + ")").SetProperty("Value", Value::Double(v));
    Page().Eingabemaske_EingabeAenderung();
    Page().Eingabemaske_Eingabefertig();
  }

  void Advance(std::chrono::seconds s) {
    steady += s;
    wall += s;
  }
};

}  // namespace pressidor::host
