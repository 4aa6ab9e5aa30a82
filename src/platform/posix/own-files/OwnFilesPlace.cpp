// Where a program takes its own files from, compiled once for the build tree's program
// (beside it) and once for every other program (the installed folders only).
#include "platform/posix/ProgramFiles.h"

namespace platform {

const bool OWN_FILES_BESIDE_PROGRAM = QUILLBOX_OWN_FILES_BESIDE_PROGRAM;

}  // namespace platform
