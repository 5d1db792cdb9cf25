#pragma once
// An oracle that disagrees aborts the target with what it found, so libFuzzer keeps the input and prints it.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace pressidor::fuzz {

[[noreturn]] inline void Disagree(const char* what, const std::string& detail, const char* file, int line) {
  std::fprintf(stderr, "\n%s:%d: the oracle disagrees: %s\n%s\n", file, line, what, detail.c_str());
  std::abort();
}

}  // namespace pressidor::fuzz

#define FUZZ_CHECK(condition, detail)                                                        \
  do {                                                                                       \
    if (!(condition)) ::pressidor::fuzz::Disagree(#condition, (detail), __FILE__, __LINE__); \
  } while (0)
