#if !defined(_WIN32)
// The settings when the Linux profile file or the password's key is damaged or gone:
// the program starts with the values it can read and defaults for the rest, shows and
// uses nothing it did not read, and never replaces the user's file with less than it
// held.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <random>
#include <cstring>
#include <string>

#include "app/MainDlg.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/FakeSockets.h"
#include "fakes/FakeToolkit.h"
#include "fakes/FakeWindowHost.h"
#include "fakes/ScopedVariable.h"
#include "fakes/TempDir.h"
#include "platform/FakeKeyring.h"
#include "platform/posix/FileProfile.h"
#include "platform/posix/ProfileText.h"
#include "platform/posix/SealedSecretProtector.h"
#include "settings/SettingsStore.h"

namespace {

namespace fs = std::filesystem;

const std::string kPassword = "pa55=word\\with escapes";

// One run of the program over the profile file, with a key file and, when given, a
// keyring in the state the test sets.
struct ProgramRun {
    ProgramRun(const std::string& profilePath, const std::string& keyPath, FakeKeyring::State* keyring = nullptr)
        : profile(profilePath),
          secrets(std::make_unique<platform::UserKeyStore>(
              keyPath, keyring ? std::make_unique<FakeKeyring>(*keyring) : nullptr)),
          dlg(MainDlgServices{clock, desktop, sockets, profile, secrets, platform::SystemFiles(), toolkit, {}, true})
    {
        dlg.Attach(window);
    }
    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeToolkit toolkit;
    FakeWindowHost window;
    platform::FileProfile profile;
    platform::SealedSecretProtector secrets;
    CMainDlg dlg;
};

// Settings unlike every default, so that a value read can be told from a default.
MailSettings Saved(const std::string& logFile)
{
    MailSettings s;
    s.m_strServer = "pop.example.org";
    s.m_strUser = "someone";
    s.m_strPass = kPassword;
    s.m_nPortPOP = 995;
    s.m_nTimeout = 120000;
    s.m_strServerSmtp = "smtp.example.org";
    s.m_nPortSmtp = 587;
    s.m_bForward = 1;
    s.m_strForwardAddress = "me@example.org";
    s.m_bPager = 1;
    s.m_strPagerAddress = "pager@example.org";
    s.m_strPagerId = "1234";
    s.m_strSound = "/usr/share/sounds/new.wav";
    s.m_strCommand = "mailer --inbox";
    s.m_strShedprog = "notify-send mail";
    s.m_bWriteLog = 1;
    s.m_strLogFile = logFile;
    return s;
}

class ProfileFaultTest : public ::testing::Test {
protected:
    TempDir dir;
    ScopedVariable stateHome{"XDG_STATE_HOME", dir.File("state")};
    std::string profilePath = dir.File("config/Ferrowind/quillbox.conf");
    std::string keyPath = dir.File("data/Ferrowind/quillbox.key");
    std::string logFile = dir.File("quillbox.log");

    // Saves the settings as a run of the program does; gives the file.
    std::string SaveAll(FakeKeyring::State* keyring = nullptr)
    {
        ProgramRun run(profilePath, keyPath, keyring);
        run.dlg.m_settings = Saved(logFile);
        run.dlg.SaveSettings();
        return ReadFileBytes(profilePath);
    }

    void WriteProfile(const std::string& bytes)
    {
        fs::create_directories(fs::path(profilePath).parent_path());
        WriteFileBytes(profilePath, bytes);
    }
};

// Every value of a as b has it, setting by setting, for a readable failure.
void ExpectSameSettings(const MailSettings& a, const MailSettings& b)
{
    for (const Setting& setting : SETTINGS)
        EXPECT_TRUE(std::visit([&](auto member) { return a.*member == b.*member; }, setting.member)) << setting.key;
}

// What an empty profile reads as.
MailSettings DefaultMailSettings()
{
    FakeProfile profile;
    FakeSecretProtector secrets;
    return CSettingsStore(profile, secrets, platform::SystemFiles()).Defaults();
}

TEST_F(ProfileFaultTest, AFileCutAtAnyByteGivesEachValueWholeOrItsDefault)
{
    const std::string saved = SaveAll();
    const MailSettings full = Saved(logFile);
    const MailSettings defaults = DefaultMailSettings();
    for (std::size_t cut = 0; cut <= saved.size(); ++cut) {
        SCOPED_TRACE("cut after byte " + std::to_string(cut));
        const std::string truncated = saved.substr(0, cut);
        WriteProfile(truncated);
        ProgramRun run(profilePath, keyPath);
        run.dlg.LoadSettings();
        const MailSettings& got = run.dlg.m_settings;
        // A value whose line is whole reads as saved; one whose line is missing as its
        // default. The line that is cut may read as what is left of it, except the
        // password: a sealed text cut short opens to nothing, never to a wrong password.
        auto lineState = [&](const char* key) {
            const std::size_t at = saved.find(std::string("\n") + key + "=");
            const std::size_t equals = at + 1 + std::string(key).size();
            const std::size_t end = saved.find('\n', at + 1);
            return end <= cut ? 1 : cut <= equals ? -1 : 0;  // whole, missing, cut
        };
        auto expectText = [&](const char* key, const std::string& value, const std::string& saved_,
                              const std::string& fallback) {
            const int state = lineState(key);
            if (state == 1) {
                EXPECT_EQ(value, saved_) << key;
            } else if (state == -1) {
                EXPECT_EQ(value, fallback) << key;
            } else {
                EXPECT_EQ(saved_.compare(0, value.size(), value), 0) << key << " reads \"" << value << "\"";
            }
        };
        expectText("server", got.m_strServer, full.m_strServer, defaults.m_strServer);
        expectText("user", got.m_strUser, full.m_strUser, defaults.m_strUser);
        expectText("forward address", got.m_strForwardAddress, full.m_strForwardAddress, "");
        expectText("shedprog", got.m_strShedprog, full.m_strShedprog, "");
        expectText(KEY_LOG_FILE.name, got.m_strLogFile, full.m_strLogFile, defaults.m_strLogFile);
        // The password: whole, or nothing once its sealed text is cut (a cut inside the
        // marker itself leaves a plain password: AValueThatBeginsTheMarkerIsAPlainPassword).
        const std::size_t sealedAt = saved.find("\npass=") + 6;
        if (lineState(KEY_PASS.name) == 1) {
            EXPECT_EQ(got.m_strPass, kPassword);
        } else if (lineState(KEY_PASS.name) == -1 || cut >= sealedAt + std::strlen(platform::SealedSecretProtector::MARKER)) {
            EXPECT_EQ(got.m_strPass, "");
        }
        if (lineState("timeout") != 0) {
            EXPECT_EQ(got.m_nTimeout, lineState("timeout") == 1 ? full.m_nTimeout : defaults.m_nTimeout);
        }
        // The one message a start may show: a journal path cut short names a folder that
        // does not exist. A path cut to one that can be opened is opened, and removed at
        // exit as every journal is.
        const bool pathCut = lineState(KEY_LOG_FILE.name) == 0 && !got.m_strLogFile.empty();
        EXPECT_EQ(run.window.messageBoxes.size(), 0u + (pathCut && !run.dlg.IsJournalOpen()));
        run.dlg.CloseAndDeleteJournal(run.dlg.m_settings.m_strLogFile);

        if (cut % 16 != 0)
            continue;  // a save and another run at every 16th cut show it
        run.dlg.SaveSettings();
        if (run.profile.DamagedCopy().empty()) {
            EXPECT_FALSE(platform::ProfileText(truncated).IsDamaged());
        } else {
            EXPECT_EQ(ReadFileBytes(run.profile.DamagedCopy()), truncated);
        }
        ProgramRun next(profilePath, keyPath);
        next.dlg.LoadSettings();
        ExpectSameSettings(next.dlg.m_settings, got);
        next.dlg.CloseAndDeleteJournal(next.dlg.m_settings.m_strLogFile);
        fs::remove_all(fs::path(profilePath).parent_path());
    }
}

TEST_F(ProfileFaultTest, ABinaryFileGivesTheDefaultsAndIsKeptAsItWas)
{
    std::mt19937 random(5);
    std::string binary;
    while (binary.size() < 6000) {
        const char c = static_cast<char>(random() & 0xFF);
        if (c != '=')  // no line can be a key
            binary += c;
    }
    WriteProfile(binary);
    ProgramRun run(profilePath, keyPath);
    run.dlg.LoadSettings();
    MailSettings defaults = DefaultMailSettings();
    ExpectSameSettings(run.dlg.m_settings, defaults);
    EXPECT_TRUE(run.window.messageBoxes.empty());

    run.dlg.m_settings = Saved(logFile);
    run.dlg.SaveSettings();
    ASSERT_NE(run.profile.DamagedCopy(), "");
    EXPECT_EQ(ReadFileBytes(run.profile.DamagedCopy()), binary);
    ProgramRun next(profilePath, keyPath);
    next.dlg.LoadSettings();
    ExpectSameSettings(next.dlg.m_settings, Saved(logFile));
}

TEST_F(ProfileFaultTest, AnOversizedFileGivesTheDefaultsAndIsKeptAsItWas)
{
    std::string huge = "[Setting]\nserver=big.example.org\n";
    while (huge.size() <= platform::FileProfile::MAX_FILE_SIZE)
        huge += "; padding line of a profile that grew without bound\n";
    WriteProfile(huge);
    ProgramRun run(profilePath, keyPath);
    run.dlg.LoadSettings();
    EXPECT_EQ(run.dlg.m_settings.m_strServer, "");  // not taken for a profile at all
    EXPECT_EQ(run.dlg.m_settings.m_nTimeout, 60000u);
    EXPECT_TRUE(run.window.messageBoxes.empty());

    run.dlg.m_settings.m_strServer = "small.example.org";
    run.dlg.SaveSettings();
    ASSERT_NE(run.profile.DamagedCopy(), "");
    EXPECT_EQ(ReadFileBytes(run.profile.DamagedCopy()) == huge, true);
    EXPECT_LT(ReadFileBytes(profilePath).size(), 4096u);
    ProgramRun next(profilePath, keyPath);
    next.dlg.LoadSettings();
    EXPECT_EQ(next.dlg.m_settings.m_strServer, "small.example.org");
}

TEST_F(ProfileFaultTest, AReadOnlyFileOrFolderIsReadAndNeverRewritten)
{
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "read-only folder" : "read-only file");
        const std::string saved = SaveAll();
        const std::string target = folder ? fs::path(profilePath).parent_path().string() : profilePath;
        ASSERT_EQ(::chmod(target.c_str(), folder ? 0500 : 0400), 0);

        ProgramRun run(profilePath, keyPath);
        run.dlg.LoadSettings();
        ExpectSameSettings(run.dlg.m_settings, Saved(logFile));
        run.dlg.m_settings.m_strServer = "changed.example.org";
        run.dlg.SaveSettings();
        EXPECT_NE(run.profile.GetError(), "");
        EXPECT_EQ(ReadFileBytes(profilePath), saved);
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, folder ? 0500u : 0400u);
        EXPECT_EQ(fs::directory_iterator(fs::path(profilePath).parent_path()) != fs::directory_iterator(), true);
        std::size_t files = 0;
        for (const auto& entry : fs::directory_iterator(fs::path(profilePath).parent_path())) {
            (void)entry;
            ++files;
        }
        EXPECT_EQ(files, 1u) << "no temporary or damaged copy is left beside it";

        ASSERT_EQ(::chmod(target.c_str(), folder ? 0700 : 0600), 0);
        fs::remove_all(fs::path(profilePath).parent_path());
    }
}

// The password's key gone (a key file removed, the keyring unreachable or locked): the
// password reads as empty, never as the sealed text, and a save in that run keeps the
// sealed text, so that the password opens again once the key is back.
TEST_F(ProfileFaultTest, AMissingKeyFileLeavesThePasswordSealedForWhenItReturns)
{
    SaveAll();
    const std::string key = ReadFileBytes(keyPath);
    ASSERT_FALSE(key.empty());
    fs::remove(keyPath);
    {
        ProgramRun run(profilePath, keyPath);
        run.dlg.LoadSettings();
        EXPECT_EQ(run.dlg.m_settings.m_strPass, "");
        EXPECT_EQ(run.dlg.m_settings.m_strServer, "pop.example.org");
        run.dlg.m_settings.m_strServer = "other.example.org";
        run.dlg.SaveSettings();
    }
    WriteFileBytes(keyPath, key);  // restored from a backup
    ProgramRun back(profilePath, keyPath);
    back.dlg.LoadSettings();
    EXPECT_EQ(back.dlg.m_settings.m_strServer, "other.example.org");
    EXPECT_EQ(back.dlg.m_settings.m_strPass, kPassword) << "the sealed password was replaced while its key was away";
}

TEST_F(ProfileFaultTest, AKeyringThatIsAwayLeavesThePasswordSealedForWhenItReturns)
{
    for (const auto away : {FakeKeyring::Status::Unreachable, FakeKeyring::Status::Locked}) {
        SCOPED_TRACE(away == FakeKeyring::Status::Locked ? "locked" : "unreachable");
        FakeKeyring::State keyring;
        SaveAll(&keyring);
        ASSERT_EQ(keyring.status, FakeKeyring::Status::Found);
        const std::string held = keyring.secret;
        keyring.status = away;
        {
            ProgramRun run(profilePath, keyPath, &keyring);
            run.dlg.LoadSettings();
            EXPECT_EQ(run.dlg.m_settings.m_strPass, "");
            EXPECT_EQ(run.dlg.m_settings.m_strUser, "someone");
            run.dlg.SaveSettings();
            EXPECT_EQ(ReadFileBytes(keyPath), "secret-service\n") << "no key of its own is made meanwhile";
        }
        keyring.status = FakeKeyring::Status::Found;
        keyring.secret = held;
        ProgramRun back(profilePath, keyPath, &keyring);
        back.dlg.LoadSettings();
        EXPECT_EQ(back.dlg.m_settings.m_strPass, kPassword) << "the sealed password was replaced while its key was away";
        fs::remove_all(dir.File("config"));
        fs::remove_all(dir.File("data"));
    }
}

// A value that is only the start of the sealed form's marker ("q" up to "qbx1") is a
// plain password, as one typed by hand may be; the file is replaced whole by rename, so
// such a value is no cut of ours to be guarded against. It is used as it stands and
// sealed by the next save.
TEST_F(ProfileFaultTest, AValueThatBeginsTheMarkerIsAPlainPassword)
{
    const std::string saved = SaveAll();
    const std::size_t sealedAt = saved.find("\npass=") + 6;
    const std::string marker = platform::SealedSecretProtector::MARKER;
    for (std::size_t length = 1; length < marker.size(); ++length) {
        SCOPED_TRACE("\"" + marker.substr(0, length) + "\"");
        WriteProfile(saved.substr(0, sealedAt + length) + "\n");
        {
            ProgramRun run(profilePath, keyPath);
            run.dlg.LoadSettings();
            EXPECT_EQ(run.dlg.m_settings.m_strPass, marker.substr(0, length));
            run.dlg.SaveSettings();
            run.dlg.CloseAndDeleteJournal(run.dlg.m_settings.m_strLogFile);
        }
        const std::string rewritten = ReadFileBytes(profilePath);
        EXPECT_NE(rewritten.find("\npass=" + marker), std::string::npos) << rewritten;
        ProgramRun next(profilePath, keyPath);
        next.dlg.LoadSettings();
        EXPECT_EQ(next.dlg.m_settings.m_strPass, marker.substr(0, length));
        next.dlg.CloseAndDeleteJournal(next.dlg.m_settings.m_strLogFile);
    }
}

TEST_F(ProfileFaultTest, ADamagedKeyFileIsLeftAloneAndOpensNothing)
{
    SaveAll();
    const std::string key = ReadFileBytes(keyPath);
    for (const std::string& damaged : {key.substr(0, key.size() / 2), std::string("\x01\xff\x00junk", 7), std::string()}) {
        WriteFileBytes(keyPath, damaged);
        ProgramRun run(profilePath, keyPath);
        run.dlg.LoadSettings();
        EXPECT_EQ(run.dlg.m_settings.m_strPass, "");
        EXPECT_FALSE(run.secrets.Protect("new secret")) << "a new key would orphan the sealed password";
        EXPECT_EQ(ReadFileBytes(keyPath), damaged);
    }
}

}  // namespace
#endif
