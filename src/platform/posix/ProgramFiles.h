#pragma once
// Where the files that belong to the program lie: beside the program in its build tree,
// or, installed, in their folders, named at build time relative to the program's own.
// Which of the two a program takes is fixed when it is linked (own-files/): only the
// build tree's program looks beside itself, so an installed program copied into a folder
// that others can write never takes a file planted beside it.
#include <string>

namespace platform {

// The running program's path (through /proc; empty when it cannot tell), without the " (deleted)" the kernel adds
// when the file has been replaced or removed since it started (an upgrade): the path
// where the program is found again.
std::string RunningProgram();

// The folder of the running program; empty when /proc cannot tell.
std::string ProgramFolder();

// The folder of the program's own files of one kind: the program's folder in a build
// tree, else the installed folder named relative to it (folderFromProgram). Empty when
// the program's folder is unknown: never the working folder.
std::string OwnFileFolder(const std::string& folderFromProgram);

// Whether this program was linked in its build tree (its own files lie beside it).
extern const bool OWN_FILES_BESIDE_PROGRAM;

// The installed folders, relative to the one the program is installed in (the program
// folder, or the helper folder for the service program): the loadable modules (TLS) and
// the helper programs (the sound player, the service program).
extern const char MODULE_FOLDER_FROM_PROGRAM[];
extern const char HELPER_FOLDER_FROM_PROGRAM[];

}  // namespace platform
