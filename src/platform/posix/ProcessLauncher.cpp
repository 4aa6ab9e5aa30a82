#include "platform/posix/ProcessLauncher.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/ChildDescriptors.h"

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

// The words of a new program's command line, made before fork: after it only calls that
// are safe in a forked child of a threaded process follow.
struct CommandLine {
    CommandLine(const std::string& program, const std::vector<std::string>& arguments) : words{program}
    {
        words.insert(words.end(), arguments.begin(), arguments.end());
        for (std::string& word : words)
            argv.push_back(&word[0]);
        argv.push_back(nullptr);
    }
    std::vector<std::string> words;
    std::vector<char*> argv;
};

// The descriptors a start needs: /dev/null for the standard streams, and a pipe on which
// the child writes its errno when exec fails (a successful exec closes it).
struct StartPipes {
    int nullFd = -1;
    int report[2] = {-1, -1};

    bool Open(int& error)
    {
        nullFd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (nullFd < 0 || ::pipe2(report, O_CLOEXEC) != 0) {
            error = errno;
            return false;
        }
        return true;
    }
    ~StartPipes()
    {
        CloseQuietly(nullFd);
        CloseQuietly(report[0]);
        CloseQuietly(report[1]);
    }
};

// What a child runs: a program by its path, or an opened program file (fd, started by
// descriptor so that no other file can take its place).
struct Program {
    const char* path;
    int fd;
};

// In the forked child: the standard streams on /dev/null, no other descriptor, default
// signals, then the program. Never returns.
[[noreturn]] void ExecInChild(const Program& program, CommandLine& line, const StartPipes& pipes)
{
    ::dup2(pipes.nullFd, STDIN_FILENO);
    ::dup2(pipes.nullFd, STDOUT_FILENO);
    ::dup2(pipes.nullFd, STDERR_FILENO);
    CloseDescriptorsBut(pipes.report[1], program.fd);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    // The descriptor outlives the exec, so that a script's interpreter can open the file
    // by it; the program then holds a read-only descriptor of its own file, nothing else.
    if (program.fd >= 0 && ::fcntl(program.fd, F_SETFD, 0) == 0)
        ::fexecve(program.fd, line.argv.data(), environ);
    else if (program.fd < 0)
        ::execv(program.path, line.argv.data());
    const int failure = errno;
    (void)!::write(pipes.report[1], &failure, sizeof failure);
    ::_exit(127);
}

// After fork, in this process: whether the child's exec happened (the report pipe closed
// with nothing on it), else false with the child's errno, or ETIMEDOUT.
bool ExecReported(StartPipes& pipes, int& error)
{
    CloseQuietly(pipes.report[1]);
    pipes.report[1] = -1;
    pollfd wait{pipes.report[0], POLLIN, 0};
    int ready;
    while ((ready = ::poll(&wait, 1, kStartReportTimeoutMs)) < 0 && errno == EINTR) {
    }
    if (ready == 0) {
        error = ETIMEDOUT;
        return false;
    }
    int failure = 0;
    if (::read(pipes.report[0], &failure, sizeof failure) == static_cast<ssize_t>(sizeof failure)) {
        error = failure;
        return false;
    }
    return true;
}

int WaitForChild(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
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
    CommandLine line(program, arguments);
    StartPipes pipes;
    if (!pipes.Open(error))
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        error = errno;
        return false;
    }
    if (child == 0) {
        // The child: a session of its own, then a grandchild that the init process
        // adopts, so nobody has to wait for the program.
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0)
            ::_exit(grandchild < 0 ? 1 : 0);
        ExecInChild({program.c_str(), -1}, line, pipes);
    }
    const int status = WaitForChild(child);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = ECHILD;
        return false;
    }
    return ExecReported(pipes, error);
}

int RunAndWait(const OwnFile& program, const std::vector<std::string>& arguments, int& error)
{
    error = 0;
    if (program.Descriptor() < 0) {
        error = EBADF;
        return -1;
    }
    CommandLine line(program.Path(), arguments);
    StartPipes pipes;
    if (!pipes.Open(error))
        return -1;
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        error = errno;
        return -1;
    }
    if (child == 0) {
        // Ended with this process, even when this process is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        ExecInChild({nullptr, program.Descriptor()}, line, pipes);
    }
    const bool started = ExecReported(pipes, error);
    const int status = WaitForChild(child);
    if (!started)
        return -1;
    if (!WIFEXITED(status)) {
        error = ECHILD;
        return -1;
    }
    return WEXITSTATUS(status);
}

int ReplaceWithOwnProgram(const OwnFile& program, const std::vector<std::string>& argv)
{
    if (program.Descriptor() < 0 || argv.empty())
        return EBADF;
    CommandLine line(argv.front(), {argv.begin() + 1, argv.end()});
    // The descriptor stays close-on-exec, so the new program holds no descriptor of its
    // own file: the kernel has read the (ELF) program before it closes it.
    ::fexecve(program.Descriptor(), line.argv.data(), environ);
    return errno;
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
