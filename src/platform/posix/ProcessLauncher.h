#pragma once
// Starting programs the way the Linux desktop opens things: a program is started
// directly, with no shell between, detached from this process (a session of its own,
// never a child to wait for), with its standard streams on /dev/null and no other
// descriptor of this process; anything else (a document, a web address) is handed to
// the desktop's opener, xdg-open, started the same way. Paths are UTF-8 here.
#include <string>
#include <vector>

#include "platform/posix/OwnFiles.h"

namespace platform {

// The program that file names, when it names one: a path (with a '/') to an executable
// regular file, or a bare name found so on PATH. Empty otherwise (web addresses too).
std::string ProgramOf(const std::string& file);

// The executable named name in the folders of PATH; empty when there is none.
std::string FindOnPath(const std::string& name);

// Starts program with the arguments (argv[1] on) detached. False with the errno number
// in error when it could not be started (the program missing or not executable included).
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments, int& error);

// Runs the program's own program file, the very file opened (fexecve), with the
// arguments as a child of this process (its standard streams on /dev/null, no other
// descriptor of ours, killed if this process dies) and waits for its end: its exit code,
// or -1 with the errno number in error when it could not be started or was ended by a
// signal (ECHILD).
int RunAndWait(const OwnFile& program, const std::vector<std::string>& arguments, int& error);

// Replaces this process with the program's own program file, the very file opened
// (fexecve), its command line argv (argv[0] first) as given: the process keeps its id,
// standard streams and environment. Returns only when that failed: the errno number.
int ReplaceWithOwnProgram(const OwnFile& program, const std::vector<std::string>& argv);

// What the shell's "Open" does with file: the program itself, or xdg-open with file as
// its one argument. False with the errno number when nothing could be started.
bool OpenWithDesktop(const std::string& file, int& error);

}  // namespace platform
