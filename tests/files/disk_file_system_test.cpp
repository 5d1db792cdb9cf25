// The file system on the real disk: what counts as an ordinary file, and how text files open.

#include "platform/files/disk_file_system.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>

#include "platform/failure.h"
#include "tests/files/temp_dir.h"

namespace pressidor::files {
namespace {

using pressidor::testing::TempDir;
namespace fs = std::filesystem;

// Passed to setgid as well as setuid in AsNobody, so the child takes this number as its group and
// its user.
constexpr uid_t kNobody = 65534;

// Runs the check as an unprivileged user in a child process, so that permissions bite even when the tests
// run as root; the check's result is the child's exit code.
int AsNobody(const std::function<int()>& check) {
  // The child works on a copy of the parent's memory, so checks may capture the test's locals by
  // reference. A failed expectation inside the child would not reach the parent's test result,
  // which is why checks report through a return value.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The group must change first: once setuid has given up root, setgid would be refused. The
    // step is skipped when the tests already run without root. Code 100 stands apart from the 0, 1
    // and 2 the checks return, and _exit keeps the child from running exit handlers and
    // destructors copied from the parent.
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(100);
    ::_exit(check());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal has no exit code of its own; 101 keeps such a crash from matching
  // the expected 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

// googletest builds a new fixture object for every test, so entries made in dir by one case are
// not seen through the dir of another.
class DiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The unprivileged user must reach into the directory.
    fs::permissions(dir.path(), fs::perms::all);
  }
  TempDir dir;
  DiskFileSystem disk;
};

// ---- IsOrdinaryFile.

struct OrdinaryCase {
  const char* name;
  // Called in the test body and not while the table is built, because the directory exists only
  // once the fixture does.
  std::function<std::string(const TempDir&)> make;  // creates the entry, gives the path to test
  bool ordinary;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be shown as raw bytes.
void PrintTo(const OrdinaryCase& c, std::ostream* os) { *os << c.name; }

std::string MakeFifo(const TempDir& d) {
  const std::string p = d / "pipe";
  ::mkfifo(p.c_str(), 0644);
  return p;
}

std::string MakeSocket(const TempDir& d) {
  const std::string p = d / "sock";
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The address starts zeroed and at most size minus one bytes are copied, so the path keeps its
  // terminating zero.
  std::strncpy(addr.sun_path, p.c_str(), sizeof addr.sun_path - 1);
  // bind creates the directory entry, and closing the descriptor does not remove it. The returned
  // path therefore names a socket that nobody listens on.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  ::close(fd);
  return p;
}

// The leading dot counts in the last name only: ".a.mdb" is refused while ".cache/a.mdb" passes.
// Symlinks are judged by what they lead to, and entries that are absent or of another kind give
// false, not an exception.
const OrdinaryCase kOrdinary[] = {
    {"RegularFile", [](const TempDir& d) { return d.Write("a.mdb", "x"); }, true},
    {"EmptyFile", [](const TempDir& d) { return d.Write("a.mdb", ""); }, true},
    {"ReadOnlyFile",
     [](const TempDir& d) {
       const std::string p = d.Write("a.mdb", "x");
       fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       return p;
     },
     true},
    {"Missing", [](const TempDir& d) { return d / "none.mdb"; }, false},
    {"MissingDirectoryOnTheWay", [](const TempDir& d) { return d / "none/a.mdb"; }, false},
    {"FileUsedAsDirectory", [](const TempDir& d) { return d.Write("a.mdb", "x") + "/b"; }, false},
    {"Hidden", [](const TempDir& d) { return d.Write(".a.mdb", "x"); }, false},
    {"InsideHiddenDirectory", [](const TempDir& d) { return d.Write(".cache/a.mdb", "x"); }, true},
    {"Directory",
     [](const TempDir& d) {
       // The directory bears a database file's name, so the answer has to come from the entry's
       // type and not from its extension.
       fs::create_directory(d.path() / "a.mdb");
       return d / "a.mdb";
     },
     false},
    {"Fifo", MakeFifo, false},
    {"Socket", MakeSocket, false},
    {"Device", [](const TempDir&) { return std::string("/dev/null"); }, false},
    {"SymlinkToFile",
     [](const TempDir& d) {
       // The case hands over the link's path; its target is a regular file, so the expected answer
       // is true.
       fs::create_symlink(d.Write("real.mdb", "x"), d.path() / "a.mdb");
       return d / "a.mdb";
     },
     true},
    {"DanglingSymlink",
     [](const TempDir& d) {
       fs::create_symlink(d / "gone.mdb", d.path() / "a.mdb");
       return d / "a.mdb";
     },
     false},
    {"EmptyPath", [](const TempDir&) { return std::string(); }, false},
};

class Ordinary : public DiskTest, public ::testing::WithParamInterface<OrdinaryCase> {};

TEST_P(Ordinary, CountsOnlyVisibleRegularFiles) {
  // The entry has to be made before the question is asked, and the path is printed on failure
  // because several cases share the name a.mdb.
  const std::string path = GetParam().make(dir);
  EXPECT_EQ(disk.IsOrdinaryFile(path), GetParam().ordinary) << path;
}

// googletest accepts only letters, digits and underscores in these names and requires them to be
// unique, which binds the name column of the table.
INSTANTIATE_TEST_SUITE_P(Disk, Ordinary, ::testing::ValuesIn(kOrdinary),
                         [](const auto& info) { return std::string(info.param.name); });

// Complements the ReadOnlyFile row: root passes permission checks regardless of the mode bits, so
// the question is asked again from a process that they bind.
TEST_F(DiskTest, ReadOnlyFileCountsForAnUnprivilegedUser) {
  const std::string p = dir.Write("a.mdb", "x");
  fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(AsNobody([&] { return DiskFileSystem{}.IsOrdinaryFile(p) ? 0 : 1; }), 0);
}

TEST_F(DiskTest, UnsearchableDirectoryOnTheWayFailsTheTest) {
  const std::string p = dir.Write("locked/a.mdb", "x");
  // Without search permission on "locked" nobody can tell whether the file exists, so the call
  // must throw and not answer false.
  fs::permissions(dir.path() / "locked", fs::perms::none);
  EXPECT_EQ(AsNobody([&] {
              try {
                DiskFileSystem{}.IsOrdinaryFile(p);
                // Exit codes tell the outcomes apart: 0 for the right failure, 1 for any answer at
                // all, 2 for a failure with another number.
                return 1;
              } catch (const Failure& f) {
                return f.number == static_cast<int>(ErrorNumber::PermissionDenied) ? 0 : 2;
              }
            }),
            0);
}

// ---- OpenText.

std::vector<std::string> ReadAll(TextFile& file) {
  std::vector<std::string> lines;
  std::string line;
  while (file.ReadLine(line)) lines.push_back(line);
  return lines;
}

TEST_F(DiskTest, OpenTextReadsLinesOfEveryEnd) {
  // Four line ends in one file: "\r\n" counts as one end, so no empty line appears between "a" and
  // "b"; a lone "\r" and a lone "\n" each end a line; "d" is returned although nothing ends it.
  auto file = disk.OpenText(dir.Write("a.ini", "a\r\nb\rc\nd"));
  EXPECT_EQ(ReadAll(*file), (std::vector<std::string>{"a", "b", "c", "d"}));
  std::string line = "untouched";
  EXPECT_FALSE(file->ReadLine(line));  // stays at the end
}

TEST_F(DiskTest, OpenTextDecodesWindows1252) {
  // These bytes do not form valid UTF-8, so the fallback applies. 0x80 and 0x9F tell Windows-1252
  // from Latin-1, where they are control characters and not "€" and "Ÿ".
  auto file = disk.OpenText(dir.Write("a.ini", "\xE4\xF6\xFC\xDF \x80 \x9F"));
  EXPECT_EQ(ReadAll(*file), std::vector<std::string>{"äöüß € Ÿ"});
}

TEST_F(DiskTest, OpenTextKeepsUtf8AndDropsItsByteOrderMark) {
  auto file = disk.OpenText(dir.Write("a.ini",
                                      "\xEF\xBB\xBF"
                                      "äöü €\n"));
  EXPECT_EQ(ReadAll(*file), std::vector<std::string>{"äöü €"});
}

TEST_F(DiskTest, OverlongAndSurrogateFormsAreNotUtf8) {
  // "\xC0\xAF" is an overlong "/", "\xED\xA0\x80" a surrogate: both read as Windows-1252.
  auto file = disk.OpenText(dir.Write("a.ini", "\xC0\xAF|\xED\xA0\x80"));
  // Byte by byte: C0 is "À", AF is "¯", ED is "í", A0 is a no-break space (written here as its
  // UTF-8 bytes C2 A0) and 80 is "€".
  EXPECT_EQ(ReadAll(*file), std::vector<std::string>{"À¯|í\xC2\xA0€"});
}

struct OpenFailureCase {
  const char* name;
  std::function<std::string(const TempDir&)> make;
  int number;
  const char* why;  // in the description besides the path
};
void PrintTo(const OpenFailureCase& c, std::ostream* os) { *os << c.name; }

// 53 stands for a path where nothing is found, 75 for an entry that exists but cannot serve as
// text. The contents with NUL bytes pass their length explicitly, since a string built from the
// bare literal would stop at the first NUL.
const OpenFailureCase kOpenFailures[] = {
    {"Missing", [](const TempDir& d) { return d / "none.ini"; }, 53, "not found"},
    {"MissingDirectory", [](const TempDir& d) { return d / "none/a.ini"; }, 53, "not found"},
    {"Directory",
     [](const TempDir& d) {
       fs::create_directory(d.path() / "a.ini");
       return d / "a.ini";
     },
     75, "is a directory"},
    // A pipe without a writer must fail at once, not hold the thread.
    {"Fifo", MakeFifo, 75, "is a named pipe"},
    {"Device", [](const TempDir&) { return std::string("/dev/zero"); }, 75, "is a device"},
    {"Binary", [](const TempDir& d) { return d.Write("a.ini", std::string("[Footer]\r\nF1=\0\x01\x02", 15)); }, 75,
     "NUL bytes"},
    {"Utf16", [](const TempDir& d) { return d.Write("a.ini", std::string("\xFF\xFE[\0F\0]\0", 8)); }, 75, "NUL bytes"},
    // A gigabyte of holes: refused by its size at once, not read and then refused.
    {"Oversized",
     [](const TempDir& d) {
       const std::string p = d.Write("a.ini", "[Footer]\r\n");
       // Holes read as zero bytes, so a reader that went through the content would complain of NUL
       // bytes. Expecting the size in the message proves that the size is checked first.
       fs::resize_file(p, std::uintmax_t{1} << 30);
       return p;
     },
     75, "larger than 4194304 bytes"},
};

class OpenFailure : public DiskTest, public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(OpenFailure, ThrowsItsNumberNamingThePath) {
  const std::string path = GetParam().make(dir);
  try {
    disk.OpenText(path);
    FAIL() << "opened " << path;
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, GetParam().number);
    EXPECT_NE(f.description.find(path), std::string::npos) << f.description;
    EXPECT_NE(f.description.find(GetParam().why), std::string::npos) << f.description;
  }
}

INSTANTIATE_TEST_SUITE_P(Disk, OpenFailure, ::testing::ValuesIn(kOpenFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiskTest, UnreadableFileIsPermissionDenied) {
  const std::string p = dir.Write("a.ini", "x");
  // Leaves write permission for the owner alone. Reading is then denied both to the unprivileged
  // child of a root run and, in an ordinary run, to the owner itself.
  fs::permissions(p, fs::perms::owner_write);
  EXPECT_EQ(AsNobody([&] {
              try {
                DiskFileSystem{}.OpenText(p);
                return 1;
              } catch (const Failure& f) {
                return f.number == static_cast<int>(ErrorNumber::PermissionDenied) ? 0 : 2;
              }
            }),
            0);
}

}  // namespace
}  // namespace pressidor::files
