#include "check/TokenCommand.h"

#include <vector>

#include "base/CommandWords.h"
#include "base/Format.h"
#include "mail/Sasl.h"

namespace {

// The first line of text, without its line end and the blanks around it.
std::string FirstLine(const std::string& text)
{
    std::string line = text.substr(0, text.find('\n'));
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// ": " and the first line of the command's error output that says something, shown
// safely and cut short; nothing when it said nothing.
std::string ErrorLine(const std::string& err)
{
    std::size_t start = 0;
    while (start < err.size()) {
        std::size_t end = err.find('\n', start);
        if (end == std::string::npos)
            end = err.size();
        const std::string line = FirstLine(err.substr(start, end - start));
        if (!line.empty()) {
            std::string shown = ShownServerText(line);
            if (shown.size() > TOKEN_COMMAND_ERROR_SHOWN)
                shown = shown.substr(0, TOKEN_COMMAND_ERROR_SHOWN) + "...";
            return ": " + shown;
        }
        start = end + 1;
    }
    return {};
}

// The program's file name, which the journal may show: its folder and arguments may hold
// what the user keeps to themselves.
std::string ProgramName(const std::string& program)
{
    const std::size_t slash = program.find_last_of("/\\");
    return ShownServerText(slash == std::string::npos ? program : program.substr(slash + 1));
}

AccessToken Failed(FailureKind kind, std::string failure) { return AccessToken{{}, kind, std::move(failure)}; }

}  // namespace

CTokenCommand::CTokenCommand(std::string command, std::unique_ptr<platform::ProgramRun> run, int timeoutMs)
    : m_strCommand(std::move(command)), m_run(std::move(run)), m_nTimeoutMs(timeoutMs)
{
}

AccessToken CTokenCommand::Fetch(Need /*need*/)
{
    std::vector<std::string> words;
    std::string why;
    if (!SplitCommandWords(m_strCommand, words, why))
        return Failed(FailureKind::NoToken, "The token command is not a command: " + why);
    if (!m_run)
        return Failed(FailureKind::NoToken, "The token command " + ProgramName(words[0]) +
                                                " could not be started: no program can be run here");
    const std::string named = "The token command " + ProgramName(words[0]);
    const platform::ProgramOutput output = m_run->Run(words, m_nTimeoutMs, TOKEN_COMMAND_MOST_OUTPUT);
    switch (output.status) {
    case platform::ProgramOutput::Status::NotStarted:
        return Failed(FailureKind::NoToken, named + " could not be started: " + output.why);
    case platform::ProgramOutput::Status::TimedOut:
        return Failed(FailureKind::TimedOut,
                      named + StrFormat(" did not end within %d s and was stopped", (m_nTimeoutMs + 999) / 1000));
    case platform::ProgramOutput::Status::Aborted:
        return Failed(FailureKind::Cancelled, named + " was stopped: the check was cancelled");
    case platform::ProgramOutput::Status::Killed:
        return Failed(FailureKind::NoToken, named + " was ended by a signal" + ErrorLine(output.err));
    case platform::ProgramOutput::Status::Exited:
        break;
    }
    if (output.exitCode != 0)
        return Failed(FailureKind::NoToken,
                      named + StrFormat(" failed with exit code %d", output.exitCode) + ErrorLine(output.err));
    std::string token = FirstLine(output.out);
    if (token.empty())
        return Failed(FailureKind::NoToken, named + " printed no token" + ErrorLine(output.err));
    // What the line is not is all that is said of it: it may be a secret all the same.
    if (!IsBearerToken(token))
        return Failed(FailureKind::NoToken, named + " printed a first line that is no access token");
    return AccessToken{std::move(token), FailureKind::None, {}};
}
