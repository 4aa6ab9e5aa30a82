// Journal paths on Windows: UTF-8 paths in any script that name the file the user chose,
// and the journal's Windows-1251 bytes.
#ifdef _WIN32
#include "platform/LocalFiles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32/WideText.h"

namespace {

// Not the root of drive C, where a standard user may create folders but no file, and which
// every user of the machine shares: the user's %LOCALAPPDATA%\Quillbox, made when missing.
TEST(JournalPathWin32, DefaultsToQuillboxInTheUsersLocalApplicationData)
{
    wchar_t local[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, static_cast<DWORD>(MAX_PATH));
    const std::wstring folder = std::wstring(local) + L"\\Quillbox";
    ::RemoveDirectoryW(folder.c_str());  // only when empty: a journal kept there stays

    const std::string path = platform::DefaultJournalPath();
    EXPECT_EQ(path, platform::Utf8Of(folder) + "\\quillbox.log");
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The tests of what an earlier version stored through the ANSI calls rest on this: it ran
// with code page 1251. Under Wine the code page comes from the locale (LC_ALL=ru_RU.UTF-8).
TEST(JournalPathWin32, AnsiCodePageIsWindows1251)
{
    ASSERT_EQ(::GetACP(), 1251u) << "run the tests with LC_ALL=ru_RU.UTF-8 (scripts/wine-run.sh)";
}

TEST(JournalPathWin32, APathInAnyScriptNamesTheSameFileAndTheTextIsWindows1251)
{
    wchar_t directory[MAX_PATH];
    ASSERT_GT(::GetTempPathW(MAX_PATH, directory), 0u);
    const std::string path = platform::Utf8Of(directory) + "журнал Zoë 邮件 ✉📬-" +
                             std::to_string(::GetCurrentProcessId()) + ".log";
    const std::wstring wide = std::wstring(directory) + L"\u0436\u0443\u0440\u043d\u0430\u043b Zo\u00eb \u90ae\u4ef6 "
                              L"\u2709\U0001F4EC-" + std::to_wstring(::GetCurrentProcessId()) + L".log";

    platform::LocalJournalStream stream;
    platform::FileError error;
    ASSERT_TRUE(stream.Open(path, platform::JournalMode::Fresh, error)) << error.number << " " << error.cause;
    ASSERT_TRUE(stream.WriteString("Получена новая почта (1)\nZoë: ✉\n"));
    ASSERT_TRUE(stream.Close());

    const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << ::GetLastError();
    char bytes[64];
    DWORD got = 0;
    ::ReadFile(file, bytes, sizeof bytes, &got, nullptr);
    ::CloseHandle(file);
    // The bytes the journal has always had; a character the code page lacks is '?'.
    EXPECT_EQ(std::string(bytes, got),
              "\xCF\xEE\xEB\xF3\xF7\xE5\xED\xE0 \xED\xEE\xE2\xE0\xFF \xEF\xEE\xF7\xF2\xE0 (1)\r\nZo?: ?\r\n");

    platform::LocalTextFileReader reader;
    ASSERT_TRUE(reader.Open(path, error)) << error.number << " " << error.cause;
    std::string line;
    ASSERT_TRUE(reader.ReadString(line));
    EXPECT_EQ(line, "Получена новая почта (1)") << "the viewer reads it back in UTF-8";
    reader.Close();

    platform::RemoveFile(path);
    EXPECT_EQ(::GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
#endif  // _WIN32
