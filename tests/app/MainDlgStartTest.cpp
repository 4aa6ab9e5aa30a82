// Start-up, the two timers, shut-down and the tray icon's return after a shell restart.
#include <algorithm>

#include "app/ShellFixture.h"
#include "base/Utf8.h"
#include "fakes/TempDir.h"

namespace {

using Events = std::vector<std::string>;

// The events from the first one equal to from, up to (not including) the first one
// equal to to after it.
Events Between(const Events& events, const std::string& from, const std::string& to)
{
    // With from missing, both searches end at end() and the result is empty; with to missing, it
    // runs to the last event.
    auto begin = std::find(events.begin(), events.end(), from);
    auto end = std::find(begin, events.end(), to);
    return Events(begin, end);
}

// Keeps order and repeats, so a step done twice or out of turn fails the comparison. SetTimer
// events pass even when not wanted, so an extra timer or a changed interval shows up as well.
std::vector<std::string> Only(const Events& events, const std::vector<std::string>& wanted)
{
    Events kept;
    for (const std::string& event : events)
        if (std::find(wanted.begin(), wanted.end(), event) != wanted.end() || event.rfind("SetTimer", 0) == 0)
            kept.push_back(event);
    return kept;
}

}  // namespace

using MainDlgStart = ShellFixture;

TEST_F(MainDlgStart, RunsItsStepsInOrder)
{
    EXPECT_TRUE(Start());

    // Timer 2 is the check's, at 5000 ms, and timer 1 the hiding one, at 10 ms.
    const Events expected = {
        "SetIcon big 128",  "SetIcon small 128", "SetWindowText Quillbox 2.0",
        "Sockets Startup",  "TrayIcon Add",      "LoadIcon 129",
        "SetTimer 2 5000",  "SetTimer 1 10",
    };
    EXPECT_EQ(Only(window.events, expected), expected);
    // The label set-up sits between the title and the socket start.
    const Events labels = Between(window.events, "SetWindowText Quillbox 2.0", "Sockets Startup");
    // If the labels were set up outside these two steps, the slice would hold no cursor loads and
    // the count would be 0.
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "LoadCursor 136"), 2);
    // The controls were bound by the data exchange first, in the order of the members.
    EXPECT_EQ(window.attachedControls, (std::vector<int>{1012, 1011, 1010, 1009, 1004}));
    EXPECT_EQ(dlg.m_settings.m_strServer, "127.0.0.1");  // the settings were read before the timers
    EXPECT_EQ(dlg.m_hMailIcon, static_cast<ui::IconHandle>(IDR_MAIL_ICON));
    EXPECT_EQ(dlg.OnQueryDragIcon(), static_cast<ui::IconHandle>(IDR_MAIL_ICON));
    EXPECT_EQ(ChecksRun(), 0);  // no check at start
}

// The Windows record this icon makes is TrayRecordTest's (tests/shell/win32).
TEST_F(MainDlgStart, AddsTheTrayIconIdle)
{
    // Set to values other than zero first, so that the zeros checked at the end can only come from
    // the start.
    dlg.m_nLastCount = 7;
    dlg.m_bBusy = 1;
    Start();

    ASSERT_EQ(window.trayCalls.size(), 1u);
    const ui::TrayIcon& icon = window.trayCalls[0].icon;
    EXPECT_EQ(window.trayCalls[0].kind, FakeWindowHost::TrayCall::Add);
    EXPECT_EQ(icon.id, 123u);
    EXPECT_EQ(icon.callbackMessage, 1067u);
    EXPECT_EQ(icon.state, ui::TrayState::Idle);
    EXPECT_EQ(ui::TrayStateIcon(icon.state), IDR_NORMAL_ICON);
    const std::string idle = "Проверка почты (Писем нет) ";
    // Units, not bytes: the 21 Cyrillic letters take two bytes each in UTF-8, so the same text is
    // 48 bytes long. The trailing space is one of the 27.
    ASSERT_EQ(Utf16Units(idle), 27u);
    EXPECT_EQ(icon.tip, idle);
    EXPECT_EQ(dlg.m_nLastCount, 0);
    EXPECT_EQ(dlg.m_bBusy, 0);
}

TEST_F(MainDlgStart, ASocketFailureShowsOneMessageAndStartsNothing)
{
    sockets.startupResult = 10091;
    EXPECT_FALSE(Start());

    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].text, "WSAStartup failed with error 10091");
    EXPECT_EQ(window.messageBoxes[0].caption, "Quillbox");
    EXPECT_EQ(window.messageBoxes[0].type, 0x1030u);
    EXPECT_EQ(window.endResults, std::vector<int>{0});
    EXPECT_TRUE(window.trayCalls.empty());
    EXPECT_TRUE(window.timers.empty());
    EXPECT_EQ(dlg.m_settings.m_strServer, "");  // the settings were never read
    // Only the window's own icon was loaded; icon 129 comes after the tray icon is added, a step
    // this start never reaches.
    EXPECT_EQ(toolkit.loadedIcons, std::vector<int>{128});

    // The end that follows releases nothing it did not take.
    window.events.clear();
    // Neither "Sockets Cleanup" nor "TrayIcon Remove" may appear, as the start got neither the
    // sockets nor the tray icon.
    dlg.OnDestroy();
    EXPECT_TRUE(window.events.empty());
    // A shell restart must not bring in an icon that was never added.
    dlg.OnTaskbarCreated();
    EXPECT_TRUE(window.trayCalls.empty());
}

TEST_F(MainDlgStart, TheHideTimerHidesTheWindowOnceAndStops)
{
    Start();
    window.events.clear();
    dlg.OnTimer(TIMER_HIDE);
    // A timer keeps firing until it is killed, so the handler stops it before hiding the window;
    // the check timer runs on at its interval.
    EXPECT_EQ(window.events, (Events{"KillTimer 1", "Hide"}));
    EXPECT_EQ(window.timers.count(TIMER_HIDE), 0u);
    EXPECT_EQ(window.timers.at(TIMER_CHECK), 5000u);
}

TEST_F(MainDlgStart, OtherTimerIdsDoNothing)
{
    Start();
    window.events.clear();
    // Neither id is one of the two timers set at start, 1 and 2.
    dlg.OnTimer(3);
    dlg.OnTimer(0);
    EXPECT_TRUE(window.events.empty());
}

// One row of the gate's table: the mailbox settings and busy flag a tick finds, and whether it
// should then run a check.
struct GateCase {
    const char* server;
    const char* user;
    const char* pass;
    int busy;
    bool checks;
};

class CheckGate : public ShellFixture, public ::testing::WithParamInterface<GateCase> {};

TEST_P(CheckGate, DecidesWhetherATickChecks)
{
    Start();
    const GateCase& c = GetParam();
    // Set after Start, which reads the settings from the profile and puts the busy flag back to 0,
    // and so would overwrite a case set up earlier.
    dlg.m_settings.m_strServer = c.server;
    dlg.m_settings.m_strUser = c.user;
    dlg.m_settings.m_strPass = c.pass;
    dlg.m_bBusy = c.busy;
    dlg.OnTimer(TIMER_CHECK);
    EXPECT_EQ(ChecksRun(), c.checks ? 1 : 0);
    if (c.checks) {
        // The case began with the flag at 0, so the tick itself raised it before the check ran; a
        // second tick meanwhile is then held back, as in the last row below.
        EXPECT_EQ(busyAtCheck, std::vector<int>{1});
    }
}

// The first row is the only one that checks. The next three each empty a single field, showing
// that one missing value is enough, and the last differs from the first in the busy flag alone.
INSTANTIATE_TEST_SUITE_P(Ticks, CheckGate,
                         ::testing::Values(GateCase{"pop.example.org", "user", "secret", 0, true},
                                           GateCase{"", "user", "secret", 0, false},
                                           GateCase{"pop.example.org", "", "secret", 0, false},
                                           GateCase{"pop.example.org", "user", "", 0, false},
                                           GateCase{"", "", "", 0, false},
                                           GateCase{"pop.example.org", "user", "secret", 1, false}));

TEST_F(MainDlgStart, EndsWithoutAJournalInOrder)
{
    Start();
    window.events.clear();
    dlg.OnDestroy();
    EXPECT_EQ(window.events, (Events{"Sockets Cleanup", "TrayIcon Remove"}));
    // The icon is removed under the id it was added with.
    EXPECT_EQ(window.trayCalls.back().icon.id, 123u);
}

TEST_F(MainDlgStart, EndsWithAnOpenJournalByDeletingItFirst)
{
    TempDir dir;
    const std::string path = dir.File("quillbox.log");
    // Both values must be in the profile before Start, which reads them and opens the journal.
    profile.values[{"Setting", "writelog"}] = std::uint32_t{1};
    profile.values[{"Setting", "log-file"}] = path;
    Start();
    ASSERT_TRUE(dlg.IsJournalOpen());
    ASSERT_TRUE(FileExists(path));

    bool journalGoneAtCleanup = false;
    // Looks at the file while the sockets are being cleaned up, since after OnDestroy the order
    // could no longer be told. The flag starts false, so a clean-up that never happens fails too.
    sockets.onCleanup = [&] { journalGoneAtCleanup = !FileExists(path) && !dlg.IsJournalOpen(); };
    window.events.clear();
    dlg.OnDestroy();
    EXPECT_TRUE(journalGoneAtCleanup);
    EXPECT_EQ(window.events, (Events{"Sockets Cleanup", "TrayIcon Remove"}));
}

TEST_F(MainDlgStart, EndsWithoutTouchingAJournalFileThatIsNotOpen)
{
    TempDir dir;
    const std::string path = dir.File("quillbox.log");
    // The file stands at the configured path but was not opened by this run, so the end must leave
    // its bytes alone.
    WriteFileBytes(path, "kept\r\n");
    profile.values[{"Setting", "log-file"}] = path;  // the journal is off
    Start();
    dlg.OnDestroy();
    EXPECT_EQ(ReadFileBytes(path), "kept\r\n");
}

TEST_F(MainDlgStart, TheShellsRestartBringsTheIconBackAsItShows)
{
    Start();
    CheckResult mail;
    mail.outcome = CheckOutcome::Changed;
    mail.count = mail.arrived = 2;
    // Hands the monitor a finished report directly, without a check. It carries the first
    // mailbox's id, as a report is matched to its mailbox by it.
    dlg.Monitor().OnNewMail(dlg.Monitor().First().id, mail);
    window.events.clear();
    dlg.OnTaskbarCreated();
    // One add and no remove before it: the restarted shell no longer has the old icon. It returns
    // with the new mail state and count, not with the idle look of a start.
    EXPECT_EQ(window.events, Events{"TrayIcon Add"});
    EXPECT_EQ(window.trayCalls.back().icon.state, ui::TrayState::NewMail);
    EXPECT_EQ(window.trayCalls.back().Tip(), "Получена новая почта (2)  ");
    EXPECT_EQ(window.trayCalls.back().icon.id, 123u);
}
