// One panel's historian for the test of two panels recording into one file:
//   history_writer FILE FIRST COUNT GAUGES READY_FD GO_FD [hold]
// opens the file, writes a byte to READY_FD, waits until GO_FD ends, then records machine A for COUNT seconds
// from FIRST (seconds since 1970), with a value for each gauge named in GAUGES ("1234") and a gap for the
// others, a batch each second. With "hold" it writes another byte once all is stored and waits to be killed.

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>

#include "host/historian.h"
#include "platform/sqlite/sqlite_history.h"

int main(int argc, char** argv) {
  using namespace pressidor;
  if (argc != 7 && !(argc == 8 && std::string(argv[7]) == "hold")) return 2;
  const std::string path = argv[1], gauges = argv[4];
  const std::int64_t first = std::stoll(argv[2]);
  const int count = std::stoi(argv[3]);
  std::int64_t second = first;
  int failures = 0;
  host::HistorianTimes times;
  times.batch = std::chrono::seconds(1);
  times.max_waiting_batches = 1000;
  {
    host::Historian h(
        [&](bool writing) {
          return std::make_unique<sqlite::SqliteHistory>(
              path, writing ? sqlite::SqliteHistory::Mode::Write : sqlite::SqliteHistory::Mode::Read);
        },
        {}, [&] { return std::chrono::system_clock::time_point(std::chrono::seconds(second)); },
        [&](const Failure& f) {
          std::cerr << f.description << "\n";
          ++failures;
        },
        times);
    h.Flush();  // the file is open
    char byte = 1;
    if (::write(std::stoi(argv[5]), &byte, 1) != 1) return 3;
    while (::read(std::stoi(argv[6]), &byte, 1) > 0) {
    }
    for (; second < first + count; ++second) {
      std::array<float, kSecondValues> values;
      values.fill(kHistoryGap);
      for (const char g : gauges)
        values[SecondIndex(g - '0', HistorySeries::Actual)] =
            static_cast<float>((g - '0') * 100 + (second - first) % 50);
      h.Take("A", second, values);
    }
    h.Flush();
    if (!h.Kept()) ++failures;
    if (argc == 8) {
      byte = failures == 0;
      if (::write(std::stoi(argv[5]), &byte, 1) != 1) return 3;
      while (true) ::pause();
    }
  }
  return failures == 0 ? 0 : 1;
}
