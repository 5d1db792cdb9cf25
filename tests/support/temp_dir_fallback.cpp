// Linked into every test program: a TMPDIR that names no directory would fail every test that makes a
// temporary file, far from the cause. Before anything else runs, such a TMPDIR gives way to the system's
// temporary directory, and the program says so once.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor(101))) void UseAnExistingTempDir() {
  const char* tmp = std::getenv("TMPDIR");
  if (!tmp || !*tmp) return;
  struct stat st {};
  if (stat(tmp, &st) == 0 && S_ISDIR(st.st_mode)) return;
  std::fprintf(stderr, "TMPDIR '%s' is no directory; the tests use /tmp instead\n", tmp);
  setenv("TMPDIR", "/tmp", 1);
}

}  // namespace
