#pragma once
// The loaders with which a page's project is readied, each for one of its files, so that a tool that checks a
// project refuses what the panel refuses, in the panel's words. Each returns "" or what is wrong, naming the
// file (and the setting or entry where there is one); every file is found as a project name.

#include <filesystem>
#include <map>
#include <string>

#include "embed/assembly/project_start.h"
#include "platform/files/project_directory.h"

namespace pressidor::assembly {

// variables.json into *variables.
std::string LoadVariables(files::ProjectDirectory& project, std::map<std::string, Value>* variables);

// project.json as the page reads it ("entry_permitted").
std::string CheckSettings(files::ProjectDirectory& project);

// project.json as the host reads it; nothing without the file.
std::string LoadHostSettings(files::ProjectDirectory& project, host::HostSettings* settings);

// texts/<language>.json, found into *file.
std::string CheckTexts(files::ProjectDirectory& project, const std::string& language, std::filesystem::path* file);

// Pressidor/Pressidor.ini is there.
std::string CheckIni(files::ProjectDirectory& project);

// The preset database, made from Pressidor/presets.csv by make when it is missing and make is given; then
// opened to read.
std::string EnsureDatabase(files::ProjectDirectory& project, const DatabaseMaker& make,
                           std::filesystem::path* database);

// users.json read into s->users, and the level without a login: with users s->host.default_level, else the
// chosen level, the project's default or the variables' (s->variables and s->host must be loaded).
std::string SettleUsersAndLevel(files::ProjectDirectory& project, const ProjectChoices& options, StartUp* s);

// The demo that came with this program when it runs installed (bin/ beside share/pressidor/demo); empty
// for a program in a build of the source.
std::filesystem::path InstalledDemoBesideProgram();

}  // namespace pressidor::assembly
