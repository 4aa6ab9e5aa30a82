/*
 * Runs a program beside the test, through CreateProcess on Windows and fork and exec on POSIX,
 * behind the same methods. Start keeps a handle or process id, Kill ends the process but leaves it
 * held, and Wait collects its status and lets go of it, so a second Wait returns -1.
 */
#include "servers/ChildProcess.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#endif

ChildProcess::~ChildProcess()
{
    // Without the kill first, Wait would block until the program ended by itself.
    Kill();
    Wait();
}

#ifdef _WIN32

namespace {

std::string Quoted(const std::string& argument)
{
    std::string quoted = "\"";
    for (char c : argument)
        quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& variables)
{
    // Set in this process, because the null environment passed below makes the child inherit it.
    for (const auto& [name, value] : variables)
        ::SetEnvironmentVariableA(name.c_str(), value.c_str());
    std::string line = Quoted(program);
    for (const std::string& argument : arguments)
        line += " " + Quoted(argument);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return false;
    ::CloseHandle(started.hThread);
    m_process = started.hProcess;
    return true;
}

void ChildProcess::Kill()
{
    // Wait turns this code into -1, so a program that itself exits with 255 reads as killed.
    if (m_process != nullptr)
        ::TerminateProcess(m_process, 255);
}

int ChildProcess::Wait()
{
    if (m_process == nullptr)
        return -1;
    ::WaitForSingleObject(m_process, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(m_process, &code);
    ::CloseHandle(m_process);
    m_process = nullptr;
    return code == 255 ? -1 : static_cast<int>(code);
}

std::string TestProgramFolder()
{
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of("\\/"));
}

#else

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& variables)
{
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of all, which must not grow from here on.
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid < 0)
        return false;
    if (m_pid == 0) {
        // Only the child runs this, so the test's own environment stays as it is. execv returns
        // only on failure, and Wait then gives 127.
        for (const auto& [name, value] : variables)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return true;
}

void ChildProcess::Kill()
{
    // A pid of -1 would signal every process this one may reach.
    if (m_pid > 0)
        ::kill(m_pid, SIGKILL);
}

int ChildProcess::Wait()
{
    if (m_pid <= 0)
        return -1;
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string TestProgramFolder()
{
    char path[4096] = "";
    // readlink writes no ending null, so the length bounds the string.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string self(path, length > 0 ? static_cast<std::size_t>(length) : 0);
    return self.substr(0, self.find_last_of('/'));
}

#endif
