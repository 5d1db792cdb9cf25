#include "apps/mqtt/web_site.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/bounded_json.h"
#include "platform/failure.h"
#include "platform/files/installed_data.h"
#include "platform/files/project_directory.h"
#include "platform/project_files.h"

namespace fs = std::filesystem;

namespace pressidor::web_site {

namespace {

// Where the page asks for its texts, beside itself: texts/<language>.json.
constexpr const char* kTextsFolder = "texts";

struct File {
  std::string name, bytes;
};

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::string Read(const fs::path& file, std::string* bytes) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) return "cannot read " + Quoted(file);
  *bytes = text.str();
  return "";
}

// The page's own files; its texts are the demo's, and a project brings its own.
std::string SiteFiles(const fs::path& site, std::vector<File>* files) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(site, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    File f{entry.path().filename().string(), {}};
    if (std::string why = Read(entry.path(), &f.bytes); !why.empty()) return why;
    files->push_back(std::move(f));
  }
  if (ec) return "cannot read the web view's folder " + Quoted(site) + ": " + ec.message();
  // The page last, so that a browser loading it meanwhile finds the script and style it names.
  std::stable_partition(files->begin(), files->end(), [](const File& f) { return f.name != "index.html"; });
  if (files->empty() || files->back().name != "index.html")
    return "the web view in " + Quoted(site) + " has no index.html; build it first";
  return "";
}

// The project's texts found as the panel finds them (letter case aside, never outside the project), each a
// JSON object as the page takes it.
std::string ProjectTexts(const fs::path& project, std::vector<File>* texts, Written* written) {
  files::ProjectDirectory directory(project);
  for (const auto& language : project_files::kLanguages) {
    fs::path file;
    try {
      file = directory.ProjectFilePath(project_files::TextsFile(language.code));
    } catch (const Failure& f) {
      return "the project's texts for '" + std::string(language.code) + "' cannot be used: " + f.description;
    }
    std::error_code ec;
    const bool there = fs::exists(file, ec);
    std::string& list = there ? written->languages : written->missing;
    list += (list.empty() ? "" : ", ") + std::string(language.code);
    if (!there) continue;
    File f{std::string(language.code) + ".json", {}};
    if (std::string why = Read(file, &f.bytes); !why.empty()) return why;
    try {
      if (!ParseJson(f.bytes).is_object()) return Quoted(file) + " is not a JSON object";
    } catch (const nlohmann::json::exception& e) {
      return Quoted(file) + " is not JSON: " + e.what();
    }
    texts->push_back(std::move(f));
  }
  return "";
}

// The folder `name` in `at`, made readable by all when missing (a broker started as root serves its http_dir
// as an account of its own). Browsers get what it holds, so only a folder that nobody but this account or
// root can change is taken, and never through a symlink.
int OpenFolder(int at, const std::string& name, const fs::path& shown, std::string* why) {
  const bool made = mkdirat(at, name.c_str(), 0755) == 0;
  if (!made && errno != EEXIST) {
    *why = "cannot make the folder " + Quoted(shown) + ": " + std::strerror(errno);
    return -1;
  }
  const int fd = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    *why = Quoted(shown) + (errno == ENOTDIR || errno == ELOOP ? " is no folder (a symlink is not followed)"
                                                               : ": " + std::string(std::strerror(errno)));
    return -1;
  }
  struct stat st {};
  if (made) fchmod(fd, 0755);
  if (fstat(fd, &st) != 0)
    *why = "cannot look at " + Quoted(shown) + ": " + std::strerror(errno);
  else if (st.st_uid != geteuid() && st.st_uid != 0)
    *why = Quoted(shown) + " belongs to another account; name a folder of your own";
  else if (st.st_mode & (S_IWGRP | S_IWOTH))
    *why = "others may write into " + Quoted(shown) + "; name a folder only you can write";
  if (!why->empty()) {
    close(fd);
    return -1;
  }
  return fd;
}

// Written whole beside its place, readable by all, and renamed into it.
std::string Replace(int folder, const File& f, const fs::path& shown) {
  const std::string part = "." + f.name + "." + std::to_string(getpid()) + ".part";
  unlinkat(folder, part.c_str(), 0);  // left by a killed run of a process that had this id
  const int fd = openat(folder, part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot write into " + Quoted(shown) + ": " + std::strerror(errno);
  bool ok = fchmod(fd, 0644) == 0;
  for (std::size_t done = 0; ok && done < f.bytes.size();) {
    const ssize_t n = write(fd, f.bytes.data() + done, f.bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  const int error = errno;
  ok = close(fd) == 0 && ok;
  if (ok && renameat(folder, part.c_str(), folder, f.name.c_str()) == 0) return "";
  const std::string why = std::strerror(ok ? errno : error);
  unlinkat(folder, part.c_str(), 0);
  return "cannot write " + Quoted(shown / f.name) + ": " + why;
}

}  // namespace

fs::path Bundled() {
  if (fs::path installed = files::InstalledBesideProgram("web"); !installed.empty()) return installed;
#ifdef PRESSIDOR_BUILT_WEB_SITE
  return PRESSIDOR_BUILT_WEB_SITE;
#else
  return {};
#endif
}

std::string Put(const fs::path& site, const fs::path& project, const fs::path& folder, Written* written) {
  *written = {};
  std::vector<File> page, texts;
  if (std::string why = SiteFiles(site, &page); !why.empty()) return why;
  if (std::string why = ProjectTexts(project, &texts, written); !why.empty()) return why;

  std::string why;
  const int root = OpenFolder(AT_FDCWD, folder.string(), folder, &why);
  if (root < 0) return why;
  const fs::path shown_texts = folder / kTextsFolder;
  const int texts_folder = OpenFolder(root, kTextsFolder, shown_texts, &why);
  for (std::size_t i = 0; texts_folder >= 0 && why.empty() && i < texts.size(); ++i)
    why = Replace(texts_folder, texts[i], shown_texts);
  for (const auto& language : project_files::kLanguages) {
    const std::string name = std::string(language.code) + ".json";
    const bool ours = std::any_of(texts.begin(), texts.end(), [&](const File& f) { return f.name == name; });
    if (texts_folder >= 0 && why.empty() && !ours && unlinkat(texts_folder, name.c_str(), 0) != 0 && errno != ENOENT)
      why = "cannot remove " + Quoted(shown_texts / name) + ": " + std::strerror(errno);
  }
  for (std::size_t i = 0; why.empty() && i < page.size(); ++i) why = Replace(root, page[i], folder);
  if (texts_folder >= 0) close(texts_folder);
  close(root);
  return why;
}

}  // namespace pressidor::web_site
