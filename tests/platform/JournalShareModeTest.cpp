// What other programs may do with the journal file while it is open: the Windows share
// modes of the three open modes, seen through a second handle as another program would.
#ifdef _WIN32
#include "platform/LocalFiles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

using platform::FileError;
using platform::JournalMode;
using JournalStream = platform::LocalJournalStream;

namespace {

// Each test gets its own file, named after the test and the process, so that tests running side by
// side do not meet each other's share modes.
class JournalShareMode : public ::testing::Test {
protected:
    void SetUp() override
    {
        char directory[MAX_PATH];
        ASSERT_GT(::GetTempPathA(MAX_PATH, directory), 0u);
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::string(directory) + "journal-share-" + test->name() + "-" +
                 std::to_string(::GetCurrentProcessId()) + ".log";
        ::DeleteFileA(m_path.c_str());
    }

    // The stream is closed first, since an open handle that does not share deletion would keep the
    // file from being deleted.
    void TearDown() override
    {
        m_stream.Close();
        ::DeleteFileA(m_path.c_str());
    }

    // Opens the file as another program would, with the widest sharing it can offer.
    HANDLE OpenAsOther(DWORD access, DWORD disposition = OPEN_EXISTING)
    {
        // Windows checks sharing both ways: the new access against the modes of open handles, and
        // the new mode against their access. Offering all three modes here means that a refusal
        // comes from the journal's side.
        return ::CreateFileA(m_path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    // Reads from the handle's current position to the end and leaves it there; a caller that wants
    // the whole file again must rewind first.
    std::string ReadThrough(HANDLE handle)
    {
        std::string text;
        char chunk[256];
        DWORD got = 0;
        while (::ReadFile(handle, chunk, sizeof chunk, &got, nullptr) && got > 0)
            text.append(chunk, got);
        return text;
    }

    // Adds to the end, creating the file when it is missing. A failed assertion leaves only this
    // helper, not the test that called it.
    void WriteAsOther(const std::string& bytes)
    {
        const HANDLE other = OpenAsOther(GENERIC_WRITE, OPEN_ALWAYS);
        ASSERT_NE(other, INVALID_HANDLE_VALUE) << ::GetLastError();
        DWORD wrote = 0;
        ::SetFilePointer(other, 0, nullptr, FILE_END);
        ::WriteFile(other, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
        ::CloseHandle(other);
    }

    std::string m_path;
    JournalStream m_stream;
    FileError m_error;
};

TEST_F(JournalShareMode, ExclusiveKeepsEveryOtherOpenerOut)
{
    ASSERT_TRUE(m_stream.Open(m_path, JournalMode::Exclusive, m_error));
    // The two constants differ in type, and the braces make both DWORD so that the list has one
    // element type.
    for (const DWORD access : {DWORD{GENERIC_READ}, DWORD{GENERIC_WRITE}}) {
        const HANDLE other = OpenAsOther(access);
        EXPECT_EQ(other, INVALID_HANDLE_VALUE) << "access " << access;
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        // A handle that was opened against expectation is closed, or it would disturb the next
        // round and the opens below.
        if (other != INVALID_HANDLE_VALUE)
            ::CloseHandle(other);
    }

    // A second journal stream is refused the same way, with the cause in words.
    JournalStream second;
    FileError error;
    EXPECT_FALSE(second.Open(m_path, JournalMode::Fresh, error));
    EXPECT_EQ(error.number, ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(error.cause.empty());
    // System messages normally end in a line break, which must be cut off before the text is used
    // as a cause.
    EXPECT_NE(error.cause.back(), '\n');
    EXPECT_FALSE(second.IsOpen());

    // Once closed, the file is free again.
    ASSERT_TRUE(m_stream.Close());
    const HANDLE other = OpenAsOther(GENERIC_READ);
    EXPECT_NE(other, INVALID_HANDLE_VALUE);
    ::CloseHandle(other);
}

TEST_F(JournalShareMode, FreshAndAppendLetOthersReadAndWrite)
{
    // Fresh empties the file; append then keeps the first line and adds a second.
    std::string kept;
    // The order counts: Append runs on the file that Fresh left. What the file should hold grows
    // from nothing to one "line\r\n" and then to two.
    for (const JournalMode mode : {JournalMode::Fresh, JournalMode::Append}) {
        SCOPED_TRACE(mode == JournalMode::Fresh ? "fresh" : "append");
        ASSERT_TRUE(m_stream.Open(m_path, mode, m_error)) << m_error.cause;
        ASSERT_TRUE(m_stream.SeekToEnd());
        const HANDLE reader = OpenAsOther(GENERIC_READ);
        ASSERT_NE(reader, INVALID_HANDLE_VALUE) << ::GetLastError();
        const HANDLE writer = OpenAsOther(GENERIC_WRITE);
        EXPECT_NE(writer, INVALID_HANDLE_VALUE) << ::GetLastError();
        ::CloseHandle(writer);

        // Another reader sees only what the stream has flushed: nothing new until it is closed.
        ASSERT_TRUE(m_stream.WriteString("line\n"));
        // This read moves the reader to the end of the file, which is why it is rewound before the
        // next one.
        EXPECT_EQ(ReadThrough(reader), kept);
        ASSERT_TRUE(m_stream.Close());
        kept += "line\r\n";
        ::SetFilePointer(reader, 0, nullptr, FILE_BEGIN);
        EXPECT_EQ(ReadThrough(reader), kept);
        ::CloseHandle(reader);
    }
}

TEST_F(JournalShareMode, AnotherProgramsExclusiveHoldIsReportedAndLeavesTheFileAlone)
{
    // A share mode of 0 refuses any second opener, whatever sharing that opener offers.
    const HANDLE holder =
        ::CreateFileA(m_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    ::WriteFile(holder, "kept\r\n", 6, &wrote, nullptr);
    // Fresh and Exclusive both empty a file they open, so they must be refused before anything is
    // cut. Append is refused as well, though it would keep the contents.
    for (const JournalMode mode : {JournalMode::Fresh, JournalMode::Exclusive, JournalMode::Append}) {
        FileError error;
        EXPECT_FALSE(m_stream.Open(m_path, mode, error));
        EXPECT_EQ(error.number, ERROR_SHARING_VIOLATION);
        EXPECT_FALSE(m_stream.IsOpen());
    }
    ::SetFilePointer(holder, 0, nullptr, FILE_BEGIN);
    EXPECT_EQ(ReadThrough(holder), "kept\r\n");  // no refused open emptied it
    ::CloseHandle(holder);
}

TEST_F(JournalShareMode, ExclusiveIsRefusedWhileTheJournalIsOpenShared)
{
    ASSERT_TRUE(m_stream.Open(m_path, JournalMode::Fresh, m_error));
    ASSERT_TRUE(m_stream.WriteString("first\n"));
    ASSERT_TRUE(m_stream.SeekToEnd());  // flushes

    JournalStream exclusive;
    FileError error;
    // An exclusive open needs the file to itself: it fails even though the stream that holds the
    // file shares it.
    EXPECT_FALSE(exclusive.Open(m_path, JournalMode::Exclusive, error));
    EXPECT_EQ(error.number, ERROR_SHARING_VIOLATION);

    // The shared stream goes on where it was.
    ASSERT_TRUE(m_stream.WriteString("second\n"));
    ASSERT_TRUE(m_stream.Close());
    const HANDLE reader = OpenAsOther(GENERIC_READ);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadThrough(reader), "first\r\nsecond\r\n");
    ::CloseHandle(reader);
}

TEST_F(JournalShareMode, AppendWritesAfterWhatOthersAddedMeanwhile)
{
    WriteAsOther("first\r\n");
    ASSERT_TRUE(m_stream.Open(m_path, JournalMode::Append, m_error));
    ASSERT_TRUE(m_stream.SeekToEnd());
    // The stream went to the end at offset 7, and this adds 7 more bytes. Its own line must land
    // at 14; writing at the remembered 7 would overwrite "other".
    WriteAsOther("other\r\n");
    ASSERT_TRUE(m_stream.WriteString("mine\n"));
    ASSERT_TRUE(m_stream.Close());

    const HANDLE reader = OpenAsOther(GENERIC_READ);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadThrough(reader), "first\r\nother\r\nmine\r\n");
    ::CloseHandle(reader);
}

TEST_F(JournalShareMode, AMissingDirectoryGivesTheSystemsCause)
{
    // Only the folder is missing, which Windows reports differently from a missing file. Open does
    // not create it.
    const std::string path = m_path + "-missing\\journal.log";
    EXPECT_FALSE(m_stream.Open(path, JournalMode::Fresh, m_error));
    EXPECT_EQ(m_error.number, ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(m_error.cause.empty());
}

}  // namespace
#endif  // _WIN32
