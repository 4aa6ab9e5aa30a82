/*
 * Switches start at login on and off and checks both registry values that decide it, reading them
 * with direct calls so that the code under test doesn't vouch for itself. The fixture tests go
 * through a place of their own, which names the two keys and the value. The last test uses the
 * real place of the user who runs it, and takes the value out again at its end.
 */
#if defined(_WIN32)
// Start at login on Windows: the Run value and the Task Manager's switch beside it, under
// keys of the test's own, and the user's own keys through the running program.
#include "platform/win32/RunValue.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

using platform::CreateRunValue;
using platform::RunValuePlace;

namespace {

// Both keys lie below root, so deleting that one tree removes whatever a test wrote, with its
// subkeys.
class RunValueTest : public ::testing::Test {
protected:
    // place is built from root, so root must stay declared before it.
    RunValueTest()
        : root(L"Software\\Ferrowind\\quillbox-test-run-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
               std::to_wstring(++s_number)),
          place{root + L"\\Run", root + L"\\StartupApproved\\Run", L"Quillbox"}
    {
    }
    ~RunValueTest() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str()); }

    // What the registry holds, read without the code under test: type and bytes.
    static std::optional<std::pair<DWORD, std::vector<BYTE>>> Raw(const std::wstring& key, const std::wstring& name)
    {
        // The data is fetched in two calls, first its size and then its bytes. A missing key and a
        // missing value both give nullopt, so a test can ask before anything has been written.
        DWORD type = 0;
        DWORD size = 0;
        if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr,
                           &size) != ERROR_SUCCESS)
            return std::nullopt;
        std::vector<BYTE> bytes(size);
        ::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, bytes.data(),
                       &size);
        // The second call sets the size to what it delivered, which may be less than was
        // announced.
        bytes.resize(size);
        return std::make_pair(type, bytes);
    }
    static std::wstring Text(const std::vector<BYTE>& bytes)
    {
        // The size is in bytes and a wchar_t takes two of them here, so 10 bytes make 5
        // characters. The terminator counts as stored data and is taken off below, or a comparison
        // with a literal would fail.
        std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0')
            text.pop_back();
        return text;
    }
    // The Task Manager's switch as it writes it: 12 bytes, the state first.
    void SetApproved(BYTE state)
    {
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, place.approvedKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                    nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const BYTE value[12] = {state, 0, 0, 0, 0x4e, 0x61, 0xbc, 0x00, 0x12, 0xd9, 0xd8, 0x01};
        ::RegSetValueExW(key, place.valueName.c_str(), 0, REG_BINARY, value, sizeof value);
        ::RegCloseKey(key);
    }

    // Raised before use, so the first test of a process gets the number 1.
    static int s_number;
    std::wstring root;
    RunValuePlace place;
    // The blank in the path makes the quotes matter: without them Windows could take C:\Program as
    // the command and the rest as its arguments.
    const std::wstring program = L"C:\\Program Files\\Quillbox\\quillbox.exe";
};

int RunValueTest::s_number = 0;

}  // namespace

TEST_F(RunValueTest, SetWritesTheQuotedPathAndClearedRemovesIt)
{
    auto value = CreateRunValue(place, program);
    // Neither key exists yet, and that has to read as off, not as an error.
    EXPECT_FALSE(value->IsEnabled());
    std::string failure;
    ASSERT_TRUE(value->SetEnabled(true, failure)) << failure;
    const auto written = Raw(place.runKey, L"Quillbox");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->first, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(Text(written->second), L"\"C:\\Program Files\\Quillbox\\quillbox.exe\"");
    EXPECT_TRUE(value->IsEnabled());

    ASSERT_TRUE(value->SetEnabled(false, failure)) << failure;
    EXPECT_FALSE(Raw(place.runKey, L"Quillbox").has_value());
    EXPECT_FALSE(value->IsEnabled());
    EXPECT_TRUE(value->SetEnabled(false, failure)) << "nothing there to remove is no failure";
}

TEST_F(RunValueTest, TheTaskManagersSwitchDecidesWhetherTheValueCounts)
{
    auto value = CreateRunValue(place, program);
    std::string failure;
    ASSERT_TRUE(value->SetEnabled(true, failure)) << failure;
    // Both the Run value and the switch have to agree. The Run value stays in place throughout, so
    // only the first byte of the switch changes the answer: in these cases the odd states turn it
    // off and the even ones leave it on.
    const struct {
        BYTE state;
        bool enabled;
    } cases[] = {{0x03, false}, {0x02, true}, {0x06, true}, {0x07, false}};
    for (const auto& c : cases) {
        SetApproved(c.state);
        EXPECT_EQ(value->IsEnabled(), c.enabled) << int(c.state);
    }
    // Set again while turned off there: the switch no longer holds it back.
    SetApproved(0x03);
    ASSERT_TRUE(value->SetEnabled(true, failure)) << failure;
    EXPECT_TRUE(value->IsEnabled());
    // Turning it on removes the switch's value instead of rewriting it; with none there, the Run
    // value alone decides.
    EXPECT_FALSE(Raw(place.approvedKey, L"Quillbox").has_value());
    // Cleared: neither is left behind.
    SetApproved(0x02);
    // A switch left behind would still apply to a Run value written later under the same name.
    ASSERT_TRUE(value->SetEnabled(false, failure)) << failure;
    EXPECT_FALSE(Raw(place.runKey, L"Quillbox").has_value());
    EXPECT_FALSE(Raw(place.approvedKey, L"Quillbox").has_value());
}

TEST_F(RunValueTest, AnotherProgramsValueOrAnEmptyOneIsNotTaken)
{
    auto value = CreateRunValue(place, program);
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, place.runKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                nullptr),
              ERROR_SUCCESS);
    // sizeof counts bytes and includes the terminator, which is what the registry expects for a
    // string.
    const wchar_t other[] = L"\"C:\\other.exe\"";
    ::RegSetValueExW(key, L"Other", 0, REG_SZ, reinterpret_cast<const BYTE*>(other), sizeof other);
    // A value under another name doesn't count, even in the right key.
    EXPECT_FALSE(value->IsEnabled());
    ::RegSetValueExW(key, L"Quillbox", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(wchar_t));
    // The name is right now, but an empty command starts nothing.
    EXPECT_FALSE(value->IsEnabled());
    const DWORD number = 1;
    ::RegSetValueExW(key, L"Quillbox", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    // A number under the right name is no command either.
    EXPECT_FALSE(value->IsEnabled());
    ::RegCloseKey(key);
    std::string failure;
    ASSERT_TRUE(value->SetEnabled(false, failure)) << failure;
    // Clearing takes out only the value named in place, so entries of other programs stay.
    EXPECT_TRUE(Raw(place.runKey, L"Other").has_value());
}

// The user's own Run key, with the path of the running program: the value the
// installer writes too.
TEST(SystemRunValue, WritesTheRunningProgramAsTheUsersQuillboxValue)
{
    const std::wstring run = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    wchar_t self[MAX_PATH] = {};
    ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    platform::StartAtLogin& value = platform::SystemStartAtLogin();
    std::string failure;
    ASSERT_TRUE(value.SetEnabled(true, failure)) << failure;
    // Room for the longest path self can hold, two quotes and the terminator.
    wchar_t data[MAX_PATH + 8] = {};
    // In bytes, not characters; the call also writes the real size back here.
    DWORD size = sizeof data;
    // RRF_RT_REG_SZ makes the call fail for another type and ensures a terminator, so data can be
    // read as a C string.
    ASSERT_EQ(::RegGetValueW(HKEY_CURRENT_USER, run.c_str(), L"Quillbox", RRF_RT_REG_SZ, nullptr, data, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(data), L"\"" + std::wstring(self) + L"\"");
    EXPECT_TRUE(value.IsEnabled());
    ASSERT_TRUE(value.SetEnabled(false, failure)) << failure;
    EXPECT_FALSE(value.IsEnabled());
}

#endif
