// The program's language, chosen at start from the setting "language" and the user's
// language, and what it gives the windows: the tray menu, the tooltip of each state and
// the notifications, the templates of the About window, the journal viewer, the pages of
// the settings sheet and the mailbox dialog, with the texts the pages set, message boxes.
// The texts of each language come back as they were when the language changes back.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "app/TrayApp.h"
#include "fakes/TestMainDlg.h"
#include "fakes/FakeSheetHost.h"
#include "journal/LogviewDlg.h"
#include "settings/AddoptPage.h"
#include "settings/ConncfgPage.h"
#include "settings/MailboxDlg.h"
#include "settings/MailboxesPage.h"
#include "settings/SendcfgPage.h"
#include "text/Texts.h"

namespace {

// The program's language outlives a single test: SetProgramLanguage changes it for whatever runs
// next in the process. The other tests of the tray compare its tips with Russian texts and never
// set a language, so a test that switches to English must derive from this fixture.
class ProgramLanguageTest : public ::testing::Test {
protected:
    // Done in the destructor, not at the end of each test, so that Russian returns even when a
    // failed ASSERT leaves the test body early.
    ~ProgramLanguageTest() override { SetProgramLanguage(Language::Russian); }
};

// Builds the menu anew on each call, so the texts are those of the language set at that moment.
// Items without a text stay in the list as "", which lets a test compare the order and the
// grouping as well as the words.
std::vector<std::string> MenuTexts(CMainDlg& dlg)
{
    ui::PopupMenu menu;
    dlg.BuildTrayMenu(ID_TRAYICON, menu);
    std::vector<std::string> texts;
    for (const ui::MenuItem& item : menu.Items())
        texts.push_back(item.text);
    return texts;
}

// The tip of the last icon shown: what the tray shows.
std::string ShownTip(const FakeWindowHost& window)
{
    // Taken from IconCalls and not from trayCalls, because trayCalls also records notifications,
    // and one of those may well be the last entry.
    const std::vector<FakeWindowHost::TrayCall> calls = window.IconCalls();
    return calls.empty() ? "" : calls.back().Tip();
}

// What the notifications told, in order (none of those that took one away).
std::vector<std::string> Told(const FakeWindowHost& window)
{
    std::vector<std::string> told;
    for (const ui::TrayNotification& notification : window.Notifications())
        if (notification.kind != ui::NotificationKind::None)
            told.push_back(notification.body);
    return told;
}

// The texts of a template with a byte outside ASCII: none of them is English.
std::vector<std::string> NotEnglish(const ui::DialogTemplate& t)
{
    // Gathers the texts themselves rather than a yes or no, so a failed comparison prints the ones
    // left untranslated.
    std::vector<std::string> found;
    // The bytes are read as unsigned char: where plain char is signed, no byte would ever compare
    // as 0x80 or more, and Russian text would pass for English. In UTF-8 each Cyrillic letter is
    // two bytes, both above that bound.
    const auto english = [](const std::string& text) {
        for (const unsigned char c : text)
            if (c >= 0x80)
                return false;
        return true;
    };
    if (!english(t.caption))
        found.push_back(t.caption);
    for (const ui::ControlTemplate& control : t.controls)
        if (!english(control.text))
            found.push_back(control.text);
    return found;
}

}  // namespace

TEST_F(ProgramLanguageTest, TheSettingChoosesAndAutomaticFollowsTheUser)
{
    // With nothing stored, or 0, the user's language decides. 1 gives Russian to an English user
    // and 2 gives English to a Russian one, so the setting wins over the user. 9 is none of these
    // values, and for an English user it ends in English.
    const struct {
        std::optional<std::uint32_t> stored;  // nothing: no value in the profile
        Language user;
        Language expected;
    } cases[] = {
        {std::nullopt, Language::English, Language::English}, {std::nullopt, Language::Russian, Language::Russian},
        {0u, Language::English, Language::English},           {1u, Language::English, Language::Russian},
        {2u, Language::Russian, Language::English},           {9u, Language::English, Language::English},
    };
    for (const auto& c : cases) {
        // A new profile for each case, so a value stored by one case can't reach the cases that
        // need none.
        FakeProfile profile;
        if (c.stored)
            profile.values[{"Setting", "language"}] = *c.stored;
        // The 2 would mean English if it were read, which would break the cases that expect
        // Russian.
        profile.values[{"Mailbox2", "language"}] = std::uint32_t{2};  // a mailbox's section has none of its own
        // Starts from the opposite language, so the check of ProgramLanguage() below passes only
        // if ChooseProgramLanguage sets the language as well as returning it.
        SetProgramLanguage(c.expected == Language::Russian ? Language::English : Language::Russian);
        // The 99 only labels a failure message: it marks a case with nothing stored.
        EXPECT_EQ(ChooseProgramLanguage(profile, c.user), c.expected) << c.stored.value_or(99);
        EXPECT_EQ(ProgramLanguage(), c.expected);
    }
}

TEST_F(ProgramLanguageTest, TheWindowsTakeTheTextsOfTheLanguage)
{
    TestMainDlg app;
    app.UseFakeMailbox();
    // The viewer, the page and the main window are built once, before either switch. Their texts
    // must therefore follow the language at the time they are asked for, not the one at
    // construction.
    CLogviewDlg viewer(app.profile, app.files, nullptr);
    CAddoptPage page;
    // Asks for the template on every call, so no text is kept across a change of language. The
    // result of Find is used directly: pass only ids that the About template has.
    const auto aboutText = [&](int id) { return app.dlg.Template().Find(id)->text; };

    SetProgramLanguage(Language::English);
    EXPECT_EQ(MenuTexts(app.dlg), (std::vector<std::string>{"Settings", "Check mail", "View log", "", "About", "", "Exit"}));
    EXPECT_EQ(aboutText(IDC_SOURCE_LINK), "Get the source code");
    EXPECT_EQ(aboutText(IDC_CLOSE), "Close");
    EXPECT_EQ(aboutText(IDC_TITLE), "Quillbox 2.3");
    EXPECT_EQ(viewer.Template().caption, "Log");
    EXPECT_EQ(page.Template().caption, "More");
    EXPECT_EQ(page.Template().Find(IDC_START_AT_LOGIN)->text, "Start at login");

    SetProgramLanguage(Language::Russian);
    EXPECT_EQ(MenuTexts(app.dlg), (std::vector<std::string>{"Настройки", "Проверить почту",
                                                             "Смотреть журнал", "", "О программе", "",
                                                             "Выход"}));
    EXPECT_EQ(aboutText(IDC_SOURCE_LINK), "Получить исходный код");
    EXPECT_EQ(viewer.Template().caption, "Журнал");
    EXPECT_EQ(page.Template().caption, "Дополнительно");
}

TEST_F(ProgramLanguageTest, StartUpSaysItInTheLanguage)
{
    SetProgramLanguage(Language::English);
    TestMainDlg app;
    app.dlg.OnInitDialog();
    ASSERT_FALSE(app.window.trayCalls.empty());
    // The first icon, not the last: the tip must be in English from the moment the icon appears.
    EXPECT_EQ(app.window.trayCalls[0].Tip(), "No new mail");

    // A second window, so that its list of message boxes holds this failure alone. The number the
    // fake start-up returns must turn up in the text.
    TestMainDlg failing;
    failing.sockets.startupResult = 10091;
    failing.dlg.OnInitDialog();
    ASSERT_EQ(failing.window.messageBoxes.size(), 1u);
    EXPECT_EQ(failing.window.messageBoxes[0].text, "The network could not be started (error 10091)");
}

TEST_F(ProgramLanguageTest, TheTraySaysTheMailAndEveryErrorInTheLanguage)
{
    SetProgramLanguage(Language::English);
    TestMainDlg app;
    app.StartIdle();
    app.UseFakeMailbox();
    app.dlg.m_settings.m_bNotify = 1;
    // The forwarding error names this server; with the setting empty, its line would end right
    // after "through".
    app.dlg.m_settings.m_strServerSmtp = "smtp.example.org";

    app.pop.SetMessageCount(1);
    app.dlg.RunCheck();
    EXPECT_EQ(ShownTip(app.window), "1 new message");
    // Handed straight to the monitor, without a server, so that senders and subjects can be
    // chosen. Of 7 arrived, 2 have summaries, which leaves "and 5 more"; Bob's empty subject drops
    // the colon too.
    CheckResult more;
    more.outcome = CheckOutcome::Changed;
    more.count = more.arrived = 7;
    more.summaries = {{"Ann", "Hello"}, {"Bob", ""}};
    CMailboxMonitor& monitor = app.dlg.Monitor();
    monitor.OnNewMail(monitor.First().id, more);
    monitor.OnCheckDone(monitor.First().id, more);
    EXPECT_EQ(Told(app.window), (std::vector<std::string>{"1 new message", "7 new messages\nAnn: Hello\nBob\nand 5 more"}));

    // The raw failure text never shows in the tip; the line follows from the outcome and the kind.
    // The last case has no failure at all: forwardFailed alone makes it an error.
    const struct {
        CheckOutcome outcome;
        FailureKind kind;
        const char* failure;
        bool forwardFailed;
        const char* shown;
    } errors[] = {
        {CheckOutcome::NotConnected, FailureKind::Connect, "connect() failed with error 111", false,
         "Cannot reach server pop.example.org"},
        {CheckOutcome::NotConnected, FailureKind::Tls, "TLS failed: no handshake", false,
         "No secure connection to pop.example.org"},
        {CheckOutcome::NotLoggedIn, FailureKind::LoginRefused, "-ERR no", false,
         "Server pop.example.org refused the user name or password"},
        {CheckOutcome::NotTracked, FailureKind::ConnectionLost, "", false,
         "Could not check mail on pop.example.org (see the log)"},
        {CheckOutcome::Unchanged, FailureKind::None, "", true, "Could not forward mail through smtp.example.org"},
    };
    for (const auto& e : errors) {
        CheckResult result;
        result.outcome = e.outcome;
        result.failureKind = e.kind;
        result.failure = e.failure;
        result.forwardFailed = e.forwardFailed;
        // The same count as the mail reported above, so only the error differs from one case to
        // the next.
        result.count = 7;
        monitor.OnCheckDone(monitor.First().id, result);
        EXPECT_EQ(ShownTip(app.window), e.shown);
    }

    // Further mailboxes: each by name beside the total, and a password that cannot be read.
    FakePopServer home;
    app.network.Listen("pop.home.example", 110, home.Factory());
    MailboxSettings box = app.dlg.Store().MailboxDefaults();
    box.m_strSection = "Mailbox2";
    box.m_strName = "Home";
    box.m_strServer = "pop.home.example";
    box.m_strUser = home.user;
    box.m_strPass = home.pass;
    // The first mailbox has no name set and appears as user@server, while this one appears as
    // "Home". The counts 2 and 3 add up to the 5 in the tip.
    app.dlg.WatchMailboxes({box});
    app.pop.SetMessageCount(2);
    home.SetMessageCount(3);
    monitor.RunAllChecks();
    EXPECT_EQ(ShownTip(app.window), "5 new messages: user@pop.example.org 2, Home 3");
    // A stored password that carries the protector's marker but can't be opened, together with the
    // empty m_strPass that such a password leaves in the settings.
    app.profile.values[{"Mailbox2", "pass"}] = std::string(FakeSecretProtector::kMarker) + "zz";
    box.m_strPass = "";
    // No check runs after this call: watching the mailboxes again is enough to show the error, and
    // the counts found before stay in the line above it.
    app.dlg.WatchMailboxes({box});
    EXPECT_EQ(ShownTip(app.window), "5 new messages: user@pop.example.org 2, Home 3\n"
                                    "Home: The password cannot be read: the keyring is locked or the key is lost");
}

TEST_F(ProgramLanguageTest, TheSettingsSheetAndTheMailboxDialogSayEverythingInTheLanguage)
{
    SetProgramLanguage(Language::English);
    const CConncfgPage conncfg;
    const CSendcfgPage sendcfg;
    const CAddoptPage addopt;
    const CMailboxesPage mailboxes;
    const CMailboxDlg mailbox(MailboxSettings{});
    for (const ui::DialogTemplate* t :
         {&conncfg.Template(), &sendcfg.Template(), &addopt.Template(), &mailboxes.Template(), &mailbox.Template()}) {
        // This proves only that no Russian is left. An English text in the wrong place would pass,
        // so the lines below compare some texts word for word.
        EXPECT_EQ(NotEnglish(*t), std::vector<std::string>{}) << "template " << t->id;
    }
    EXPECT_EQ(conncfg.Template().caption, "Checking");
    EXPECT_EQ(sendcfg.Template().caption, "Forwarding");
    EXPECT_EQ(mailboxes.Template().caption, "Mailboxes");
    EXPECT_EQ(mailbox.Template().caption, "Mailbox");
    EXPECT_EQ(mailbox.Template().Find(IDC_MAILBOX_FORWARDED)->text, "Forward its new mail");
    EXPECT_EQ(mailbox.Template().Find(ui::ID_CANCEL)->text, "Cancel");

    // What the pages and the sheet set once they show.
    TestMainDlg app;
    app.profile.values[{"Setting", "server"}] = std::string("pop.example.org");
    app.profile.values[{"Setting", "writelog"}] = std::uint32_t{0};
    app.profile.values[{"Mailbox2", "name"}] = std::string("Home");
    app.profile.values[{"Mailbox2", "server"}] = std::string("pop.home.example");
    app.profile.values[{"Mailbox2", "user"}] = std::string("ivan");
    app.profile.values[{"Mailbox2", "checked"}] = std::uint32_t{1};
    // Reads the profile values set above, so it has to come after them and before the sheet opens.
    app.dlg.LoadSettings();
    // The expectations below run inside the callback. If the sheet never opened they would be
    // skipped without a sound, and this flag turns that into a failure.
    bool shown = false;
    app.toolkit.onModalSheet = [&](ui::CPropertySheet& sheet) {
        FakeSheetHost host(sheet);
        shown = true;
        EXPECT_EQ(host.buttonTexts, (std::map<int, std::string>{{ui::ID_OK, "Save"}, {ui::ID_CANCEL, "Cancel"}}));
        EXPECT_EQ(host.Page(0).comboBoxes[IDC_POP_SECURITY].items,
                  (std::vector<std::string>{"None", "STARTTLS", "SSL/TLS"}));
        EXPECT_EQ(host.Page(0).items[IDC_POP_PLAIN_WARNING].text, "The password goes unencrypted");
        // Pages 1 and 3 are chosen before they are read, since a page sets its combo boxes and
        // lists once it shows. Page 0 is read without choosing it.
        EXPECT_TRUE(host.ChooseTab(1));
        EXPECT_EQ(host.Page(1).comboBoxes[IDC_SMTP_SECURITY].items[0], "None");
        EXPECT_TRUE(host.ChooseTab(3));
        const FakeListView& list = host.Page(3).listViews[IDC_MAILBOX_LIST];
        std::vector<std::string> headings;
        for (const FakeListView::Column& column : list.columns)
            headings.push_back(column.heading);
        EXPECT_EQ(headings, (std::vector<std::string>{"Name", "Server", "User", "Checked"}));
        // The row comes from the Mailbox2 section of the profile, and its "checked" value of 1
        // reads as "yes".
        EXPECT_EQ(list.Row(0), "Home | pop.home.example | ivan | yes");
        // Ends the modal sheet; what this returns is the result ShowSettings goes on with.
        return host.PressCancel();
    };
    app.dlg.ShowSettings();
    EXPECT_TRUE(shown);
}
