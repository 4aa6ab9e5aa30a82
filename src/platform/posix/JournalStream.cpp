// The journal stream over POSIX files. The share rules of the three modes are kept
// with flock: the shared modes take a shared lock and the exclusive mode an exclusive
// one, each without waiting, so an exclusive open and any other open of the same file
// refuse each other. Text and path are UTF-8 on disk, as every Linux tool expects: a
// byte of a text that begins no UTF-8 character is written as the Windows-1251 character
// it stands for (a server's reply may hold any bytes), so the file stays UTF-8.
#include "platform/LocalFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Cp1251.h"
#include "platform/posix/FileErrors.h"
#include "platform/posix/UserFolders.h"

namespace platform {

namespace {

constexpr std::size_t kBufferSize = 4096;

bool Fail(FileError& error, int number)
{
    error = FileErrorOf(number);
    return false;
}

int OpenRetrying(const char* name, int flags)
{
    for (;;) {
        const int fd = ::open(name, flags, 0600);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

int LockRetrying(int fd, int operation)
{
    for (;;) {
        const int result = ::flock(fd, operation);
        if (result == 0 || errno != EINTR)
            return result;
    }
}

bool WriteAll(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// Creates each missing folder of path with mode 0700; existing ones are left as they are.
void MakeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (!folder.empty())
            ::mkdir(folder.c_str(), 0700);
        if (slash == std::string::npos)
            return;
    }
}

}  // namespace

struct LocalJournalStream::Impl {
    int fd = -1;
    bool broken = false;
    std::size_t used = 0;
    std::uint64_t size = 0;  // the file's end, what is buffered included
    char buffer[kBufferSize];

    bool Flush()
    {
        if (broken)
            return false;
        const bool written = WriteAll(fd, buffer, used);
        used = 0;
        broken = !written;
        return written;
    }

    bool Put(char byte)
    {
        if (used == kBufferSize && !Flush())
            return false;
        buffer[used++] = byte;
        ++size;
        return true;
    }
};

LocalJournalStream::LocalJournalStream() : m_impl(std::make_unique<Impl>()) {}

LocalJournalStream::~LocalJournalStream() { Close(); }

bool LocalJournalStream::Open(const std::string& path, JournalMode mode, FileError& error)
{
    Close();
    // O_NONBLOCK only for the open itself, so that a FIFO without a reader fails at
    // once instead of holding the program.
    int flags = O_CREAT | O_CLOEXEC | O_NONBLOCK | (mode == JournalMode::Exclusive ? O_RDWR : O_WRONLY);
    if (mode == JournalMode::Append)
        flags |= O_APPEND;
    const int fd = OpenRetrying(path.c_str(), flags);
    if (fd < 0)
        return Fail(error, errno);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    // Lock before emptying, so that an open that is refused leaves the file alone.
    // A file system without locks (some network mounts) does not stop the journal.
    const int lock = mode == JournalMode::Exclusive ? LOCK_EX : LOCK_SH;
    if (LockRetrying(fd, lock | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return Fail(error, EWOULDBLOCK);
    }
    struct stat info {};
    if (mode != JournalMode::Append && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0) {
        const int number = errno;
        ::close(fd);
        return Fail(error, number);
    }
    m_impl->fd = fd;
    m_impl->broken = false;
    m_impl->used = 0;
    m_impl->size = mode == JournalMode::Append && ::fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    return true;
}

bool LocalJournalStream::SeekToEnd()
{
    if (m_impl->fd < 0)
        return false;
    const bool flushed = m_impl->Flush();
    const off_t end = ::lseek(m_impl->fd, 0, SEEK_END);
    if (end >= 0)
        m_impl->size = static_cast<std::uint64_t>(end);
    return end >= 0 && flushed;
}

bool LocalJournalStream::WriteString(const std::string& text)
{
    if (m_impl->fd < 0 || m_impl->broken)
        return false;
    for (char byte : ToValidUtf8(text)) {
        if ((byte == '\n' && !m_impl->Put('\r')) || !m_impl->Put(byte))
            return false;
    }
    return true;
}

bool LocalJournalStream::Flush() { return m_impl->fd >= 0 && m_impl->Flush(); }

bool LocalJournalStream::Close()
{
    if (m_impl->fd < 0)
        return true;
    const bool flushed = m_impl->Flush();
    const bool closed = ::close(m_impl->fd) == 0;  // also releases the lock
    m_impl->fd = -1;
    m_impl->used = 0;
    m_impl->size = 0;
    m_impl->broken = false;
    return flushed && closed;
}

bool LocalJournalStream::IsOpen() const { return m_impl->fd >= 0; }

std::uint64_t LocalJournalStream::Size() const { return m_impl->size; }

bool LocalJournalStream::Empty()
{
    if (m_impl->fd < 0 || ::ftruncate(m_impl->fd, 0) != 0 || ::lseek(m_impl->fd, 0, SEEK_SET) != 0)
        return false;
    m_impl->used = 0;
    m_impl->size = 0;
    return true;
}

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

std::string DefaultJournalPath()
{
    const std::string state = UserStateFolder();
    if (state.empty())
        return "";  // no home: the journal stays off rather than landing somewhere odd
    const std::string folder = state + "/quillbox";
    MakeFolders(folder);
    return folder + "/quillbox.log";
}

}  // namespace platform
