// Reading a text file on POSIX: a shared lock like the journal's shared modes, so a
// file that someone holds exclusively is refused; the lines are the file's bytes (UTF-8).
#include "platform/LocalFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/posix/FileErrors.h"

namespace platform {

namespace {

constexpr std::size_t kBufferSize = 4096;

}  // namespace

struct LocalTextFileReader::Impl {
    int fd = -1;
    char buffer[kBufferSize];
    std::size_t used = 0;  // bytes in buffer
    std::size_t next = 0;  // the first byte not yet returned
    bool end = false;      // the file gave its last byte, or a read failed

    // The next byte, or -1 at the end.
    int Get()
    {
        if (next == used) {
            if (end)
                return -1;
            ssize_t got;
            do
                got = ::read(fd, buffer, sizeof buffer);
            while (got < 0 && errno == EINTR);
            if (got <= 0) {
                end = true;
                return -1;
            }
            used = static_cast<std::size_t>(got);
            next = 0;
        }
        return static_cast<unsigned char>(buffer[next++]);
    }
};

LocalTextFileReader::LocalTextFileReader() : m_impl(std::make_unique<Impl>()) {}

LocalTextFileReader::~LocalTextFileReader() { Close(); }

bool LocalTextFileReader::Open(const std::string& path, FileError& error)
{
    Close();
    int fd;
    do  // O_NONBLOCK only for the open, so that a FIFO without a writer cannot hold us
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = FileErrorOf(errno);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int locked;
    do
        locked = ::flock(fd, LOCK_SH | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        error = FileErrorOf(EWOULDBLOCK);
        return false;
    }
    m_impl->fd = fd;
    m_impl->used = m_impl->next = 0;
    m_impl->end = false;
    return true;
}

bool LocalTextFileReader::SeekToBegin()
{
    if (m_impl->fd < 0)
        return false;
    m_impl->used = m_impl->next = 0;
    m_impl->end = false;
    return ::lseek(m_impl->fd, 0, SEEK_SET) == 0;
}

bool LocalTextFileReader::ReadString(std::string& line)
{
    line.clear();
    if (m_impl->fd < 0)
        return false;
    bool any = false;
    for (int c = m_impl->Get(); c >= 0; c = m_impl->Get()) {
        any = true;
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    return any;
}

void LocalTextFileReader::Close()
{
    if (m_impl->fd >= 0)
        ::close(m_impl->fd);  // also releases the lock
    m_impl->fd = -1;
    m_impl->used = m_impl->next = 0;
    m_impl->end = false;
}

bool LocalTextFileReader::IsOpen() const { return m_impl->fd >= 0; }

}  // namespace platform
