// Linked into every test program: a TMPDIR that names no directory would fail every test that makes a
// temporary file, far from the cause. Before anything else runs, such a TMPDIR gives way to the system's
// temporary directory, and the program says so once. And no test keeps logs or audit heads in the account's own
// state folder: without an XDG_STATE_HOME of the caller's, one under the temporary directory is used.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

__attribute__((constructor(101))) void UseAnExistingTempDir() {
  const char* tmp = std::getenv("TMPDIR");
  if (!tmp || !*tmp) return;
  struct stat st {};
  if (stat(tmp, &st) == 0 && S_ISDIR(st.st_mode)) return;
  std::fprintf(stderr, "TMPDIR '%s' is no directory; the tests use /tmp instead\n", tmp);
  setenv("TMPDIR", "/tmp", 1);
}

__attribute__((constructor(102))) void KeepStateOutOfTheAccount() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) return;
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/pressidor-test-state";
  setenv("XDG_STATE_HOME", folder.c_str(), 1);
}

}  // namespace
