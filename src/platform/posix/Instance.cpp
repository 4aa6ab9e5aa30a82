#include "platform/Instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/posix/PrivateFiles.h"
#include "platform/posix/UserFolders.h"

namespace platform {

namespace {

// The one request a later start sends: one byte, and nothing after it.
constexpr char kSettingsRequest = 'S';
// How long a start that has connected may take to send it.
constexpr int kRequestWaitMs = 1000;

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

std::string SocketPath(const std::string& folder, const std::string& application)
{
    return folder + "/" + PathPartOf(application) + ".socket";
}

// The socket address of path; false when path is too long for one.
bool SocketAddress(const std::string& path, sockaddr_un& address)
{
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The process at the other end of a connected socket runs as the current user.
bool PeerIsThisUser(int fd)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer &&
           peer.uid == ::geteuid();
}

class FileLock final : public InstanceLock {
public:
    // fd: the locked file (-1: a lock that holds nothing); socketPath: where requests come.
    FileLock(int fd, std::string socketPath) : m_fd(fd), m_socketPath(std::move(socketPath)) {}
    ~FileLock() override
    {
        StopListening();
        if (m_fd >= 0)
            ::close(m_fd);  // the lock goes with the descriptor
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    void ListenForSettingsRequests(std::function<void()> request) override
    {
        if (!request) {
            StopListening();
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_request = std::move(request);
        }
        if (!m_thread.joinable())
            StartListening();
    }

private:
    void StartListening()
    {
        sockaddr_un address;
        if (m_fd < 0 || !SocketAddress(m_socketPath, address))
            return;
        // A socket of this name is one that an instance ended without removing (the lock
        // is ours); anything else of that name is not ours to remove.
        struct stat status;
        if (::lstat(m_socketPath.c_str(), &status) == 0) {
            if (!S_ISSOCK(status.st_mode) || ::unlink(m_socketPath.c_str()) != 0)
                return;
        }
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0)
            return;
        // The folder is the user's alone; the socket is made so as well.
        if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::chmod(m_socketPath.c_str(), 0600) != 0 || ::listen(listener, 16) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) {
            ::close(listener);
            ::unlink(m_socketPath.c_str());
            return;
        }
        m_listener = listener;
        m_thread = std::thread([this] { Serve(); });
    }

    void StopListening()
    {
        if (m_thread.joinable()) {
            const char stop = 0;
            (void)!::write(m_wake[1], &stop, 1);
            m_thread.join();
            ::close(m_wake[0]);
            ::close(m_wake[1]);
            ::close(m_listener);
            ::unlink(m_socketPath.c_str());  // still ours: the lock is held
            m_listener = m_wake[0] = m_wake[1] = -1;
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_request = nullptr;
    }

    // Takes one connection after another until told to stop; the request runs for each
    // that sends it.
    void Serve()
    {
        for (;;) {
            if (!WaitForInput(m_listener, -1))
                return;
            const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            const bool asked = IsSettingsRequest(connection);
            ::close(connection);
            if (asked) {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (m_request)
                    m_request();
            }
        }
    }

    // A connection of the user's own that sends the request byte alone.
    bool IsSettingsRequest(int connection)
    {
        if (!PeerIsThisUser(connection) || !WaitForInput(connection, kRequestWaitMs))
            return false;
        char bytes[2];
        const ssize_t got = ::recv(connection, bytes, sizeof bytes, MSG_DONTWAIT);
        return got == 1 && bytes[0] == kSettingsRequest;
    }

    // fd has something to read within ms (-1: however long it takes); false as well once
    // the lock is told to stop.
    bool WaitForInput(int fd, int ms)
    {
        for (;;) {
            pollfd watched[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            const int ready = ::poll(watched, 2, ms);
            if (ready < 0 && errno == EINTR)
                continue;
            return ready > 0 && watched[1].revents == 0 && (watched[0].revents & (POLLIN | POLLHUP)) != 0;
        }
    }

    int m_fd;
    std::string m_socketPath;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};  // a byte written here stops the thread
    std::thread m_thread;
    std::mutex m_mutex;  // held while the request runs, so that none runs once replaced
    std::function<void()> m_request;
};

}  // namespace

std::unique_ptr<InstanceLock> ClaimInstance(const std::string& application)
{
    const std::string folder = LockFolder();
    FileFailure failure;
    if (folder.empty() || !MakePrivateFolders(folder, failure))
        return std::make_unique<FileLock>(-1, "");
    const std::string path = folder + "/" + PathPartOf(application) + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return std::make_unique<FileLock>(-1, "");
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? nullptr : std::make_unique<FileLock>(-1, "");
    }
    return std::make_unique<FileLock>(fd, SocketPath(folder, application));
}

bool AskRunningInstanceForSettings(const std::string& application)
{
    const std::string folder = LockFolder();
    sockaddr_un address;
    if (folder.empty() || !SocketAddress(SocketPath(folder, application), address))
        return false;
    // Only a socket of the user's own is spoken to, and only one whose listener is.
    struct stat status;
    if (::lstat(address.sun_path, &status) != 0 || !S_ISSOCK(status.st_mode) || status.st_uid != ::geteuid())
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // Non-blocking: a listener whose queue is full refuses at once instead of holding us.
    const bool asked = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                       PeerIsThisUser(fd) && ::send(fd, &kSettingsRequest, 1, MSG_NOSIGNAL) == 1;
    ::close(fd);
    return asked;
}

}  // namespace platform
