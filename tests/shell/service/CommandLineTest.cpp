// The service program's command line: what each asks for, and every misuse refused with
// a reason.
#include "shell/service/CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

using shell_service::CommandLine;

// Splits the line at white space and puts the program's name first, as argv[0]. A word of a case
// therefore cannot contain a space, and an empty line gives the name alone.
CommandLine Read(const std::string& line)
{
    std::vector<std::string> words{"quillbox"};
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    std::vector<const char*> argv;
    // The pointers are taken only once all words are stored: a growing vector moves its strings,
    // and pointers taken earlier could dangle.
    for (const std::string& word : words)
        argv.push_back(word.c_str());
    return shell_service::ReadCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(ServiceCommandLine, TakesWhatItOffersAndRefusesTheRestSayingWhy)
{
    // Help and version win over errors and other options: "--service --bogus --help" asks for
    // help, and "--set-password --version" does not take "--version" as the mailbox. An empty name
    // after "=" is refused like a missing one. When options conflict, the later one is named in
    // the refusal.
    const struct {
        const char* line;
        CommandLine::Asks asks;
        const char* mailbox;
        const char* refusal;
    } cases[] = {
        {"", CommandLine::Run, "", ""},
        {"--service", CommandLine::Run, "", ""},
        {"--service --check", CommandLine::Check, "", ""},
        {"--check --service", CommandLine::Check, "", ""},
        {"--check", CommandLine::Check, "", ""},
        {"--set-password Home", CommandLine::SetPassword, "Home", ""},
        {"--set-password=user@pop.example.org", CommandLine::SetPassword, "user@pop.example.org", ""},
        {"--service --set-password Mailbox2", CommandLine::SetPassword, "Mailbox2", ""},
        {"--set-smtp-password", CommandLine::SetSmtpPassword, "", ""},
        {"--service --bogus --help", CommandLine::Help, "", ""},
        {"-h --check", CommandLine::Help, "", ""},
        {"--set-password --version", CommandLine::Version, "", ""},
        {"--bogus", CommandLine::Refused, "", "unknown option '--bogus'"},
        {"--service mailbox", CommandLine::Refused, "", "unknown option 'mailbox'"},
        {"--set-password", CommandLine::Refused, "", "option '--set-password' needs a mailbox"},
        {"--set-password=", CommandLine::Refused, "", "option '--set-password' needs a mailbox"},
        {"--set-password A --set-password B", CommandLine::Refused, "", "'--set-password' names one mailbox"},
        {"--check --set-password A", CommandLine::Refused, "", "'--set-password' does not go with the options before it"},
        {"--set-smtp-password --check", CommandLine::Refused, "", "'--check' does not go with the options before it"},
        {"--service=yes", CommandLine::Refused, "", "unknown option '--service=yes'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const CommandLine line = Read(c.line);
        // All three fields are compared in each case, so a refusal must leave the mailbox empty
        // and an accepted line must carry no refusal text.
        EXPECT_EQ(line.asks, c.asks);
        EXPECT_EQ(line.mailbox, c.mailbox);
        EXPECT_EQ(line.refusal, c.refusal);
    }
}

}  // namespace
