#include "platform/Instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix/PrivateFiles.h"
#include "platform/posix/UserFolders.h"

namespace platform {

namespace {

class FileLock final : public InstanceLock {
public:
    explicit FileLock(int fd) : m_fd(fd) {}
    ~FileLock() override
    {
        if (m_fd >= 0)
            ::close(m_fd);  // the lock goes with the descriptor
    }

private:
    int m_fd;
};

// The runtime folder is the user's own and goes with the session; the state folder
// stands in where there is none.
std::string LockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/')
        return runtime;
    const std::string state = UserStateFolder();
    return state.empty() ? "" : state + "/quillbox";
}

}  // namespace

std::unique_ptr<InstanceLock> ClaimInstance(const std::string& application)
{
    const std::string folder = LockFolder();
    FileFailure failure;
    if (folder.empty() || !MakePrivateFolders(folder, failure))
        return std::make_unique<FileLock>(-1);
    const std::string path = folder + "/" + PathPartOf(application) + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return std::make_unique<FileLock>(-1);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? nullptr : std::make_unique<FileLock>(-1);
    }
    return std::make_unique<FileLock>(fd);
}

}  // namespace platform
