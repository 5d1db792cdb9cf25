/*
 * Passes the arguments after the program name to RunAuditTool and returns its status.
 */
#include <iostream>

#include "apps/audit/audit_tool.h"

int main(int argc, char** argv) {
  return pressidor::audit_tool::RunAuditTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
