#include "platform/files/project_directory.h"

#include <cctype>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/bounded_json.h"
#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/files/disk_file_system.h"
#include "platform/value.h"

namespace pressidor::files {

namespace fs = std::filesystem;

namespace {

const char* const kSource = "HmiProjectService";

[[noreturn]] void Refuse(const std::string& file_name, const std::string& why) {
  Fail(ErrorNumber::BadFileName, "Project file name '" + file_name + "' " + why, kSource);
}

std::vector<std::string> Components(const std::string& name) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : name) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

bool IsAbsoluteName(const std::string& name) {
  if (name[0] == '\\' || name[0] == '/') return true;
  // A drive letter, as in "C:\Projects" or "C:file".
  return name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

bool Within(const fs::path& root, const fs::path& p) {
  auto r = root.begin();
  auto q = p.begin();
  for (; r != root.end(); ++r, ++q) {
    if (q == p.end() || *r != *q) return false;
  }
  return true;
}

// The entry of dir whose name differs from component only in letter case, the first in byte order.
std::optional<std::string> CaseInsensitiveMatch(const fs::path& dir, const std::string& component) {
  const std::string wanted = UpperCase(component);
  std::optional<std::string> best;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (UpperCase(name) == wanted && (!best || name < *best)) best = name;
  }
  return best;
}

// Where the path leads once every symlink on it is followed, dangling ones included (a missing target
// could still be created later); empty with ec set when that cannot be told.
fs::path Reach(fs::path p, std::error_code& ec) {
  for (int hops = 0; hops < 40; ++hops) {
    const fs::path c = fs::weakly_canonical(p, ec);
    if (ec) return {};
    if (!fs::is_symlink(fs::symlink_status(c, ec))) {
      ec.clear();
      return c;
    }
    const fs::path target = fs::read_symlink(c, ec);
    if (ec) return {};
    p = target.is_relative() ? c.parent_path() / target : target;
  }
  ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  return {};
}

fs::path CanonicalRoot(const fs::path& root) {
  fs::path r = fs::weakly_canonical(fs::absolute(root));
  if (!r.has_filename() && r.has_relative_path()) r = r.parent_path();
  return r;
}

}  // namespace

ProjectDirectory::ProjectDirectory(const fs::path& root) : root_(CanonicalRoot(root)) {
  std::error_code ec;
  root_resolved_ = fs::is_directory(root_, ec);
}

std::string ProjectDirectory::ProjectFilePath(const std::string& file_name) {
  if (file_name.empty()) Refuse(file_name, "is empty");
  if (file_name.find('\0') != std::string::npos) Refuse(file_name, "contains a NUL character");
  if (IsAbsoluteName(file_name)) Refuse(file_name, "is absolute; only names inside the project are served");

  fs::path path = root_;
  bool exists = true;  // whether path names an existing entry, so the next component can be looked up in it
  // Until a symlink is met the path is canonical (the root was resolved when the service was made, each
  // component is a real entry of the one before) and so inside the root; from a symlink on, every step is
  // followed to where it leads.
  bool canonical = root_resolved_;
  for (const std::string& component : Components(file_name)) {
    if (component == ".") continue;
    if (component == "..") Refuse(file_name, "climbs out of the project directory");
    if (!exists) {
      path /= component;
      continue;
    }
    std::error_code ec;
    fs::file_status status = fs::symlink_status(path / component, ec);
    if (fs::exists(status)) {
      path /= component;
    } else if (const auto match = CaseInsensitiveMatch(path, component)) {
      path /= *match;
      status = fs::symlink_status(path, ec);
    } else {
      path /= component;
      exists = false;
      continue;
    }
    if (canonical && !fs::is_symlink(status)) continue;
    canonical = false;
    // A symlink may point anywhere; what it reaches must still lie inside the project.
    const fs::path reached = Reach(path, ec);
    if (ec) Refuse(file_name, "leads outside the project directory: '" + path.string() + "' cannot be followed");
    if (!Within(root_, reached))
      Refuse(file_name,
             "leads outside the project directory: '" + path.string() + "' is a symlink to '" + reached.string() + "'");
  }
  return path.string();
}

std::int16_t ProjectDirectory::QueryEntryPermitted() {
  // Through the same confinement as every project name: a settings file that leads elsewhere is refused.
  const std::string settings = ProjectFilePath(kProjectSettingsFile);
  std::unique_ptr<TextFile> file;
  try {
    file = DiskFileSystem{}.OpenText(settings);
  } catch (const Failure& f) {
    if (f.number == static_cast<std::int32_t>(ErrorNumber::FileNotFound)) return -1;
    throw;
  }
  std::string text;
  std::string line;
  while (file->ReadLine(line)) text += line + "\n";

  nlohmann::json json;
  try {
    json = ParseJson(text);
  } catch (const JsonTooDeep& e) {
    Fail(ErrorNumber::TypeMismatch, "Project settings '" + settings + "' are " + e.what(), kSource);
  } catch (const nlohmann::json::exception& e) {
    Fail(ErrorNumber::TypeMismatch, "Project settings '" + settings + "' are not valid JSON: " + e.what(), kSource);
  }
  if (!json.is_object())
    Fail(ErrorNumber::TypeMismatch, "Project settings '" + settings + "' are not a JSON object", kSource);
  const auto it = json.find("entry_permitted");
  if (it == json.end()) return -1;
  if (!it->is_boolean()) {
    Fail(ErrorNumber::TypeMismatch, "Project setting 'entry_permitted' in '" + settings + "' must be true or false",
         kSource);
  }
  return it->get<bool>() ? -1 : 0;
}

}  // namespace pressidor::files
