#include "platform/posix/ProgramFiles.h"

#include <climits>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string RunningProgram()
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return std::string();
    std::string path(self, static_cast<std::size_t>(length));
    // A program file whose name really ends so is still there under it.
    const std::string deleted = " (deleted)";
    struct stat info {};
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0 &&
        ::stat(path.c_str(), &info) != 0)
        path.resize(path.size() - deleted.size());
    return path;
}

std::string ProgramFolder()
{
    const std::string path = RunningProgram();
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : slash == 0 ? "/" : path.substr(0, slash);
}

std::string OwnFileFolder(const std::string& folderFromProgram)
{
    const std::string folder = ProgramFolder();
    if (folder.empty())
        return std::string();
    return OWN_FILES_BESIDE_PROGRAM ? folder : folder + "/" + folderFromProgram;
}

}  // namespace platform
