#include "platform/posix/PrivateFiles.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform {

namespace {

// Gives texts such as "cannot read /a/b: Permission denied"; number is an errno value.
FileFailure Failure(const std::string& what, const std::string& path, int number)
{
    return what + " " + path + ": " + std::strerror(number);
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    void Reset(int fd)
    {
        Close();
        m_fd = fd;
    }
    bool Close()
    {
        const bool closed = m_fd < 0 || ::close(m_fd) == 0;
        m_fd = -1;
        return closed;
    }

private:
    int m_fd;
};

bool WriteAll(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may take only part: if 4096 of 10000 bytes go out, the next round sends the
        // remaining 5904.
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// A folder or file whose owner has taken away their own write permission is meant to
// stay as it is; the permission bits say so even where the OS would let us write (root).
bool IsMadeReadOnly(const std::string& path)
{
    struct stat info {};
    // A path that does not exist is not read-only, so new files pass.
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) == 0;
}

}  // namespace

// "/a/b" gives "/a", "/b" gives "/" and "b" gives ".".
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Climbs to the nearest existing folder, then creates the missing ones on the way back down.
// Existing folders keep their mode.
bool MakePrivateFolders(const std::string& path, FileFailure& failure)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return true;
        failure = Failure("cannot use", path, ENOTDIR);
        return false;
    }
    const std::string parent = FolderOf(path);
    // "/" and "." are their own parents, which ends the climb.
    if (parent != path && !MakePrivateFolders(parent, failure))
        return false;
    // EEXIST is accepted because another process may create the folder after the stat above.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        failure = Failure("cannot create the folder", path, errno);
        return false;
    }
    return true;
}

SmallFile ReadSmallFile(const std::string& path, std::size_t limit, std::string& bytes, FileFailure& failure)
{
    bytes.clear();
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; the check for a regular
    // file then turns it away.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.Get() < 0) {
        if (errno == ENOENT)
            return SmallFile::Missing;
        failure = Failure("cannot read", path, errno);
        return SmallFile::Unreadable;
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        failure = Failure("cannot read", path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        return SmallFile::Unreadable;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            failure = Failure("cannot read", path, errno);
            return SmallFile::Unreadable;
        }
        if (got == 0)
            return SmallFile::Read;
        // Counts the bytes really read, not the size from fstat, so a file that grows meanwhile
        // stays bounded. With a limit of 100, 100 bytes are accepted and 101 are Oversized.
        if (bytes.size() + static_cast<std::size_t>(got) > limit) {
            failure = Failure("cannot read", path, EFBIG);
            bytes.clear();
            return SmallFile::Oversized;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

bool CheckNotMadeReadOnly(const std::string& path, FileFailure& failure)
{
    const std::string folder = FolderOf(path);
    // The file needs its own check: rename asks only for write permission on the folder and would
    // replace a read-only file.
    for (const std::string& part : {folder, path}) {
        if (IsMadeReadOnly(part)) {
            failure = Failure("cannot write", part, EACCES);
            return false;
        }
    }
    return true;
}

namespace {

// Creates a new 0600 file beside path, named path + ".XXXXXX", and locks it (flock) for as
// long as fd holds it: a sweep of the files that killed writers left (RemoveLeftoverTemporaries)
// takes none that is locked. A sweep that took the name between its creation and its lock
// is seen, and another name made.
bool CreateLockedTemporary(const std::string& path, Descriptor& fd, std::string& temporary, FileFailure& failure)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::vector<char> name(path.begin(), path.end());
        for (const char c : std::string(".XXXXXX"))
            name.push_back(c);
        name.push_back('\0');
        fd.Reset(::mkostemp(name.data(), O_CLOEXEC));  // created 0600
        if (fd.Get() < 0 || ::flock(fd.Get(), LOCK_EX) != 0) {
            failure = Failure("cannot write", path, errno);
            return false;
        }
        temporary = name.data();
        struct stat held {};
        struct stat named {};
        if (::fstat(fd.Get(), &held) == 0 && ::lstat(temporary.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return true;
    }
    failure = Failure("cannot write", path, EAGAIN);
    return false;
}

// Writes bytes to a new 0600 file beside path and flushes it to the disk; gives its name,
// and the descriptor that holds its lock until the caller has renamed or removed it.
bool WriteTemporaryBeside(const std::string& path, const std::string& bytes, Descriptor& fd, std::string& temporary,
                          FileFailure& failure)
{
    if (!CheckNotMadeReadOnly(path, failure) || !CreateLockedTemporary(path, fd, temporary, failure))
        return false;
    const bool written = ::fchmod(fd.Get(), 0600) == 0 && WriteAll(fd.Get(), bytes.data(), bytes.size()) &&
                         ::fsync(fd.Get()) == 0;
    if (!written) {
        failure = Failure("cannot write", temporary, errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// The new name reaches the disk with its folder.
void SyncFolderOf(const std::string& path)
{
    // Failure is passed over here, since the file already has its new name.
    Descriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0)
        ::fsync(folder.Get());
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, FileFailure& failure)
{
    Descriptor fd(-1);
    std::string temporary;
    if (!WriteTemporaryBeside(path, bytes, fd, temporary, failure))
        return false;
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        failure = Failure("cannot replace", path, errno);
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

bool CreateFileAtomically(const std::string& path, const std::string& bytes, FileFailure& failure)
{
    Descriptor fd(-1);
    std::string temporary;
    if (!WriteTemporaryBeside(path, bytes, fd, temporary, failure))
        return false;
    const bool linked = ::link(temporary.c_str(), path.c_str()) == 0;  // fails when path exists
    const int linkError = errno;
    ::unlink(temporary.c_str());
    if (!linked) {
        failure = Failure("cannot create", path, linkError);
        return false;
    }
    SyncFolderOf(path);
    return true;
}

// Copies the bytes rather than renaming, so the original stays in place until the caller replaces
// it.
bool KeepCopyOfDamagedFile(const std::string& path, std::string& copyPath, FileFailure& failure)
{
    Descriptor source(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (source.Get() < 0) {
        failure = Failure("cannot read", path, errno);
        return false;
    }
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::localtime_r(&now, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    const std::string base = path + ".bad-" + stamp;

    int fd = -1;
    // Copies made within one second get numbers: "x.bad-20240131-093000", then the same with "-1",
    // up to "-99". O_EXCL keeps an earlier copy from being overwritten, and an error other than
    // EEXIST ends the search, as another number would not help.
    for (int number = 0; fd < 0 && number < 100; ++number) {
        copyPath = number == 0 ? base : base + "-" + std::to_string(number);
        fd = ::open(copyPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    Descriptor copy(fd);
    if (copy.Get() < 0) {
        failure = Failure("cannot keep a copy of", path, errno);
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(source.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || (got > 0 && !WriteAll(copy.Get(), buffer, static_cast<std::size_t>(got)))) {
            failure = Failure("cannot keep a copy of", path, errno);
            copy.Close();
            ::unlink(copyPath.c_str());
            return false;
        }
        if (got == 0)
            break;
    }
    // Late write errors can surface in fsync or close, and the caller relies on this copy before
    // it overwrites the original.
    if (::fsync(copy.Get()) != 0 || !copy.Close()) {
        failure = Failure("cannot keep a copy of", path, errno);
        ::unlink(copyPath.c_str());
        return false;
    }
    return true;
}

bool IsTemporaryName(const std::string& name)
{
    // ".XXXXXX" of mkstemp after a file name that has an extension of its own ("seen-....txt").
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name.size() - dot != 7 || name.rfind('.', dot - 1) == std::string::npos)
        return false;
    for (std::size_t i = dot + 1; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

int RemoveLeftoverTemporaries(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsTemporaryName(name))
            continue;
        // The user's own regular file, which no writer holds.
        Descriptor fd(::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        struct stat info {};
        if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
            ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (::unlinkat(::dirfd(dir), name.c_str(), 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace platform
