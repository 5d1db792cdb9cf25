#pragma once
// pressidor-history: the values a project's panels recorded, PROJECT/Pressidor/history.db, exported.
//
//   pressidor-history PROJECT export [--machine NAME] [--gauge N] [--since TIME] [--until TIME] [--csv]

#include <iosfwd>
#include <string>
#include <vector>

namespace pressidor::history_tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

int RunHistoryTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

std::string HistoryHelp();

}  // namespace pressidor::history_tool
