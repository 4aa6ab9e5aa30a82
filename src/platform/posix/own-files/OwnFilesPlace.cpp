// Where a program takes its own files from, compiled once for the build tree's programs
// (beside them) and once for each folder a program is installed in (the installed folders
// only, named relative to it).
#include "platform/posix/ProgramFiles.h"

namespace platform {

const bool OWN_FILES_BESIDE_PROGRAM = QUILLBOX_OWN_FILES_BESIDE_PROGRAM;
const char MODULE_FOLDER_FROM_PROGRAM[] = QUILLBOX_MODULE_FOLDER_FROM_PROGRAM;
const char HELPER_FOLDER_FROM_PROGRAM[] = QUILLBOX_HELPER_FOLDER_FROM_PROGRAM;

}  // namespace platform
