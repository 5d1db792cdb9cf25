#pragma once
// The error reporter: every report and every CloseMe is recorded in order.

#include <memory>
#include <string>
#include <vector>

#include "platform/error_reporter.h"
#include "platform/recording/recorder.h"

namespace pressidor {

struct ReportRecord {
  double number = 0;
  std::string description, source, procedure;
  bool first = false;
  int reporter = 0;  // which reporter took it: 1 for the first one created, 2 for the next, ...
};

class RecordingReporters : public ErrorReporterFactory {
 public:
  explicit RecordingReporters(Recorder& recorder) : recorder_(recorder) {}

  // A new reporter writing into this factory's records; injected: "ErrorReporterFactory.Create" (440).
  // Its calls fail when injected as "ErrorReporter.ErrMessage" and "ErrorReporter.CloseMe"; a failed
  // report is not recorded.
  std::unique_ptr<ErrorReporter> Create() override;

  const std::vector<ReportRecord>& Reports() const { return reports_; }
  int Created() const { return created_; }
  int Closed() const { return closed_; }  // successful CloseMe calls
  void Clear() { reports_.clear(); }

 private:
  class Reporter;
  Recorder& recorder_;
  std::vector<ReportRecord> reports_;
  int created_ = 0;
  int closed_ = 0;
};

}  // namespace pressidor
