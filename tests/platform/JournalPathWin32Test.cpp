// Journal paths on Windows: Windows-1251 bytes that name the file the user typed.
#ifdef _WIN32
#include "platform/LocalFiles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/Cp1251.h"

namespace {

// Not the root of drive C, where a standard user may create folders but no file, and which
// every user of the machine shares: the user's %LOCALAPPDATA%\Quillbox, made when missing.
TEST(JournalPathWin32, DefaultsToQuillboxInTheUsersLocalApplicationData)
{
    char local[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableA("LOCALAPPDATA", local, sizeof local);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, sizeof local);
    const std::string folder = std::string(local) + "\\Quillbox";
    ::RemoveDirectoryA(folder.c_str());  // only when empty: a journal kept there stays

    const std::string path = platform::DefaultJournalPath();
    EXPECT_EQ(path, folder + "\\quillbox.log");
    const DWORD attributes = ::GetFileAttributesA(folder.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Everything else on Windows rests on this: the program's texts are 1251 bytes handed to
// the ...A functions. Under Wine the code page comes from the locale (LC_ALL=ru_RU.UTF-8).
TEST(JournalPathWin32, AnsiCodePageIsWindows1251)
{
    ASSERT_EQ(::GetACP(), 1251u) << "run the tests with LC_ALL=ru_RU.UTF-8 (scripts/wine-run.sh)";
}

TEST(JournalPathWin32, CyrillicPathNamesTheSameFileInUnicode)
{
    wchar_t directory[MAX_PATH];
    ASSERT_GT(::GetTempPathW(MAX_PATH, directory), 0u);
    const std::wstring wide =
        std::wstring(directory) + L"\u0436\u0443\u0440\u043d\u0430\u043b-" + std::to_wstring(::GetCurrentProcessId()) + L".log";
    char narrow[MAX_PATH * 2];
    ASSERT_GT(::WideCharToMultiByte(1251, 0, wide.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr), 0);
    const std::string path = narrow;
    ASSERT_NE(path.find(W1251("журнал-")), std::string::npos);

    platform::LocalJournalStream stream;
    platform::FileError error;
    ASSERT_TRUE(stream.Open(path, platform::JournalMode::Fresh, error)) << error.number << " " << error.cause;
    ASSERT_TRUE(stream.WriteString(W1251("Получена новая почта (1)\n")));
    ASSERT_TRUE(stream.Close());

    const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << ::GetLastError();
    char bytes[64];
    DWORD got = 0;
    ::ReadFile(file, bytes, sizeof bytes, &got, nullptr);
    ::CloseHandle(file);
    EXPECT_EQ(std::string(bytes, got), W1251("Получена новая почта (1)\r\n"));

    platform::RemoveFile(path);
    EXPECT_EQ(::GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
#endif  // _WIN32
