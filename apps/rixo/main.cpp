/*
 * Hands the arguments after the program's name to HostMain and returns its exit code.
 */
#include <string>
#include <vector>

#include "apps/rixo/host_main.h"

int main(int argc, char** argv) { return rixo::HostMain(std::vector<std::string>(argv + 1, argv + argc)); }
