// Several mailboxes behind one tray icon, through the main window: each checked on its own
// timer, the tooltip with the total and each mailbox's count by name, new mail and errors
// side by side, the notifications naming the mailbox, and reports of a mailbox that a save
// removed dropped. The monitor alone, without a window, is MailboxMonitorTest's.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/Utf8.h"
#include "fakes/TestMainDlg.h"

namespace {

constexpr const char* kHomeHost = "pop.home.example";

class MailboxesTest : public ::testing::Test {
protected:
    MailboxesTest()
    {
        app.StartIdle();
        app.UseFakeMailbox();
        app.dlg.m_settings.m_bNotify = 1;
        app.network.Listen(kHomeHost, 110, home.Factory());
        app.dlg.WatchMailboxes({HomeBox()});
        app.window.trayCalls.clear();
    }

    MailboxSettings HomeBox()
    {
        MailboxSettings box = app.dlg.Store().MailboxDefaults();
        box.m_strSection = "Mailbox2";
        box.m_strName = "Дом";
        box.m_strServer = kHomeHost;
        box.m_strUser = home.user;
        box.m_strPass = home.pass;
        box.m_nTimeout = 120000;
        return box;
    }
    std::string Tip() const { return app.dlg.m_nid.tip; }
    ui::TrayState State() const { return app.dlg.m_nid.state; }
    CMailboxMonitor& Monitor() { return app.dlg.Monitor(); }
    MailboxSettings& Home() { return Monitor()[1].Settings(); }
    // What the notifications told, title and body, in order.
    std::vector<std::string> Told() const
    {
        std::vector<std::string> told;
        for (const ui::TrayNotification& notification : app.window.Notifications())
            if (notification.kind != ui::NotificationKind::None)
                told.push_back(notification.title + " | " + notification.body);
        return told;
    }
    std::vector<std::string> Events(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& event : app.window.events)
            if (event.rfind(prefix, 0) == 0)
                found.push_back(event);
        return found;
    }

    TestMainDlg app;
    FakePopServer home;
};

}  // namespace

TEST_F(MailboxesTest, TheTooltipGivesTheTotalAndEachMailboxByNameWhileItFits)
{
    app.pop.SetMessageCount(2);
    home.SetMessageCount(3);
    Monitor().RunAllChecks();
    EXPECT_EQ(State(), ui::TrayState::NewMail);
    EXPECT_EQ(Tip(), "Получена новая почта (5): user@pop.example.org 2, Дом 3");

    // Only the mailboxes with mail are named.
    app.pop.SetMessageCount(0);
    Monitor().RunAllChecks();
    EXPECT_EQ(Tip(), "Получена новая почта (3): Дом 3");

    // Names too long for the tooltip's 127 characters (UTF-16 units, as the Windows shell
    // counts them; one beyond its first plane takes two): the total alone, as with one
    // mailbox.
    app.pop.SetMessageCount(1);
    const std::string before = "Получена новая почта (4): user@pop.example.org 1, ";  // 50, and " 3" after the name
    std::string letters, emoji = "x";
    for (int i = 0; i < 75; ++i)
        letters += "я";
    for (int i = 0; i < 37; ++i)
        emoji += "📬";
    const struct {
        std::string name;
        std::string tip;
    } cases[] = {
        {letters, before + letters + " 3"},  // 127 units in 202 bytes
        {letters + "я", "Получена новая почта (4)  "},
        {emoji, before + emoji + " 3"},      // 127 units
        {emoji + "x", "Получена новая почта (4)  "},
        {std::string(120, 'n'), "Получена новая почта (4)  "},
    };
    for (const auto& c : cases) {
        Home().m_strName = c.name;
        home.SetMessageCount(0);  // a change of the count makes the tip anew
        Monitor().RunAllChecks();
        home.SetMessageCount(3);
        Monitor().RunAllChecks();
        EXPECT_EQ(Tip(), c.tip) << c.name;
    }

    app.pop.SetMessageCount(0);
    home.SetMessageCount(0);
    Monitor().RunAllChecks();
    EXPECT_EQ(State(), ui::TrayState::Idle);
    EXPECT_EQ(Tip(), "Проверка почты (Писем нет) ");
}

TEST_F(MailboxesTest, EachMailboxHasItsOwnTimerAndItsOwnCheck)
{
    EXPECT_EQ(Events("SetTimer 16"), std::vector<std::string>{"SetTimer 16 120000"});
    home.SetMessageCount(4);
    app.dlg.OnTimer(TIMER_MAILBOX_FIRST);
    EXPECT_EQ(home.conversations, 1);
    EXPECT_EQ(app.pop.conversations, 0) << "the first mailbox waits for its own timer";
    EXPECT_EQ(Monitor()[1].lastCount, 4);
    EXPECT_EQ(app.dlg.m_nLastCount, 0);

    // Not to be checked: no timer, no check from the tray either.
    MailboxSettings unchecked = HomeBox();
    unchecked.m_bChecked = 0;
    app.dlg.WatchMailboxes({unchecked});
    EXPECT_EQ(Events("KillTimer 16"), std::vector<std::string>{"KillTimer 16"});
    app.dlg.OnTrayMenuCommand(ID_TRAYICON, ID_TRAY_CHECK);
    EXPECT_EQ(home.conversations, 1);
    EXPECT_EQ(app.pop.conversations, 1);

    // Removed: its timer goes.
    app.dlg.WatchMailboxes({HomeBox()});
    app.dlg.WatchMailboxes({});
    EXPECT_EQ(Events("KillTimer 16").size(), 2u);
    app.dlg.OnTimer(TIMER_MAILBOX_FIRST);  // a tick already on its way does nothing
    EXPECT_EQ(home.conversations, 1);
}

TEST_F(MailboxesTest, NewMailAndAFailingMailboxAreShownSideBySide)
{
    home.reachable = false;
    app.pop.SetMessageCount(2);
    Monitor().RunAllChecks();
    EXPECT_EQ(State(), ui::TrayState::NewMail) << "mail elsewhere shows over the failure";
    EXPECT_EQ(Tip(), "Получена новая почта (2): user@pop.example.org 2\nДом: Нет связи с сервером pop.home.example");
    EXPECT_EQ(Told(), (std::vector<std::string>{
                          "Quillbox | Получена новая почта (2)",
                          "Quillbox | Получена новая почта (2): user@pop.example.org 2\n"
                          "Дом: Нет связи с сервером pop.home.example"}))
        << "the mail first in the error's notification too";

    // The first fails as well: no mail shows anywhere, the errors do, the first's first.
    app.pop.reachable = false;
    app.dlg.RunCheck();
    EXPECT_EQ(State(), ui::TrayState::Error);
    EXPECT_EQ(Tip(), "Нет связи с сервером pop.example.org\nДом: Нет связи с сервером pop.home.example");
    app.pop.reachable = true;
    app.dlg.RunCheck();
    EXPECT_EQ(State(), ui::TrayState::NewMail);
    EXPECT_EQ(Tip(), "Получена новая почта (2): user@pop.example.org 2\nДом: Нет связи с сервером pop.home.example");

    // New mail while the other fails says both.
    app.pop.SetMessageCount(3);
    app.dlg.RunCheck();
    EXPECT_EQ(Told().back(), "Quillbox | Получена новая почта (3)\nДом: Нет связи с сервером pop.home.example");

    // The failing one recovers: its error's notification goes, and the mail shows alone.
    home.reachable = true;
    app.window.trayCalls.clear();
    app.dlg.OnTimer(TIMER_MAILBOX_FIRST);
    EXPECT_EQ(Tip(), "Получена новая почта (3): user@pop.example.org 3");
    EXPECT_TRUE(app.window.Notifications().empty()) << "the one shown is new mail's, which stays";

    home.reachable = false;
    app.dlg.OnTimer(TIMER_MAILBOX_FIRST);
    home.reachable = true;
    app.dlg.OnTimer(TIMER_MAILBOX_FIRST);
    const auto notifications = app.window.Notifications();
    ASSERT_EQ(notifications.size(), 2u);
    EXPECT_EQ(notifications[0].kind, ui::NotificationKind::Error);
    EXPECT_EQ(notifications[1].kind, ui::NotificationKind::None) << "the error's notification closed";
}

TEST_F(MailboxesTest, AnErrorTooLongForTheTooltipIsCutBetweenCharacters)
{
    std::string name;
    for (int i = 0; i < 100; ++i)
        name += "✉📬";  // three units each
    Home().m_strName = name;
    home.reachable = false;
    Monitor().RunAllChecks();
    // 42 pairs and the envelope of the 43rd fill the 127 units; its mailbox, two more, is left out.
    EXPECT_EQ(Tip(), name.substr(0, 42 * 7) + "✉");
    // The notification's text has room for the whole line.
    const std::vector<ui::TrayNotification> told = app.window.Notifications();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().kind, ui::NotificationKind::Error);
    EXPECT_EQ(told.back().body,
              FitUtf16Units(name + ": Нет связи с сервером pop.home.example", ui::TRAY_NOTIFICATION_BODY_UNITS));
}

TEST_F(MailboxesTest, NewMailInAFurtherMailboxIsToldUnderItsName)
{
    home.SetMessageCount(1);
    app.dlg.OnTimer(TIMER_MAILBOX_FIRST);
    EXPECT_EQ(Told(), std::vector<std::string>{"Quillbox: Дом | Получена новая почта (1)"});
    EXPECT_EQ(app.desktop.calls.size(), 1u) << "the sound";
}

TEST_F(MailboxesTest, ALeftPressSeesTheNewMailOfEveryMailboxCountingByIds)
{
    Home().m_bUidl = 1;
    app.dlg.m_settings.m_strCommand = "/usr/bin/mail-client";
    home.SetMessageCount(2);
    app.dlg.OnTimer(TIMER_MAILBOX_FIRST);  // the first listing: what is there is old
    home.SetMessageCount(3);
    app.dlg.OnTimer(TIMER_MAILBOX_FIRST);
    app.pop.SetMessageCount(2);
    app.dlg.RunCheck();  // counted: its count shows until it changes
    EXPECT_EQ(Tip(), "Получена новая почта (3): user@pop.example.org 2, Дом 1");
    app.dlg.OnTrayNotify(ID_TRAYICON, ui::TRAY_LEFT_BUTTON_DOWN);
    EXPECT_EQ(Tip(), "Получена новая почта (2): user@pop.example.org 2");
}

TEST_F(MailboxesTest, AReportOfAMailboxRemovedMeanwhileIsDropped)
{
    app.toolkit.runPostedAtOnce = false;
    home.SetMessageCount(5);
    app.dlg.OnTimer(TIMER_MAILBOX_FIRST);
    app.dlg.WatchMailboxes({});
    MailboxSettings other = HomeBox();
    other.m_strSection = "Mailbox3";  // another mailbox now in the first further place
    app.dlg.WatchMailboxes({other});
    app.toolkit.RunPosted();
    EXPECT_EQ(Monitor()[1].lastCount, 0);
    EXPECT_EQ(Monitor()[1].busy, 0);
    EXPECT_EQ(Tip(), "Проверка почты (Писем нет) ");

    // A save that leaves the mailbox in its section keeps its check's report.
    app.dlg.OnTimer(TIMER_MAILBOX_FIRST);
    other.m_strName = "Дача";
    app.dlg.WatchMailboxes({other});
    app.toolkit.RunPosted();
    EXPECT_EQ(Monitor()[1].lastCount, 5);
    EXPECT_EQ(Tip(), "Получена новая почта (5): Дача 5");
}

TEST_F(MailboxesTest, APasswordThatDoesNotOpenKeepsItsMailboxFromCheckingAndSaysSo)
{
    app.profile.values[{"Mailbox2", "pass"}] = std::string(FakeSecretProtector::kMarker) + "zz";
    MailboxSettings locked = HomeBox();
    locked.m_strPass = "";
    app.dlg.WatchMailboxes({locked});
    EXPECT_TRUE(Monitor()[1].passwordLocked);
    EXPECT_EQ(State(), ui::TrayState::Error);
    EXPECT_EQ(Tip(), "Дом: Пароль не удаётся прочитать: хранилище ключей закрыто или ключ утерян");
    app.dlg.OnTimer(TIMER_MAILBOX_FIRST);
    EXPECT_EQ(home.conversations, 0);

    app.profile.values[{"Mailbox2", "pass"}] = *app.secrets.Protect(home.pass);
    app.dlg.OnTimer(TIMER_MAILBOX_FIRST);
    EXPECT_EQ(home.conversations, 1);
    EXPECT_EQ(Tip(), "Проверка почты (Писем нет) ");
}
