#pragma once
// Small stand-ins for the services the INI routines reach besides the disk.

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace pressidor::testing {

struct SeenReport {
  double number;
  std::string description, source, procedure;
  bool first;
};

class SeenReports : public ErrorReporterFactory {
 public:
  // The reporters share one vector, so a report outlives the reporter that took it. They hold a
  // reference to it, so the factory must outlive them.
  std::unique_ptr<ErrorReporter> Create() override { return std::make_unique<Reporter>(seen); }
  std::vector<SeenReport> seen;

 private:
  class Reporter : public ErrorReporter {
   public:
    explicit Reporter(std::vector<SeenReport>& seen) : seen_(seen) {}
    void ErrMessage(double number, const std::string& description, const std::string& source,
                    const std::string& procedure_name, bool first_report) override {
      seen_.push_back({number, description, source, procedure_name, first_report});
    }
    void CloseMe() override {}

   private:
    std::vector<SeenReport>& seen_;
  };
};

class SeenMessages : public MessageBox {
 public:
  void Show(const std::string& text) override {
    // Fails before the text is stored, so a refused message leaves no entry in texts.
    if (fail) Fail(ErrorNumber::AutomationError, "message box refused");
    texts.push_back(text);
  }
  std::vector<std::string> texts;
  bool fail = false;
};

class NoVariables : public HmiVariables {
 public:
  Value Read(const std::string& name) override { Fail(ErrorNumber::NotAvailable, "no variable " + name); }
  void Write(const std::string& name, const Value&, std::int16_t&) override {
    Fail(ErrorNumber::NotAvailable, "no variable " + name);
  }
};

class NoPictures : public PictureLoader {
 public:
  PicturePtr Load(const std::string& path) override { Fail(ErrorNumber::FileNotFound, "no picture " + path); }
};

class NoDatabase : public DatabaseEngine {
 public:
  std::unique_ptr<Database> OpenDatabase(const std::string& path) override {
    Fail(ErrorNumber::FileNotFound, "no database " + path);
  }
};

}  // namespace pressidor::testing
