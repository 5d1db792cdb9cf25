// Project names on a project directory with symlinks that stay inside, lead out, dangle and loop: every path
// the project service gives, followed to its end link by link, lies inside the project, and every name it
// refuses is refused with 52.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/failure.h"
#include "platform/files/project_directory.h"

namespace pressidor {
namespace {

namespace fs = std::filesystem;

struct Tree {
  fs::path base, root, outside;
  Tree() {
    std::string pattern = (fs::temp_directory_path() / "pressidor-fuzz-names-XXXXXX").string();
    base = fs::canonical(::mkdtemp(pattern.data()));
    root = base / "project";
    outside = base / "outside";
    fs::create_directories(root / "Pressidor");
    fs::create_directories(root / "Standard" / "Sub");
    fs::create_directories(outside / "Inner");
    std::ofstream(root / "Pressidor" / "Pressidor.ini") << "[Footer]\n";
    std::ofstream(root / "Standard" / "F_Exit_1280.gif") << "GIF89a";
    std::ofstream(outside / "secret") << "secret";
    // Inside: to a file, to a folder, a chain, up to the root itself.
    fs::create_symlink("Pressidor/Pressidor.ini", root / "in_file");
    fs::create_symlink("Standard", root / "in_dir");
    fs::create_symlink("in_dir", root / "chain");
    fs::create_symlink("..", root / "Standard" / "up");
    fs::create_symlink(root / "Standard" / "Sub", root / "absolute_in");
    // Out: absolute and relative, to files and folders, and by way of a link inside.
    fs::create_symlink(outside, root / "out_dir");
    fs::create_symlink(outside / "secret", root / "out_file");
    fs::create_symlink("../outside/secret", root / "out_rel");
    fs::create_symlink("../..", root / "Standard" / "upup");
    fs::create_symlink("out_dir", root / "to_out");
    fs::create_symlink(root, outside / "back");  // from outside back in
    // Dangling, inside and outside, and loops.
    fs::create_symlink("nothing_here", root / "dangling_in");
    fs::create_symlink(outside / "nothing", root / "dangling_out");
    fs::create_symlink("../outside/new/deeper", root / "dangling_rel_out");
    fs::create_symlink("loop_b", root / "loop_a");
    fs::create_symlink("loop_a", root / "loop_b");
    fs::create_symlink("self", root / "self");
    fs::create_symlink("Standard/Sub/../../loop_a", root / "Standard" / "Sub" / "into_loop");
  }
  ~Tree() {
    std::error_code ignored;
    fs::remove_all(base, ignored);
  }
};

// Where a path leads once every link on it is followed, as far as it goes: the existing part link by link,
// what does not exist as written. False for more than 40 links.
bool Follow(const fs::path& start, fs::path& end) {
  std::vector<fs::path> todo;
  for (const fs::path& part : start.relative_path()) todo.push_back(part);
  std::reverse(todo.begin(), todo.end());
  fs::path at = "/";
  int links = 0;
  while (!todo.empty()) {
    const fs::path part = todo.back();
    todo.pop_back();
    if (part == "." || part.empty()) continue;
    if (part == "..") {
      at = at.parent_path();
      continue;
    }
    const fs::path next = at / part;
    struct stat st {};
    if (::lstat(next.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      if (++links > 40) return false;
      const fs::path target = fs::read_symlink(next);
      std::vector<fs::path> parts;
      for (const fs::path& p : target.relative_path()) parts.push_back(p);
      for (auto it = parts.rbegin(); it != parts.rend(); ++it) todo.push_back(*it);
      if (target.is_absolute()) at = "/";
      continue;
    }
    at = next;
  }
  end = at.lexically_normal();
  return true;
}

bool Inside(const fs::path& root, const fs::path& p) {
  const std::string r = root.string(), s = p.string();
  return s == r || (s.size() > r.size() && s.compare(0, r.size(), r) == 0 && s[r.size()] == '/');
}

}  // namespace
}  // namespace pressidor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pressidor;
  static Tree tree;
  static files::ProjectDirectory project(tree.root);
  const std::string name(reinterpret_cast<const char*>(data), size);
  std::string path;
  try {
    path = project.ProjectFilePath(name);
  } catch (const Failure& f) {
    FUZZ_CHECK(f.number == 52, f.description);
    return 0;
  }
  std::filesystem::path end;
  FUZZ_CHECK(Follow(path, end), "'" + name + "' gave " + path + ", which loops");
  FUZZ_CHECK(Inside(tree.root, end), "'" + name + "' gave " + path + ", which leads to " + end.string());
  return 0;
}
