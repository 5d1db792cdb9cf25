/*
 * Passes the arguments after the program name on and returns the exit status.
 */
#include <iostream>

#include "apps/users/users_tool.h"

int main(int argc, char** argv) {
  pressidor::users::TerminalPrompt prompt;
  return pressidor::users::RunUsersTool(std::vector<std::string>(argv + 1, argv + argc), prompt, std::cout, std::cerr);
}
