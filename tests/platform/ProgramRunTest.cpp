// Program runs for their output, with the test helper program: what it prints and its
// exit code, its arguments as given, a time-out and an abort that end it (and what it left
// running), output beyond the bound read and dropped, nothing of ours inherited.
#include "platform/ProgramRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fakes/TestPrograms.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#endif

namespace {

using Status = platform::ProgramOutput::Status;

// A bound that only a hang passes: no run here waits on purpose for more than a second.
constexpr auto kNoHang = std::chrono::seconds(20);

std::string Helper() { return TestProgramPath("quillbox_token_helper"); }

platform::ProgramOutput RunHelper(std::vector<std::string> arguments, int timeoutMs = 20000, std::size_t most = 65536)
{
    arguments.insert(arguments.begin(), Helper());
    return platform::CreateProgramRun()->Run(arguments, timeoutMs, most);
}

// Its lines without their line ends (LF, or CR LF on Windows).
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Whether the process is gone (or a zombie nobody has reaped yet), waiting a while.
bool Ended(long pid)
{
    const auto deadline = std::chrono::steady_clock::now() + kNoHang;
#ifdef _WIN32
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr)
        return true;
    const bool ended = ::WaitForSingleObject(process, 20000) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    (void)deadline;
    return ended;
#else
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t paren = text.rfind(')');
        if (!stat || paren == std::string::npos || text.compare(paren + 2, 1, "Z") == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
#endif
}

TEST(ProgramRunTest, ItsOutputErrorAndExitCode)
{
    platform::ProgramOutput printed = RunHelper({"print", "ya29.token", "second line"});
    EXPECT_EQ(printed.status, Status::Exited);
    EXPECT_EQ(printed.exitCode, 0);
    EXPECT_EQ(Lines(printed.out), (std::vector<std::string>{"ya29.token", "second line"}));
    EXPECT_EQ(printed.err, "");

    platform::ProgramOutput failed = RunHelper({"fail", "3", "no such account"});
    EXPECT_EQ(failed.status, Status::Exited);
    EXPECT_EQ(failed.exitCode, 3);
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(Lines(failed.err), std::vector<std::string>{"no such account"});
}

TEST(ProgramRunTest, ArgumentsReachItAsTheyAre)
{
    const std::vector<std::string> words = {"two words", "", "a\"quote", "back\\slash\\", "\\\"both\\\\\"",
                                            "tab\there", "$HOME;*|`x`", "пароль 邮件"};
    std::vector<std::string> arguments = {"args"};
    arguments.insert(arguments.end(), words.begin(), words.end());
    const platform::ProgramOutput output = RunHelper(arguments);
    ASSERT_EQ(output.status, Status::Exited);
    std::vector<std::string> expected;
    for (const std::string& word : words)
        expected.push_back("[" + word + "]");
    EXPECT_EQ(Lines(output.out), expected);
}

TEST(ProgramRunTest, ATimeOutOrAnAbortEndsIt)
{
    const auto start = std::chrono::steady_clock::now();
    const platform::ProgramOutput late = RunHelper({"hang"}, 300);
    EXPECT_EQ(late.status, Status::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kNoHang);

    auto run = platform::CreateProgramRun();
    std::thread aborter([&run] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        run->Abort();
    });
    const platform::ProgramOutput aborted = run->Run({Helper(), "hang"}, 60000, 1024);
    aborter.join();
    EXPECT_EQ(aborted.status, Status::Aborted);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kNoHang);
    // Once aborted, it starts nothing more.
    EXPECT_EQ(run->Run({Helper(), "print", "x"}, 20000, 1024).status, Status::Aborted);
}

TEST(ProgramRunTest, WhatItLeavesRunningIsEndedWithIt)
{
    const auto start = std::chrono::steady_clock::now();
    const platform::ProgramOutput output = RunHelper({"leave"});
    ASSERT_EQ(output.status, Status::Exited) << output.why;
    EXPECT_LT(std::chrono::steady_clock::now() - start, kNoHang);
    const std::vector<std::string> lines = Lines(output.out);
    ASSERT_EQ(lines.size(), 1u) << output.out;
    EXPECT_TRUE(Ended(std::stol(lines[0])));
}

TEST(ProgramRunTest, OutputBeyondTheBoundIsReadAndDropped)
{
    const platform::ProgramOutput output = RunHelper({"flood", "4000000"}, 20000, 1000);
    EXPECT_EQ(output.status, Status::Exited);
    EXPECT_EQ(output.exitCode, 0);
    EXPECT_EQ(output.out, std::string(1000, 'f'));
}

TEST(ProgramRunTest, AProgramThatCannotBeStarted)
{
    std::vector<std::vector<std::string>> cases = {{Helper() + "-missing"}, {"quillbox-no-such-program-anywhere"}, {""}};
#ifdef _WIN32
    // A batch file would run through cmd.exe, which reads its arguments as a shell does.
    cases.push_back({"C:\\windows\\system32\\tool.cmd", "x"});
#endif
    for (const std::vector<std::string>& words : cases) {
        const platform::ProgramOutput output = platform::CreateProgramRun()->Run(words, 20000, 1024);
        EXPECT_EQ(output.status, Status::NotStarted) << words[0];
        EXPECT_NE(output.error, 0) << words[0];
        EXPECT_FALSE(output.why.empty()) << words[0];
    }
}

TEST(ProgramRunTest, ItInheritsNothingOfOurs)
{
#ifdef _WIN32
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE event = ::CreateEventW(&inheritable, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    const platform::ProgramOutput output =
        RunHelper({"descriptors", std::to_string(reinterpret_cast<std::uintptr_t>(event))});
    ::CloseHandle(event);
    EXPECT_EQ(Lines(output.out), std::vector<std::string>{"closed"});
#else
    // A descriptor opened without close-on-exec, as a library may leave one.
    const int open = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(open, 0);
    const platform::ProgramOutput output = RunHelper({"descriptors"});
    ::close(open);
    EXPECT_EQ(output.status, Status::Exited);
    EXPECT_EQ(output.out, "");
#endif
}

}  // namespace
