#pragma once
// What every pressidor-* program says alike on its command line: its version, an unknown option or command,
// and a directory named where a file belongs or a file where a directory belongs.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pressidor::cli {

// The package's version, "1.0".
const char* PackageVersion();

// What --version prints: "pressidor-check 1.0" and a newline.
std::string VersionText(const std::string& program);

// What --help (-h) or --version among the arguments asks to print: the help or the version text; "" for neither.
std::string HelpOrVersion(const std::vector<std::string>& args, const std::string& program, const std::string& help);

// "unknown option --bogus" for an argument that starts with "-", else "unknown command frob".
std::string Unknown(const std::string& argument);

// A wrong command line as every program reports it: "PROGRAM: WHY", the usage lines of the --help text (its
// "Usage:" line and the "   or:" lines below it), and where to read more.
std::string WrongUse(const std::string& program, const std::string& why, const std::string& help);

// A time as the tools take it: "2024-05-01", "2024-05-01T08:30", "2024-05-01 08:30:05", each in local time, or
// with a trailing "Z" in UTC; nullopt for anything else, a day that does not exist (31 April) among it.
std::optional<std::chrono::system_clock::time_point> TimeGiven(const std::string& text);

enum class PathKind { File, Directory };

// What keeps the path from serving as a file or a directory, "" when nothing: "'x' is a directory, not a file",
// "'x' is a file, not a directory", or, when it must exist, "'x' does not exist". A path that cannot be looked at says
// why.
std::string PathProblem(const std::filesystem::path& path, PathKind kind, bool must_exist);

}  // namespace pressidor::cli
