#pragma once
// The web view put where a broker's http_dir serves it: the page's files as this program came with them, and
// beside them the project's texts, from which the page takes the machines' captions as the panel does.

#include <filesystem>
#include <string>

namespace pressidor::web_site {

// The web view's files: share/pressidor/web beside an installed program's bin/, else the build tree's; empty
// when this program was built without them.
std::filesystem::path Bundled();

struct Written {
  std::string languages;  // "de, en, ar": the project's texts now in the folder
  std::string missing;    // the languages the project has no texts for
};

// Writes the files of `site` (without its own texts) and the project's texts/<language>.json into `folder`,
// made if missing. Everything is read and checked before anything is written, and each file is written whole
// beside its place and then renamed into it, so a browser never loads half a file. Other files in the folder
// stay; a language's texts the project lacks are removed, so that no other project's captions show. Only a
// folder of this account's or root's that nobody else may write is written into. Returns "" or why not.
std::string Put(const std::filesystem::path& site, const std::filesystem::path& project,
                const std::filesystem::path& folder, Written* written);

}  // namespace pressidor::web_site
