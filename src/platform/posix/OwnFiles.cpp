/*
 * Opens a named file in a folder once the owner and write permissions of both have passed, and
 * hands it over as a descriptor that its OwnFile closes. The file is opened relative to the
 * folder's descriptor and examined through its own, so a name that is replaced meanwhile cannot
 * swap what was checked. The caller's file is emptied at the start and filled only after the last
 * check; on failure the reason is in why.
 */
#include "platform/posix/OwnFiles.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Owned by root or by this user, and written by no one else.
bool IsTrusted(const struct stat& info, const std::string& path, std::string& why)
{
    if (info.st_uid != 0 && info.st_uid != ::geteuid()) {
        why = path + " belongs to another user";
        return false;
    }
    // Mode 0755 passes; 0775 does not, since its group may write.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        why = path + " may be written by others than its owner";
        return false;
    }
    return true;
}

std::string Because(const std::string& path, int number) { return path + ": " + std::strerror(number); }

}  // namespace

OwnFile::~OwnFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

OwnFile::OwnFile(OwnFile&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path)) { other.m_fd = -1; }

OwnFile& OwnFile::operator=(OwnFile&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

// The path is resolved by whichever process opens it, so a child needs the same descriptor number
// open.
std::string OwnFile::DescriptorPath() const { return "/proc/self/fd/" + std::to_string(m_fd); }

// Gives the number up without closing it; from then on DescriptorPath no longer names the file.
void OwnFile::KeepOpen() { m_fd = -1; }

bool OpenOwnFile(const std::string& folder, const std::string& name, OwnFile& file, std::string& why)
{
    file = OwnFile();
    if (folder.empty()) {
        why = "the program's own folder is unknown";
        return false;
    }
    const std::string path = folder + "/" + name;
    OwnFile dir;  // the folder's descriptor, closed at the end
    dir.m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    if (dir.m_fd < 0 || ::fstat(dir.m_fd, &info) != 0) {
        why = Because(folder, errno);
        return false;
    }
    if (!IsTrusted(info, folder, why))
        return false;
    // Opening never waits (a FIFO planted under the name) and never follows a link.
    OwnFile opened;
    opened.m_fd = ::openat(dir.m_fd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (opened.m_fd < 0) {
        why = errno == ELOOP ? path + " is a link, not the file itself" : Because(path, errno);
        return false;
    }
    // Above the standard streams, which a started program's are put on.
    if (opened.m_fd < 3) {
        // The move leaves opened at -1, and low closes the old number when this block ends, after
        // the duplicate at 3 or above has been made.
        const OwnFile low = std::move(opened);
        opened.m_fd = ::fcntl(low.m_fd, F_DUPFD_CLOEXEC, 3);
        if (opened.m_fd < 0) {
            why = Because(path, errno);
            return false;
        }
    }
    if (::fstat(opened.m_fd, &info) != 0) {
        why = Because(path, errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        why = path + " is not a regular file";
        return false;
    }
    if (!IsTrusted(info, path, why))
        return false;
    opened.m_path = path;
    file = std::move(opened);
    return true;
}

}  // namespace platform
