/*
 * Hands the command line and the standard streams to RunPresetsTool.
 */
#include <iostream>

#include "apps/presets/preset_tool.h"

int main(int argc, char** argv) { return pressidor::RunPresetsTool(argc, argv, std::cout, std::cerr); }
