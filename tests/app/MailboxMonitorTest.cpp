// The mailbox monitor alone, with no window: the first mailbox checked and told by the same
// code as the others, mailboxes added, changed and removed while their checks run, the
// check gate, locked passwords, and what it tells its listener.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "app/MailboxMonitor.h"
#include "base/Cp1251.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeFiles.h"
#include "fakes/FakeNetwork.h"
#include "fakes/FakePopServer.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "text/Texts.h"

namespace {

// What the monitor told, a line each.
class RecordingListener final : public MonitorListener {
public:
    void ShowState(const MonitorState& state) override { events.push_back("show " + Summary(state)); }
    void UpdateState(const MonitorState& state) override { events.push_back("update " + Summary(state)); }
    void TellNewMail(const MonitorState&, std::size_t mailbox, const CheckResult& result) override
    {
        events.push_back("new mail " + std::to_string(mailbox) + ": " + std::to_string(result.arrived));
    }
    void TellError(const MonitorState&, std::size_t mailbox) override
    {
        events.push_back("error " + std::to_string(mailbox));
    }
    void ErrorOver(unsigned id) override { events.push_back("over " + std::to_string(id)); }
    void MailSeen() override { events.push_back("seen"); }
    void TellSetUp() override { events.push_back("set up"); }

    // Each mailbox as "label:mail" with "!" when it fails.
    static std::string Summary(const MonitorState& state)
    {
        std::string summary;
        for (const MailboxShown& box : state)
            summary += (summary.empty() ? "" : " ") + box.label + ":" + std::to_string(box.mail) +
                       (box.error.empty() ? "" : "!");
        return summary;
    }

    std::vector<std::string> events;
};

constexpr const char* kFirstHost = "pop.first.example";
constexpr const char* kSecondHost = "pop.second.example";

class MailboxMonitorTest : public ::testing::Test {
protected:
    MailboxMonitorTest()
    {
        network.Listen(kFirstHost, 110, first.Factory());
        network.Listen(kSecondHost, 110, second.Factory());
        settings.m_strServer = kFirstHost;
        settings.m_nPortPOP = 110;
        settings.m_strUser = first.user;
        settings.m_strPass = first.pass;
        settings.m_nTimeout = 60000;
        settings.m_bNotify = 1;
        settings.m_strSound = "ding.wav";
    }

    // A further mailbox on the second server, kept in section.
    MailboxSettings Further(const std::string& section, const std::string& name = "Second")
    {
        MailboxSettings box = store.MailboxDefaults();
        box.m_strSection = section;
        box.m_strName = name;
        box.m_strServer = kSecondHost;
        box.m_strUser = second.user;
        box.m_strPass = second.pass;
        return box;
    }

    // Runs the reports the checks posted so far, in order.
    void RunPosted()
    {
        while (!posted.empty()) {
            const std::function<void()> call = posted.front();
            posted.pop_front();
            call();
        }
    }

    FakeClock clock;
    FakeFiles files;
    FakeDesktop desktop;
    FakeProfile profile;
    FakeSecretProtector secrets;
    FakePopServer first;
    FakePopServer second;
    FakeNetwork network;
    CSettingsStore store{profile, secrets, files};
    MailSettings settings;
    std::deque<std::function<void()>> posted;
    RecordingListener listener;
    CMailboxMonitor monitor{settings,
                            MonitorServices{CheckServices{network.Factory(), {}}, std::make_shared<CJournal>(clock, files),
                                            desktop, store,
                                            [this](std::function<void()> call) { posted.push_back(std::move(call)); },
                                            true},
                            listener};
};

}  // namespace

// One run of checks of mailbox i, the other left alone, told as the monitor tells it; the
// first mailbox's and a further one's runs are the same.
TEST_F(MailboxMonitorTest, TheFirstMailboxIsCheckedAndToldByTheSameCodeAsTheOthers)
{
    monitor.WatchMailboxes({Further("Mailbox2")});
    listener.events.clear();
    const auto run = [this](std::size_t i, FakePopServer& server) {
        std::vector<std::string> seen;
        const auto step = [&](const std::string& what) {
            RunPosted();
            const Mailbox& box = monitor[i];
            seen.push_back(what + ": busy " + std::to_string(box.busy) + ", last " + std::to_string(box.lastCount) +
                           ", shown " + std::to_string(box.shown) + ", gate " +
                           std::to_string(monitor.IsCheckGateOpen(i)) + (box.error.empty() ? "" : ", failing"));
        };
        server.SetMessageCount(2);
        monitor.RunCheck(i);
        seen.push_back(std::string("while running: gate ") + std::to_string(monitor.IsCheckGateOpen(i)) + ", busy " +
                       std::to_string(monitor[i].busy));
        step("2 messages");
        server.reachable = false;
        monitor.RunCheck(i);
        step("unreachable");
        server.reachable = true;
        server.SetMessageCount(0);
        monitor.RunCheck(i);
        step("empty");
        return seen;
    };

    const std::vector<std::string> ofFirst = run(0, first);
    const std::vector<std::string> toldOfFirst = listener.events;
    listener.events.clear();
    const std::vector<std::string> ofSecond = run(1, second);
    EXPECT_EQ(ofFirst, ofSecond);
    EXPECT_EQ(ofFirst, (std::vector<std::string>{"while running: gate 0, busy 1",
                                                 "2 messages: busy 0, last 2, shown 2, gate 1",
                                                 "unreachable: busy 0, last 2, shown 2, gate 1, failing",
                                                 "empty: busy 0, last 0, shown 0, gate 1"}));
    // Told alike; only the first speaks without a name.
    EXPECT_EQ(toldOfFirst, (std::vector<std::string>{"show :2 Second:0", "new mail 0: 2", "show :2! Second:0",
                                                     "error 0", "show :2 Second:0", "over 1", "show :0 Second:0"}));
    EXPECT_EQ(listener.events, (std::vector<std::string>{"show :0 Second:2", "new mail 1: 2", "show :0 Second:2!",
                                                         "error 1", "show :0 Second:2", "over 2", "show :0 Second:0"}));
    EXPECT_EQ(desktop.calls.size(), 2u) << "a sound for the new mail of each";
}

TEST_F(MailboxMonitorTest, MailboxesAddedChangedAndRemovedWhileTheirChecksRun)
{
    monitor.WatchMailboxes({Further("Mailbox2", "Kept"), Further("Mailbox3", "Removed")});
    const unsigned kept = monitor[1].id;
    first.SetMessageCount(4);
    second.SetMessageCount(4);
    monitor.RunAllChecks();  // three checks, their reports not yet run
    ASSERT_EQ(posted.size(), 6u);

    // Kept is renamed and moves to another server in its section; Removed goes; a new one
    // comes in a section of its own.
    MailboxSettings renamed = Further("Mailbox2", "Renamed");
    renamed.m_nPortPOP = 995;
    MailboxSettings added = Further("Mailbox4", "Added");
    monitor.WatchMailboxes({added, renamed});
    ASSERT_EQ(monitor.Count(), 3u);
    EXPECT_EQ(monitor[1].Settings().m_strName, "Added");
    EXPECT_EQ(monitor[1].busy, 0) << "a new mailbox starts afresh";
    EXPECT_EQ(monitor[2].id, kept) << "the same mailbox, in its new place";
    EXPECT_EQ(monitor[2].busy, 1) << "its check still runs: the gate holds";
    EXPECT_FALSE(monitor.IsCheckGateOpen(2));

    RunPosted();
    EXPECT_EQ(monitor[2].lastCount, 4) << "its check's report reached it";
    EXPECT_EQ(monitor[2].busy, 0);
    EXPECT_EQ(monitor[1].lastCount, 0) << "the removed one's report reached no other";
    EXPECT_EQ(monitor.State()[2].name, "Renamed");
    EXPECT_EQ(RecordingListener::Summary(monitor.State()), ":4 Added:0 Renamed:4");
}

// A save that removes a mailbox and adds one: the store gives the new one the section the
// removed one left, and still the new one takes over nothing of it.
TEST_F(MailboxMonitorTest, AMailboxAddedInTheSectionARemovedOneLeftStartsAfresh)
{
    std::vector<MailboxSettings> stored{Further("")};
    store.WriteMailboxes(stored);
    monitor.WatchMailboxes(store.ReadMailboxes());
    ASSERT_EQ(monitor[1].Settings().m_strSection, "Mailbox2");
    second.SetMessageCount(3);
    monitor.RunCheck(1);  // its report waits
    const unsigned removed = monitor[1].id;

    monitor.SaveMailboxes({Further("", "New")});
    ASSERT_EQ(monitor.Count(), 2u);
    EXPECT_EQ(monitor[1].Settings().m_strSection, "Mailbox2") << "the store gave it the freed section";
    EXPECT_NE(monitor[1].id, removed);
    EXPECT_EQ(monitor[1].busy, 0);
    RunPosted();
    EXPECT_EQ(monitor[1].lastCount, 0) << "the removed one's report is dropped";
    EXPECT_EQ(profile.values.at({"Mailbox2", "name"}), FakeProfile::Value(std::string("New")));
}

struct GateCase {
    const char* name;
    int checked;
    const char* pass;
    bool locked;     // the stored password is protected and does not open
    bool gate;       // a timer tick or a left press checks
    bool canCheck;   // the menu's item is enabled
    bool checkNow;   // the menu's command checks
    std::uint32_t signIn = SIGN_IN_PASSWORD;
};

class MailboxGate : public MailboxMonitorTest, public ::testing::WithParamInterface<GateCase> {};

// The same rules for the first mailbox and a further one (the first is always to be
// checked: it has no setting that says otherwise).
TEST_P(MailboxGate, TheFirstAndAFurtherMailboxFollowTheSameRules)
{
    const GateCase& c = GetParam();
    MailboxSettings box = Further("Mailbox2");
    box.m_bChecked = c.checked;
    box.m_strPass = c.pass;
    box.m_nSignInPOP = c.signIn;
    if (c.locked)
        profile.values[{"Mailbox2", "pass"}] = std::string(FakeSecretProtector::kMarker) + "zz";
    monitor.WatchMailboxes({box});
    EXPECT_EQ(monitor[1].passwordLocked, c.locked);
    EXPECT_EQ(monitor.IsCheckGateOpen(1), c.gate);
    EXPECT_EQ(monitor.CanCheck(1), c.canCheck);
    monitor.CheckNow();
    EXPECT_EQ(second.conversations, c.checkNow ? 1 : 0);
    RunPosted();

    if (c.checked == 0)
        return;
    // The first in the same place.
    settings.m_strPass = c.pass;
    settings.m_nSignInPOP = c.signIn;
    if (c.locked)
        profile.values[{"Setting", "pass"}] = std::string(FakeSecretProtector::kMarker) + "zz";
    monitor.WatchMailboxes({});
    const int before = first.conversations;
    EXPECT_EQ(monitor[0].passwordLocked, c.locked);
    EXPECT_EQ(monitor.IsCheckGateOpen(0), c.gate);
    EXPECT_EQ(monitor.CanCheck(0), c.canCheck);
    monitor.CheckNow();
    EXPECT_EQ(first.conversations - before, c.checkNow ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, MailboxGate,
    ::testing::Values(GateCase{"Open", 1, "secret", false, true, true, true},
                      GateCase{"NoPassword", 1, "", false, false, false, true},
                      GateCase{"Locked", 1, "", true, false, false, true},
                      GateCase{"NotToBeChecked", 0, "secret", false, false, false, false},
                      // An OAuth2 sign-in takes no password.
                      GateCase{"NoPasswordWithATokenCommand", 1, "", false, true, true, true, SIGN_IN_TOKEN_COMMAND},
                      GateCase{"NoPasswordWithItsOwnSignIn", 1, "", false, true, true, true, SIGN_IN_GOOGLE}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

TEST_F(MailboxMonitorTest, APasswordThatOpensLaterLetsItsMailboxBeCheckedAndItsErrorGo)
{
    const std::string sealed = std::string(FakeSecretProtector::kMarker) + "zz";
    profile.values[{"Setting", "pass"}] = sealed;
    profile.values[{"Mailbox2", "pass"}] = sealed;
    settings.m_strPass = "";
    MailboxSettings box = Further("Mailbox2");
    box.m_strPass = "";
    monitor.WatchMailboxes({box});
    const std::string& locked = Text(TXT_ERROR_PASSWORD_LOCKED);
    EXPECT_EQ(monitor[0].error, locked);
    EXPECT_EQ(monitor[1].error, locked);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"show :0! Second:0", "error 0", "show :0! Second:0!",
                                                         "error 1", "update :0! Second:0!"}));

    listener.events.clear();
    monitor.RetryLockedPasswords();
    EXPECT_TRUE(listener.events.empty()) << "still locked";
    profile.values[{"Setting", "pass"}] = *secrets.Protect(first.pass);
    profile.values[{"Mailbox2", "pass"}] = *secrets.Protect(second.pass);
    monitor.RetryLockedPasswords();
    EXPECT_EQ(settings.m_strPass, first.pass) << "the first's is back in the settings record";
    EXPECT_EQ(monitor[1].Settings().m_strPass, second.pass);
    EXPECT_TRUE(monitor.IsCheckGateOpen(0));
    EXPECT_TRUE(monitor.IsCheckGateOpen(1));
    EXPECT_EQ(listener.events, (std::vector<std::string>{"show :0 Second:0!", "over 1", "show :0 Second:0", "over 2"}));
}

TEST_F(MailboxMonitorTest, TheUserSeesTheMailOfTheMailboxesCountingByIdsOnly)
{
    MailboxSettings byIds = Further("Mailbox2");
    byIds.m_bUidl = 1;
    monitor.WatchMailboxes({byIds});
    // As two checks told it: three by their count, two arrived by ids.
    CheckResult counted;
    counted.outcome = CheckOutcome::Changed;
    counted.count = counted.arrived = 3;
    monitor.OnNewMail(monitor[0].id, counted);
    CheckResult arrived;
    arrived.outcome = CheckOutcome::Changed;
    arrived.byIds = true;
    arrived.count = 5;
    arrived.arrived = 2;
    monitor.OnNewMail(monitor[1].id, arrived);
    monitor.OnCheckDone(monitor[0].id, counted);
    monitor.OnCheckDone(monitor[1].id, arrived);
    EXPECT_TRUE(monitor.IsMailWaiting());

    listener.events.clear();
    monitor.AcknowledgeNewMail();
    EXPECT_EQ(listener.events, (std::vector<std::string>{"show :3 Second:0", "seen"}));
    EXPECT_TRUE(monitor.IsMailWaiting()) << "the counted mail waits on";

    // With none counting by ids there is nothing to see.
    monitor.WatchMailboxes({});
    listener.events.clear();
    monitor.AcknowledgeNewMail();
    EXPECT_TRUE(listener.events.empty());
}

// Each mailbox answers its new mail its own way where it has one: its own sound or none,
// its own program or none, notifications on or off; "as for all mailboxes" is the shared
// settings, and one mailbox's choice never reaches another's mail.
TEST_F(MailboxMonitorTest, EachMailboxsOwnSoundProgramAndNotificationsAnswerItsMailAlone)
{
    settings.m_strShedprog = "everyone.sh";
    struct Case {
        const char* what;
        std::uint32_t ownSound, ownShedprog, ownNotify;
        std::vector<FakeDesktop::Call> answered;
        bool told;
    };
    const FakeDesktop::Call ding{FakeDesktop::Call::Sound, "ding.wav", 0};
    const FakeDesktop::Call everyone{FakeDesktop::Call::Open, "everyone.sh", platform::SHOW_NORMAL};
    const FakeDesktop::Call own{FakeDesktop::Call::Sound, "own.wav", 0};
    const FakeDesktop::Call ownProgram{FakeDesktop::Call::Open, "own.sh", platform::SHOW_NORMAL};
    const Case cases[] = {
        {"as for all", AS_FOR_ALL_MAILBOXES, AS_FOR_ALL_MAILBOXES, AS_FOR_ALL_MAILBOXES, {ding, everyone}, true},
        {"its own", OWN_CHOICE, OWN_CHOICE, OWN_CHOICE, {own, ownProgram}, true},
        {"none", NO_CHOICE, NO_CHOICE, NO_CHOICE, {}, false},
        {"own sound, no program", OWN_CHOICE, NO_CHOICE, AS_FOR_ALL_MAILBOXES, {own}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MailboxSettings box = Further("Mailbox2");
        box.m_nOwnSound = c.ownSound;
        box.m_strOwnSound = "own.wav";
        box.m_nOwnShedprog = c.ownShedprog;
        box.m_strOwnShedprog = "own.sh";
        box.m_nOwnNotify = c.ownNotify;
        monitor.WatchMailboxes({box});
        monitor[0].lastCount = 0;
        monitor[1].lastCount = 0;

        // Its mail: answered its way.
        second.SetMessageCount(monitor[1].lastCount + 2);
        desktop.calls.clear();
        listener.events.clear();
        monitor.RunCheck(1);
        RunPosted();
        EXPECT_EQ(desktop.calls, c.answered);
        EXPECT_EQ(std::count(listener.events.begin(), listener.events.end(), "new mail 1: 2"), c.told ? 1 : 0);

        // The first mailbox's mail: the shared settings, whatever the other chose.
        first.SetMessageCount(monitor[0].lastCount + 1);
        desktop.calls.clear();
        listener.events.clear();
        monitor.RunCheck(0);
        RunPosted();
        EXPECT_EQ(desktop.calls, (std::vector<FakeDesktop::Call>{ding, everyone}));
        EXPECT_EQ(std::count(listener.events.begin(), listener.events.end(), "new mail 0: 1"), 1);
    }
}

// Notifications off for all but on for one mailbox: its mail and its error are told, the
// others' not.
TEST_F(MailboxMonitorTest, AMailboxWithItsNotificationsOnIsToldWhileTheOthersAreNot)
{
    settings.m_bNotify = 0;
    MailboxSettings box = Further("Mailbox2");
    box.m_nOwnNotify = OWN_CHOICE;
    monitor.WatchMailboxes({box});
    first.SetMessageCount(1);
    second.SetMessageCount(1);
    listener.events.clear();
    monitor.RunAllChecks();
    RunPosted();
    EXPECT_EQ(std::count(listener.events.begin(), listener.events.end(), "new mail 1: 1"), 1);
    EXPECT_EQ(std::count(listener.events.begin(), listener.events.end(), "new mail 0: 1"), 0);

    first.reachable = false;
    second.reachable = false;
    listener.events.clear();
    monitor.RunAllChecks();
    RunPosted();
    EXPECT_EQ(std::count(listener.events.begin(), listener.events.end(), "error 1"), 1);
    EXPECT_EQ(std::count(listener.events.begin(), listener.events.end(), "error 0"), 0);
}

// While no mailbox names a server the listener hears so once a run, with notifications
// on; the state says which mailboxes are set up.
TEST_F(MailboxMonitorTest, NoMailboxSetUpIsToldOnceARunWithNotificationsOn)
{
    settings.m_strServer.clear();
    listener.events.clear();
    monitor.WatchMailboxes({});
    EXPECT_TRUE(monitor.NeedsSetUp());
    EXPECT_FALSE(monitor.State()[0].setUp);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"update :0", "set up"}));
    monitor.WatchMailboxes({});
    EXPECT_EQ(listener.events.back(), "update :0") << "told once";

    settings.m_strServer = kFirstHost;
    monitor.WatchMailboxes({});
    EXPECT_FALSE(monitor.NeedsSetUp());
    EXPECT_TRUE(monitor.State()[0].setUp);

    // A further mailbox with a server is enough; notifications off tell nothing.
    settings.m_strServer.clear();
    monitor.WatchMailboxes({Further("Mailbox2")});
    EXPECT_FALSE(monitor.NeedsSetUp());
    MailSettings quiet;
    quiet.m_bNotify = 0;
    RecordingListener heard;
    CMailboxMonitor other{quiet,
                          MonitorServices{CheckServices{network.Factory(), {}},
                                          std::make_shared<CJournal>(clock, files), desktop, store,
                                          [](std::function<void()>) {}, true},
                          heard};
    other.WatchMailboxes({});
    EXPECT_TRUE(other.NeedsSetUp());
    EXPECT_EQ(heard.events, (std::vector<std::string>{"update :0"}));
}

// "Проверить соединение" runs beside the checks: off the caller's thread, its report
// posted to the UI thread like a check's, and nothing of a check happens.
TEST(MailboxMonitorTrial, TheTrialRunsOffTheCallersThreadAndItsReportIsPosted)
{
    FakeClock clock;
    FakeFiles files;
    FakeDesktop desktop;
    FakeProfile profile;
    FakeSecretProtector secrets;
    FakePopServer pop;
    pop.SetMessageCount(3);
    FakeNetwork network;
    network.Listen("pop.example.org", 110, pop.Factory());
    CSettingsStore store{profile, secrets, files};
    MailSettings settings;
    RecordingListener listener;
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::function<void()>> posted;
    auto journal = std::make_shared<CJournal>(clock, files);
    {
        CMailboxMonitor monitor{settings,
                                MonitorServices{CheckServices{network.Factory(), {}}, journal, desktop, store,
                                                [&](std::function<void()> call) {
                                                    const std::lock_guard<std::mutex> lock(mutex);
                                                    posted.push_back(std::move(call));
                                                    arrived.notify_all();
                                                },
                                                false},
                                listener};
        listener.events.clear();
        MailSettings tried;
        tried.m_strServer = "pop.example.org";
        tried.m_nPortPOP = 110;
        tried.m_strUser = pop.user;
        tried.m_strPass = pop.pass;
        const std::thread::id caller = std::this_thread::get_id();
        std::vector<TrialReport> reports;
        monitor.TryConnection(tried, TrialTarget::Mailbox, [&](const TrialReport& report) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            reports.push_back(report);
        });
        EXPECT_TRUE(reports.empty()) << "the caller does not wait for the server";
        {
            std::unique_lock<std::mutex> lock(mutex);
            ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return !posted.empty(); }));
        }
        posted.front()();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(reports[0].worked);
        EXPECT_EQ(reports[0].message, "Сервер pop.example.org ответил, вход выполнен. Писем в ящике: 3.\n"
                                      "Связь не зашифрована: пароль прошёл по сети открытым текстом.");
        EXPECT_EQ(monitor.RunningChecks(), 0);
        EXPECT_TRUE(monitor.Stop(1000));
    }
    EXPECT_EQ(pop.transcript, "USER user\r\nPASS secret\r\nSTAT\r\n");
    EXPECT_TRUE(listener.events.empty());
    EXPECT_TRUE(desktop.calls.empty());
    EXPECT_FALSE(journal->IsOpen());
}
