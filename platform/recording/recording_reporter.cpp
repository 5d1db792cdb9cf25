/*
 * Creates error reporters that write into the factory that made them, so reports from several
 * reporters end up in one list in call order. Each record carries the serial number of its
 * reporter, which tells them apart afterwards. A reporter only borrows its factory, which must
 * outlive it.
 */
#include "platform/recording/recording_reporter.h"

namespace pressidor {

namespace {
constexpr auto kAutomation = static_cast<std::int32_t>(ErrorNumber::AutomationError);
}  // namespace

class RecordingReporters::Reporter : public ErrorReporter {
 public:
  Reporter(RecordingReporters& owner, int serial) : owner_(owner), serial_(serial) {}

  void ErrMessage(double number, const std::string& description, const std::string& source,
                  const std::string& procedure_name, bool first_report) override {
    const AccessSite site{"ErrorReporter", "ErrMessage", 0, Direction::Call, {}};
    const Value argument = Value::String(procedure_name);
    const Value value = Value::Double(number);
    owner_.recorder_.Check(site, kAutomation, value, argument);
    owner_.reports_.push_back({number, description, source, procedure_name, first_report, serial_});
    owner_.recorder_.Log({"ErrorReporter", "ErrMessage", 0, Direction::Call, value, argument, false});
  }

  void CloseMe() override {
    const AccessSite site{"ErrorReporter", "CloseMe", 0, Direction::Call, {}};
    owner_.recorder_.Check(site, kAutomation);
    // Counts calls, not reporters: closing the same one twice adds two, and a closed reporter
    // still takes reports.
    ++owner_.closed_;
    owner_.recorder_.Log({"ErrorReporter", "CloseMe", 0, Direction::Call, {}, {}, false});
  }

 private:
  RecordingReporters& owner_;
  int serial_;
};

std::unique_ptr<ErrorReporter> RecordingReporters::Create() {
  const AccessSite site{"ErrorReporterFactory", "Create", 0, Direction::Call, {}};
  recorder_.Check(site, kAutomation);
  // Counted after the check, so a Create that fails there uses no number and the first reporter
  // handed out gets 1.
  auto reporter = std::make_unique<Reporter>(*this, ++created_);
  recorder_.Log({"ErrorReporterFactory",
                 "Create",
                 0,
                 Direction::Call,
                 Value::Integer(static_cast<std::int16_t>(created_)),
                 {},
                 false});
  return reporter;
}

}  // namespace pressidor
