/*
 * Runs the program in a throwaway home folder and collects what it writes and how it ends.
 * ServiceHome makes the folder and the environment; ServiceProcess forks the program with pipes
 * for its three standard streams, and a thread for each output pipe appends to text guarded by a
 * mutex. Wait() reaps the program and then joins these threads, so the output is complete once it
 * returns. RunOnTerminal() does its work in one call on a pseudo-terminal instead, for programs
 * that prompt.
 */
#include "shell/service/ServiceProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// What argv points at, for exec.
std::vector<char*> Pointers(std::vector<std::string>& words)
{
    // The pointers lead into the strings of words, which must outlive them unchanged. execve needs
    // the null pointer at the end to find where the list stops.
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Reads fd to its end into text.
void ReadAll(int fd, std::mutex& mutex, std::string& text)
{
    char buffer[4096];
    for (;;) {
        // A read broken off by a signal is repeated. Zero means that every write end of the pipe
        // is closed, including copies held by the program's own children.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // Locked only for the append, not during the blocking read, so Output() and Errors() can
        // be called while the program is silent.
        const std::lock_guard<std::mutex> lock(mutex);
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
}

}  // namespace

ServiceHome::ServiceHome(const std::string& folder)
{
    std::string pattern = (folder.empty() ? std::filesystem::temp_directory_path().string() : folder) +
                          "/quillbox-service-home.XXXXXX";
    // mkdtemp replaces the X's in pattern itself, so pattern then holds the real path.
    if (::mkdtemp(pattern.data()) != nullptr)
        m_path = pattern;
    ::chmod(m_path.c_str(), 0755);
    std::filesystem::create_directories(RuntimeFolder());
    ::chmod(RuntimeFolder().c_str(), 0700);
}

ServiceHome::~ServiceHome()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ignored);
}

void ServiceHome::WriteProfile(const std::string& text) const
{
    std::filesystem::create_directories(std::filesystem::path(ProfilePath()).parent_path());
    // The text goes to a file beside the profile, which is then renamed over it: a running program
    // reads either the old profile or the new one, not half of one. The stream is a temporary
    // object, so it is closed before the rename.
    const std::string temporary = ProfilePath() + ".new";
    std::ofstream(temporary, std::ios::binary) << text;
    ::chmod(temporary.c_str(), 0600);
    std::filesystem::rename(temporary, ProfilePath());
}

std::vector<std::string> ServiceHome::Environment() const
{
    // The list is built from nothing rather than copied from the test's own environment, so a
    // display or session bus there does not reach the program.
    std::vector<std::string> environment{"HOME=" + m_path, "XDG_RUNTIME_DIR=" + RuntimeFolder(), "LANG=C.UTF-8",
                                         "PATH=/usr/local/bin:/usr/bin:/bin"};
    // A sanitizer build's settings go on with it.
    for (const char* kept : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(kept))
            environment.push_back(std::string(kept) + "=" + value);
    return environment;
}

std::pair<std::string, std::vector<std::string>> QuillboxCommand(const std::vector<std::string>& arguments)
{
#ifdef QUILLBOX_DESKTOP_PROGRAM
    std::pair<std::string, std::vector<std::string>> command{QUILLBOX_DESKTOP_PROGRAM, {QUILLBOX_DESKTOP_PROGRAM}};
#else
    // Under the name quillbox, as `quillbox --service` hands itself over.
    std::pair<std::string, std::vector<std::string>> command{QUILLBOX_SERVICE_PROGRAM, {"quillbox"}};
#endif
    command.second.insert(command.second.end(), arguments.begin(), arguments.end());
    return command;
}

ServiceProcess::~ServiceProcess()
{
    // The program is killed before the readers are joined; they wait for the end of its output and
    // could otherwise block for as long as it runs.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    StopReading();
}

void ServiceProcess::StopReading()
{
    // A reader is not joinable if it was never started or if Wait() has already joined it.
    if (m_outReader.joinable())
        m_outReader.join();
    if (m_errReader.joinable())
        m_errReader.join();
}

bool ServiceProcess::Start(const ServiceHome& home, const std::vector<std::string>& arguments,
                           const std::optional<std::string>& input)
{
    const auto [program, argv] = QuillboxCommand(arguments);
    return Run(home, program, argv, input);
}

bool ServiceProcess::StartCommand(const ServiceHome& home, const std::vector<std::string>& command)
{
    // The first word is also the program's path. execve does not search PATH, so a bare command
    // name would not be found there.
    return Run(home, command.front(), command, std::nullopt);
}

bool ServiceProcess::Run(const ServiceHome& home, const std::string& program, const std::vector<std::string>& argv,
                         const std::optional<std::string>& input)
{
    int out[2], err[2], in[2];
    // O_CLOEXEC closes the original descriptors at exec, while the dup2 copies stay open. Without
    // it the program would hold the write end of its own input and never see that input end.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0)
        return false;
    // Everything that allocates is done before the fork: in a process with several threads, the
    // child may find the allocator's lock held by a thread it does not have.
    std::vector<std::string> words = argv;
    std::vector<std::string> environment = home.Environment();
    std::vector<char*> wordPointers = Pointers(words);
    std::vector<char*> environmentPointers = Pointers(environment);
    // If exec fails the child leaves with 127, which Wait() returns like any other exit code.
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(input ? in[0] : ::open("/dev/null", O_RDONLY), STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::chdir(home.Path().c_str());
        ::execve(program.c_str(), wordPointers.data(), environmentPointers.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    ::close(in[0]);
    if (input)
        (void)!::write(in[1], input->data(), input->size());
    ::close(in[1]);
    // Checked only after the child's ends are closed, so that a failed fork leaves none of them
    // open.
    if (m_pid < 0) {
        ::close(out[0]);
        ::close(err[0]);
        return false;
    }
    m_outReader = std::thread(ReadAll, out[0], std::ref(m_mutex), std::ref(m_out));
    m_errReader = std::thread(ReadAll, err[0], std::ref(m_mutex), std::ref(m_err));
    return true;
}

void ServiceProcess::Signal(int signal) const
{
    // After Wait() the pid is -1, and kill() with -1 would signal every process the user may
    // signal.
    if (m_pid > 0)
        ::kill(m_pid, signal);
}

int ServiceProcess::Wait(int timeoutMs)
{
    if (m_pid <= 0)
        return -1;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    pid_t ended;
    // With WNOHANG waitpid returns 0 while the program runs, so this looks every 5 ms until the
    // deadline.
    while ((ended = ::waitpid(m_pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        ::usleep(5000);
    if (ended == 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
    }
    // Once reaped, the pid may be given to another process; forgetting it keeps Signal() and the
    // destructor from hitting that one.
    m_pid = -1;
    StopReading();
    // ended is still 0 only if the deadline passed, which tells our own kill (-2) from a signal
    // that came from elsewhere (-1).
    if (ended == 0)
        return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ServiceProcess::Output() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_out;
}

std::string ServiceProcess::Errors() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_err;
}

bool ServiceProcess::WaitForError(const std::string& text, int timeoutMs) const
{
    // The text is looked for before the time is checked, so even a timeout of 0 looks once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (Errors().find(text) != std::string::npos)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        ::usleep(20000);
    }
}

std::pair<std::string, int> RunOnTerminal(const ServiceHome& home, const std::vector<std::string>& arguments,
                                          const std::string& prompt, const std::string& typed)
{
    auto [program, words] = QuillboxCommand(arguments);
    std::vector<std::string> environment = home.Environment();
    std::vector<char*> wordPointers = Pointers(words);
    std::vector<char*> environmentPointers = Pointers(environment);
    int terminal = -1;
    // forkpty makes the new terminal the child's controlling terminal and its three standard
    // streams, so a program that insists on a terminal accepts it.
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0)
        return {"", -2};
    if (child == 0) {
        ::execve(program.c_str(), wordPointers.data(), environmentPointers.data());
        ::_exit(127);
    }
    std::string shown;
    bool typedIn = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // Waiting at most 100 ms at a time lets the loop notice the deadline while the program is
        // silent.
        pollfd wait{terminal, POLLIN, 0};
        if (::poll(&wait, 1, 100) > 0) {
            char buffer[1024];
            const ssize_t got = ::read(terminal, buffer, sizeof buffer);
            if (got <= 0)
                break;  // the program has ended: the terminal hangs up
            shown.append(buffer, static_cast<std::size_t>(got));
        }
        // The prompt is sought in all the text so far, since it may arrive split over two reads.
        // typedIn keeps the answer from being sent again on later rounds.
        if (!typedIn && shown.find(prompt) != std::string::npos) {
            const std::string line = typed + "\n";
            (void)!::write(terminal, line.data(), line.size());
            typedIn = true;
        }
    }
    ::close(terminal);
    int status = 0;
    ::waitpid(child, &status, 0);
    return {shown, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}
