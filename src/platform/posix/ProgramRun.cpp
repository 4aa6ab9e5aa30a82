// A program run for its output: fork and exec, its output and error on pipes, its wait
// bounded by poll, and at the end of its time (or an abort) its process group killed.
#include "platform/ProgramRun.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/ChildDescriptors.h"
#include "platform/posix/ProcessLauncher.h"

namespace platform {

namespace {

// Without a process descriptor (kernels before 5.3) the end of the child is looked for
// this often.
constexpr int kExitPollMs = 20;

void CloseQuietly(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A pipe whose reading end this process keeps.
struct Pipe {
    int ends[2] = {-1, -1};
    bool Open() { return ::pipe2(ends, O_CLOEXEC) == 0; }
    int& Read() { return ends[0]; }
    int& Write() { return ends[1]; }
    ~Pipe()
    {
        CloseQuietly(ends[0]);
        CloseQuietly(ends[1]);
    }
};

// Whether the child's exec failed, as its report pipe tells (the pipe closes at a
// successful exec, or with the child): false with failure set when it did; the pipe is
// closed once it has said either.
bool ExecFailed(int& report, int& failure)
{
    if (report < 0)
        return false;
    const ssize_t got = ::read(report, &failure, sizeof failure);
    if (got == static_cast<ssize_t>(sizeof failure)) {
        CloseQuietly(report);
        return true;
    }
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
        CloseQuietly(report);
    return false;
}

// What a stream of the program brings: the first most bytes kept, the rest dropped.
// False once it has closed.
bool Drain(int& fd, std::string& kept, std::size_t most)
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            const std::size_t room = most > kept.size() ? most - kept.size() : 0;
            kept.append(buffer, static_cast<std::size_t>(got) < room ? static_cast<std::size_t>(got) : room);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        CloseQuietly(fd);
        return false;
    }
}

class PosixProgramRun final : public ProgramRun {
public:
    PosixProgramRun()
    {
        if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
            m_wake[0] = m_wake[1] = -1;
    }
    ~PosixProgramRun() override
    {
        CloseQuietly(m_wake[0]);
        CloseQuietly(m_wake[1]);
    }

    ProgramOutput Run(const std::vector<std::string>& words, int timeoutMs, std::size_t most) override
    {
        ProgramOutput output = Start(words, timeoutMs, most);
        if (output.status == ProgramOutput::Status::NotStarted) {
            char text[256] = "";
            output.why = ::strerror_r(output.error, text, sizeof text);
        }
        return output;
    }

    void Abort() override
    {
        m_aborted = true;
        if (m_wake[1] >= 0) {
            const char byte = 1;
            (void)!::write(m_wake[1], &byte, 1);
        }
    }

private:
    ProgramOutput Start(const std::vector<std::string>& words, int timeoutMs, std::size_t most)
    {
        ProgramOutput output;
        if (m_aborted) {
            output.status = ProgramOutput::Status::Aborted;
            return output;
        }
        if (words.empty() || words[0].empty()) {
            output.error = ENOENT;
            return output;
        }
        const std::string program = words[0].find('/') == std::string::npos ? FindOnPath(words[0])
                                    : IsExecutableFile(words[0])            ? words[0]
                                                                            : std::string();
        if (program.empty()) {
            output.error = ::access(words[0].c_str(), F_OK) == 0 ? EACCES : ENOENT;
            return output;
        }
        // Everything the child uses is made before fork.
        std::vector<std::string> arguments = words;
        std::vector<char*> argv;
        for (std::string& word : arguments)
            argv.push_back(&word[0]);
        argv.push_back(nullptr);
        Pipe out, err, report;
        int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (nullFd < 0 || !out.Open() || !err.Open() || !report.Open()) {
            output.error = errno;
            CloseQuietly(nullFd);
            return output;
        }
        const pid_t parent = ::getpid();
        const pid_t child = ::fork();
        if (child < 0) {
            output.error = errno;
            CloseQuietly(nullFd);
            return output;
        }
        if (child == 0)
            ExecInChild(program, argv, nullFd, out.Write(), err.Write(), report.Write(), parent);
        // A group of its own, so that what it starts is killed with it; set here too, so
        // that it is in place whichever of the two runs first.
        ::setpgid(child, child);
        CloseQuietly(nullFd);
        CloseQuietly(out.Write());
        CloseQuietly(err.Write());
        CloseQuietly(report.Write());
        return Wait(child, out.Read(), err.Read(), report.Read(), timeoutMs, most);
    }

    // In the forked child: never returns.
    [[noreturn]] static void ExecInChild(const std::string& program, std::vector<char*>& argv, int nullFd, int out,
                                         int err, int report, pid_t parent)
    {
        ::setpgid(0, 0);
        // Ended with this process, even when this process is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(nullFd, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        CloseDescriptorsBut(report, -1);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        ::execv(program.c_str(), argv.data());
        const int failure = errno;
        (void)!::write(report, &failure, sizeof failure);
        ::_exit(127);
    }

    ProgramOutput Wait(pid_t child, int& out, int& err, int& report, int timeoutMs, std::size_t most)
    {
        ProgramOutput output;
        for (int* fd : {&out, &err, &report})
            ::fcntl(*fd, F_SETFL, ::fcntl(*fd, F_GETFL) | O_NONBLOCK);
        int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
        int status = 0;
        for (;;) {
            if (out >= 0)
                Drain(out, output.out, most);
            if (err >= 0)
                Drain(err, output.err, most);
            if (ExecFailed(report, output.error))
                break;
            siginfo_t ended{};
            if (::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                ended.si_pid == child) {
                CloseQuietly(pidFd);
                // What its streams still hold is taken, and no more waited for: a process
                // it left behind may hold them open. Such a one is ended too, while the
                // child, not yet reaped, keeps its group's number from being reused.
                ::kill(-child, SIGKILL);
                while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
                }
                if (out >= 0)
                    Drain(out, output.out, most);
                if (err >= 0)
                    Drain(err, output.err, most);
                if (ExecFailed(report, output.error))
                    return output;  // NotStarted
                output.status = WIFEXITED(status) ? ProgramOutput::Status::Exited : ProgramOutput::Status::Killed;
                output.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
                return output;
            }
            const long long left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0 || m_aborted) {
                output.status = m_aborted ? ProgramOutput::Status::Aborted : ProgramOutput::Status::TimedOut;
                break;
            }
            pollfd waits[5];
            nfds_t count = 0;
            for (const int fd : {out, err, report, pidFd, m_wake[0]})
                if (fd >= 0)
                    waits[count++] = pollfd{fd, POLLIN, 0};
            const int slice = static_cast<int>(pidFd >= 0 ? left : std::min<long long>(left, kExitPollMs));
            ::poll(waits, count, slice);
        }
        CloseQuietly(pidFd);
        Kill(child);
        return output;
    }

    static void Kill(pid_t child)
    {
        ::kill(-child, SIGKILL);
        ::kill(child, SIGKILL);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }

    int m_wake[2] = {-1, -1};  // Abort's byte wakes a Run's poll
    std::atomic<bool> m_aborted{false};
};

}  // namespace

std::unique_ptr<ProgramRun> CreateProgramRun() { return std::make_unique<PosixProgramRun>(); }

}  // namespace platform
