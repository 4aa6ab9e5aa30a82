/*
 * Turns the arguments into one CommandLine in two passes. The first looks only for help and
 * version, so that they win over anything else on the line, even a wrong option. The second reads
 * from left to right and keeps a single request in line, ending at the first word that is unknown
 * or conflicts with it. A refusal is returned as a value with its reason, and nothing is printed
 * here.
 */
#include "shell/service/CommandLine.h"

#include <cstring>

namespace shell_service {

const char SERVICE_USAGE[] =
    "Usage: quillbox --service [--check]\n"
    "       quillbox --set-password MAILBOX | --set-smtp-password\n"
    "Checks the mailboxes of the profile and forwards their new mail without a desktop,\n"
    "as the tray program does, until SIGTERM or SIGINT; SIGHUP reads the profile again.\n"
    "\n"
    "      --service              run as a service (its log on standard error)\n"
    "      --check                check every mailbox once, say what each holds, and exit\n"
    "      --set-password MAILBOX read the password of MAILBOX (its name, user@server or\n"
    "                             profile section) and store it protected\n"
    "      --set-smtp-password    the same for the SMTP login\n"
    "  -h, --help                 show this help and exit\n"
    "      --version              show the version and exit\n"
    "\n"
    "Exit status: 0 done, 1 failed, 2 wrong use, 3 no mailbox (as asked), 4 already running.\n";

namespace {

CommandLine Refuse(const std::string& why) { return {CommandLine::Refused, "", why}; }

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const argv[])
{
    // For example, "--bogus --version" gives Version, and "--set-password --help" gives Help
    // rather than a mailbox of that name.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return {CommandLine::Help, "", ""};
        if (std::strcmp(argv[i], "--version") == 0)
            return {CommandLine::Version, "", ""};
    }
    // Starts as Run, which is what remains when there is no option or only --service.
    CommandLine line;
    // Records a request unless a different one is already there; the same one again passes, as in
    // "--check --check". On a conflict it has already put the refusal into line, so the caller
    // just returns line.
    const auto ask = [&line](CommandLine::Asks asks, const char* word) {
        if (line.asks != CommandLine::Run && line.asks != asks) {
            line = Refuse(std::string("'") + word + "' does not go with the options before it");
            return false;
        }
        line.asks = asks;
        return true;
    };
    const char* const setPassword = "--set-password";
    // The character after this length must be the end or '=', which keeps a longer word such as
    // "--set-passwords" an unknown option.
    const std::size_t setPasswordLength = std::strlen(setPassword);
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (std::strcmp(word, "--service") == 0)
            continue;
        if (std::strcmp(word, "--check") == 0) {
            if (!ask(CommandLine::Check, word))
                return line;
        } else if (std::strcmp(word, "--set-smtp-password") == 0) {
            if (!ask(CommandLine::SetSmtpPassword, word))
                return line;
        } else if (std::strncmp(word, setPassword, setPasswordLength) == 0 &&
                   (word[setPasswordLength] == '\0' || word[setPasswordLength] == '=')) {
            // Tested before ask, which would let the repeated request through and the second
            // mailbox replace the first.
            if (line.asks == CommandLine::SetPassword)
                return Refuse("'--set-password' names one mailbox");
            if (!ask(CommandLine::SetPassword, setPassword))
                return line;
            // "--set-password=work" takes the rest of the word; "--set-password work" takes the
            // next word and steps over it, so that it is not read as an option.
            if (word[setPasswordLength] == '=')
                line.mailbox = word + setPasswordLength + 1;
            else if (i + 1 < argc)
                line.mailbox = argv[++i];
            // Reached with an empty name by "--set-password=", by an empty next word, or when no
            // word follows.
            if (line.mailbox.empty())
                return Refuse("option '--set-password' needs a mailbox");
        } else {
            return Refuse(std::string("unknown option '") + word + "'");
        }
    }
    return line;
}

}  // namespace shell_service
