/*
 * Runs RegistryProfile against the current user's real registry and compares its results with what
 * plain registry calls see. The fixture gives every test a key of its own. SetRaw plants values
 * there and Raw and RawWide read them back without the profile, so an error made alike in its
 * reading and its writing still shows. Some tests put a CMainDlg on top, with fakes around it but
 * a real DPAPI protector, and follow the settings from the stored bytes through LoadSettings and
 * SaveSettings and back to the registry.
 */
#if defined(_WIN32)
#include "platform/win32/RegistryProfile.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "app/MainDlg.h"
#include "base/Cp1251.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeSockets.h"
#include "fakes/FakeToolkit.h"
#include "platform/win32/DpapiSecretProtector.h"

using platform::RegistryProfile;

namespace {

// Each test works under a key of its own below Software\Ferrowind, removed afterwards.
class RegistryProfileTest : public ::testing::Test {
protected:
    // The process id keeps test programs running at the same time apart, and the counter keeps the
    // tests of one program apart: process 4242 starts with quillbox-test-4242-1.
    RegistryProfileTest()
        : application("quillbox-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++s_number)),
          keyPath("Software\\Ferrowind\\" + application), profile(keyPath)
    {
    }
    // Deletes the key with all its sections. The result is ignored because a test that wrote
    // nothing may have no key to delete.
    ~RegistryProfileTest() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, keyPath.c_str()); }

    // A value of any type, set behind the profile's back through the ANSI call, as earlier
    // versions set every value (the tests run with code page 1251).
    void SetRaw(const std::string& name, DWORD type, const std::string& bytes)
    {
        // The call opens the key or creates it, so SetRaw works before the profile has written
        // anything. A failed assertion leaves only this helper, not the calling test. The bytes go
        // in with exactly the count given, so a caller that wants a terminator has to add it.
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, (keyPath + "\\Setting").c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                    nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ::RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                         static_cast<DWORD>(bytes.size()));
        ::RegCloseKey(key);
    }
    // What the registry holds, read without the profile.
    std::optional<std::pair<DWORD, std::string>> Raw(const std::string& name)
    {
        // Two calls are needed: the first has no buffer and only asks for type and size, the
        // second fetches the bytes.
        DWORD type = 0;
        DWORD size = 0;
        // Accepts every type and leaves %NAMES% unexpanded, so that the test sees what is stored.
        // Any failure gives nullopt, not just a missing value.
        if (::RegGetValueA(HKEY_CURRENT_USER, (keyPath + "\\Setting").c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND,
                           &type, nullptr, &size) != ERROR_SUCCESS)
            return std::nullopt;
        std::string bytes(size, '\0');
        ::RegGetValueA(HKEY_CURRENT_USER, (keyPath + "\\Setting").c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND,
                       &type, &bytes[0], &size);
        // The second call sets size to what it really wrote, which may be less than the first one
        // announced. The terminator is kept: "me" comes back as three bytes.
        bytes.resize(size);
        return std::make_pair(type, bytes);
    }

    // A text value as the registry keeps it, in UTF-16.
    std::wstring RawWide(const std::string& name)
    {
        // Widening char by char is right only for ASCII, which the key and value names used here
        // are.
        const std::wstring key = L"Software\\Ferrowind\\" + std::wstring(application.begin(), application.end()) +
                                 L"\\Setting";
        const std::wstring value(name.begin(), name.end());
        // Room for 255 characters and the terminator. The call's result is not checked; a missing
        // value leaves the zeros and gives an empty text.
        wchar_t text[256] = {};
        DWORD size = sizeof text;
        ::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), value.c_str(), RRF_RT_REG_SZ, nullptr, text, &size);
        return text;
    }

    // Static because googletest builds a new fixture object for each test, which would restart an
    // ordinary member.
    static int s_number;
    // The order of these members matters: they are initialized as declared, keyPath from
    // application and profile from keyPath.
    std::string application;
    std::string keyPath;
    RegistryProfile profile;
};

int RegistryProfileTest::s_number = 0;

// The value's bytes as they lie in memory, lowest first on Windows: 25 gives 19 00 00 00.
std::string DwordBytes(DWORD value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); }

}  // namespace

TEST_F(RegistryProfileTest, AMissingValueReadsAsMissing)
{
    // The test has written nothing, so this covers a section that is not there as well as a value
    // that is not there.
    EXPECT_EQ(profile.ReadString("Setting", "server"), std::nullopt);
    EXPECT_EQ(profile.ReadInt("Setting", "portPOP"), std::nullopt);
    EXPECT_EQ(profile.ReadString("Setting", "log-file").value_or("default"), "default");
}

TEST_F(RegistryProfileTest, StoresTextsAsStringsAndIntegersAsDwords)
{
    ASSERT_TRUE(profile.WriteString("Setting", "server", "pop.example.org"));
    // The largest 32-bit value, which would turn negative anywhere on the way that treated it as
    // signed.
    ASSERT_TRUE(profile.WriteInt("Setting", "timeout", 4294967295u));
    // 16 counts the 15 characters and the literal's own terminator, which must be stored too.
    EXPECT_EQ(Raw("server"), std::make_pair(DWORD{REG_SZ}, std::string("pop.example.org", 16)));
    EXPECT_EQ(Raw("timeout"), std::make_pair(DWORD{REG_DWORD}, DwordBytes(0xFFFFFFFF)));
    EXPECT_EQ(profile.ReadInt("Setting", "timeout"), 4294967295u);
}

TEST_F(RegistryProfileTest, RoundTripsTextsInEveryScript)
{
    // All samples go to the same value name, so a shorter text after a longer one also shows that
    // no old tail remains. The last one is longer than a 16-bit length could count.
    for (const std::string& text : {std::string("Входящие: почта"), std::string("Zoë Čapek"), std::string("邮件 ✉📬"),
                                    std::string("  a=b = c  "),
                                    std::string("c:\\mail\\new\\log.txt"), std::string("two\r\nlines\n"),
                                    std::string(""), std::string(70000, 'x')}) {
        ASSERT_TRUE(profile.WriteString("Setting", "forward address", text));
        // A new profile object does the reading, so the answer cannot come from anything the
        // writing one remembers.
        EXPECT_EQ(RegistryProfile(keyPath).ReadString("Setting", "forward address"), text);
    }
}

TEST_F(RegistryProfileTest, StoresTextsAsTheAnsiCallsStoredThemAndEveryOtherCharacterAsWell)
{
    // What an earlier version could store is stored as it stored it...
    ASSERT_TRUE(profile.WriteString("Setting", "server", "почта.example"));
    // Each of these letters exists in Windows-1251, so the ANSI call converts the UTF-16 text back
    // to the same bytes.
    EXPECT_EQ(Raw("server"), std::make_pair(DWORD{REG_SZ}, Utf8ToCp1251("почта.example") + '\0'));
    EXPECT_EQ(RawWide("server"), L"\u043f\u043e\u0447\u0442\u0430.example");
    // ... and what it could not store is kept whole.
    ASSERT_TRUE(profile.WriteString("Setting", "user", "Zoë 邮件 ✉📬"));
    // The last character lies above U+FFFF and takes two UTF-16 units, D83D and DCEC, which have
    // to stay together.
    EXPECT_EQ(RawWide("user"), L"Zo\u00eb \u90ae\u4ef6 \u2709\U0001F4EC");
}

TEST_F(RegistryProfileTest, AProfileAnEarlierVersionWroteThroughTheAnsiCallsReadsTheSame)
{
    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeToolkit toolkit;
    platform::DpapiSecretProtector secrets("Ferrowind\\" + application);
    // As such a version stored them: Windows-1251 texts through the ANSI calls, its
    // password protected in that code page.
    const std::pair<const char*, std::string> earlier[] = {
        {"server", "почта.example"}, {"user", "Пользователь"}, {"forward address", "ящик@example.org"},
        {"sound", "c:\\Звуки\\звонок.wav"}, {"command", "c:\\Почта\\клиент.exe"},
        {"log-file", "c:\\журнал.log"},
    };
    for (const auto& [name, value] : earlier)
        SetRaw(name, REG_SZ, Utf8ToCp1251(value) + '\0');
    // Converted first and protected afterwards, so loading has to unprotect the bytes before it
    // can treat them as Windows-1251 text.
    SetRaw("pass", REG_SZ, *secrets.Protect(Utf8ToCp1251("пароль")) + '\0');
    SetRaw("writelog", REG_DWORD, DwordBytes(0));

    CMainDlg dlg(
        MainDlgServices{clock, desktop, sockets, profile, secrets, platform::SystemFiles(), toolkit, {}, true});
    dlg.LoadSettings();
    // In memory the settings are UTF-8, so the values planted as Windows-1251 must now equal the
    // UTF-8 literals.
    EXPECT_EQ(dlg.m_settings.m_strServer, "почта.example");
    EXPECT_EQ(dlg.m_settings.m_strUser, "Пользователь");
    EXPECT_EQ(dlg.m_settings.m_strPass, "пароль");
    EXPECT_EQ(dlg.m_settings.m_strForwardAddress, "ящик@example.org");
    EXPECT_EQ(dlg.m_settings.m_strSound, "c:\\Звуки\\звонок.wav");
    EXPECT_EQ(dlg.m_settings.m_strCommand, "c:\\Почта\\клиент.exe");
    EXPECT_EQ(dlg.m_settings.m_strLogFile, "c:\\журнал.log");

    // Saved again, every value is the same to the ANSI calls.
    dlg.SaveSettings();
    for (const auto& [name, value] : earlier)
        EXPECT_EQ(Raw(name), std::make_pair(DWORD{REG_SZ}, Utf8ToCp1251(value) + '\0')) << name;
    // The password is checked by unprotecting it, since DPAPI gives different bytes each time. It
    // now comes out as UTF-8, no longer in the code page it was planted in.
    EXPECT_EQ(secrets.Unprotect(*profile.ReadString("Setting", "pass")), "пароль");
}

TEST_F(RegistryProfileTest, RemovesASectionsKeyAndNoOther)
{
    // Both sections hold a value named server, so a removal that went by value name would show.
    ASSERT_TRUE(profile.WriteString("Setting", "server", "a"));
    ASSERT_TRUE(profile.WriteString("Mailbox2", "server", "b"));
    ASSERT_TRUE(profile.WriteInt("Mailbox2", "portPOP", 995));
    ASSERT_TRUE(profile.RemoveSection("Mailbox2"));
    HKEY gone = nullptr;
    // Opening the key has to fail: the section's key itself must be gone, not just emptied. No
    // handle is open when it does, so none is closed.
    EXPECT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, (keyPath + "\\Mailbox2").c_str(), 0, KEY_READ, &gone),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(profile.ReadString("Setting", "server"), "a");
    EXPECT_TRUE(profile.RemoveSection("Mailbox2"));  // gone already
    EXPECT_TRUE(profile.RemoveSection("Mailbox3"));  // never there
}

TEST_F(RegistryProfileTest, AValueOfAnotherTypeReadsAsMissing)
{
    SetRaw("dword", REG_DWORD, DwordBytes(25));
    // Digits in a text are not parsed into an integer; the stored type decides.
    SetRaw("string", REG_SZ, std::string("110", 4));
    SetRaw("expand", REG_EXPAND_SZ, std::string("%TEMP%", 7));
    SetRaw("binary", REG_BINARY, DwordBytes(25));
    SetRaw("qword", REG_QWORD, DwordBytes(25) + DwordBytes(0));
    // Typed as a DWORD but shorter than the four bytes one needs, so the type alone is not enough
    // for ReadInt.
    SetRaw("short dword", REG_DWORD, "\x19\x00");
    SetRaw("multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5));
    EXPECT_EQ(profile.ReadString("Setting", "dword"), std::nullopt);
    EXPECT_EQ(profile.ReadInt("Setting", "string"), std::nullopt);
    EXPECT_EQ(profile.ReadString("Setting", "expand"), std::nullopt);
    for (const char* name : {"binary", "qword", "short dword", "multi"}) {
        EXPECT_EQ(profile.ReadString("Setting", name), std::nullopt) << name;
        EXPECT_EQ(profile.ReadInt("Setting", name), std::nullopt) << name;
    }
    // The counterpart of the checks above: the same two values do read through the method that
    // fits their type.
    EXPECT_EQ(profile.ReadInt("Setting", "dword"), 25u);
    EXPECT_EQ(profile.ReadString("Setting", "string"), "110");
}

TEST_F(RegistryProfileTest, ReadsStringsThatLackOrHoldTerminators)
{
    // The byte count passed here includes no terminator, and the text must still come back whole.
    SetRaw("unterminated", REG_SZ, "abc");
    // Eight bytes with a terminator in the middle: reading stops at the first one and drops "def".
    SetRaw("inner nul", REG_SZ, std::string("abc\0def\0", 8));
    // A value of zero bytes exists, so it reads as an empty text and not as missing.
    SetRaw("empty", REG_SZ, "");
    EXPECT_EQ(profile.ReadString("Setting", "unterminated"), "abc");
    EXPECT_EQ(profile.ReadString("Setting", "inner nul"), "abc");
    EXPECT_EQ(profile.ReadString("Setting", "empty"), "");
}

TEST_F(RegistryProfileTest, TheUsersProfileLivesUnderTheCompanyAndApplication)
{
    // Company and application are joined to the same path as the fixture's keyPath, so Raw finds
    // the value there and the destructor removes it.
    auto user = platform::OpenUserProfile("Ferrowind", application);
    ASSERT_TRUE(user->WriteString("Setting", "user", "me"));
    EXPECT_EQ(Raw("user"), std::make_pair(DWORD{REG_SZ}, std::string("me", 3)));
    EXPECT_EQ(platform::DefaultApplicationName(), "quillbox_tests");
}

TEST_F(RegistryProfileTest, SettingsComeBackInTheNextRunWithThePasswordProtected)
{
    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeToolkit toolkit;
    platform::DpapiSecretProtector secrets("Ferrowind\\" + application);
    // Holds letters outside ASCII and an equals sign, which must both survive protecting, storing
    // and loading.
    const std::string password = "пароль=secret";
    {
        CMainDlg dlg(MainDlgServices{clock, desktop, sockets, profile, secrets, platform::SystemFiles(), toolkit, {}, true});
        // Starting from the defaults gives the settings not set below a known value, which the POP
        // port check at the end relies on.
        dlg.m_settings = dlg.Store().Defaults();
        dlg.m_settings.m_strServer = "pop.example.org";
        dlg.m_settings.m_strPass = password;
        dlg.m_settings.m_nPortSmtp = 65535;
        dlg.m_settings.m_bWriteLog = 0;
        dlg.m_settings.m_strUser = "Пользователь";
        dlg.SaveSettings();
    }
    const auto pass = Raw("pass");
    ASSERT_TRUE(pass);
    EXPECT_EQ(pass->first, DWORD{REG_SZ});
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // value begins with the prefix.
    EXPECT_EQ(pass->second.rfind("qbxdp1:", 0), 0u);
    EXPECT_EQ(pass->second.find(password), std::string::npos);
    EXPECT_EQ(Raw("portSmtp"), std::make_pair(DWORD{REG_DWORD}, DwordBytes(65535)));

    // A second profile and a second dialog, made after the first dialog is gone, so the settings
    // can only have come through the registry.
    RegistryProfile again(keyPath);
    CMainDlg next(MainDlgServices{clock, desktop, sockets, again, secrets, platform::SystemFiles(), toolkit, {}, true});
    next.LoadSettings();
    EXPECT_EQ(next.m_settings.m_strServer, "pop.example.org");
    EXPECT_EQ(next.m_settings.m_strPass, password);
    EXPECT_EQ(next.m_settings.m_strUser, "Пользователь");
    EXPECT_EQ(next.m_settings.m_nPortSmtp, 65535u);
    // Never set by this test: it must still be the default after saving and loading.
    EXPECT_EQ(next.m_settings.m_nPortPOP, 110u);
}

TEST_F(RegistryProfileTest, APlainPasswordIsReadAndThenStoredProtected)
{
    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeToolkit toolkit;
    platform::DpapiSecretProtector secrets("Ferrowind\\" + application);
    // Seven characters and the terminator, without the prefix that a protected password carries.
    SetRaw("pass", REG_SZ, std::string("hunter2", 8));
    SetRaw("writelog", REG_DWORD, DwordBytes(0));
    CMainDlg dlg(MainDlgServices{clock, desktop, sockets, profile, secrets, platform::SystemFiles(), toolkit, {}, true});
    dlg.LoadSettings();
    EXPECT_EQ(dlg.m_settings.m_strPass, "hunter2");
    dlg.SaveSettings();
    // Loading accepted the plain text as it stood; after the save it must no longer be found in
    // the registry.
    EXPECT_EQ(Raw("pass")->second.find("hunter2"), std::string::npos);
    EXPECT_EQ(secrets.Unprotect(*profile.ReadString("Setting", "pass")), "hunter2");
}
#endif
