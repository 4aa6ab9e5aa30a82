#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/Cp1251.h"
#include "fakes/ScopedVariable.h"
#include "fakes/TempDir.h"
#include "fakes/TestMainDlg.h"
#if defined(_WIN32)
#include "platform/win32/DpapiSecretProtector.h"
#endif

namespace {

const std::vector<std::string> ALL_KEYS = {
    "server",  "user",          "pass",    "portPOP", "timeout", "serverSmtp", "portSmtp", "forward",  "forward address",
    "pager",   "pager address", "pagerid", "sound",   "command", "shedprog",   "writelog", "log-file",
    "securityPOP", "securitySmtp", "fingerprintPOP", "fingerprintSmtp", "userSmtp", "passSmtp",
};

// The default journal path lives in the user's state folder on Linux: a test keeps it
// in a folder of its own.
class SettingsStoreTest : public ::testing::Test {
protected:

    void Store(const std::string& key, FakeProfile::Value value) { app.profile.values[{"Setting", key}] = value; }
    std::optional<FakeProfile::Value> Stored(const std::string& key) const
    {
        const auto found = app.profile.values.find({"Setting", key});
        return found == app.profile.values.end() ? std::nullopt : std::optional<FakeProfile::Value>(found->second);
    }
    MailSettings Read() { return ReadMailSettings(app.profile, app.secrets); }

    TempDir m_state;
    ScopedVariable m_stateHome{"XDG_STATE_HOME", m_state.Path()};  // read on Linux only
    TestMainDlg app;
};

}  // namespace

TEST_F(SettingsStoreTest, AnEmptyProfileGivesTheDefaults)
{
    const MailSettings s = Read();
    EXPECT_EQ(s.m_nPortPOP, 110u);
    EXPECT_EQ(s.m_nTimeout, 60000u);
    EXPECT_EQ(s.m_nPortSmtp, 25u);
    EXPECT_EQ(s.m_bForward, 0);
    EXPECT_EQ(s.m_bPager, 0);
    EXPECT_EQ(s.m_bWriteLog, 1);
    EXPECT_EQ(s.m_strLogFile, platform::DefaultJournalPath());
#if defined(_WIN32)
    EXPECT_EQ(s.m_strLogFile, "c:\\quillbox.log");
#else
    EXPECT_EQ(s.m_strLogFile, m_state.File("quillbox/quillbox.log"));
#endif
    for (const std::string* text : {&s.m_strServer, &s.m_strUser, &s.m_strPass, &s.m_strServerSmtp,
                                    &s.m_strForwardAddress, &s.m_strPagerAddress, &s.m_strPagerId, &s.m_strSound,
                                    &s.m_strCommand, &s.m_strShedprog})
        EXPECT_EQ(*text, "");
    EXPECT_TRUE(app.profile.writtenKeys.empty());  // reading writes nothing
}

TEST_F(SettingsStoreTest, IntegersKeepTheirWidths)
{
    const struct {
        const char* key;
        std::uint32_t stored;
        std::uint32_t held;
    } cases[] = {
        {"portSmtp", 65536 + 25, 25},  {"portSmtp", 0xFFFFFFFF, 65535}, {"portSmtp", 0, 0},
        {"portPOP", 65536 + 110, 65646}, {"portPOP", 0xFFFFFFFF, 0xFFFFFFFF}, {"timeout", 1500, 1500},
        {"timeout", 0, 0},             {"timeout", 0xFFFFFFFF, 0xFFFFFFFF}, {"forward", 2, 2},
        {"pager", 0xFFFFFFFF, 0xFFFFFFFF}, {"writelog", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        Store(c.key, c.stored);
        const MailSettings s = Read();
        const std::uint32_t held = std::string(c.key) == "portSmtp" ? s.m_nPortSmtp
                                   : std::string(c.key) == "portPOP" ? s.m_nPortPOP
                                   : std::string(c.key) == "timeout" ? s.m_nTimeout
                                   : std::string(c.key) == "forward" ? static_cast<std::uint32_t>(s.m_bForward)
                                   : std::string(c.key) == "pager"   ? static_cast<std::uint32_t>(s.m_bPager)
                                                                     : static_cast<std::uint32_t>(s.m_bWriteLog);
        EXPECT_EQ(held, c.held);
    }
    Store("forward", std::uint32_t{2});
    EXPECT_NE(Read().m_bForward, 0);  // counts as on
}

TEST_F(SettingsStoreTest, AValueOfTheOtherKindReadsAsMissing)
{
    Store("portPOP", std::string("995"));
    Store("server", std::uint32_t{7});
    Store("log-file", std::uint32_t{1});
    const MailSettings s = Read();
    EXPECT_EQ(s.m_nPortPOP, 110u);
    EXPECT_EQ(s.m_strServer, "");
    EXPECT_EQ(s.m_strLogFile, platform::DefaultJournalPath());
}

TEST_F(SettingsStoreTest, TextsAreTakenAsStored)
{
    const std::string cyrillic = W1251("Почтовый ящик");
    Store("server", std::string("pop.example.org"));
    Store("user", cyrillic);
    Store("pagerid", std::string("  12 = 34  "));
    Store("command", std::string("c:\\Program Files\\mail.exe\r\n"));
    Store("log-file", std::string(""));
    const MailSettings s = Read();
    EXPECT_EQ(s.m_strServer, "pop.example.org");
    EXPECT_EQ(s.m_strUser, cyrillic);
    EXPECT_EQ(s.m_strPagerId, "  12 = 34  ");
    EXPECT_EQ(s.m_strCommand, "c:\\Program Files\\mail.exe\r\n");
    EXPECT_EQ(s.m_strLogFile, "");  // an empty stored path is a value, not a missing one
}

TEST_F(SettingsStoreTest, SavingWritesAllInOrderEveryTime)
{
    app.dlg.SaveSettings();
    EXPECT_EQ(app.profile.writtenKeys, ALL_KEYS);
    app.dlg.SaveSettings();  // nothing changed: all of them again
    ASSERT_EQ(app.profile.writtenKeys.size(), 2 * ALL_KEYS.size());
    EXPECT_EQ(std::vector<std::string>(app.profile.writtenKeys.begin() + static_cast<std::ptrdiff_t>(ALL_KEYS.size()),
                                       app.profile.writtenKeys.end()),
              ALL_KEYS);
    for (const std::string& key : ALL_KEYS)
        EXPECT_TRUE(Stored(key)) << key;
}

TEST_F(SettingsStoreTest, SavingStoresTextsAsTextsAndNumbersAsNumbers)
{
    app.dlg.m_strServer = "pop.example.org";
    app.dlg.m_nPortPOP = 0xFFFFFFFF;
    app.dlg.m_nTimeout = 1500;
    app.dlg.m_nPortSmtp = 65535;  // -1 on the sheet
    app.dlg.m_bForward = 1;
    app.dlg.m_bPager = 0;
    app.dlg.m_bWriteLog = 0;
    app.dlg.m_strLogFile = "";
    app.dlg.SaveSettings();
    EXPECT_EQ(Stored("server"), FakeProfile::Value(std::string("pop.example.org")));
    EXPECT_EQ(Stored("portPOP"), FakeProfile::Value(std::uint32_t{0xFFFFFFFF}));
    EXPECT_EQ(Stored("timeout"), FakeProfile::Value(std::uint32_t{1500}));
    EXPECT_EQ(Stored("portSmtp"), FakeProfile::Value(std::uint32_t{65535}));
    EXPECT_EQ(Stored("forward"), FakeProfile::Value(std::uint32_t{1}));
    EXPECT_EQ(Stored("pager"), FakeProfile::Value(std::uint32_t{0}));
    EXPECT_EQ(Stored("writelog"), FakeProfile::Value(std::uint32_t{0}));
    EXPECT_EQ(Stored("log-file"), FakeProfile::Value(std::string("")));
    EXPECT_EQ(Stored("user"), FakeProfile::Value(std::string("")));
}

TEST_F(SettingsStoreTest, WhatIsSavedReadsBackTheSame)
{
    MailSettings& s = app.dlg;
    s.m_strServer = "10.0.0.1";
    s.m_strUser = W1251("пользователь");
    s.m_strPass = W1251("секрет = 42");
    s.m_nPortPOP = 995;
    s.m_nTimeout = 1500;
    s.m_strServerSmtp = "smtp.example.org";
    s.m_nPortSmtp = 587;
    s.m_bForward = 1;
    s.m_strForwardAddress = "me@example.org";
    s.m_bPager = 1;
    s.m_strPagerAddress = "pager@example.org";
    s.m_strPagerId = "5551234";
    s.m_strSound = "c:\\sounds\\new mail.wav";
    s.m_strCommand = "c:\\mail\\client.exe";
    s.m_strShedprog = "notify.exe";
    s.m_bWriteLog = 0;
    s.m_strLogFile = "d:\\logs\\quillbox.log";
    app.dlg.SaveSettings();

    const MailSettings r = Read();
    EXPECT_EQ(r.m_strServer, s.m_strServer);
    EXPECT_EQ(r.m_strUser, s.m_strUser);
    EXPECT_EQ(r.m_strPass, s.m_strPass);
    EXPECT_EQ(r.m_nPortPOP, s.m_nPortPOP);
    EXPECT_EQ(r.m_nTimeout, s.m_nTimeout);
    EXPECT_EQ(r.m_strServerSmtp, s.m_strServerSmtp);
    EXPECT_EQ(r.m_nPortSmtp, s.m_nPortSmtp);
    EXPECT_EQ(r.m_bForward, s.m_bForward);
    EXPECT_EQ(r.m_strForwardAddress, s.m_strForwardAddress);
    EXPECT_EQ(r.m_bPager, s.m_bPager);
    EXPECT_EQ(r.m_strPagerAddress, s.m_strPagerAddress);
    EXPECT_EQ(r.m_strPagerId, s.m_strPagerId);
    EXPECT_EQ(r.m_strSound, s.m_strSound);
    EXPECT_EQ(r.m_strCommand, s.m_strCommand);
    EXPECT_EQ(r.m_strShedprog, s.m_strShedprog);
    EXPECT_EQ(r.m_bWriteLog, s.m_bWriteLog);
    EXPECT_EQ(r.m_strLogFile, s.m_strLogFile);
}

TEST_F(SettingsStoreTest, APlainPasswordIsReadAndThenStoredProtected)
{
    Store("pass", std::string("plain secret"));
    app.dlg.m_strLogFile = "";
    app.dlg.LoadSettings();
    EXPECT_EQ(app.dlg.m_strPass, "plain secret");

    app.dlg.SaveSettings();
    const std::string stored = std::get<std::string>(*Stored("pass"));
    EXPECT_TRUE(app.secrets.IsProtected(stored)) << stored;
    EXPECT_EQ(stored.find("plain secret"), std::string::npos);
    EXPECT_EQ(Read().m_strPass, "plain secret");
}

TEST_F(SettingsStoreTest, AProtectedPasswordThatDoesNotOpenReadsAsEmpty)
{
    const std::string unopenable[] = {
        std::string(FakeSecretProtector::kMarker) + "zz",  // altered
        std::string(FakeSecretProtector::kMarker) + "abc",  // cut short
    };
    for (const std::string& stored : unopenable) {
        Store("pass", stored);
        EXPECT_EQ(Read().m_strPass, "") << stored;
    }
    Store("pass", *app.secrets.Protect("secret"));
    app.secrets.available = false;  // another user, or the key locked away
    EXPECT_EQ(Read().m_strPass, "");
}

TEST_F(SettingsStoreTest, AnEmptyPasswordIsStoredEmpty)
{
    Store("pass", *app.secrets.Protect("old"));
    app.dlg.m_strPass = "";
    app.dlg.SaveSettings();
    EXPECT_EQ(Stored("pass"), FakeProfile::Value(std::string("")));
}

TEST_F(SettingsStoreTest, APasswordThatCannotBeProtectedIsNeverStoredInTheClear)
{
    const std::string before = *app.secrets.Protect("old secret");
    Store("pass", before);
    app.secrets.available = false;
    app.dlg.m_strPass = "new secret";
    app.dlg.SaveSettings();
    EXPECT_EQ(Stored("pass"), FakeProfile::Value(before));  // the value stored before stays
    std::vector<std::string> others = ALL_KEYS;
    others.erase(others.begin() + 2);
    EXPECT_EQ(app.profile.writtenKeys, others);
    for (const auto& [key, value] : app.profile.values) {
        const std::string* text = std::get_if<std::string>(&value);
        EXPECT_TRUE(!text || text->find("new secret") == std::string::npos) << key.second;
    }
}

TEST_F(SettingsStoreTest, FailedWritesChangeNothingAndShowNothing)
{
    Store("server", std::string("old"));
    app.profile.failWrites = true;
    app.dlg.m_strServer = "new";
    app.dlg.SaveSettings();
    EXPECT_EQ(app.profile.writtenKeys, ALL_KEYS);
    EXPECT_EQ(Stored("server"), FakeProfile::Value(std::string("old")));
    EXPECT_EQ(app.dlg.m_strServer, "new");
    EXPECT_TRUE(app.window.messageBoxes.empty());
}

TEST_F(SettingsStoreTest, TheJournalPathIsReadOnItsOwn)
{
    EXPECT_EQ(ReadLogFilePath(app.profile), platform::DefaultJournalPath());
    Store("log-file", std::string("x.log"));
    EXPECT_EQ(ReadLogFilePath(app.profile), "x.log");
}

// LoadSettings ends at the journal's start-up point.
TEST_F(SettingsStoreTest, LoadingOpensTheJournalFreshWhenItIsOnAndHasAPath)
{
    TempDir dir;
    const std::string path = dir.File("journal.log");
    WriteFileBytes(path, "left from an earlier run\r\n");
    Store("log-file", path);
    Store("writelog", std::uint32_t{2});  // any value but 0 is on
    app.dlg.LoadSettings();
    EXPECT_TRUE(app.dlg.IsJournalOpen());
    app.dlg.CloseJournal();
    EXPECT_EQ(ReadFileBytes(path), "");  // emptied
    EXPECT_TRUE(app.window.messageBoxes.empty());
}

TEST_F(SettingsStoreTest, LoadingLeavesTheJournalClosedWhenItIsOffOrHasNoPath)
{
    TempDir dir;
    const std::string path = dir.File("journal.log");
    Store("log-file", path);
    Store("writelog", std::uint32_t{0});
    app.dlg.LoadSettings();
    EXPECT_FALSE(app.dlg.IsJournalOpen());
    EXPECT_FALSE(FileExists(path));

    Store("log-file", std::string(""));
    Store("writelog", std::uint32_t{1});
    app.dlg.LoadSettings();
    EXPECT_FALSE(app.dlg.IsJournalOpen());
    EXPECT_TRUE(app.window.messageBoxes.empty());  // no open was tried
}

TEST_F(SettingsStoreTest, AJournalThatCannotBeOpenedIsReportedOnce)
{
    TempDir dir;
    Store("log-file", dir.File("missing folder/journal.log"));
    app.dlg.LoadSettings();
    EXPECT_FALSE(app.dlg.IsJournalOpen());
    EXPECT_EQ(app.window.messageBoxes.size(), 1u);
}

TEST_F(SettingsStoreTest, SecurityAndSmtpLoginDefaultToThePlainConnections)
{
    const MailSettings s = Read();
    EXPECT_EQ(s.m_nSecurityPOP, 0u);
    EXPECT_EQ(s.m_nSecuritySmtp, 0u);
    for (const std::string* text : {&s.m_strFingerprintPOP, &s.m_strFingerprintSmtp, &s.m_strUserSmtp, &s.m_strPassSmtp})
        EXPECT_EQ(*text, "");
}

TEST_F(SettingsStoreTest, SecurityAndSmtpLoginReadBackTheSameWithThePasswordProtected)
{
    MailSettings& s = app.dlg;
    s.m_nSecurityPOP = 2;
    s.m_nSecuritySmtp = 1;
    s.m_strFingerprintPOP = "ee:d0:0d";
    s.m_strFingerprintSmtp = "AB CD";
    s.m_strUserSmtp = "sender@example.org";
    s.m_strPassSmtp = W1251("пароль отправки");
    app.dlg.SaveSettings();
    EXPECT_EQ(Stored("securityPOP"), FakeProfile::Value(std::uint32_t{2}));
    EXPECT_EQ(Stored("securitySmtp"), FakeProfile::Value(std::uint32_t{1}));
    const std::string stored = std::get<std::string>(*Stored("passSmtp"));
    EXPECT_TRUE(app.secrets.IsProtected(stored)) << stored;

    const MailSettings r = Read();
    EXPECT_EQ(r.m_nSecurityPOP, 2u);
    EXPECT_EQ(r.m_nSecuritySmtp, 1u);
    EXPECT_EQ(r.m_strFingerprintPOP, s.m_strFingerprintPOP);
    EXPECT_EQ(r.m_strFingerprintSmtp, s.m_strFingerprintSmtp);
    EXPECT_EQ(r.m_strUserSmtp, s.m_strUserSmtp);
    EXPECT_EQ(r.m_strPassSmtp, s.m_strPassSmtp);
    EXPECT_EQ(ReadStoredSmtpPassword(app.profile, app.secrets), s.m_strPassSmtp);
}

TEST_F(SettingsStoreTest, AnSmtpPasswordThatCannotBeProtectedIsNeverStoredInTheClear)
{
    Store("passSmtp", std::string("plain by hand"));
    EXPECT_EQ(Read().m_strPassSmtp, "plain by hand");  // read as it stands, like "pass"
    app.secrets.available = false;
    app.dlg.m_strPassSmtp = "new secret";
    app.dlg.SaveSettings();
    EXPECT_EQ(Stored("passSmtp"), FakeProfile::Value(std::string("plain by hand")));
    EXPECT_EQ(std::count(app.profile.writtenKeys.begin(), app.profile.writtenKeys.end(), "passSmtp"), 0);
}

// A save in a run whose password did not open: the protected text stays for when its key
// is back, unless the user gave a new password; a password that opens, or one stored
// plain, is cleared by an empty one. The same for both passwords.
TEST_F(SettingsStoreTest, AnEmptyPasswordKeepsAProtectedTextThatDoesNotOpen)
{
    const std::string unopenable = std::string(FakeSecretProtector::kMarker) + "zz";  // another key's, or altered
    const std::string opens = *app.secrets.Protect("old");
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        std::string saved;     // the password in MailSettings when the sheet is saved
        std::string expected;  // what the profile then holds
        bool written;
    };
    const Case cases[] = {
        {"not opening, left empty", unopenable, "", unopenable, false},
        {"not opening, a new one typed", unopenable, "new", *app.secrets.Protect("new"), true},
        {"opening, cleared", opens, "", "", true},
        {"plain, cleared", std::string("by hand"), "", "", true},
        {"missing, empty", std::nullopt, "", "", true},
    };
    for (const char* key : {"pass", "passSmtp"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(key) + ": " + c.what);
            app.profile.values.clear();
            app.profile.writtenKeys.clear();
            if (c.stored)
                Store(key, *c.stored);
            MailSettings s = Read();
            (std::string(key) == "pass" ? s.m_strPass : s.m_strPassSmtp) = c.saved;
            WriteMailSettings(app.profile, app.secrets, s);
            EXPECT_EQ(Stored(key), FakeProfile::Value(c.expected));
            EXPECT_EQ(std::count(app.profile.writtenKeys.begin(), app.profile.writtenKeys.end(), key), c.written ? 1 : 0);
        }
    }
}

#if defined(_WIN32)
// The same with the user's data protection: a text that another account's (here another
// application's) protection sealed survives a save in a run that cannot open it.
TEST_F(SettingsStoreTest, AnEmptyPasswordKeepsADataProtectionTextThatDoesNotOpen)
{
    platform::DpapiSecretProtector theirs("Ferrowind\\other");
    platform::DpapiSecretProtector ours("Ferrowind\\quillbox");
    const std::string sealed = *theirs.Protect("their secret");
    Store("pass", sealed);
    Store("passSmtp", sealed);
    const MailSettings read = ReadMailSettings(app.profile, ours);
    EXPECT_EQ(read.m_strPass, "");
    EXPECT_EQ(read.m_strPassSmtp, "");
    WriteMailSettings(app.profile, ours, read);
    EXPECT_EQ(Stored("pass"), FakeProfile::Value(sealed));
    EXPECT_EQ(Stored("passSmtp"), FakeProfile::Value(sealed));
    EXPECT_EQ(ReadMailSettings(app.profile, theirs).m_strPassSmtp, "their secret");

    MailSettings typed = read;
    typed.m_strPass = "typed anew";
    WriteMailSettings(app.profile, ours, typed);
    EXPECT_EQ(ReadStoredPassword(app.profile, ours), "typed anew");
    EXPECT_EQ(Stored("passSmtp"), FakeProfile::Value(sealed));
}
#endif
