#pragma once
// One run of a program the user named, for what it prints: the token command of an OAuth2
// sign-in. The program is started directly, never through a shell: its words go to it as
// they are. It gets an empty standard input, its standard output and error are read, and
// it inherits nothing else of this process (no descriptor, no handle). A run is bounded:
// at its time-out, or when Abort is called, the program and every process it started
// are killed, and Run returns at once.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct ProgramOutput {
    enum class Status {
        Exited,      // it ended by itself; exitCode has its code
        NotStarted,  // it could not be started; error has the OS number
        TimedOut,    // it ran past the time-out and was killed
        Aborted,     // Abort ended it
        Killed,      // it ended by a signal (not ours)
    };
    Status status = Status::NotStarted;
    int exitCode = 0;
    int error = 0;    // NotStarted: the OS number
    std::string why;  // NotStarted: the same in the OS's words
    std::string out;  // the first bytes of its standard output, at most the run's most
    std::string err;  // the same of its standard error
};

class ProgramRun {
public:
    virtual ~ProgramRun() = default;
    // Runs words[0] (a path, or a bare name found in the folders of PATH; on Windows an
    // .exe or .com, never a batch file, which cmd.exe would read) with words[1...] as its
    // arguments and waits at most timeoutMs for it to end. Of its output and error the
    // first most bytes each are kept, the rest read and dropped.
    virtual ProgramOutput Run(const std::vector<std::string>& words, int timeoutMs, std::size_t most) = 0;
    // From any thread: ends a Run that is waiting at once, and every later one before it starts.
    virtual void Abort() = 0;
};

using ProgramRunFactory = std::function<std::unique_ptr<ProgramRun>()>;

// The platform's runs (fork and exec on Linux, CreateProcess in a job on Windows).
std::unique_ptr<ProgramRun> CreateProgramRun();

}  // namespace platform
