/*
 * Finds the program's folder through the running process's /proc link and builds paths to its
 * files, preferring one that lies beside the program.
 */
#include "platform/posix/ProgramFiles.h"

#include <climits>

#include <unistd.h>

namespace platform {

const char MODULE_FOLDER_FROM_PROGRAM[] = QUILLBOX_MODULE_FOLDER_FROM_PROGRAM;
const char HELPER_FOLDER_FROM_PROGRAM[] = QUILLBOX_HELPER_FOLDER_FROM_PROGRAM;

std::string ProgramFolder()
{
    char self[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return ".";
    const std::string path(self, static_cast<std::size_t>(length));
    const std::size_t slash = path.find_last_of('/');
    // "/app" gives "/", and "/opt/bin/app" gives "/opt/bin".
    return slash == 0 ? "/" : slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string ProgramFile(const std::string& file, const std::string& folderFromProgram)
{
    const std::string folder = ProgramFolder();
    const std::string beside = folder + "/" + file;
    if (::access(beside.c_str(), F_OK) == 0)
        return beside;
    return folder + "/" + folderFromProgram + "/" + file;
}

}  // namespace platform
