#include "platform/posix/ProcessLauncher.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// How long the start of a program may take to report back: exec either happens or
// fails at once, so this only bounds a machine that has stalled.
const int kStartReportTimeoutMs = 10000;

bool IsExecutableFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

void CloseQuietly(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

// In the forked child, before exec: closes every descriptor from 3 on but keep, so that
// nothing this process opened without close-on-exec (a library's files and sockets)
// reaches the new program. keep is close-on-exec itself. Only calls that are safe after
// fork in a threaded process.
void CloseDescriptorsBut(int keep)
{
    if (keep > 3 && ::close_range(3, static_cast<unsigned>(keep) - 1, 0) != 0)
        for (int fd = 3; fd < keep; ++fd)
            ::close(fd);
    if (::close_range(static_cast<unsigned>(keep) + 1, ~0U, 0) == 0)
        return;
    // A kernel without close_range (before 5.9): every number up to the limit.
    rlimit limit{};
    const rlim_t top = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY ? limit.rlim_cur : 65536;
    for (rlim_t fd = static_cast<rlim_t>(keep) + 1; fd < top; ++fd)
        ::close(static_cast<int>(fd));
}

}  // namespace

std::string FindOnPath(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return std::string();
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + name;
        if (IsExecutableFile(candidate))
            return candidate;
        start = end + 1;
    }
    return std::string();
}

std::string ProgramOf(const std::string& file)
{
    if (file.empty() || file.find("://") != std::string::npos)
        return std::string();
    if (file.find('/') == std::string::npos)
        return FindOnPath(file);
    return IsExecutableFile(file) ? file : std::string();
}

bool StartDetached(const std::string& program, const std::vector<std::string>& arguments, int& error)
{
    error = 0;
    // Everything the new process needs is made before fork: after it only calls that are
    // safe in a forked child of a threaded process follow.
    std::vector<std::string> words;
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);

    const int nullFd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nullFd < 0) {
        error = errno;
        return false;
    }
    // The grandchild writes its errno here when exec fails; a successful exec closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = errno;
        CloseQuietly(nullFd);
        return false;
    }

    const pid_t child = ::fork();
    if (child < 0) {
        error = errno;
        CloseQuietly(nullFd);
        CloseQuietly(report[0]);
        CloseQuietly(report[1]);
        return false;
    }
    if (child == 0) {
        // The child: a session of its own, then a grandchild that the init process
        // adopts, so nobody has to wait for the program.
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0)
            ::_exit(grandchild < 0 ? 1 : 0);
        ::dup2(nullFd, STDIN_FILENO);
        ::dup2(nullFd, STDOUT_FILENO);
        ::dup2(nullFd, STDERR_FILENO);
        CloseDescriptorsBut(report[1]);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        ::execv(program.c_str(), argv.data());
        const int failure = errno;
        (void)!::write(report[1], &failure, sizeof failure);
        ::_exit(127);
    }

    CloseQuietly(nullFd);
    CloseQuietly(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    bool started = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!started)
        error = ECHILD;
    if (started) {
        pollfd wait{report[0], POLLIN, 0};
        int ready;
        while ((ready = ::poll(&wait, 1, kStartReportTimeoutMs)) < 0 && errno == EINTR) {
        }
        if (ready == 0) {
            error = ETIMEDOUT;
            started = false;
        } else {
            int failure = 0;
            const ssize_t got = ::read(report[0], &failure, sizeof failure);
            if (got == static_cast<ssize_t>(sizeof failure)) {
                error = failure;
                started = false;
            }
        }
    }
    CloseQuietly(report[0]);
    return started;
}

bool OpenWithDesktop(const std::string& file, int& error)
{
    if (file.empty()) {
        error = EINVAL;
        return false;
    }
    const std::string program = ProgramOf(file);
    if (!program.empty())
        return StartDetached(program, {}, error);
    const std::string opener = FindOnPath("xdg-open");
    if (opener.empty()) {
        error = ENOENT;
        return false;
    }
    return StartDetached(opener, {file}, error);
}

}  // namespace platform
