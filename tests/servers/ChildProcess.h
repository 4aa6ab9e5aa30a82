#pragma once
// A program started by a test, which the test can kill at any moment (SIGKILL on POSIX,
// TerminateProcess on Windows: nothing of the program runs after it).
#include <string>
#include <utility>
#include <vector>

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();  // kills it when it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // program with arguments, its environment this process's with variables set on top.
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::pair<std::string, std::string>>& variables = {});
    void Kill();
    // The exit status; -1 when it was killed or never started.
    int Wait();

private:
#ifdef _WIN32
    void* m_process = nullptr;
#else
    int m_pid = -1;
#endif
};

// The folder of the running test program, where the programs built beside it are.
std::string TestProgramFolder();
