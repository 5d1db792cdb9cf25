// Linked into every test program: a TMPDIR that names no directory would fail every test that makes a
// temporary file, far from the cause. Before anything else runs, such a TMPDIR gives way to the system's
// temporary directory, and the program says so once. And no test keeps logs or audit heads in the account's own
// state folder: without an XDG_STATE_HOME of the caller's, one of the test program's own under the temporary
// directory is used and removed at its end (every trail a test makes has a head there, and a shared folder
// would gather them run after run).

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// Plain storage: set before any static object of the program is made.
pid_t state_owner = 0;
char state_folder[4096];

void RemoveOwnState() {
  // A forked child that exits must leave its parent's folder alone.
  if (getpid() != state_owner) return;
  std::error_code ec;
  std::filesystem::remove_all(state_folder, ec);
}

__attribute__((constructor(102))) void KeepStateOutOfTheAccount() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) return;
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/pressidor-test-state-" + std::to_string(getpid());
  if (folder.size() >= sizeof state_folder) return;
  folder.copy(state_folder, folder.size());
  state_folder[folder.size()] = '\0';
  state_owner = getpid();
  setenv("XDG_STATE_HOME", state_folder, 1);
  std::atexit(RemoveOwnState);
}

}  // namespace
