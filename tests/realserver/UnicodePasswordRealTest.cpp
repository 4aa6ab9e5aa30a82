// Passwords beyond ASCII against the real servers: the pop3 set's users "zoe" (Latin
// letters with diacritics) and "pavel" (Cyrillic) log in to Dovecot, and the tls set's
// Postfix takes them for AUTH PLAIN and LOGIN through Dovecot; each in UTF-8, the bytes
// those servers compare. The program logs in with them from its own profile, as it saved
// them, and with a profile an earlier version wrote in Windows-1251.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/MainDlg.h"
#include "base/Cp1251.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeSockets.h"
#include "fakes/FakeToolkit.h"
#include "fakes/FakeWindowHost.h"
#include "fakes/TempDir.h"
#include "mail/PopSession.h"
#include "mail/Security.h"
#include "mail/SmtpSession.h"
#include "platform/Connection.h"
#include "platform/Files.h"
#include "platform/Tls.h"
#include "realserver/RecordingRelay.h"
#include "realserver/TestCaTrust.h"
#include "servers/ServerVariables.h"
#ifdef _WIN32
#include <windows.h>

#include "platform/win32/DpapiSecretProtector.h"
#include "platform/win32/RegistryProfile.h"
#else
#include "platform/posix/FileProfile.h"
#include "platform/posix/SealedSecretProtector.h"
#include "platform/posix/UserKey.h"
#endif

namespace {

namespace fs = std::filesystem;

struct UnicodeUser {
    const char* script;
    std::string user, pass;
};

// The users of a set (its variable prefix): Latin, then Cyrillic.
std::vector<UnicodeUser> UsersOf(const std::string& prefix)
{
    std::vector<UnicodeUser> users;
    for (const char* script : {"LATIN", "CYRILLIC"})
        users.push_back(
            {script, Variable((prefix + script + "_USER").c_str()), Variable((prefix + script + "_PASS").c_str())});
    return users;
}

class UnicodePasswordReal : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string missing = WhyNoServers("POP3"); !missing.empty())
            GTEST_SKIP() << missing;
        popUsers = UsersOf("QUILLBOX_TEST_POP3_");
        ASSERT_EQ(popUsers[0].pass, "pässwörd") << "the pop3 set's users (scripts/servers/sets.py)";
        ASSERT_EQ(popUsers[1].pass, "пароль");
    }

    const std::string popHost = Variable("QUILLBOX_TEST_POP3_HOST");
    const std::uint16_t popPort = Port("QUILLBOX_TEST_POP3_PORT");
    std::vector<UnicodeUser> popUsers;
};

// The program over the platform's own profile and password protection (the registry and
// DPAPI, or the profile file and a key file) on the real network, each check on the
// caller's thread.
class ProgramOverItsProfile {
public:
    explicit ProgramOverItsProfile(const TempDir& dir)
#ifdef _WIN32
        : m_application("quillbox-test-" + std::to_string(::GetCurrentProcessId())),
          m_profile("Software\\Ferrowind\\" + m_application), m_secrets("Ferrowind\\" + m_application)
#else
        : m_profile(dir.File("config/Ferrowind/quillbox.conf")),
          m_secrets(std::make_unique<platform::UserKeyStore>(dir.File("data/Ferrowind/quillbox.key"), nullptr))
#endif
    {
        // No journal, and none at the user's own default place either.
        m_profile.WriteInt("Setting", "writelog", 0);
        m_profile.WriteString("Setting", "log-file", dir.File("quillbox.log"));
    }
    ~ProgramOverItsProfile()
    {
#ifdef _WIN32
        ::RegDeleteTreeA(HKEY_CURRENT_USER, ("Software\\Ferrowind\\" + m_application).c_str());
#endif
    }

    platform::Profile& Profile() { return m_profile; }

    // One run: its settings loaded, changed by change, a check and, with save, the
    // settings saved as the sheet saves them. The check's tooltip.
    std::string Run(const std::function<void(MailSettings&)>& change = {}, bool save = false)
    {
        FakeClock clock;
        FakeDesktop desktop;
        FakeSockets sockets;
        FakeToolkit toolkit;
        FakeWindowHost window;
        toolkit.runPostedAtOnce = true;
        CMainDlg dlg(MainDlgServices{clock, desktop, sockets, m_profile, m_secrets, platform::SystemFiles(), toolkit,
                                     CheckServices{platform::CreateTcpConnection, platform::CreateTlsConnection,
                                                   nullptr, nullptr, nullptr},
                                     true});
        dlg.Attach(window);
        dlg.LoadSettings();
        if (change)
            change(dlg.m_settings);
        if (save)
            dlg.SaveSettings();
        dlg.m_hMailIcon = IDR_MAIL_ICON;
        dlg.RunCheck();
        const std::string tip = dlg.m_nid.tip;
        dlg.Detach();
        return tip;
    }

private:
#ifdef _WIN32
    std::string m_application;
    platform::RegistryProfile m_profile;
    platform::DpapiSecretProtector m_secrets;
#else
    platform::FileProfile m_profile;
    platform::SealedSecretProtector m_secrets;
#endif
};

}  // namespace

TEST_F(UnicodePasswordReal, DovecotTakesEachPasswordInUtf8AndRefusesItInWindows1251)
{
    for (const UnicodeUser& u : popUsers) {
        SCOPED_TRACE(u.script);
        CPopSession session{platform::CreateTcpConnection(), platform::CreateTlsConnection};
        session.SetTimeout(5000);
        ASSERT_TRUE(session.Connect(popHost, popPort)) << session.GetError();
        EXPECT_TRUE(session.Login(u.user, u.pass)) << session.GetError();
        EXPECT_EQ(session.m_nCount, 4) << "the fixture's messages";

        // The bytes an earlier version sent are not the password.
        CPopSession earlier{platform::CreateTcpConnection(), platform::CreateTlsConnection};
        earlier.SetTimeout(5000);
        ASSERT_TRUE(earlier.Connect(popHost, popPort)) << earlier.GetError();
        EXPECT_FALSE(earlier.Login(u.user, Utf8ToCp1251(u.pass)));
    }
}

TEST_F(UnicodePasswordReal, ThePasswordGoesOnTheWireInUtf8)
{
    RecordingRelay relay(popPort);
    ASSERT_NE(relay.Port(), 0);
    {
        CPopSession session{platform::CreateTcpConnection(), platform::CreateTlsConnection};
        session.SetTimeout(5000);
        ASSERT_TRUE(session.Connect("127.0.0.1", relay.Port())) << session.GetError();
        ASSERT_TRUE(session.Login(popUsers[1].user, popUsers[1].pass)) << session.GetError();
    }
    // "пароль", two bytes a letter.
    const std::string sent = "USER pavel\r\nPASS \xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C\r\nSTAT\r\n";
    EXPECT_EQ(relay.Sent(), std::vector<std::string>{sent});
}

TEST_F(UnicodePasswordReal, TheProgramLogsInWithThePasswordItSavedInItsProfile)
{
    for (const UnicodeUser& u : popUsers) {
        SCOPED_TRACE(u.script);
        TempDir dir;
        ProgramOverItsProfile program(dir);
        // As the settings sheet leaves them: typed in, then saved (the password protected).
        const std::string first = program.Run(
            [&](MailSettings& s) {
                s.m_strServer = popHost;
                s.m_nPortPOP = popPort;
                s.m_strUser = u.user;
                s.m_strPass = u.pass;
            },
            true);
        EXPECT_EQ(first, "Получена новая почта (4)  ");
        EXPECT_EQ(program.Profile().ReadString("Setting", "pass")->find(u.pass), std::string::npos) << "protected";
        // The next start reads it back from the profile.
        EXPECT_EQ(program.Run(), "Получена новая почта (4)  ");
    }
}

TEST_F(UnicodePasswordReal, TheProgramLogsInFromAProfileAnEarlierVersionWrote)
{
    // Such a version could keep only a password of its code page: the Cyrillic one,
    // written by hand as plain text in Windows-1251.
    const UnicodeUser& u = popUsers[1];
    TempDir dir;
    ProgramOverItsProfile program(dir);
#ifdef _WIN32
    const std::string key =
        "Software\\Ferrowind\\quillbox-test-" + std::to_string(::GetCurrentProcessId()) + "\\Setting";
    HKEY opened = nullptr;
    ASSERT_EQ(
        ::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr),
        ERROR_SUCCESS);
    const auto setText = [&](const char* name, const std::string& value) {
        const std::string bytes = Utf8ToCp1251(value);
        ::RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes.c_str()),
                         static_cast<DWORD>(bytes.size() + 1));
    };
    setText("server", popHost);
    setText("user", u.user);
    setText("pass", u.pass);
    const DWORD port = popPort, off = 0;
    ::RegSetValueExA(opened, "portPOP", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&port), sizeof port);
    ::RegSetValueExA(opened, "writelog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
    ::RegCloseKey(opened);
#else
    fs::create_directories(dir.File("config/Ferrowind"));
    WriteFileBytes(dir.File("config/Ferrowind/quillbox.conf"),
                   Utf8ToCp1251("[Setting]\nserver=" + popHost + "\nportPOP=" + std::to_string(popPort) + "\nuser=" +
                                u.user + "\npass=" + u.pass + "\nwritelog=0\nlog-file=" + dir.File("quillbox.log") +
                                "\n"));
#endif
    EXPECT_EQ(program.Run(), "Получена новая почта (4)  ");
}

// ---- SMTP: Postfix checks the login through the tls set's Dovecot.

TEST(UnicodePasswordSmtpReal, PostfixTakesEachPasswordForAuthPlainAndLogin)
{
    if (const std::string missing = WhyNoServers("TLS"); !missing.empty())
        GTEST_SKIP() << missing;
    std::string whyNotTrusted;
    const bool trusted = TrustTestCa(Variable("QUILLBOX_TEST_TLS_CA"), whyNotTrusted);
    const fs::path delivered = fs::path(Variable("QUILLBOX_TEST_TLS_SMTP_MAILDIR")) / "new";
    const auto arrived = [&](const std::string& address) {
        for (int tries = 0; tries < 100; ++tries) {
            std::error_code ignored;
            for (const auto& entry : fs::directory_iterator(delivered, ignored)) {
                std::ifstream in(entry.path(), std::ios::binary);
                const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                if (text.find("X-Original-To: " + address) != std::string::npos)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    const struct {
        const char* mechanism;
        const char* portVariable;
        unsigned security;
    } servers[] = {
        {"PLAIN", "QUILLBOX_TEST_TLS_SMTP_PLAIN_PORT", SECURITY_NONE},  // AUTH over plain text to loopback
        {"LOGIN", "QUILLBOX_TEST_TLS_SMTP_LOGINONLY_PORT", SECURITY_STARTTLS},
    };
    for (const auto& server : servers) {
        if (server.security != SECURITY_NONE && !trusted) {
            std::cout << "[  SKIPPED ] AUTH " << server.mechanism << " needs the test CA: " << whyNotTrusted
                      << std::endl;
            continue;
        }
        for (const UnicodeUser& u : UsersOf("QUILLBOX_TEST_TLS_")) {
            SCOPED_TRACE(std::string(server.mechanism) + " " + u.script);
            CSmtpSession smtp{platform::CreateTcpConnection(), platform::CreateTlsConnection};
            smtp.SetTimeout(5000);
            smtp.SetSecurity(server.security, std::string());
            smtp.SetLogin(u.user, u.pass);
            ASSERT_TRUE(smtp.Connect("localhost", Port(server.portVariable), "Quillbox")) << smtp.GetError();
            EXPECT_EQ(smtp.GetError().compare(0, 3, "235"), 0) << smtp.GetError();
            const std::string to = std::string("unicode-") + server.mechanism + "-" + u.user + "-" +
                                   std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                                   "@mail.test";
            const std::string text = "To: " + to + "\r\nSubject: Unicode login\r\n\r\nLogged in.\r\n";
            ASSERT_TRUE(smtp.SendMail("quillbox@localhost", to, text.data(), text.size())) << smtp.GetError();
            EXPECT_TRUE(arrived(to)) << to;

            // In Windows-1251 the server refuses it.
            CSmtpSession earlier{platform::CreateTcpConnection(), platform::CreateTlsConnection};
            earlier.SetTimeout(5000);
            earlier.SetSecurity(server.security, std::string());
            earlier.SetLogin(u.user, Utf8ToCp1251(u.pass));
            EXPECT_FALSE(earlier.Connect("localhost", Port(server.portVariable), "Quillbox"));
        }
    }
}
