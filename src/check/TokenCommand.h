#pragma once
// The access tokens of a command the user gives (a token manager's "print the token"):
// the program and its arguments (base/CommandWords.h says how the line is read; no shell)
// are run before each sign-in, within TOKEN_COMMAND_TIMEOUT_MS, and the first line of
// what they print is the token. Nothing of the output but that line is used, and no text
// this leaves ever holds it: the journal gets what went wrong in short,
//   "The token command is not a command: ..."                 NoToken
//   "The token command PROGRAM could not be started: ..."     NoToken
//   "The token command PROGRAM did not end within 30 s and was stopped"   TimedOut
//   "The token command PROGRAM was stopped: the check was cancelled"      Cancelled
//   "The token command PROGRAM failed with exit code N[: ERROR]"          NoToken
//   "The token command PROGRAM was ended by a signal[: ERROR]"            NoToken
//   "The token command PROGRAM printed no token[: ERROR]"                 NoToken
//   "The token command PROGRAM printed a first line that is no access token"   NoToken
// where PROGRAM is the program's name without its folder and ERROR the first line of its
// error output, shown as a server's text is and cut to TOKEN_COMMAND_ERROR_SHOWN bytes.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "mail/AccessToken.h"
#include "platform/ProgramRun.h"

constexpr int TOKEN_COMMAND_TIMEOUT_MS = 30 * 1000;
// The most of the command's output and of its error output that is read.
constexpr std::size_t TOKEN_COMMAND_MOST_OUTPUT = 64 * 1024;
constexpr std::size_t TOKEN_COMMAND_ERROR_SHOWN = 200;

class CTokenCommand final : public AccessTokenSource {
public:
    // run: how the command is run (and aborted from another thread); timeoutMs: the bound
    // on each run (TOKEN_COMMAND_TIMEOUT_MS but in tests).
    CTokenCommand(std::string command, std::unique_ptr<platform::ProgramRun> run,
                  int timeoutMs = TOKEN_COMMAND_TIMEOUT_MS);

    // Runs the command, both for the token at hand and for a fresh one: the command
    // knows when its token is stale.
    AccessToken Fetch(Need need) override;

private:
    std::string m_strCommand;
    std::unique_ptr<platform::ProgramRun> m_run;
    int m_nTimeoutMs;
};
