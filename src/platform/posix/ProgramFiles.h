#pragma once
// Where the files that belong to the program lie: beside the program in a build tree,
// or, installed, in their folders, named at build time relative to the program's own.
#include <string>

namespace platform {

// The folder of the running program (resolved through /proc, whatever it is called now).
std::string ProgramFolder();

// The path of the program's own file: beside the program when it is there, else in the
// folder named relative to the program's (folderFromProgram). The file need not exist.
std::string ProgramFile(const std::string& file, const std::string& folderFromProgram);

// The installed folders, relative to the program's: the loadable modules (TLS) and the
// helper programs (the sound player).
extern const char MODULE_FOLDER_FROM_PROGRAM[];
extern const char HELPER_FOLDER_FROM_PROGRAM[];

}  // namespace platform
