#include "shell/service/PasswordInput.h"

#include <cerrno>
#include <csignal>

#include <termios.h>
#include <unistd.h>

namespace shell_service {

namespace {

// A password longer than this is no password typed or piped in by a person.
constexpr std::size_t kMaxPassword = 64 * 1024;

// The terminal as it was, for a signal that ends the program while the echo is off.
termios g_saved;
volatile std::sig_atomic_t g_echoOff = 0;
const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

void RestoreAndEnd(int signal)
{
    if (g_echoOff != 0)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Reads standard input up to the end of its first line; false when nothing came.
bool ReadLine(std::string& line)
{
    line.clear();
    bool came = false;
    for (;;) {
        char c;
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        came = true;
        if (c == '\n')
            break;
        if (line.size() < kMaxPassword)
            line += c;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return came;
}

}  // namespace

bool ReadPassword(const std::string& prompt, std::string& password)
{
    if (::isatty(STDIN_FILENO) == 0)
        return ReadLine(password);
    // The echo goes off before the prompt shows: nothing typed after it is ever echoed.
    const bool saved = ::tcgetattr(STDIN_FILENO, &g_saved) == 0;
    if (saved) {
        for (const int signal : kEndingSignals)
            std::signal(signal, RestoreAndEnd);
        termios quiet = g_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;  // the user's Enter still ends the prompt's line
        g_echoOff = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0 ? 1 : 0;
    }
    (void)!::write(STDERR_FILENO, prompt.data(), prompt.size());
    const bool read = ReadLine(password);
    if (g_echoOff != 0)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
    g_echoOff = 0;
    if (saved)
        for (const int signal : kEndingSignals)
            std::signal(signal, SIG_DFL);
    return read;
}

void Wipe(std::string& secret)
{
    volatile char* bytes = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i)
        bytes[i] = 0;
    secret.clear();
}

}  // namespace shell_service
