// One running instance per user and program name, and the request of a later start that
// brings the running one's settings up.
#include "platform/Instance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#endif

#include "fakes/ScopedVariable.h"
#include "fakes/TempDir.h"

namespace {

// The requests that reached a running instance, as its lock's thread reports them.
class Requests {
public:
    std::function<void()> Counter()
    {
        return [this] {
            const std::lock_guard<std::mutex> lock(m_mutex);
            ++m_count;
            m_arrived.notify_all();
        };
    }
    // Waits until count requests have come, at most ms; the count there is then.
    int WaitFor(int count, int ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_arrived.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_count >= count; });
        return m_count;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    int m_count = 0;
};

// A program name of this test alone, so that runs side by side never meet: its folder's,
// which no other run has (an object's address does not tell runs apart, as processes
// laid out alike give their objects the same addresses).
// Short, as the socket named after it lives in the folder and a socket's path is bounded.
std::string NameOfTest(const TempDir& dir)
{
    return "quillbox-instance-test-" + std::to_string(std::hash<std::string>{}(dir.Path()));
}

class Instance : public ::testing::Test {
protected:
    TempDir dir;
    ScopedVariable runtime{"XDG_RUNTIME_DIR", dir.Path()};  // read on Linux only
    const std::string name = NameOfTest(dir);
};

}  // namespace

TEST_F(Instance, TheSecondClaimIsRefusedWhileTheFirstHoldsAndTakenOnceItIsGone)
{
    std::unique_ptr<platform::InstanceLock> first = platform::ClaimInstance(name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(platform::ClaimInstance(name), nullptr);
    EXPECT_NE(platform::ClaimInstance(name + "-renamed"), nullptr) << "a renamed copy is another program";
    first.reset();
    EXPECT_NE(platform::ClaimInstance(name), nullptr);
}

// Each request of a later start reaches the running instance of the same program while
// it listens, and none other; a request with no one listening is refused at once.
TEST_F(Instance, ALaterStartsRequestReachesTheRunningOneWhileItListens)
{
    EXPECT_FALSE(platform::AskRunningInstanceForSettings(name)) << "nothing runs";
    std::unique_ptr<platform::InstanceLock> first = platform::ClaimInstance(name);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(platform::AskRunningInstanceForSettings(name)) << "running, not yet listening";

    Requests requests;
    first->ListenForSettingsRequests(requests.Counter());
    EXPECT_FALSE(platform::AskRunningInstanceForSettings(name + "-renamed"));
    ASSERT_TRUE(platform::AskRunningInstanceForSettings(name));
    EXPECT_EQ(requests.WaitFor(1, 5000), 1);
    ASSERT_TRUE(platform::AskRunningInstanceForSettings(name));
    EXPECT_EQ(requests.WaitFor(2, 5000), 2) << "each request is one";

    // Listening again with another callback: the requests go to it alone.
    Requests later;
    first->ListenForSettingsRequests(later.Counter());
    ASSERT_TRUE(platform::AskRunningInstanceForSettings(name));
    EXPECT_EQ(later.WaitFor(1, 5000), 1);
    EXPECT_EQ(requests.WaitFor(3, 0), 2);

    first->ListenForSettingsRequests(nullptr);
    EXPECT_FALSE(platform::AskRunningInstanceForSettings(name)) << "no longer listening";
    first.reset();
    EXPECT_FALSE(platform::AskRunningInstanceForSettings(name));
    EXPECT_EQ(later.WaitFor(2, 0), 1);
}

#ifndef _WIN32
namespace {

std::string SocketOf(const TempDir& dir, const std::string& name) { return dir.File(name + ".socket"); }

// Connects to path and sends bytes; the connection, still open (-1 when it failed).
int Send(const std::string& path, const std::string& bytes)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// The socket beside the lock is the user's alone, and only the one request byte is a
// request: other bytes are none, and a connection that says nothing holds no later one.
TEST_F(Instance, OnlyTheRequestByteFromTheUsersOwnSocketIsARequest)
{
    std::unique_ptr<platform::InstanceLock> first = platform::ClaimInstance(name);
    ASSERT_NE(first, nullptr);
    Requests requests;
    first->ListenForSettingsRequests(requests.Counter());
    struct stat status{};
    ASSERT_EQ(::lstat(SocketOf(dir, name).c_str(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    const std::string others[] = {"X", "SS", "settings", std::string(1, '\0')};
    for (const std::string& bytes : others) {
        const int fd = Send(SocketOf(dir, name), bytes);
        ASSERT_GE(fd, 0) << bytes;
        ::close(fd);
    }
    const int silent = Send(SocketOf(dir, name), "");
    ASSERT_GE(silent, 0);
    ASSERT_TRUE(platform::AskRunningInstanceForSettings(name));
    EXPECT_EQ(requests.WaitFor(1, 5000), 1) << "the request after a silent connection";
    EXPECT_EQ(requests.WaitFor(2, 200), 1) << "nothing else was a request";
    ::close(silent);

    first.reset();
    EXPECT_NE(::lstat(SocketOf(dir, name).c_str(), &status), 0) << "the socket goes with the lock";
}

// A socket left by an instance that ended without removing it is replaced by the next
// one; a file of that name that is no socket is neither removed nor spoken to.
TEST_F(Instance, ASocketLeftBehindIsReplacedAndAnythingElseOfItsNameLeftAlone)
{
    const std::string path = SocketOf(dir, name);
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);  // the file stays, with no one listening
    }
    {
        std::unique_ptr<platform::InstanceLock> first = platform::ClaimInstance(name);
        ASSERT_NE(first, nullptr);
        Requests requests;
        first->ListenForSettingsRequests(requests.Counter());
        ASSERT_TRUE(platform::AskRunningInstanceForSettings(name));
        EXPECT_EQ(requests.WaitFor(1, 5000), 1);
    }

    WriteFileBytes(path, "the user's own file");
    std::unique_ptr<platform::InstanceLock> first = platform::ClaimInstance(name);
    ASSERT_NE(first, nullptr);
    Requests requests;
    first->ListenForSettingsRequests(requests.Counter());
    EXPECT_FALSE(platform::AskRunningInstanceForSettings(name));
    first.reset();
    EXPECT_EQ(ReadFileBytes(path), "the user's own file");
}
#endif
