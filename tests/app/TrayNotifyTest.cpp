// The tray icon's notifications: the menu of a right press and the left press.
#include "app/ShellFixture.h"

namespace {

using Events = std::vector<std::string>;

// A plain copy of a menu entry with comparison and printing, so that a whole menu is checked in
// one EXPECT_EQ and a mismatch shows its entries.
struct Item {
    unsigned flags;
    unsigned id;
    std::string text;
};

std::vector<Item> Items(const ui::PopupMenu& menu)
{
    std::vector<Item> items;
    for (const ui::MenuItem& item : menu.Items())
        items.push_back({item.flags, item.id, item.text});
    return items;
}

bool operator==(const Item& a, const Item& b) { return a.flags == b.flags && a.id == b.id && a.text == b.text; }

// GoogleTest finds this operator by argument type when it prints a failed comparison; without it
// an entry would appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const Item& item)
{
    return out << "{" << item.flags << ", " << item.id << ", " << item.text << "}";
}

// The expected menu, in order. Just the check and journal entries vary, with flag 1 where they are
// grayed and 0 where not; the check entry stands at index 1, which a later test relies on.
std::vector<Item> MenuWith(unsigned checkFlags, unsigned journalFlags)
{
    return {
        {0, 3, "Настройки"},
        {checkFlags, 4, "Проверить почту"},
        {journalFlags, 5, "Смотреть журнал"},
        {0x800, 0, ""},
        {0, 2, "О программе"},
        {0x800, 0, ""},
        {0, 1, "Выход"},
    };
}

}  // namespace

class TrayNotify : public ShellFixture {
protected:
    // The settings change after start-up, which therefore runs with the journal off. The events
    // are cleared last, so each test sees only what its own presses cause, and ChecksRun, which
    // counts in the same log, begins at 0.
    void SetUp() override
    {
        Start();
        dlg.m_settings.m_bWriteLog = 1;
        dlg.m_settings.m_strLogFile = "c:\\quillbox.log";
        window.events.clear();
    }

    // A right press on the icon with the menu answering command.
    void Choose(unsigned command)
    {
        // The answer must be set before the press, because the menu is tracked and answered inside
        // this call.
        window.menuAnswer = command;
        dlg.OnTrayNotify(ID_TRAYICON, 516);
    }
};

TEST_F(TrayNotify, ARightPressTracksTheMenuAtThePointer)
{
    window.cursorPos = {1000, 760};
    Choose(0);
    // The order matters on Windows: a menu whose window is not in the foreground does not close on
    // a click elsewhere, and the empty message posted afterwards lets the next menu open properly.
    // The log writes the flags in hexadecimal, so its 128 is the 0x128 checked below.
    EXPECT_EQ(window.events, (Events{"GetCursorPos", "SetForegroundWindow", "TrackPopupMenu 128", "PostNullMessage"}));
    ASSERT_EQ(window.menus.size(), 1u);
    EXPECT_EQ(window.menus[0].flags, 0x128u);
    EXPECT_EQ(window.menus[0].at, (ui::Point{1000, 760}));
    EXPECT_EQ(Items(window.menus[0].menu), MenuWith(0, 0));
}

// One row of the gray rules: the settings and the busy flag first, then the flags expected on the
// check and journal entries.
struct GrayCase {
    const char* name;
    const char* server;
    const char* user;
    const char* pass;
    int writeLog;
    const char* logFile;
    int busy;
    unsigned checkFlags;
    unsigned journalFlags;
};

class MenuGrayRules : public TrayNotify, public ::testing::WithParamInterface<GrayCase> {};

TEST_P(MenuGrayRules, GraysWhatCannotRun)
{
    const GrayCase& c = GetParam();
    dlg.m_settings.m_strServer = c.server;
    dlg.m_settings.m_strUser = c.user;
    dlg.m_settings.m_strPass = c.pass;
    dlg.m_settings.m_bWriteLog = c.writeLog;
    dlg.m_settings.m_strLogFile = c.logFile;
    dlg.m_bBusy = c.busy;
    Choose(0);
    ASSERT_EQ(window.menus.size(), 1u);
    EXPECT_EQ(Items(window.menus[0].menu), MenuWith(c.checkFlags, c.journalFlags));
}

// The check entry is grayed when server, user or password is empty; the journal entry when its
// switch is 0 or its path is empty. A switch of 2 still counts as on, and a running check grays
// nothing. The last argument names each case after its row, so the names must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Settings, MenuGrayRules,
    ::testing::Values(GrayCase{"AllSet", "pop", "user", "pw", 1, "j.log", 0, 0, 0},
                      GrayCase{"NoServer", "", "user", "pw", 1, "j.log", 0, 1, 0},
                      GrayCase{"NoUser", "pop", "", "pw", 1, "j.log", 0, 1, 0},
                      GrayCase{"NoPassword", "pop", "user", "", 1, "j.log", 0, 1, 0},
                      GrayCase{"JournalOff", "pop", "user", "pw", 0, "j.log", 0, 0, 1},
                      GrayCase{"JournalFlagTwo", "pop", "user", "pw", 2, "j.log", 0, 0, 0},
                      GrayCase{"NoJournalPath", "pop", "user", "pw", 1, "", 0, 0, 1},
                      GrayCase{"NothingSet", "", "", "", 0, "", 0, 1, 1},
                      GrayCase{"BusyGraysNothing", "pop", "user", "pw", 1, "j.log", 1, 0, 0}),
    [](const ::testing::TestParamInfo<GrayCase>& info) { return std::string(info.param.name); });

TEST_F(TrayNotify, TheRulesAreEvaluatedAtEachPress)
{
    Choose(0);
    dlg.m_settings.m_strPass.clear();
    Choose(0);
    dlg.m_settings.m_strPass = "again";
    Choose(0);
    ASSERT_EQ(window.menus.size(), 3u);
    // Index 1 is the check entry. A menu built once and reused would keep the first press's 0
    // where the second expects 1.
    EXPECT_EQ(window.menus[0].menu.Items()[1].flags, 0u);
    EXPECT_EQ(window.menus[1].menu.Items()[1].flags, 1u);
    EXPECT_EQ(window.menus[2].menu.Items()[1].flags, 0u);
}

// While the sheet shows, "Настройки" brings it to the front: a second sheet over it would
// save over what the first saves.
TEST_F(TrayNotify, SettingsWhileTheSheetShowsBringsItToTheFront)
{
    int chosenInside = 0;
    toolkit.onModalSheet = [&](ui::CPropertySheet&) {
        // Only the first sheet chooses the entry again. Without the counter, a program that did
        // open a second sheet would recurse here without end instead of failing the test.
        if (chosenInside++ == 0)
            Choose(3);
        return ui::ID_CANCEL;
    };
    Choose(3);
    EXPECT_EQ(toolkit.modalSheets, std::vector<std::string>{"Настройки"}) << "one sheet";
    EXPECT_EQ(toolkit.sheetsBroughtToFront, 1);
}

TEST_F(TrayNotify, ExitEndsTheDialogAfterTheMenuHasClosed)
{
    Choose(ID_TRAY_EXIT);
    // EndDialog comes after the posted empty message, so the menu's own closing steps are complete
    // before the dialog ends.
    EXPECT_EQ(window.events, (Events{"GetCursorPos", "SetForegroundWindow", "TrackPopupMenu 128", "PostNullMessage",
                                     "EndDialog 0"}));
}

TEST_F(TrayNotify, AboutShowsTheWindowAndShowsItAgainWhenVisible)
{
    Choose(ID_TRAY_ABOUT);
    Choose(ID_TRAY_ABOUT);
    // Both calls show the window: the entry is no toggle, and a second choice must not hide what
    // the first brought up.
    EXPECT_EQ(window.shows, (std::vector<bool>{true, true}));
    EXPECT_TRUE(window.endResults.empty());
}

TEST_F(TrayNotify, CheckNowRunsACheckUnlessOneRuns)
{
    Choose(ID_TRAY_CHECK);
    EXPECT_EQ(ChecksRun(), 1);
    dlg.m_bBusy = 1;
    Choose(ID_TRAY_CHECK);
    EXPECT_EQ(ChecksRun(), 1);
}

TEST_F(TrayNotify, CheckNowIgnoresTheGateSettingsOnceChosen)
{
    // The item is grayed without a password, but a chosen command only tests m_bBusy.
    dlg.m_settings.m_strPass.clear();
    Choose(ID_TRAY_CHECK);
    EXPECT_EQ(ChecksRun(), 1);
}

TEST_F(TrayNotify, ADismissedMenuOrAnUnknownCommandDoesNothing)
{
    // 0 is the answer of a menu closed without a choice; 6 lies just past the highest id in the
    // menu, and 99 far past it. With the log cleared each round, an empty message in last place
    // shows that nothing followed the menu.
    for (unsigned command : {0u, 6u, 99u}) {
        window.events.clear();
        Choose(command);
        EXPECT_EQ(window.events.back(), "PostNullMessage") << command;
    }
    EXPECT_TRUE(window.shows.empty());
    EXPECT_TRUE(window.endResults.empty());
    EXPECT_TRUE(desktop.calls.empty());
}

TEST_F(TrayNotify, ATickWhileTheMenuIsOpenCanCheck)
{
    // Tracking a menu runs a message loop of its own, so timer messages still arrive while it is
    // open. The hook plays such a tick in the middle of the press.
    window.onTrack = [this](const ui::PopupMenu&) { dlg.OnTimer(TIMER_CHECK); };
    Choose(0);
    EXPECT_EQ(ChecksRun(), 1);
}

TEST_F(TrayNotify, ALeftPressWhileMailWaitsOpensTheMailProgramOncePerPress)
{
    dlg.m_nLastCount = 3;
    dlg.m_settings.m_strCommand = "c:\\mail\\reader.exe /inbox";
    dlg.OnTrayNotify(ID_TRAYICON, 513);
    dlg.OnTrayNotify(ID_TRAYICON, 513);
    const FakeDesktop::Call open{FakeDesktop::Call::Open, "c:\\mail\\reader.exe /inbox", 1};
    // Two presses give two equal calls: the first neither clears the waiting count nor holds back
    // the second.
    EXPECT_EQ(desktop.calls, (std::vector<FakeDesktop::Call>{open, open}));
    EXPECT_EQ(ChecksRun(), 0);  // never a check while mail waits
}

TEST_F(TrayNotify, ALeftPressWhileMailWaitsWithoutAProgramDoesNothing)
{
    dlg.m_nLastCount = -2;  // any count but 0 is mail waiting
    dlg.m_settings.m_strCommand.clear();
    dlg.OnTrayNotify(ID_TRAYICON, 513);
    EXPECT_TRUE(desktop.calls.empty());
    EXPECT_TRUE(window.events.empty());
}

TEST_F(TrayNotify, ALeftPressWithoutMailChecksBehindTheGate)
{
    dlg.m_settings.m_strCommand = "reader.exe";
    dlg.OnTrayNotify(ID_TRAYICON, 513);
    EXPECT_EQ(ChecksRun(), 1);
    EXPECT_TRUE(desktop.calls.empty());

    // The two refusals are tried one at a time: busy with full settings, then idle without a user.
    // Resetting the flag in between makes the second press depend on the missing user alone.
    dlg.m_bBusy = 1;
    dlg.OnTrayNotify(ID_TRAYICON, 513);
    dlg.m_bBusy = 0;
    dlg.m_settings.m_strUser.clear();
    dlg.OnTrayNotify(ID_TRAYICON, 513);
    EXPECT_EQ(ChecksRun(), 1);
}

TEST_F(TrayNotify, OtherIconsAndOtherMouseMessagesAreIgnored)
{
    // With mail waiting and a program set, a left press that got through would show in the
    // desktop's calls, and a right press in the window's events.
    dlg.m_nLastCount = 1;
    dlg.m_settings.m_strCommand = "reader.exe";
    for (unsigned message : {513u, 516u, 515u})
        dlg.OnTrayNotify(124, message);
    // 513 and 516 are left out because this icon acts on them. 515, the double click, is included:
    // it opens nothing beyond what the press before it did.
    for (unsigned message : {512u, 514u, 515u, 517u, 518u, 519u, 0u})
        dlg.OnTrayNotify(ID_TRAYICON, message);
    EXPECT_TRUE(window.events.empty());
    EXPECT_TRUE(desktop.calls.empty());
}

TEST_F(TrayNotify, TheCallbackMessageReachesTheHandler)
{
    window.menuAnswer = ID_TRAY_ABOUT;
    EXPECT_TRUE(dlg.OnMessage(WM_TRAYNOTIFY, ID_TRAYICON, 516));
    EXPECT_EQ(window.shows, std::vector<bool>{true});
    // The neighbouring message is reported as not handled, and the menu count below stays at 1.
    EXPECT_FALSE(dlg.OnMessage(WM_TRAYNOTIFY + 1, ID_TRAYICON, 516));
    EXPECT_EQ(window.menus.size(), 1u);
}

// A tray host that draws the menu itself asks for the items and sends the chosen command
// back: the same items and gray states as the right press, the same commands.
TEST_F(TrayNotify, AHostThatDrawsTheMenuGetsTheSameItemsAndCommands)
{
    dlg.m_settings.m_strPass.clear();
    ui::PopupMenu menu;
    ASSERT_TRUE(dlg.BuildTrayMenu(ID_TRAYICON, menu));
    EXPECT_EQ(Items(menu), MenuWith(1, 0));
    ui::PopupMenu other;
    EXPECT_FALSE(dlg.BuildTrayMenu(124, other));
    EXPECT_TRUE(other.Items().empty());

    // The exit sent for another icon must be dropped: were it obeyed, EndDialog would stand before
    // Show in the log checked at the end.
    dlg.OnTrayMenuCommand(124, ID_TRAY_EXIT);
    dlg.OnTrayMenuCommand(ID_TRAYICON, ID_TRAY_ABOUT);
    EXPECT_EQ(window.shows, std::vector<bool>{true});
    dlg.OnTrayMenuCommand(ID_TRAYICON, ID_TRAY_EXIT);
    EXPECT_EQ(window.events, (Events{"Show", "EndDialog 0"}));  // no menu tracked, no pointer read
    EXPECT_TRUE(window.menus.empty());
}
