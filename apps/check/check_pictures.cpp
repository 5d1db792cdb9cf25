// Every picture the page can ask for, for each machine and each width, looked up as the panel looks it up.

#include <QImageReader>
#include <QString>

#include "apps/check/project_facts.h"
#include "platform/failure.h"
#include "services/names.h"

namespace pressidor::check {

namespace {

namespace fs = std::filesystem;

// Splits at either kind of slash and drops empty parts and "."; the slash added at the end flushes
// the last part. "standard\F_PageUp" gives "standard" and "F_PageUp", while ".." stays a part.
std::vector<std::string> Components(const std::string& name) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : name + "/") {
    if (c == '\\' || c == '/') {
      if (!part.empty() && part != ".") parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  return parts;
}

// One picture name with all the places that ask for it, so that a missing file yields one finding
// and not one per use.
struct Wanted {
  std::string name;
  bool key_picture = false;  // the footer's loader: a picture it cannot read is looked for as .png, .gif, .bmp
  bool from_ini = false;     // named in the INI file, not built by the page
  Severity missing = Severity::Error;
  std::string fix;
  std::vector<std::string> uses;
};

// A filled refusal means the name could not be resolved to a path at all; the flags then keep
// their false values.
struct Lookup {
  bool found = false, readable = false, case_only = false;
  std::string path, refusal;
};

// Works in two phases: Want gathers names and merges repeats, then Report looks each of them up
// once, in the order they were first asked for.
class PictureCheck {
 public:
  PictureCheck(Project& p, Findings& f) : project_(p), findings_(f) {}

  void Want(const std::string& name, const std::string& use, bool key_picture, bool from_ini,
            Severity missing = Severity::Error, const std::string& fix = "") {
    auto it = index_.find(name);
    if (it == index_.end()) {
      it = index_.emplace(name, wanted_.size()).first;
      // The kind of loader, the origin and the fix are those of the first call for a name; later
      // calls add their use and may raise the severity.
      wanted_.push_back({name, key_picture, from_ini, missing, fix, {}});
    }
    // Taken after the push_back above, which may move the elements and would leave an earlier
    // reference dangling.
    Wanted& w = wanted_[it->second];
    // Severity only goes up: a picture wanted once as a warning and once as an error is reported
    // as an error.
    if (missing == Severity::Error) w.missing = Severity::Error;
    w.uses.push_back(use);
  }

  void Report() {
    for (const Wanted& w : wanted_) Report(w);
  }

 private:
  Lookup Find(const std::string& name, bool page_built) {
    Lookup l;
    try {
      l.path = project_.directory.ProjectFilePath(name);
    } catch (const Failure& f) {
      l.refusal = f.description;
      return l;
    }
    std::error_code ec;
    l.found = fs::is_regular_file(l.path, ec);
    if (!l.found) return l;
    // Rebuilds the path in the spelling asked for, to be compared with the one the project
    // directory resolved.
    fs::path exact = project_.root;
    for (const std::string& c : Components(name)) exact /= c;
    // The page spells some of its own names with another letter case in the folder ("standard\F_PageUp"), as
    // it always has: only the file's own name counts for those.
    l.case_only = page_built ? fs::path(l.path).filename() != exact.filename() : !fs::is_regular_file(exact, ec);
    // Decodes the whole picture, so a file with damaged contents counts as found but not readable.
    l.readable = !QImageReader(QString::fromStdString(l.path)).read().isNull();
    return l;
  }

  void Report(const Wanted& w) {
    // Want adds a use whenever it creates an entry, so there is a first one. Four uses read as the
    // first "and 3 more".
    std::string where = w.uses.front();
    if (w.uses.size() > 1) where += " and " + std::to_string(w.uses.size() - 1) + " more";
    const std::string shown = Project::Shown(w.name);
    const std::string fix =
        !w.fix.empty() ? w.fix
        : w.from_ini   ? "add the picture, or name another in " + Project::Shown(names::IniFile(kComponentName))
                       : "add the picture under this name";

    std::vector<std::string> candidates{w.name};
    if (w.key_picture) {
      // A dot counts as the start of an extension only behind the last slash: "Pics.v2\key" has
      // none and keeps its full name as the stem.
      const auto dot = w.name.find_last_of('.');
      const auto slash = w.name.find_last_of("\\/");
      const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
      const std::string stem = has_ext ? w.name.substr(0, dot) : w.name;
      // For "Standard\F1.bmp" the order becomes .bmp, .png, .gif: the name as asked for comes
      // first and is not tried twice.
      for (const char* ext : {".png", ".gif", ".bmp"})
        if (stem + ext != w.name) candidates.push_back(stem + ext);
    }
    bool named_unreadable = false;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
      const Lookup l = Find(candidates[k], !w.from_ini);
      if (!l.refusal.empty()) {
        findings_.Error(shown, 0, where, l.refusal, fix);
        return;
      }
      // Remembered for the name itself only, so that the finding can tell an unreadable picture
      // from a missing one; a broken substitute does not change the wording.
      if (k == 0 && l.found && !l.readable) named_unreadable = true;
      if (!l.found || !l.readable) continue;
      if (l.case_only)
        findings_.Warning(
            project_.Relative(l.path), 0, where,
            "found only because letter case is ignored: the page asks for " + Project::Shown(candidates[k]),
            "rename the file to exactly that name");
      // The first readable candidate settles the matter, with or without the remark on letter
      // case.
      return;
    }
    findings_.Add(
        {w.missing, shown, 0, where,
         named_unreadable
             ? "cannot be read as a picture" +
                   std::string(w.key_picture ? ", and no .png, .gif or .bmp of the same name stands beside it" : "")
             : "missing",
         fix});
  }

  Project& project_;
  Findings& findings_;
  std::vector<Wanted> wanted_;
  // Holds positions in wanted_ and not pointers, which would not survive the vector's growth.
  std::map<std::string, std::size_t> index_;
};

}  // namespace

// Runs after CheckIni, whose footer entries decide which key pictures are wanted.
void CheckPictures(Project& project, Findings& findings) {
  PictureCheck check(project, findings);
  const FooterConfig& footer = project.footer;
  for (const int width : kWidths) {
    const std::string res = DecimalText(width);
    const std::string at = " at width " + res;
    for (const Machine& m : project.machines) {
      // Without a footer that was read, or without an entry for the machine, all ten keys count as
      // unused.
      const auto in_use = footer.read && footer.in_use.count(m.number) ? footer.in_use.at(m.number)
                                                                       : std::array<bool, kIniFooterKeys>{};
      for (const int key : {1, 2, 7, 8, 10}) {
        const auto picture = footer.pictures.find(key);
        if (!in_use[static_cast<std::size_t>(key - 1)] || picture == footer.pictures.end()) continue;
        // With nothing but blanks, or nothing at all, the search gives npos and adding 1 wraps to
        // 0, so the name becomes empty and the next test skips it.
        const std::string name = picture->second.substr(0, picture->second.find_last_not_of(' ') + 1);
        if (name.find_first_not_of(' ') == std::string::npos) continue;
        check.Want(name.substr(name.find_first_not_of(' ')),
                   "footer key F" + DecimalText(key) + " of " + m.Label() + at, true, true);
      }
      // Index 9 is F10, which needs a picture of its own even when it is not in use.
      if (!in_use[9]) check.Want(names::EmptyKeyPicture(res), "footer key F10 of " + m.Label() + at, true, false);
      // The entry for F3 is a base from which LevelPicture forms a name per access level, so one
      // entry asks for kTopLevel + 1 pictures at this width.
      if (in_use[2] && footer.pictures.count(3)) {
        for (int level = 0; level <= kTopLevel; ++level)
          check.Want(names::LevelPicture(footer.pictures.at(3), level, res),
                     "key F3 at access level " + DecimalText(level) + " of " + m.Label() + at, true, true);
      }
      if (project.several_machines)
        check.Want(names::MachineSymbol(m.name, res), "machine key F9 of " + m.Label() + at, true, false);
    }
    // These names depend on the width alone, so they are wanted once per width, outside the
    // machine loop.
    check.Want(names::PageUpPicture(res), "paging key F5" + at, true, false);
    check.Want(names::PageDownPicture(res), "paging key F6" + at, true, false);
    check.Want(names::PagingEmptyPicture(res), "paging keys F5 and F6" + at, true, false);
    check.Want(names::ExitPicture(res), "exit key" + at, true, false);
    check.Want(names::EnginePicture(res), "service key F4 at access level 5" + at, true, false);
    check.Want(names::ServiceBackground(res), "background" + at, false, false,
               project.background ? Severity::Error : Severity::Warning,
               project.background ? "add the picture under this name"
                                  : "add the picture before \"" + names::kHintergrundgrafik + "\" is set");
  }
  // These two carry no width in their names and are asked for once.
  check.Want(names::kOkPicture, "accept key during entry", true, false);
  check.Want(names::kEscPicture, "discard key during entry", true, false);
  // Comes last, because the count of uses and the final severity are complete only after the last
  // Want.
  check.Report();
}

}  // namespace pressidor::check
