/*
 * Hands the arguments to RunPanel() and returns its exit status.
 */
#include "apps/panel/panel.h"

int main(int argc, char** argv) { return pressidor::panel::RunPanel(argc, argv); }
