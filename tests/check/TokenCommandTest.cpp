// The token command: the first line it prints is the token; what goes wrong reaches the
// journal in short, naming the program alone, never its arguments or what it printed.
#include "check/TokenCommand.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/PrintFailureKind.h"
#include "fakes/TestPrograms.h"

namespace {

// The helper program's command line: its path quoted, then arguments.
std::string Command(const std::string& arguments)
{
    // The quotes keep a path with spaces in one piece. The arguments are appended as they are, so
    // a case can pass quotes of its own, even one left open.
    return "\"" + TestProgramPath("quillbox_token_helper") + "\" " + arguments;
}

// Runs a real child process through the platform's runner. The 20 seconds are only an upper bound
// for a slow machine; the case that hangs passes a much shorter limit.
AccessToken Fetch(const std::string& command, int timeoutMs = 20000)
{
    CTokenCommand tokens(command, platform::CreateProgramRun(), timeoutMs);
    return tokens.Fetch(AccessTokenSource::Need::Current);
}

// The name as failure texts show it: the last part of the path, with its extension on Windows.
const char kProgram[] =
#ifdef _WIN32
    "quillbox_token_helper.exe";
#else
    "quillbox_token_helper";
#endif

// The token holds punctuation as well as letters and digits, all of which must come through
// unchanged, while the second printed line is left out.
TEST(TokenCommandTest, TheFirstLineItPrintsIsTheToken)
{
    const AccessToken got = Fetch(Command("print ya29.a0-token_~+/== \"second line\""));
    EXPECT_EQ(got.kind, FailureKind::None) << got.failure;
    EXPECT_EQ(got.token, "ya29.a0-token_~+/==");
    // Each sign-in runs it anew, a fresh token asked for too.
    CTokenCommand tokens(Command("print t1"), platform::CreateProgramRun());
    EXPECT_EQ(tokens.Fetch(AccessTokenSource::Need::Current).token, "t1");
    // The same object is asked again, now with Need::Fresh, and must answer with what the command
    // prints just as for Need::Current.
    EXPECT_EQ(tokens.Fetch(AccessTokenSource::Need::Fresh).token, "t1");
}

TEST(TokenCommandTest, WhatWentWrongInShort)
{
    const std::string named = std::string("The token command ") + kProgram;
    struct Case {
        const char* name;
        std::string command;
        FailureKind kind;
        std::string failure;
        int timeoutMs;
    };
    // Exact texts are compared, so a change of wording in CTokenCommand must be made here too. The
    // limit of 300 ms is reported as 1 s, since the text speaks of whole seconds and 0 s would
    // mislead. An escape byte in the error output comes out as the visible characters \x1B, and
    // the 500 letters are cut to TOKEN_COMMAND_ERROR_SHOWN of them followed by three dots. Only
    // running out of time gives TimedOut; the other cases give NoToken.
    const Case cases[] = {
        {"prints nothing", Command("print"), FailureKind::NoToken, named + " printed no token", 20000},
        {"prints an empty line", Command("print \"\" second"), FailureKind::NoToken, named + " printed no token", 20000},
        {"fails", Command("fail 2 \"account locked: run oama authorize\""), FailureKind::NoToken,
         named + " failed with exit code 2: account locked: run oama authorize", 20000},
        {"a terminal's escapes in its error", Command("fail 1 \"\x1b[31mred\""), FailureKind::NoToken,
         named + " failed with exit code 1: \\x1B[31mred", 20000},
        {"a long error line", Command("fail 1 " + std::string(500, 'e')), FailureKind::NoToken,
         named + " failed with exit code 1: " + std::string(TOKEN_COMMAND_ERROR_SHOWN, 'e') + "...", 20000},
        {"hangs", Command("hang"), FailureKind::TimedOut, named + " did not end within 1 s and was stopped", 300},
        {"no access token", Command("print \"tok en\""), FailureKind::NoToken,
         named + " printed a first line that is no access token", 20000},
        {"an open quote", Command("print \"open"), FailureKind::NoToken,
         "The token command is not a command: a double quote is not closed", 20000},
        {"nothing at all", "  ", FailureKind::NoToken, "The token command is not a command: it names no program",
         20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AccessToken got = Fetch(c.command, c.timeoutMs);
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.failure, c.failure);
        // A failure leaves the token empty, even where the program did print a first line, as with
        // "tok en".
        EXPECT_EQ(got.token, "");
    }
}

TEST(TokenCommandTest, AProgramThatCannotStartIsNamedWithoutItsFolderOrArguments)
{
    const AccessToken got = Fetch("\"" + TestProgramPath("no-such-token-tool") + "\" --password=hunter2");
    EXPECT_EQ(got.kind, FailureKind::NoToken);
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // test. The end of the text is left open because the reason for the failed start follows it.
    EXPECT_EQ(got.failure.rfind("The token command no-such-token-tool", 0), 0u) << got.failure;
    EXPECT_NE(got.failure.find("could not be started: "), std::string::npos) << got.failure;
    EXPECT_EQ(got.failure.find("hunter2"), std::string::npos);
    EXPECT_EQ(got.failure.find(TestProgramPath("")), std::string::npos);
}

TEST(TokenCommandTest, NeitherTheTokenNorTheArgumentsReachAFailureText)
{
    // A token, then a failure: nothing of what it printed is shown, nor its arguments.
    const AccessToken got = Fetch(Command("fail 5 \"\" secret-token-line --key=hunter2"));
    EXPECT_EQ(got.kind, FailureKind::NoToken);
    // The helper's error text is empty here, so the message stops after the exit code, without the
    // colon that introduces an error line in the cases above.
    EXPECT_EQ(got.failure, std::string("The token command ") + kProgram + " failed with exit code 5");
    // The exact comparison already rules these two out; stated separately, they still guard the
    // secrets if the wording expected above is changed.
    EXPECT_EQ(got.failure.find("hunter2"), std::string::npos);
    EXPECT_EQ(got.failure.find("secret-token-line"), std::string::npos);
}

}  // namespace
