/*
 * Runs the project check on the standard streams, returning its status.
 */
#include <iostream>

#include "apps/check/project_check.h"

int main(int argc, char** argv) { return pressidor::check::RunCheck(argc, argv, std::cout, std::cerr); }
