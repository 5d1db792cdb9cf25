#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <iostream>

#include "apps/audit/audit_tool.h"

int main(int argc, char** argv) {
  // Standard output is the listing or the verdict alone; a broker's connection is told beside it.
  spdlog::set_default_logger(spdlog::stderr_color_mt("pressidor-audit"));
  return pressidor::audit_tool::RunAuditTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
