#pragma once
// A German locale, whose decimal point is a comma, for a test of what the process's numbers do once Qt has set
// the user's: made from the system's locale sources into a folder of its own, since a test machine need not have
// it installed. The test then sets LC_NUMERIC to kLocale; the numbers' locale as it was comes back at the end.

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace pressidor::testing_support {

class DecimalComma {
 public:
  DecimalComma() : dir_(std::filesystem::temp_directory_path() / ("pressidor-locale-" + std::to_string(::getpid()))) {
    if (const char* now = ::setlocale(LC_NUMERIC, nullptr)) before_ = now;
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    const std::string make = "localedef -i de_DE -f UTF-8 '" + (dir_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (ec || std::system(make.c_str()) != 0) return;
    ::setenv("LOCPATH", dir_.c_str(), 1);
    made_ = true;
  }
  ~DecimalComma() {
    ::setlocale(LC_NUMERIC, before_.c_str());
    ::unsetenv("LOCPATH");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  DecimalComma(const DecimalComma&) = delete;
  DecimalComma& operator=(const DecimalComma&) = delete;

  static constexpr const char* kLocale = "de_DE.UTF-8";
  // False where no German locale could be made (Debian: locales); skip then.
  bool Made() const { return made_; }

 private:
  std::filesystem::path dir_;
  std::string before_ = "C";
  bool made_ = false;
};

}  // namespace pressidor::testing_support
