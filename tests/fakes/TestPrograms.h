#pragma once
// The test programs built beside the test that runs: their paths, found from the running
// program's own.
#include <string>

// The path of the program name (without ".exe") in the folder of the running program.
std::string TestProgramPath(const std::string& name);
