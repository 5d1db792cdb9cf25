/*
 * Passes the arguments after the program's name on and returns the tool's exit status.
 */
#include <iostream>

#include "apps/history/history_tool.h"

int main(int argc, char** argv) {
  return pressidor::history_tool::RunHistoryTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
