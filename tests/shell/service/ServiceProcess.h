#pragma once
// The service program run as its users run it, for the tests against the real servers: a
// home folder of its own holding the profile (the XDG folders at their defaults under it,
// as a service of the user has them), no display, no session bus, an English locale, and
// its standard output and error kept. `quillbox --service` where the desktop program is
// built, the service program itself (under the name quillbox) where not.
#include <sys/types.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class ServiceHome {
public:
    // A fresh home in folder (the system's temporary folder when empty), removed at the end.
    explicit ServiceHome(const std::string& folder = "");
    ~ServiceHome();
    ServiceHome(const ServiceHome&) = delete;
    ServiceHome& operator=(const ServiceHome&) = delete;

    const std::string& Path() const { return m_path; }
    std::string ProfilePath() const { return m_path + "/.config/Ferrowind/quillbox.conf"; }
    std::string StateFolder() const { return m_path + "/.local/state/quillbox"; }
    std::string RuntimeFolder() const { return m_path + "/run"; }
    // The profile's text, written as a user writes it by hand.
    void WriteProfile(const std::string& text) const;
    // The environment of a program run in this home.
    std::vector<std::string> Environment() const;

private:
    std::string m_path;
};

class ServiceProcess {
public:
    ServiceProcess() = default;
    ~ServiceProcess();  // kills it when it still runs
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // quillbox with the arguments in home; input, when given, is its standard input.
    bool Start(const ServiceHome& home, const std::vector<std::string>& arguments,
               const std::optional<std::string>& input = std::nullopt);
    // Any command (a sandbox around quillbox) in home.
    bool StartCommand(const ServiceHome& home, const std::vector<std::string>& command);
    void Signal(int signal) const;
    // The exit code once it ended within timeoutMs; -1 when a signal ended it, -2 when it
    // still runs (it is then killed).
    int Wait(int timeoutMs);
    pid_t Pid() const { return m_pid; }
    std::string Output() const;  // standard output so far
    std::string Errors() const;  // standard error so far
    // Standard error holds text within timeoutMs.
    bool WaitForError(const std::string& text, int timeoutMs) const;

private:
    bool Run(const ServiceHome& home, const std::string& program, const std::vector<std::string>& argv,
             const std::optional<std::string>& input);
    void StopReading();

    pid_t m_pid = -1;
    // Its output comes through pipes (no file of its own is open on a folder that a
    // sandbox may make read-only), read by a thread each.
    mutable std::mutex m_mutex;
    std::string m_out, m_err;
    std::thread m_outReader, m_errReader;
};

// quillbox's command line as the test runs it: the program and its words (argv[0] first).
std::pair<std::string, std::vector<std::string>> QuillboxCommand(const std::vector<std::string>& arguments);

// Runs quillbox in home on a terminal of its own (a pseudo-terminal), typing typed when it
// has written prompt: what the terminal showed, and the exit code.
std::pair<std::string, int> RunOnTerminal(const ServiceHome& home, const std::vector<std::string>& arguments,
                                          const std::string& prompt, const std::string& typed);
