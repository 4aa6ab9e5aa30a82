// Further mailboxes in the profile: a section each with a mailbox's keys, read, written,
// added and removed without touching the first mailbox or what the store does not know.
#include <gtest/gtest.h>

#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/ScopedVariable.h"
#include "fakes/TempDir.h"
#include "platform/LocalFiles.h"
#include "settings/SettingsStore.h"

namespace {

// Puts a store over an in-memory profile and a fake protector, so a test can plant raw keys,
// damaged ones included, and look at what was written without reading it back through the store.
class MailboxStoreTest : public ::testing::Test {
protected:
    MailboxSettings Box(const std::string& name, const std::string& server)
    {
        // Starts from the store's defaults, so a test sets only the fields it is about; user and
        // password derive from the name, which makes a mix-up between mailboxes show.
        MailboxSettings box = store.MailboxDefaults();
        box.m_strName = name;
        box.m_strServer = server;
        box.m_strUser = "u-" + name;
        box.m_strPass = "p-" + name;
        return box;
    }
    std::vector<std::string> Sections() const
    {
        std::vector<std::string> sections;
        // Compares each section with the last one listed, which relies on the keys of one section
        // standing next to each other in the profile.
        for (const auto& [key, value] : profile.values)
            if (sections.empty() || sections.back() != key.first)
                sections.push_back(key.first);
        return sections;
    }
    // An absent key gives nullopt, which keeps it apart from a key that holds "" or 0.
    std::optional<FakeProfile::Value> Stored(const std::string& section, const std::string& key) const
    {
        const auto found = profile.values.find({section, key});
        return found == profile.values.end() ? std::nullopt : std::optional<FakeProfile::Value>(found->second);
    }

    // The order of these members matters: the directory must exist before its path goes into the
    // variable, and store comes last because it is built from profile and secrets and must be
    // destroyed before them.
    TempDir m_state;
    ScopedVariable m_stateHome{"XDG_STATE_HOME", m_state.Path()};
    FakeProfile profile;
    FakeSecretProtector secrets;
    CSettingsStore store{profile, secrets, platform::SystemFiles()};
};

}  // namespace

TEST_F(MailboxStoreTest, MailboxesRoundTripInSectionsOfTheirOwnWithThePasswordProtected)
{
    // The Cyrillic name takes non-ASCII text through both the plain name and the protected
    // password.
    std::vector<MailboxSettings> boxes = {Box("Работа", "pop.work.example"), Box("home", "pop.home.example")};
    // Port 995, the timeout of 300000 and the cleared flags differ from the defaults 110, 60000
    // and 1, so a key that was not written would show when read back.
    boxes[0].m_nPortPOP = 995;
    boxes[0].m_nSecurityPOP = 2;
    boxes[0].m_strFingerprintPOP = "AB:CD";
    boxes[0].m_bUidl = 1;
    boxes[0].m_nTimeout = 300000;
    boxes[1].m_bChecked = 0;
    boxes[1].m_bForwarded = 0;
    store.WriteMailboxes(boxes);
    // The write fills in the section of each box it was given. Numbers begin at 2, as the first
    // mailbox lives in "Setting".
    EXPECT_EQ(boxes[0].m_strSection, "Mailbox2");
    EXPECT_EQ(boxes[1].m_strSection, "Mailbox3");
    EXPECT_EQ(Sections(), (std::vector<std::string>{"Mailbox2", "Mailbox3"}));  // "Setting" untouched
    // Expects what the protector itself makes of the text, so the fake has to give the same result
    // for the same password each time.
    EXPECT_EQ(Stored("Mailbox2", "pass"), FakeProfile::Value(*secrets.Protect("p-Работа")));
    EXPECT_EQ(Stored("Mailbox2", "name"), FakeProfile::Value("Работа"));
    EXPECT_EQ(Stored("Mailbox2", "portPOP"), FakeProfile::Value(std::uint32_t{995}));
    EXPECT_FALSE(Stored("Mailbox2", "serverSmtp")) << "a shared setting stays in \"Setting\"";

    const std::vector<MailboxSettings> read = store.ReadMailboxes();
    ASSERT_EQ(read.size(), 2u);
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].m_strSection, boxes[i].m_strSection);
        EXPECT_EQ(read[i].m_strName, boxes[i].m_strName);
        EXPECT_EQ(read[i].m_strServer, boxes[i].m_strServer);
        EXPECT_EQ(read[i].m_strUser, boxes[i].m_strUser);
        EXPECT_EQ(read[i].m_strPass, boxes[i].m_strPass);
        EXPECT_EQ(read[i].m_nPortPOP, boxes[i].m_nPortPOP);
        EXPECT_EQ(read[i].m_nSecurityPOP, boxes[i].m_nSecurityPOP);
        EXPECT_EQ(read[i].m_strFingerprintPOP, boxes[i].m_strFingerprintPOP);
        EXPECT_EQ(read[i].m_bUidl, boxes[i].m_bUidl);
        EXPECT_EQ(read[i].m_nTimeout, boxes[i].m_nTimeout);
        EXPECT_EQ(read[i].m_bChecked, boxes[i].m_bChecked);
        EXPECT_EQ(read[i].m_bForwarded, boxes[i].m_bForwarded);
    }
}

TEST_F(MailboxStoreTest, AMissingValueReadsAsTheMailboxDefault)
{
    // A server name alone is enough to make a section a mailbox, and the absent Mailbox2 and
    // Mailbox3 do not end the search before Mailbox4.
    profile.values[{"Mailbox4", "server"}] = std::string("pop.example");
    // A string where a number belongs counts as missing and is not converted: the port reads as
    // 110, not 995.
    profile.values[{"Mailbox4", "portPOP"}] = std::string("995");  // of the other kind
    const std::vector<MailboxSettings> read = store.ReadMailboxes();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].m_strSection, "Mailbox4");
    EXPECT_EQ(read[0].m_nPortPOP, 110u);
    EXPECT_EQ(read[0].m_nTimeout, 60000u);
    EXPECT_EQ(read[0].m_bChecked, 1);
    EXPECT_EQ(read[0].m_bForwarded, 1);
    EXPECT_EQ(read[0].m_strName, "");
}

TEST_F(MailboxStoreTest, ADamagedSectionIsSkippedLeftAloneAndNeverReused)
{
    profile.values[{"Setting", "server"}] = std::string("pop.first.example");
    // The number under "server" disqualifies this section, yet reading goes on to Mailbox3.
    profile.values[{"Mailbox2", "server"}] = std::uint32_t{7};  // no server name: not a mailbox
    profile.values[{"Mailbox2", "user"}] = std::string("someone");
    profile.values[{"Mailbox3", "server"}] = std::string("pop.third.example");
    std::vector<MailboxSettings> read = store.ReadMailboxes();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].m_strServer, "pop.third.example");
    EXPECT_EQ(store.Read().m_strServer, "pop.first.example");

    // The new box gets Mailbox4: 3 belongs to the box just read, and 2 still has keys in the
    // profile although it was not read as a mailbox. Taking 2 would overwrite what can perhaps
    // still be repaired by hand.
    read.push_back(Box("new", "pop.new.example"));
    store.WriteMailboxes(read);
    EXPECT_EQ(read[1].m_strSection, "Mailbox4");
    EXPECT_EQ(Stored("Mailbox2", "user"), FakeProfile::Value(std::string("someone")));
    EXPECT_EQ(Stored("Mailbox2", "server"), FakeProfile::Value(std::uint32_t{7}));
}

TEST_F(MailboxStoreTest, RemovingAMailboxRemovesItsSectionAloneAndFreesIt)
{
    std::vector<MailboxSettings> boxes = {Box("a", "pop.a"), Box("b", "pop.b"), Box("c", "pop.c")};
    store.WriteMailboxes(boxes);
    // Leaving a box out of the list is what removes it: the next write drops its section. This
    // differs from the damaged section in the test before, which is also not in the list but
    // stays. The box "c" keeps Mailbox4 and does not move down to 3.
    boxes.erase(boxes.begin() + 1);
    store.WriteMailboxes(boxes);
    EXPECT_EQ(Sections(), (std::vector<std::string>{"Mailbox2", "Mailbox4"}));
    EXPECT_EQ(store.ReadMailboxes()[1].m_strName, "c");  // kept where it was

    // A new box takes the lowest free number, not the one after the highest: with 2 and 4 in use,
    // "d" gets 3.
    boxes.push_back(Box("d", "pop.d"));
    store.WriteMailboxes(boxes);
    EXPECT_EQ(boxes[2].m_strSection, "Mailbox3");
    // An empty list is a valid save and removes the remaining mailbox sections.
    std::vector<MailboxSettings> none;
    store.WriteMailboxes(none);
    EXPECT_TRUE(Sections().empty());
}

TEST_F(MailboxStoreTest, NoMoreMailboxesThanSectionsAreStored)
{
    // One box more than there is room for: sections run from 2 to MAX_MAILBOXES, which makes
    // MAX_MAILBOXES - 1 places.
    std::vector<MailboxSettings> boxes;
    for (int i = 0; i < MAX_MAILBOXES; ++i)
        boxes.push_back(Box(std::to_string(i), "pop" + std::to_string(i)));
    store.WriteMailboxes(boxes);
    // The box at index i gets section i + 2, so index MAX_MAILBOXES - 2 takes the last one. The
    // box after it is left with an empty section name, which is how a caller can tell that it was
    // not stored.
    EXPECT_EQ(boxes[MAX_MAILBOXES - 2].m_strSection, MailboxSection(MAX_MAILBOXES));
    EXPECT_EQ(boxes[MAX_MAILBOXES - 1].m_strSection, "");
    EXPECT_EQ(store.ReadMailboxes().size(), std::size_t(MAX_MAILBOXES - 1));
}

TEST_F(MailboxStoreTest, AMailboxThatCannotBeReadBackLosesNoProtectedPassword)
{
    std::vector<MailboxSettings> boxes = {Box("a", "pop.a")};
    store.WriteMailboxes(boxes);
    // Another key now: the password reads as empty, and a save keeps it as it was.
    profile.values[{"Mailbox2", "pass"}] = std::string(FakeSecretProtector::kMarker) + "zz";
    // The read succeeds with an empty password, so the box alone does not show that a stored one
    // exists; SecretOpens reports that it does not open. Saving the box unchanged must then leave
    // the stored text alone, or the password would be lost even to the key that opens it.
    std::vector<MailboxSettings> read = store.ReadMailboxes();
    EXPECT_EQ(read[0].m_strPass, "");
    EXPECT_FALSE(store.SecretOpens("pass", "Mailbox2"));
    store.WriteMailboxes(read);
    EXPECT_EQ(Stored("Mailbox2", "pass"), FakeProfile::Value(std::string(FakeSecretProtector::kMarker) + "zz"));
}

// A mailbox's own record has no shared setting to give (its type has none).
TEST(SettingsOfMailbox, TakesTheMailboxsOwnRowsAndSharesTheRest)
{
    // Server, user and timeout differ between the two records, so the result shows which one each
    // value came from; the SMTP server is set in the shared one only.
    MailSettings shared;
    shared.m_strServer = "pop.first";
    shared.m_strUser = "first";
    shared.m_strServerSmtp = "smtp.example";
    shared.m_bForward = 1;
    shared.m_bPager = 1;
    shared.m_bNotify = 1;
    shared.m_nTimeout = 60000;
    MailboxSettings box;
    box.m_strServer = "pop.second";
    box.m_strUser = "second";
    box.m_nTimeout = 120000;
    box.m_bUidl = 1;
    box.m_bForwarded = 1;
    MailSettings settings = SettingsOfMailbox(shared, box);
    EXPECT_EQ(settings.m_strServer, "pop.second");
    EXPECT_EQ(settings.m_strUser, "second");
    EXPECT_EQ(settings.m_nTimeout, 120000u);
    EXPECT_EQ(settings.m_bUidl, 1);
    EXPECT_EQ(settings.m_strServerSmtp, "smtp.example");
    EXPECT_EQ(settings.m_bForward, 1);
    EXPECT_EQ(settings.m_bNotify, 1);

    // The mailbox's m_bForwarded gates the shared switches: at 1 the shared m_bForward came
    // through as 1, while at 0 both m_bForward and m_bPager come out as 0 although shared still
    // has them at 1.
    box.m_bForwarded = 0;
    settings = SettingsOfMailbox(shared, box);
    EXPECT_EQ(settings.m_bForward, 0);
    EXPECT_EQ(settings.m_bPager, 0);
}

// A mailbox's own sound, program and notifications are keys of its section alone: a
// section without them (every earlier version's) reads as for all mailboxes, and what a
// save stores reads back; section "Setting" never gets them.
TEST_F(MailboxStoreTest, AMailboxsOwnAnswersToNewMailRoundTripAndAreAsForAllWhenMissing)
{
    profile.values[{"Mailbox2", "server"}] = std::string("pop.old.example");
    std::vector<MailboxSettings> read = store.ReadMailboxes();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].m_nOwnSound, AS_FOR_ALL_MAILBOXES);
    EXPECT_EQ(read[0].m_nOwnShedprog, AS_FOR_ALL_MAILBOXES);
    EXPECT_EQ(read[0].m_nOwnNotify, AS_FOR_ALL_MAILBOXES);

    read[0].m_nOwnSound = OWN_CHOICE;
    read[0].m_strOwnSound = "/home/ivan/ding.wav";
    // With NO_CHOICE the program's path is still stored and read back, so turning the choice off
    // does not lose it.
    read[0].m_nOwnShedprog = NO_CHOICE;
    read[0].m_strOwnShedprog = "/usr/bin/kept";
    read[0].m_nOwnNotify = NO_CHOICE;
    store.WriteMailboxes(read);
    // OWN_CHOICE is stored as 1 and NO_CHOICE as 2. These numbers are what saved profiles hold, so
    // renumbering the constants would change the meaning of existing ones.
    EXPECT_EQ(Stored("Mailbox2", "own sound"), FakeProfile::Value(std::uint32_t{1}));
    EXPECT_EQ(Stored("Mailbox2", "sound"), FakeProfile::Value(std::string("/home/ivan/ding.wav")));
    EXPECT_EQ(Stored("Mailbox2", "own shedprog"), FakeProfile::Value(std::uint32_t{2}));
    EXPECT_EQ(Stored("Mailbox2", "shedprog"), FakeProfile::Value(std::string("/usr/bin/kept")));
    EXPECT_EQ(Stored("Mailbox2", "own notify"), FakeProfile::Value(std::uint32_t{2}));
    for (const char* key : {"own sound", "own shedprog", "own notify"})
        EXPECT_FALSE(Stored("Setting", key)) << key;

    const std::vector<MailboxSettings> again = store.ReadMailboxes();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].m_nOwnSound, OWN_CHOICE);
    EXPECT_EQ(again[0].m_strOwnSound, "/home/ivan/ding.wav");
    EXPECT_EQ(again[0].m_nOwnShedprog, NO_CHOICE);
    EXPECT_EQ(again[0].m_strOwnShedprog, "/usr/bin/kept");
    EXPECT_EQ(again[0].m_nOwnNotify, NO_CHOICE);
}

// What the shared settings and a mailbox's own choices answer its new mail with.
TEST(NewMailAnswers, AMailboxsOwnChoicesComeFirstAndAsForAllIsTheSharedSettings)
{
    // Both records name a sound and a program in every case below, so the choice alone decides
    // which is used.
    SharedSettings shared;
    shared.m_strSound = "all.wav";
    shared.m_strShedprog = "all.sh";
    shared.m_bNotify = 1;
    MailboxSettings box;
    box.m_strOwnSound = "own.wav";
    box.m_strOwnShedprog = "own.sh";
    // Each row has the three choices first and then the answers they must give. With NO_CHOICE the
    // sound is still "all.wav" and only playSound says not to play it, whereas an empty program
    // means that none is run. Notifications have no value of their own to name, so OWN_CHOICE
    // simply turns them on.
    const struct {
        std::uint32_t sound, shedprog, notify;
        bool playSound;
        const char* soundFile;
        const char* program;
        bool notified;
    } cases[] = {
        {AS_FOR_ALL_MAILBOXES, AS_FOR_ALL_MAILBOXES, AS_FOR_ALL_MAILBOXES, true, "all.wav", "all.sh", true},
        {OWN_CHOICE, OWN_CHOICE, OWN_CHOICE, true, "own.wav", "own.sh", true},
        {NO_CHOICE, NO_CHOICE, NO_CHOICE, false, "all.wav", "", false},
        {7, 7, 7, true, "all.wav", "all.sh", true},  // a value no choice has: as for all
    };
    // The same box is used for all rows, so each pass has to set all three choices; the number
    // printed on a failure tells which row it was.
    for (const auto& c : cases) {
        box.m_nOwnSound = c.sound;
        box.m_nOwnShedprog = c.shedprog;
        box.m_nOwnNotify = c.notify;
        const NewMailAnswers answers = AnswersOf(shared, box);
        EXPECT_EQ(answers.playSound, c.playSound) << c.sound;
        EXPECT_EQ(answers.sound, c.soundFile) << c.sound;
        EXPECT_EQ(answers.program, c.program) << c.shedprog;
        EXPECT_EQ(answers.notify, c.notified) << c.notify;
    }
}
