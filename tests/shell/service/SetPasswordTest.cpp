// --set-password and --set-smtp-password over a profile in memory: which mailbox a name
// finds, the prompt, the password stored protected in its section alone, and each way it
// is not stored, said and with its exit code.
#include "shell/service/SetPassword.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fakes/FakeFiles.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "shell/service/ExitCodes.h"
#include "text/Texts.h"

using ::testing::ElementsAre;

namespace {

// A profile of three mailboxes (two called the same) and an SMTP login, and what the
// password's reader is given and says.
struct PasswordBench {
    PasswordBench()
    {
        SetProgramLanguage(Language::English);
        Put("Setting", "server", std::string("pop.example.org"));
        Put("Setting", "user", std::string("me"));
        Put("Setting", "serverSmtp", std::string("smtp.example.org"));
        Put("Setting", "userSmtp", std::string("sender"));
        Put("Mailbox2", "server", std::string("pop.work.example"));
        Put("Mailbox2", "user", std::string("me"));
        Put("Mailbox2", "name", std::string("Work"));
        Put("Mailbox3", "server", std::string("pop.other.example"));
        Put("Mailbox3", "user", std::string("other"));
        Put("Mailbox3", "name", std::string("Work"));
    }
    ~PasswordBench() { SetProgramLanguage(Language::Russian); }
    // The callbacks made by How() capture this, and the store works on this bench's own profile,
    // so a copy would go on using the original's members.
    PasswordBench(const PasswordBench&) = delete;
    PasswordBench& operator=(const PasswordBench&) = delete;

    void Put(const std::string& section, const std::string& key, FakeProfile::Value value)
    {
        profile.values[{section, key}] = std::move(value);
    }
    // The callbacks write into this bench, which must therefore outlive the call they are passed
    // to. The last one supplies the reason that is quoted when the profile cannot be written.
    shell_service::PasswordSetting How()
    {
        return {[this](const std::string& prompt, std::string& password) {
                    prompts.push_back(prompt);
                    password = typed;
                    // The text "(nothing)" stands for input that has ended: the reader returns
                    // false. An empty typed returns true with an empty password, so the two cases
                    // stay distinct.
                    return typed != "(nothing)";
                },
                [this](const std::string& line) { printed.push_back(line); },
                [this](const std::string& line) { failed.push_back(line); }, "/home/me/.config/Ferrowind/quillbox.conf",
                [] { return std::string("the disk is full"); }};
    }
    // Gives the value as the profile holds it, still protected, or an empty string when the key is
    // absent. ReadSecret on the store is the way to the plain text.
    std::string Stored(const std::string& section, const std::string& key = "pass")
    {
        const auto found = profile.values.find({section, key});
        return found == profile.values.end() ? "" : std::get<std::string>(found->second);
    }

    FakeFiles files;
    FakeProfile profile;
    FakeSecretProtector secrets;
    // Built from the three members above, so it has to be declared after them.
    CSettingsStore store{profile, secrets, files};
    // Cyrillic letters take more than one byte each in UTF-8, so reading this back also shows that
    // text outside ASCII survives being protected and unprotected.
    std::string typed = "новый пароль";
    std::vector<std::string> prompts, printed, failed;
};

}  // namespace

TEST(SetPassword, AMailboxIsFoundByItsNameItsUserAtServerOrItsSection)
{
    const struct {
        const char* asked;
        const char* section;
        const char* name;
    } cases[] = {
        {"me@pop.example.org", "Setting", "me@pop.example.org"},
        {"Setting", "Setting", "me@pop.example.org"},
        {"me@pop.work.example", "Mailbox2", "Work"},
        {"Mailbox3", "Mailbox3", "Work"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        // A new bench for each case, so writtenKeys and the prompts hold what this one call did.
        PasswordBench b;
        const auto before = b.profile.values;
        ASSERT_EQ(shell_service::SetMailboxPassword(b.store, c.asked, b.How()), shell_service::EXIT_DONE);
        EXPECT_THAT(b.prompts, ElementsAre("Password for " + std::string(c.name) + ": "));
        EXPECT_THAT(b.printed, ElementsAre("The password for " + std::string(c.name) + " is stored protected",
                                           Text(TXT_PASSWORD_RELOAD_HINT)));
        EXPECT_TRUE(b.failed.empty());
        EXPECT_EQ(b.profile.writtenKeys, std::vector<std::string>{"pass"}) << "the password alone";
        // Two views of one value: the raw entry must be in protected form, and the store must turn
        // it back into what was typed.
        EXPECT_TRUE(b.secrets.IsProtected(b.Stored(c.section)));
        EXPECT_EQ(b.store.ReadSecret("pass", c.section), "новый пароль");
        for (const auto& [key, value] : before) {
            if (key != std::make_pair(std::string(c.section), std::string("pass"))) {
                // The lookup with at() throws if an entry has vanished, so a removed setting fails
                // the test just as a changed one does.
                EXPECT_TRUE(b.profile.values.at(key) == value) << key.first << " " << key.second;
            }
        }
    }
}

TEST(SetPassword, TheSmtpLoginsPasswordIsTheSharedOne)
{
    PasswordBench b;
    // No mailbox is named, since the profile has one SMTP login. The prompt is put together from
    // userSmtp and serverSmtp.
    ASSERT_EQ(shell_service::SetSmtpPassword(b.store, b.How()), shell_service::EXIT_DONE);
    EXPECT_THAT(b.prompts, ElementsAre("SMTP password for sender@smtp.example.org: "));
    EXPECT_EQ(b.store.ReadSecret("passSmtp"), "новый пароль");
    // The SMTP login's settings share their section with the first mailbox, so the two passwords
    // are told apart by key alone: passSmtp is set and pass stays absent.
    EXPECT_EQ(b.Stored("Setting"), "") << "not the mailbox's";
}

TEST(SetPassword, NothingIsStoredWhenTheMailboxOrThePasswordIsNotThere)
{
    // The first three cases fail while looking for the mailbox and give EXIT_NO_MAILBOX. The other
    // four ask for Mailbox2 by its section, which is found, so what fails there is the password or
    // its storing, with EXIT_FAILED.
    const struct {
        const char* what;
        const char* asked;
        std::function<void(PasswordBench&)> setUp;
        int code;
        const char* said;
    } cases[] = {
        {"no such mailbox", "Home", [](PasswordBench&) {}, shell_service::EXIT_NO_MAILBOX,
         "The profile has no mailbox Home; it has: me@pop.example.org, Work, Work"},
        {"two of that name", "Work", [](PasswordBench&) {}, shell_service::EXIT_NO_MAILBOX,
         "Several mailboxes are called Work: name one by its section of the profile (Mailbox2, Mailbox3)"},
        {"no mailbox at all", "me@pop.example.org", [](PasswordBench& t) { t.profile.values.clear(); },
         shell_service::EXIT_NO_MAILBOX, "No mailbox is set up in the profile /home/me/.config/Ferrowind/quillbox.conf"},
        {"an empty password", "Mailbox2", [](PasswordBench& t) { t.typed = ""; }, shell_service::EXIT_FAILED,
         "The password is empty: nothing was stored"},
        {"standard input at its end", "Mailbox2", [](PasswordBench& t) { t.typed = "(nothing)"; },
         shell_service::EXIT_FAILED, "The password is empty: nothing was stored"},
        {"no protection at hand", "Mailbox2", [](PasswordBench& t) { t.secrets.available = false; },
         shell_service::EXIT_FAILED,
         "The password was not stored: nothing can protect it now (the keyring is locked or the key file cannot be made)"},
        {"the profile not written", "Mailbox2", [](PasswordBench& t) { t.profile.failWrites = true; },
         shell_service::EXIT_FAILED,
         "The profile /home/me/.config/Ferrowind/quillbox.conf could not be written: the disk is full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PasswordBench t;
        c.setUp(t);
        // Taken after setUp, so a profile emptied by the case itself is the state to be kept, not
        // a change to be reported.
        const auto before = t.profile.values;
        EXPECT_EQ(shell_service::SetMailboxPassword(t.store, c.asked, t.How()), c.code);
        // Stops the test here when nothing was said, because front() of an empty vector is
        // undefined.
        ASSERT_FALSE(t.failed.empty());
        EXPECT_EQ(t.failed.front(), c.said);
        // A refusal goes to the failed callback alone. A line in printed would tell the user that
        // the password was stored.
        EXPECT_TRUE(t.printed.empty());
        EXPECT_EQ(t.profile.values, before);
    }
}
