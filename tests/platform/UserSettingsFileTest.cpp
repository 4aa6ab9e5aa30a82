/*
 * Runs the main window's loading and saving of settings against a profile file and a key file in a
 * temporary directory, and checks both the values in memory and the bytes on disk. A ProgramRun
 * stands for one start of the program. A second one over the same profile begins with fresh
 * objects, so a value that comes back must have passed through the files. Tests that need an
 * existing profile write its raw bytes before they load; the others begin without even its folder.
 */
#if !defined(_WIN32)
// The settings through the Linux profile file and the sealed password, end to end.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/MainDlg.h"
#include "base/Utf8.h"
#include "base/Cp1251.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeSockets.h"
#include "fakes/FakeToolkit.h"
#include "fakes/ScopedVariable.h"
#include "fakes/TempDir.h"
#include "platform/posix/FileProfile.h"
#include "platform/posix/SealedSecretProtector.h"

namespace {

// Holds Cyrillic letters, the '=' that separates key from value and the backslash that begins an
// escape, so a password cut or unescaped at any of them would not compare equal.
const std::string PASSWORD = "пароль=secret\\word";

// One run of the program: a main window over the profile file and a key file.
struct ProgramRun {
    ProgramRun(const std::string& profilePath, const std::string& keyPath)
        : profile(profilePath), secrets(std::make_unique<platform::UserKeyStore>(keyPath, nullptr)),
          dlg(MainDlgServices{clock, desktop, sockets, profile, secrets, platform::SystemFiles(), toolkit, {}, true})
    {
    }
    // The window is built from the members declared here, so it has to stay last: members are
    // constructed in the order of declaration, whatever the initializer list says, and destroyed
    // in reverse.
    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeToolkit toolkit;
    platform::FileProfile profile;
    platform::SealedSecretProtector secrets;
    CMainDlg dlg;
};

class UserSettingsFileTest : public ::testing::Test {
protected:
    // Declared first because the initializers of the members below call dir.File.
    TempDir dir;
    ScopedVariable stateHome{"XDG_STATE_HOME", dir.File("state")};  // where the default journal goes
    std::string profilePath = dir.File("config/Ferrowind/quillbox.conf");
    std::string keyPath = dir.File("data/Ferrowind/quillbox.key");

    // Takes bytes rather than text, so a test can write Windows-1251 or damaged content. The
    // folder must match the one in profilePath, and it is made first because writing a file does
    // not create its parents.
    void MakeProfile(const std::string& bytes)
    {
        std::filesystem::create_directories(dir.File("config/Ferrowind"));
        WriteFileBytes(profilePath, bytes);
    }
};

}  // namespace

TEST_F(UserSettingsFileTest, SavedSettingsComeBackInTheNextRun)
{
    {
        // The inner block ends the first run before the file is examined. No profile exists yet,
        // so the save has to create the folders too.
        ProgramRun first(profilePath, keyPath);
        MailSettings& s = first.dlg.m_settings;
        s = first.dlg.Store().Defaults();
        s.m_strServer = "pop.example.org";
        s.m_strUser = "Пользователь Почты";
        s.m_strPass = PASSWORD;
        s.m_nTimeout = 1500;
        s.m_nPortSmtp = 65535;
        s.m_strForwardAddress = "a=b@example.org";
        s.m_strPagerId = "line one\nline two\r\n";
        s.m_strCommand = "c:\\Program Files\\mail\\client.exe";
        s.m_bWriteLog = 0;
        // The value is \\server\share\n.log, where a backslash stands before an n. Unescaping must
        // take the doubled backslash as a pair, or the name would come back with a line break in
        // it.
        s.m_strLogFile = "\\\\server\\share\\n.log";
        first.dlg.SaveSettings();
    }
    const std::string file = ReadFileBytes(profilePath);
    EXPECT_EQ(file.find(PASSWORD), std::string::npos);
    // The leading line break in the searched text ties the key to the start of a line. The prefix
    // shows that the value was stored in sealed form, which the missing plain password alone would
    // not prove.
    EXPECT_NE(file.find("\npass=qbx1:"), std::string::npos) << file;
    EXPECT_NE(file.find("\ncommand=c:\\\\Program Files\\\\mail\\\\client.exe\n"), std::string::npos) << file;
    // Line breaks inside a value are stored as the two characters \n or \r, which keeps the value
    // on one line; the real line break at the end of the searched text closes the entry.
    EXPECT_NE(file.find("\npagerid=line one\\nline two\\r\\n\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\nportSmtp=65535\n"), std::string::npos) << file;
    EXPECT_EQ(ReadFileBytes(keyPath).find(PASSWORD), std::string::npos);

    ProgramRun second(profilePath, keyPath);
    second.dlg.LoadSettings();
    EXPECT_EQ(second.dlg.m_settings.m_strServer, "pop.example.org");
    EXPECT_EQ(second.dlg.m_settings.m_strUser, "Пользователь Почты");
    EXPECT_EQ(second.dlg.m_settings.m_strPass, PASSWORD);
    EXPECT_EQ(second.dlg.m_settings.m_nTimeout, 1500u);
    EXPECT_EQ(second.dlg.m_settings.m_nPortSmtp, 65535u);
    EXPECT_EQ(second.dlg.m_settings.m_strForwardAddress, "a=b@example.org");
    EXPECT_EQ(second.dlg.m_settings.m_strPagerId, "line one\nline two\r\n");
    EXPECT_EQ(second.dlg.m_settings.m_strCommand, "c:\\Program Files\\mail\\client.exe");
    EXPECT_EQ(second.dlg.m_settings.m_strLogFile, "\\\\server\\share\\n.log");
    // The test never sets this port, so 110 comes from Defaults() and must survive the round trip
    // as well.
    EXPECT_EQ(second.dlg.m_settings.m_nPortPOP, 110u);
}

TEST_F(UserSettingsFileTest, SettingsAnEarlierVersionSavedInWindows1251ReadTheSameAndAreSavedInUtf8)
{
    // As the earlier version wrote them: its texts in Windows-1251, escaped as today.
    MakeProfile(Utf8ToCp1251("[Setting]\nserver=pop.example.org\nuser=Пользователь\npass=пароль\n"
                             "forward address=ящик@example.org\nsound=c:\\Звуки\\звонок.wav\n"
                             "command=c:\\Почта\\клиент.exe\nlog-file=c:\\журнал.log\nwritelog=0\n"
                             "[Mailbox2]\nname=Дом\nserver=pop.home.example\nuser=иван\n"));
    // Shared by both loads, first from the Windows-1251 file and then from the UTF-8 one, so the
    // change of encoding must not alter a value. The count is 2 because [Setting] is the first
    // mailbox and [Mailbox2] the second, at index 1.
    const auto expectEarlierValues = [](CMainDlg& dlg) {
        EXPECT_EQ(dlg.m_settings.m_strUser, "Пользователь");
        EXPECT_EQ(dlg.m_settings.m_strPass, "пароль");
        EXPECT_EQ(dlg.m_settings.m_strForwardAddress, "ящик@example.org");
        EXPECT_EQ(dlg.m_settings.m_strSound, "c:\\Звуки\\звонок.wav");
        EXPECT_EQ(dlg.m_settings.m_strCommand, "c:\\Почта\\клиент.exe");
        EXPECT_EQ(dlg.m_settings.m_strLogFile, "c:\\журнал.log");
        ASSERT_EQ(dlg.Monitor().Count(), 2u);
        EXPECT_EQ(dlg.Monitor()[1].Settings().m_strName, "Дом");
        EXPECT_EQ(dlg.Monitor()[1].Settings().m_strUser, "иван");
    };
    {
        ProgramRun run(profilePath, keyPath);
        run.dlg.LoadSettings();
        expectEarlierValues(run.dlg);
        run.dlg.SaveSettings();
    }
    const std::string file = ReadFileBytes(profilePath);
    // Checks the whole file: a save that rewrote some lines and left others in Windows-1251 would
    // mix the encodings and fail here.
    EXPECT_TRUE(IsValidUtf8(file)) << file;
    EXPECT_NE(file.find("\nuser=Пользователь\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\n[Mailbox2]\nname=Дом\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("пароль"), std::string::npos) << "sealed on the save";
    ProgramRun next(profilePath, keyPath);
    next.dlg.LoadSettings();
    expectEarlierValues(next.dlg);
}

TEST_F(UserSettingsFileTest, APasswordWrittenByHandIsUsedAndThenSealed)
{
    MakeProfile("[Setting]\npass=hunter2\nwritelog=0\n");
    ProgramRun run(profilePath, keyPath);
    run.dlg.LoadSettings();
    EXPECT_EQ(run.dlg.m_settings.m_strPass, "hunter2");
    run.dlg.SaveSettings();
    const std::string file = ReadFileBytes(profilePath);
    EXPECT_EQ(file.find("hunter2"), std::string::npos) << file;
    // The plain text would also be absent if the save had lost the password, so the stored value
    // is unsealed with the run's own key to show that it is still there.
    EXPECT_EQ(run.secrets.Unprotect(*run.profile.ReadString("Setting", "pass")), "hunter2");
}

TEST_F(UserSettingsFileTest, APasswordSealedForAnotherUserReadsAsEmpty)
{
    {
        ProgramRun mine(profilePath, keyPath);
        mine.dlg.m_settings.m_strPass = PASSWORD;
        mine.dlg.m_settings.m_bWriteLog = 0;
        mine.dlg.SaveSettings();
    }
    ProgramRun theirs(profilePath, dir.File("their.key"));
    // Creates a different key before the load, so the test covers a password sealed under another
    // key and not merely a missing key file. The result must be empty, never the sealed text taken
    // as a password.
    ASSERT_TRUE(theirs.secrets.Protect("makes their own key"));
    theirs.dlg.LoadSettings();
    EXPECT_EQ(theirs.dlg.m_settings.m_strPass, "");
    EXPECT_EQ(theirs.dlg.m_settings.m_strServer, "");
}

TEST_F(UserSettingsFileTest, SavingKeepsEverythingElseInTheFile)
{
    // The writelog=0 here belongs to [Later], not to [Setting], so it does not count as the
    // program's setting and the test sets m_bWriteLog itself.
    MakeProfile("; notes of the user\n[Window]\nleft=10\n[Setting]\nfavourite colour=green\nserver=old\n"
                "[Later]\nx=1\nwritelog=0\n");
    ProgramRun run(profilePath, keyPath);
    run.dlg.LoadSettings();
    run.dlg.m_settings.m_strServer = "new";
    run.dlg.m_settings.m_bWriteLog = 0;
    run.dlg.SaveSettings();
    const std::string file = ReadFileBytes(profilePath);
    // With position 0, rfind matches only at the start of the file. The expected text differs from
    // the input in the server value alone, so the comment, the foreign section, the unknown key
    // and their order must all be kept.
    EXPECT_EQ(file.rfind("; notes of the user\n[Window]\nleft=10\n[Setting]\nfavourite colour=green\nserver=new\n", 0), 0u)
        << file;
    EXPECT_NE(file.find("\n[Later]\nx=1\n"), std::string::npos) << file;
    // An undamaged file must not be copied aside.
    EXPECT_EQ(run.profile.DamagedCopy(), "");
}

TEST_F(UserSettingsFileTest, AHostileFileReadsAsItStandsAndIsKeptAside)
{
    // The timeout has twenty digits and exceeds even 64 bits; it must read as 60000 and not as a
    // wrapped number. The negative port gives 110, the same as the default.
    std::string hostile = "[Setting]\nserver=pop.example.org\ntimeout=99999999999999999999\nportPOP=-5\n";
    // As 131 is odd, each run of 256 steps yields every byte value once (0, 131, 6 and so on). The
    // 2000 bytes thus include zeros, line breaks and sequences that are not UTF-8.
    for (int i = 0; i < 2000; ++i)
        hostile += static_cast<char>((i * 131) % 256);
    hostile += "\nuser=me\nwritelog=0\n";
    MakeProfile(hostile);
    ProgramRun run(profilePath, keyPath);
    run.dlg.LoadSettings();
    EXPECT_EQ(run.dlg.m_settings.m_strServer, "pop.example.org");
    EXPECT_EQ(run.dlg.m_settings.m_nTimeout, 60000u);
    EXPECT_EQ(run.dlg.m_settings.m_nPortPOP, 110u);

    // Saving rewrites the profile, so the copy must hold the original bytes exactly, not the text
    // as it was parsed.
    run.dlg.SaveSettings();
    ASSERT_NE(run.profile.DamagedCopy(), "");
    EXPECT_EQ(ReadFileBytes(run.profile.DamagedCopy()), hostile);
    ProgramRun next(profilePath, keyPath);
    next.dlg.LoadSettings();
    EXPECT_EQ(next.dlg.m_settings.m_strServer, "pop.example.org");
    EXPECT_EQ(next.dlg.m_settings.m_nTimeout, 60000u);
}
#endif
