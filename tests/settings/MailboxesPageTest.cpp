// The sheet's page "Ящики" and the mailbox dialog, as the tray menu's "Настройки" runs
// them on fake windows: the rows the page lists, adding, changing and removing a mailbox
// through the dialog, the dialog's refusals, and what Save and Cancel leave in the profile
// and the main window.
#include <gtest/gtest.h>

#include <functional>

#include "fakes/FakeSheetHost.h"
#include "fakes/ScopedVariable.h"
#include "fakes/TempDir.h"
#include "fakes/TestMainDlg.h"
#include "settings/ConfigSheet.h"
#include "settings/MailboxDlg.h"
#include "settings/MailboxesPage.h"
#include "settings/SettingsTable.h"

namespace {

// Plays the settings sheet over fake windows and compares what the mailbox page showed with what
// the profile and the monitor hold afterwards. A test passes Run a lambda that acts as the user;
// in it, OnDialog sets the script for the mailbox dialog before a click opens it, and the PressOk
// or PressCancel result ends the sheet. Checks on Stored and Watched follow Run, once the sheet
// has been saved or dropped. The later tests need no sheet: they drive CMailboxDlg alone or
// compare dialog templates. kPage is the tab index used for both ChooseTab and Page.
constexpr int kPage = 3;

// GoogleTest builds this fixture anew for each test, so a test may change the profile freely. The
// seed is one mailbox in Setting and two further ones in Mailbox2 and Mailbox3; expected values
// such as Mailbox4 for the first free section rest on it.
class MailboxesPageTest : public ::testing::Test {
protected:
    MailboxesPageTest()
    {
        Store("Setting", "server", std::string("pop.example.org"));
        Store("Setting", "writelog", std::uint32_t{0});
        Box("Mailbox2", "Работа", "pop.work.example", "ivan.w", 1);
        // Stored in the form Protect gives. Tests compare the profile with a fresh Protect of the
        // same text, which needs the fake to give equal output for equal input.
        Store("Mailbox2", "pass", *app.secrets.Protect("work-secret"));
        // The profile keeps milliseconds and the dialog shows seconds, so 300000 appears as 300 in
        // the interval edit.
        Store("Mailbox2", "timeout", std::uint32_t{300000});
        Box("Mailbox3", "Дом", "pop.home.example", "ivan.h", 0);
        Store("Mailbox3", "pass", *app.secrets.Protect("home-secret"));
    }

    // Writes straight into the fake's map, replacing a value already there. This leaves no trace
    // in writtenKeys, which the Cancel test relies on when it expects that list to be empty.
    void Store(const std::string& section, const std::string& key, FakeProfile::Value value)
    {
        app.profile.values[{section, key}] = std::move(value);
    }
    // Leaves out pass, timeout, the port and the other keys, so the load meets them missing; a
    // test that needs one stores it separately.
    void Box(const std::string& section, const std::string& name, const std::string& server, const std::string& user,
             std::uint32_t checked)
    {
        Store(section, "name", name);
        Store(section, "server", server);
        Store(section, "user", user);
        Store(section, "checked", checked);
    }
    // A missing key gives nullopt, so a comparison with an expected value fails instead of
    // matching some default.
    std::optional<FakeProfile::Value> Stored(const std::string& section, const std::string& key) const
    {
        const auto found = app.profile.values.find({section, key});
        return found == app.profile.values.end() ? std::nullopt : std::optional<FakeProfile::Value>(found->second);
    }
    // The settings of the further mailboxes the main window watches.
    std::vector<MailboxSettings> Watched()
    {
        std::vector<MailboxSettings> further;
        // Starts at 1 because entry 0 is the first mailbox, the one kept in Setting. Watched()[0]
        // is therefore Monitor()[1], which is Mailbox2 in the seeded profile.
        for (std::size_t i = 1; i < app.dlg.Monitor().Count(); ++i)
            further.push_back(app.dlg.Monitor()[i].Settings());
        return further;
    }
    // One remaining key is enough for true, so a false answer means that the whole section has
    // gone, not just its name or server.
    bool HasSection(const std::string& section) const
    {
        for (const auto& [key, value] : app.profile.values)
            if (key.first == section)
                return true;
        return false;
    }

    // Runs ShowSettings with user playing the sheet; user's answer ends it.
    void Run(std::function<int(FakeSheetHost&)> user)
    {
        // The profile is filled after app was built, so it has to be loaded here, before the sheet
        // opens. A test may therefore still add sections until it calls Run.
        app.dlg.LoadSettings();
        // Takes the place of the toolkit's modal loop and returns the sheet's result to
        // ShowSettings. It holds user by reference, so it is good only until Run returns; a
        // further Run replaces it.
        app.toolkit.onModalSheet = [&](ui::CPropertySheet& sheet) {
            // The host lives only as long as the sheet. What a test checks after Run has to come
            // from app, not from host.
            FakeSheetHost host(sheet);
            return user(host);
        };
        app.dlg.ShowSettings();
    }

    // The next mailbox dialog the page opens: user reads and types into its window, then
    // presses button press (none with 0), which ends the dialog as the toolkit would
    // when the dialog leaves it alone.
    static void OnDialog(FakeSheetHost& host, std::function<void(FakeWindowHost&, ui::Dialog&)> user,
                         int press = ui::ID_OK)
    {
        // user and press are copied because this hook outlives the OnDialog call. The inner lambda
        // can use references, since PlayModal runs it before it returns.
        host.Page(kPage).onModal = [user, press](ui::Dialog& dialog) {
            return FakeWindowHost::PlayModal(dialog, [&](FakeWindowHost& window) {
                user(window, dialog);
                // True from OnCommand means the dialog has dealt with the button itself, as it
                // does with a refused OK, so EndDialog is called only on false. With press 0 a
                // script that wants the dialog ended has to do it itself.
                if (press != 0 && !dialog.OnCommand(press, 0))
                    window.EndDialog(press);
            });
        };
    }

    // Returns a reference, so a list fetched once also shows the rows and the selection as they
    // change later.
    static FakeListView& List(FakeSheetHost& host) { return host.Page(kPage).listViews[IDC_MAILBOX_LIST]; }
    static bool Enabled(FakeSheetHost& host, int id) { return host.Page(kPage).items[id].enabled; }

    TempDir dir;
    // Members are built in the order of declaration and destroyed in reverse. The variable needs
    // dir's path, and it must be set before app is built and stay so until app is gone, so keep
    // these three in this order.
    ScopedVariable stateHome{"XDG_STATE_HOME", dir.Path()};
    TestMainDlg app;
};

}  // namespace

TEST_F(MailboxesPageTest, ListsTheFurtherMailboxesWithoutPasswordsAndGraysChangeAndRemoveUntilARowIsChosen)
{
    Run([&](FakeSheetHost& host) {
        // The lambda returns the sheet's result, so EXPECT is used throughout: an ASSERT contains
        // a bare return and would not compile in a lambda that returns int.
        EXPECT_TRUE(host.ChooseTab(kPage));
        FakeListView& list = List(host);
        EXPECT_EQ(list.columns.size(), 4u);
        EXPECT_EQ(list.columns[0].heading, "Название");
        EXPECT_EQ(list.columns[3].heading, "Проверять");
        EXPECT_EQ(list.columns[3].width, ui::LIST_AUTOSIZE_USEHEADER);  // the rest of the width
        EXPECT_EQ(list.extendedStyle, ui::LIST_EX_FULLROWSELECT);
        // Three mailboxes are in the profile, but the one in Setting has no row here.
        EXPECT_EQ(list.GetItemCount(), 2);
        EXPECT_EQ(list.Row(0), "Работа | pop.work.example | ivan.w | да");
        EXPECT_EQ(list.Row(1), "Дом | pop.home.example | ivan.h | нет");
        // Both seeded passwords, work-secret and home-secret, contain "secret", so one search over
        // the cells covers them.
        for (const auto& row : list.cells)
            for (const std::string& cell : row)
                EXPECT_EQ(cell.find("secret"), std::string::npos) << cell;

        EXPECT_EQ(list.GetSelectedItem(), -1);
        EXPECT_TRUE(Enabled(host, IDC_MAILBOX_ADD));
        EXPECT_FALSE(Enabled(host, IDC_MAILBOX_CHANGE));
        EXPECT_FALSE(Enabled(host, IDC_MAILBOX_REMOVE));
        host.Click(IDC_MAILBOX_CHANGE);  // a grey button does nothing should a click reach it
        host.Click(IDC_MAILBOX_REMOVE);
        // modalTemplates gathers the template id of each dialog the page opens, so an empty list
        // shows that Change opened none. The row count below shows that Remove took nothing.
        EXPECT_TRUE(host.Page(kPage).modalTemplates.empty());
        EXPECT_EQ(list.GetItemCount(), 2);

        host.SelectRow(IDC_MAILBOX_LIST, 1);
        EXPECT_TRUE(Enabled(host, IDC_MAILBOX_CHANGE));
        EXPECT_TRUE(Enabled(host, IDC_MAILBOX_REMOVE));
        return host.PressCancel();
    });
}

TEST_F(MailboxesPageTest, AddStartsFromTheDefaultsAndSaveStoresTheMailboxInTheFirstFreeSection)
{
    Run([&](FakeSheetHost& host) {
        EXPECT_TRUE(host.ChooseTab(kPage));
        // The script has to be set before the click: Click opens the dialog, plays the script to
        // its end and only then returns, which is why the list can be checked right after it.
        OnDialog(host, [](FakeWindowHost& window, ui::Dialog& dialog) {
            EXPECT_EQ(window.items[IDC_MAILBOX_NAME].text, "");
            EXPECT_EQ(window.items[IDC_POP_SERVER].text, "");
            EXPECT_EQ(window.items[IDC_POP_PORT].text, "110");
            EXPECT_EQ(window.items[IDC_INTERVAL].text, "60");
            EXPECT_EQ(window.comboBoxes[IDC_POP_SECURITY].Shown(), "Нет");
            EXPECT_EQ(window.items[IDC_MAILBOX_CHECKED].check, ui::CHECK_CHECKED);
            EXPECT_EQ(window.items[IDC_MAILBOX_FORWARDED].check, ui::CHECK_CHECKED);
            EXPECT_EQ(window.items[IDC_POP_UIDL].check, ui::CHECK_CLEAR);

            window.items[IDC_MAILBOX_NAME].text = "Почта";
            window.items[IDC_POP_SERVER].text = "pop.new.example";
            window.items[IDC_POP_USER].text = "new";
            window.items[IDC_POP_PASS].text = "new-secret";
            window.items[IDC_INTERVAL].text = "120";
            // The port follows the choice both ways, as on the page.
            for (const auto& [choice, port] :
                 {std::pair<int, const char*>{2, "995"}, {0, "110"}, {1, "110"}, {2, "995"}}) {
                // Sets the choice and then passes the change notice on by hand, as the port is
                // updated in answer to it. The ports run 995, 110, 110, 995; ending on choice 2
                // leaves the values that Save is expected to store.
                window.comboBoxes[IDC_POP_SECURITY].SetCurSel(choice);
                dialog.OnCommand(IDC_POP_SECURITY, ui::COMBO_SELCHANGE);
                EXPECT_EQ(window.items[IDC_POP_PORT].text, port);
            }
            // Both boxes are turned against the defaults checked above, so the stored 1 for uidl
            // and 0 for forwarded cannot be mere defaults.
            window.items[IDC_POP_UIDL].check = ui::CHECK_CHECKED;
            window.items[IDC_MAILBOX_FORWARDED].check = ui::CHECK_CLEAR;
        });
        host.Click(IDC_MAILBOX_ADD);
        EXPECT_EQ(host.Page(kPage).modalTemplates, std::vector<int>{IDD_MAILBOX});
        FakeListView& list = List(host);
        EXPECT_EQ(list.GetItemCount(), 3);
        EXPECT_EQ(list.Row(2), "Почта | pop.new.example | new | да");
        // The new row comes out selected, and so Change is usable without a SelectRow.
        EXPECT_EQ(list.GetSelectedItem(), 2);
        EXPECT_TRUE(Enabled(host, IDC_MAILBOX_CHANGE));
        return host.PressOk();
    });
    // Mailbox2 and Mailbox3 are taken, so Mailbox4 is the first free section.
    EXPECT_EQ(Stored("Mailbox4", "name"), FakeProfile::Value("Почта"));
    EXPECT_EQ(Stored("Mailbox4", "server"), FakeProfile::Value("pop.new.example"));
    EXPECT_EQ(Stored("Mailbox4", "user"), FakeProfile::Value("new"));
    EXPECT_EQ(Stored("Mailbox4", "pass"), FakeProfile::Value(*app.secrets.Protect("new-secret")));
    // The 120 seconds typed in the dialog are stored as 120 * 1000 = 120000 milliseconds.
    EXPECT_EQ(Stored("Mailbox4", "timeout"), FakeProfile::Value(std::uint32_t{120000}));
    EXPECT_EQ(Stored("Mailbox4", "portPOP"), FakeProfile::Value(std::uint32_t{995}));
    // The number stored is the index in the security combo box, which the loop left on 2.
    EXPECT_EQ(Stored("Mailbox4", "securityPOP"), FakeProfile::Value(std::uint32_t{2}));
    EXPECT_EQ(Stored("Mailbox4", "uidl"), FakeProfile::Value(std::uint32_t{1}));
    EXPECT_EQ(Stored("Mailbox4", "checked"), FakeProfile::Value(std::uint32_t{1}));
    EXPECT_EQ(Stored("Mailbox4", "forwarded"), FakeProfile::Value(std::uint32_t{0}));
    EXPECT_EQ(Stored("Mailbox2", "server"), FakeProfile::Value("pop.work.example"));
    EXPECT_EQ(Stored("Setting", "server"), FakeProfile::Value("pop.example.org"));  // the first mailbox stays

    // Two seeded mailboxes and the new one. ASSERT stops the test here because the next lines
    // index element 2.
    ASSERT_EQ(Watched().size(), 3u);
    EXPECT_EQ(Watched()[2].m_strSection, "Mailbox4");
    // Save also reaches the running monitor, where the password is plain text, unlike the Protect
    // result in the profile.
    EXPECT_EQ(Watched()[2].m_strPass, "new-secret");
    EXPECT_EQ(Watched()[2].m_nTimeout, 120000u);
}

TEST_F(MailboxesPageTest, ChangeShowsTheChosenMailboxAndTakesItBackOnlyOnOk)
{
    Run([&](FakeSheetHost& host) {
        EXPECT_TRUE(host.ChooseTab(kPage));
        host.SelectRow(IDC_MAILBOX_LIST, 0);
        OnDialog(host, [](FakeWindowHost& window, ui::Dialog&) {
            EXPECT_EQ(window.items[IDC_MAILBOX_NAME].text, "Работа");
            EXPECT_EQ(window.items[IDC_POP_SERVER].text, "pop.work.example");
            EXPECT_EQ(window.items[IDC_POP_USER].text, "ivan.w");
            EXPECT_EQ(window.items[IDC_POP_PASS].text, "work-secret");  // in the masked edit
            EXPECT_EQ(window.items[IDC_INTERVAL].text, "300");
            EXPECT_EQ(window.items[IDC_MAILBOX_CHECKED].check, ui::CHECK_CHECKED);
            window.items[IDC_POP_SERVER].text = "pop2.work.example";
            window.items[IDC_MAILBOX_CHECKED].check = ui::CHECK_CLEAR;
        });
        host.Click(IDC_MAILBOX_CHANGE);
        // The list takes the dialog's values as soon as its OK is accepted, while the sheet is
        // still open; the profile waits for the sheet's own OK.
        EXPECT_EQ(List(host).Row(0), "Работа | pop2.work.example | ivan.w | нет");
        EXPECT_EQ(List(host).GetSelectedItem(), 0);

        // A double click changes its row too; Cancel in the dialog keeps the mailbox.
        OnDialog(
            host,
            [](FakeWindowHost& window, ui::Dialog&) {
                EXPECT_EQ(window.items[IDC_MAILBOX_NAME].text, "Дом");
                EXPECT_EQ(window.items[IDC_MAILBOX_CHECKED].check, ui::CHECK_CLEAR);
                window.items[IDC_POP_SERVER].text = "cancelled.example";
            },
            ui::ID_CANCEL);
        // Row 0 was the selected one until now. That the script meets "Дом" shows that the dialog
        // opens for the row clicked, not for the earlier selection.
        host.DoubleClickRow(IDC_MAILBOX_LIST, 1);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(host.Page(kPage).modalTemplates, (std::vector<int>{IDD_MAILBOX, IDD_MAILBOX}));
        EXPECT_EQ(List(host).Row(1), "Дом | pop.home.example | ivan.h | нет");
        return host.PressOk();
    });
    EXPECT_EQ(Stored("Mailbox2", "server"), FakeProfile::Value("pop2.work.example"));
    EXPECT_EQ(Stored("Mailbox2", "checked"), FakeProfile::Value(std::uint32_t{0}));
    // The interval was not edited, yet it went through the dialog: 300000 became "300" and has to
    // come back as 300000. The password makes the same round trip.
    EXPECT_EQ(Stored("Mailbox2", "timeout"), FakeProfile::Value(std::uint32_t{300000}));
    EXPECT_EQ(Stored("Mailbox2", "pass"), FakeProfile::Value(*app.secrets.Protect("work-secret")));
    EXPECT_EQ(Stored("Mailbox3", "server"), FakeProfile::Value("pop.home.example"));
    ASSERT_EQ(Watched().size(), 2u);
    EXPECT_EQ(Watched()[0].m_strServer, "pop2.work.example");
    EXPECT_EQ(Watched()[0].m_bChecked, 0);
}

// The mailbox's own sound, program and notifications: as for all mailboxes at first, a
// file's edit and its browse button usable while its choice is "its own", and what the
// dialog holds stored in the mailbox's section on Save.
TEST_F(MailboxesPageTest, TheMailboxsOwnSoundProgramAndNotificationsAreChosenInItsDialog)
{
    Run([&](FakeSheetHost& host) {
        EXPECT_TRUE(host.ChooseTab(kPage));
        host.SelectRow(IDC_MAILBOX_LIST, 0);
        OnDialog(host, [](FakeWindowHost& window, ui::Dialog& dialog) {
            for (int choice : {IDC_MAILBOX_OWN_SOUND, IDC_MAILBOX_OWN_SHEDPROG, IDC_MAILBOX_OWN_NOTIFY})
                EXPECT_EQ(window.comboBoxes[choice].Shown(), "Как для всех ящиков") << choice;
            // The order of the items matters: index 1 is "its own" and index 2 is "none", and the
            // selections below are expected in the profile as OWN_CHOICE and NO_CHOICE.
            EXPECT_EQ(window.comboBoxes[IDC_MAILBOX_OWN_SOUND].items,
                      (std::vector<std::string>{"Как для всех ящиков", "Свой звук", "Без звука"}));
            EXPECT_EQ(window.comboBoxes[IDC_MAILBOX_OWN_NOTIFY].items,
                      (std::vector<std::string>{"Как для всех ящиков", "Сообщать", "Не сообщать"}));
            for (int id : {IDC_MAILBOX_SOUND, IDC_MAILBOX_BROWSE_SOUND, IDC_MAILBOX_SHEDPROG,
                           IDC_MAILBOX_BROWSE_SHEDPROG})
                EXPECT_FALSE(window.items[id].enabled) << id;

            window.comboBoxes[IDC_MAILBOX_OWN_SOUND].SetCurSel(1);
            dialog.OnCommand(IDC_MAILBOX_OWN_SOUND, ui::COMBO_SELCHANGE);
            EXPECT_TRUE(window.items[IDC_MAILBOX_SOUND].enabled);
            EXPECT_TRUE(window.items[IDC_MAILBOX_BROWSE_SOUND].enabled);
            // The sound's choice frees only the sound's own edit and button; the program's pair
            // waits for its own combo box.
            EXPECT_FALSE(window.items[IDC_MAILBOX_SHEDPROG].enabled);
            // Answers the file dialog in the user's place, so it has to be set before the browse
            // command, which puts the returned path in the edit.
            window.onFileDialog = [](const ui::FileDialogRequest& request) -> std::optional<std::string> {
                EXPECT_EQ(request.filter, "Wave Sound(*.wav)|*.wav||");
                return std::string("/home/ivan/work.wav");
            };
            dialog.OnCommand(IDC_MAILBOX_BROWSE_SOUND, 0);
            EXPECT_EQ(window.items[IDC_MAILBOX_SOUND].text, "/home/ivan/work.wav");

            window.comboBoxes[IDC_MAILBOX_OWN_SHEDPROG].SetCurSel(2);
            dialog.OnCommand(IDC_MAILBOX_OWN_SHEDPROG, ui::COMBO_SELCHANGE);
            // "None" needs no file, so choice 2 leaves the edit grey just as choice 0 does.
            EXPECT_FALSE(window.items[IDC_MAILBOX_SHEDPROG].enabled);
            // No change notice follows, yet NO_CHOICE is expected in the profile: the choice is
            // read from the combo box on OK.
            window.comboBoxes[IDC_MAILBOX_OWN_NOTIFY].SetCurSel(2);
        });
        host.Click(IDC_MAILBOX_CHANGE);
        return host.PressOk();
    });
    // The choice and the path have separate keys: "own sound" holds which of the three was chosen
    // and "sound" holds the file.
    EXPECT_EQ(Stored("Mailbox2", "own sound"), FakeProfile::Value(std::uint32_t{OWN_CHOICE}));
    EXPECT_EQ(Stored("Mailbox2", "sound"), FakeProfile::Value(std::string("/home/ivan/work.wav")));
    EXPECT_EQ(Stored("Mailbox2", "own shedprog"), FakeProfile::Value(std::uint32_t{NO_CHOICE}));
    EXPECT_EQ(Stored("Mailbox2", "own notify"), FakeProfile::Value(std::uint32_t{NO_CHOICE}));
    // The seed has no such key and this mailbox's dialog was not opened, so it is Save that writes
    // the default out for it.
    EXPECT_EQ(Stored("Mailbox3", "own sound"), FakeProfile::Value(std::uint32_t{AS_FOR_ALL_MAILBOXES}));
    ASSERT_EQ(Watched().size(), 2u);
    EXPECT_EQ(Watched()[0].m_nOwnSound, OWN_CHOICE);
    EXPECT_EQ(Watched()[0].m_strOwnSound, "/home/ivan/work.wav");
    EXPECT_EQ(Watched()[0].m_nOwnNotify, NO_CHOICE);
    EXPECT_EQ(Watched()[1].m_nOwnSound, AS_FOR_ALL_MAILBOXES);
}

TEST_F(MailboxesPageTest, RemoveTakesTheChosenMailboxAwayAndSaveRemovesItsSection)
{
    Run([&](FakeSheetHost& host) {
        EXPECT_TRUE(host.ChooseTab(kPage));
        host.SelectRow(IDC_MAILBOX_LIST, 0);
        host.Click(IDC_MAILBOX_REMOVE);
        EXPECT_EQ(List(host).GetItemCount(), 1);
        EXPECT_EQ(List(host).Row(0), "Дом | pop.home.example | ivan.h | нет");
        // The selection is dropped and does not pass to the row that moved up, so a second click
        // on Remove cannot take "Дом" as well.
        EXPECT_EQ(List(host).GetSelectedItem(), -1);
        EXPECT_FALSE(Enabled(host, IDC_MAILBOX_CHANGE));
        EXPECT_FALSE(Enabled(host, IDC_MAILBOX_REMOVE));
        // The button just pressed is now grey and no longer a place for the keyboard focus, so the
        // focus goes to the list.
        EXPECT_EQ(host.Page(kPage).focusedItem, IDC_MAILBOX_LIST);
        return host.PressOk();
    });
    EXPECT_FALSE(HasSection("Mailbox2"));
    EXPECT_EQ(Stored("Mailbox3", "server"), FakeProfile::Value("pop.home.example"));
    ASSERT_EQ(Watched().size(), 1u);
    // The remaining mailbox keeps its section. Sections are not renumbered to close the gap that
    // Mailbox2 left.
    EXPECT_EQ(Watched()[0].m_strSection, "Mailbox3");
}

TEST_F(MailboxesPageTest, CancelOfTheSheetLeavesTheProfilesMailboxesAlone)
{
    // A copy taken before the sheet runs, so that it can be compared with the map afterwards.
    const auto stored = app.profile.values;
    Run([&](FakeSheetHost& host) {
        EXPECT_TRUE(host.ChooseTab(kPage));
        // A server is all the dialog asks for beyond its defaults; the name and the user stay
        // empty and OK is still accepted.
        OnDialog(host, [](FakeWindowHost& window, ui::Dialog&) { window.items[IDC_POP_SERVER].text = "pop.new.example"; });
        host.Click(IDC_MAILBOX_ADD);
        host.SelectRow(IDC_MAILBOX_LIST, 0);
        OnDialog(host, [](FakeWindowHost& window, ui::Dialog&) { window.items[IDC_POP_SERVER].text = "changed.example"; });
        host.Click(IDC_MAILBOX_CHANGE);
        host.SelectRow(IDC_MAILBOX_LIST, 1);
        host.Click(IDC_MAILBOX_REMOVE);
        // Two seeded, one added and one removed leaves two, so the count alone would look
        // untouched; the checks after Run compare the contents.
        EXPECT_EQ(List(host).GetItemCount(), 2);
        return host.PressCancel();
    });
    EXPECT_EQ(app.profile.values, stored);
    // Equal maps alone would miss a write that put the same value back, so the list of written
    // keys is checked too.
    EXPECT_TRUE(app.profile.writtenKeys.empty());
    ASSERT_EQ(Watched().size(), 2u);
    EXPECT_EQ(Watched()[0].m_strServer, "pop.work.example");
    EXPECT_EQ(Watched()[1].m_strServer, "pop.home.example");
}

TEST_F(MailboxesPageTest, SaveWithThePageNeverShownKeepsEveryMailboxAsItWas)
{
    const auto stored = app.profile.values;
    Run([](FakeSheetHost& host) { return host.PressOk(); });
    // Goes over the keys that were there before, so keys that Save adds are not noticed here; what
    // counts is that the old ones keep their values.
    for (const auto& [key, value] : stored) {
        if (key.first == "Setting")
            continue;
        EXPECT_EQ(Stored(key.first, key.second), value) << key.first << " " << key.second;
    }
    EXPECT_EQ(Watched().size(), 2u);
}

TEST_F(MailboxesPageTest, AddIsGreyWhileFifteenFurtherMailboxesAreListed)
{
    // With MAX_MAILBOXES at 16 this fills Mailbox4 to Mailbox15, twelve mailboxes. With the two
    // seeded ones that makes 14 and leaves Mailbox16 as the only free section.
    for (int number = 4; number < MAX_MAILBOXES; ++number)  // 14 in all
        Box(MailboxSection(number), "box", "pop.example", "u", 1);
    Run([&](FakeSheetHost& host) {
        EXPECT_TRUE(host.ChooseTab(kPage));
        EXPECT_EQ(List(host).GetItemCount(), MAX_MAILBOXES - 2);
        EXPECT_TRUE(Enabled(host, IDC_MAILBOX_ADD));
        OnDialog(host, [](FakeWindowHost& window, ui::Dialog&) { window.items[IDC_POP_SERVER].text = "last.example"; });
        host.Click(IDC_MAILBOX_ADD);
        // The first mailbox counts towards MAX_MAILBOXES, so 15 further ones are the limit and Add
        // turns grey.
        EXPECT_EQ(List(host).GetItemCount(), MAX_MAILBOXES - 1);
        EXPECT_FALSE(Enabled(host, IDC_MAILBOX_ADD));
        host.Click(IDC_MAILBOX_ADD);  // no dialog beyond the last section
        EXPECT_EQ(host.Page(kPage).modalTemplates.size(), 1u);
        host.SelectRow(IDC_MAILBOX_LIST, 0);
        host.Click(IDC_MAILBOX_REMOVE);
        EXPECT_TRUE(Enabled(host, IDC_MAILBOX_ADD));
        return host.PressOk();
    });
    EXPECT_EQ(Watched().size(), static_cast<std::size_t>(MAX_MAILBOXES - 2));
    // The section the removed one left is the first free one.
    EXPECT_EQ(Stored("Mailbox2", "server"), FakeProfile::Value("last.example"));
    // The new mailbox was added while only Mailbox16 was free, yet it is stored in Mailbox2. So a
    // section is not fixed when a mailbox is added, but after the removal at the earliest.
    EXPECT_FALSE(HasSection("Mailbox16"));
}

// The dialog's refusals are the "Проверка" page's: a value out of range keeps the dialog
// open with the standard message and its edit focused.
struct RefusalCase {
    // The edit that gets the bad value and is expected to have the focus after the refusal.
    int id;
    const char* text;
    // The bounds as the message words them; the test puts the fixed start of the sentence before
    // them and the full stop after.
    const char* range;
};

// Value-parameterized, so its test runs once for each case listed in INSTANTIATE_TEST_SUITE_P
// below, and not at all without it.
class MailboxDialogRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(MailboxDialogRefusal, KeepsTheDialogOpenUntilTheValueIsGood)
{
    const RefusalCase& c = GetParam();
    // The other fields hold acceptable values, server included, so the one edit under test is the
    // only cause for a refusal.
    MailboxSettings box;
    box.m_strServer = "pop.example.org";
    box.m_nPortPOP = 110;
    box.m_nTimeout = 60000;
    CMailboxDlg dialog(box);
    const int result = FakeWindowHost::PlayModal(dialog, [&](FakeWindowHost& window) {
        window.items[c.id].text = c.text;
        EXPECT_TRUE(dialog.OnCommand(ui::ID_OK, 0));
        // ASSERT leaves only this lambda; the checks after PlayModal still run.
        ASSERT_EQ(window.messageBoxes.size(), 1u);
        EXPECT_EQ(window.messageBoxes[0].text, std::string("Введите целое число от ") + c.range + ".");
        EXPECT_EQ(window.focusedItem, c.id);
        EXPECT_TRUE(window.endResults.empty());
        // 5 lies within both ranges, so the same text is accepted for the interval and for the
        // port.
        window.items[c.id].text = "5";
        dialog.OnCommand(ui::ID_OK, 0);
    });
    EXPECT_EQ(result, ui::ID_OK);
    // Starts as a copy of the original settings, and TakeFields then puts the dialog's values over
    // it. This runs after the dialog has closed, so it depends on what the accepted OK took from
    // the window.
    MailboxSettings taken = box;
    dialog.TakeFields(taken);
    // The interval is turned into milliseconds, 5 * 1000 = 5000, while the port stays 5.
    EXPECT_EQ(c.id == IDC_INTERVAL ? taken.m_nTimeout : taken.m_nPortPOP, c.id == IDC_INTERVAL ? 5000u : 5u);
}

// A mailbox is known by its server: OK with none named says so, the edit focused, and the
// dialog stays open; the page itself takes an empty server, as it always has.
TEST(MailboxDialog, RefusesAnEmptyServerWithItsEditFocused)
{
    MailboxSettings box;
    box.m_nPortPOP = 110;
    box.m_nTimeout = 60000;
    CMailboxDlg dialog(box);
    const int result = FakeWindowHost::PlayModal(dialog, [&](FakeWindowHost& window) {
        // Spaces and tabs count as an empty server too.
        for (const char* blank : {"", " \t "}) {
            SCOPED_TRACE(std::string("server \"") + blank + "\"");
            // The messages and the focus are reset on each turn; otherwise the second turn could
            // pass on what the first left behind.
            window.messageBoxes.clear();
            window.items[IDC_POP_SERVER].text = blank;
            window.focusedItem = 0;
            EXPECT_TRUE(dialog.OnCommand(ui::ID_OK, 0));
            ASSERT_EQ(window.messageBoxes.size(), 1u);
            EXPECT_EQ(window.messageBoxes[0].text, "Укажите POP3-сервер ящика.");
            EXPECT_EQ(window.messageBoxes[0].type, ui::MSGBOX_ICONWARNING);
            EXPECT_EQ(window.focusedItem, IDC_POP_SERVER);
            EXPECT_EQ(window.selectedItem, IDC_POP_SERVER);
            EXPECT_TRUE(window.endResults.empty());
        }
        // A refused number is told first, and alone.
        window.messageBoxes.clear();
        // The server is still blank from the loop, so two fields are wrong at once. One message
        // with the focus on the port shows that the number is checked first and the server is not
        // mentioned.
        window.items[IDC_POP_PORT].text = "0";
        dialog.OnCommand(ui::ID_OK, 0);
        ASSERT_EQ(window.messageBoxes.size(), 1u);
        EXPECT_EQ(window.focusedItem, IDC_POP_PORT);
        window.items[IDC_POP_PORT].text = "110";
        window.items[IDC_POP_SERVER].text = "pop.example.org";
        dialog.OnCommand(ui::ID_OK, 0);
    });
    EXPECT_EQ(result, ui::ID_OK);
    MailboxSettings taken = box;
    dialog.TakeFields(taken);
    EXPECT_EQ(taken.m_strServer, "pop.example.org");

    // The same empty server on the page itself: UpdateData(false) fills the window from the fields
    // and UpdateData(true) reads it back and accepts it. The interval and port are set so that no
    // number is refused instead.
    CConncfgPage page;
    FakeWindowHost window;
    page.Attach(window);
    page.m_nInterval = 60;
    page.m_nPopPort = 110;
    page.UpdateData(false);
    EXPECT_TRUE(page.UpdateData(true));
    EXPECT_TRUE(window.messageBoxes.empty());
}

// The cases lie one below and one above each range. The interval's upper bound comes from keeping
// milliseconds in 32 bits: 4294967 * 1000 = 4294967000 fits under 4294967295, while 4294968 * 1000
// = 4294968000 does not.
INSTANTIATE_TEST_SUITE_P(Fields, MailboxDialogRefusal,
                         ::testing::Values(RefusalCase{IDC_INTERVAL, "0", "1 до 4294967"},
                                           RefusalCase{IDC_INTERVAL, "4294968", "1 до 4294967"},
                                           RefusalCase{IDC_POP_PORT, "0", "1 до 65535"},
                                           RefusalCase{IDC_POP_PORT, "65536", "1 до 65535"}));

namespace {

// The comparisons are strict, so controls that merely touch do not overlap: with a at x 7 and 50
// wide and b at x 57, the test 57 < 57 fails and the result is false.
bool Overlap(const ui::ControlTemplate& a, const ui::ControlTemplate& b)
{
    // A combo box's height in a template includes its dropped list, which may cover the controls
    // below it; 14 stands for the closed box.
    const int aHeight = a.kind == ui::ControlKind::ComboBox ? 14 : a.cy;  // a closed combo box
    const int bHeight = b.kind == ui::ControlKind::ComboBox ? 14 : b.cy;
    return a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + bHeight && b.y < a.y + aHeight;
}

}  // namespace

TEST(MailboxTemplates, TheDialogHoldsTheCheckPagesControlsOneRowLowerAndNothingOverlaps)
{
    // The dialog object is gone at the end of this line, so the template has to outlive it or be
    // returned by value. The page's template below has the same need.
    const ui::DialogTemplate& dialog = CMailboxDlg(MailboxSettings{}).Template();
    const ui::DialogTemplate& page = CConncfgPage().Template();
    EXPECT_EQ(dialog.caption, "Почтовый ящик");
    // Of the 16 extra controls the name edit stands before the page's and the other 15 after them,
    // hence the i + 1 in the loop. A control added to the page must be added to the dialog too.
    ASSERT_EQ(dialog.controls.size(), page.controls.size() + 16);
    EXPECT_EQ(dialog.controls[0].id, IDC_MAILBOX_NAME);  // the first tab stop
    for (std::size_t i = 0; i < page.controls.size(); ++i) {
        const ui::ControlTemplate& shown = dialog.controls[i + 1];
        const ui::ControlTemplate& original = page.controls[i];
        EXPECT_EQ(shown.id, original.id);
        EXPECT_EQ(shown.text, original.text);
        EXPECT_EQ(shown.style, original.style);
        EXPECT_EQ(shown.y, original.y + 22) << shown.id;
        EXPECT_EQ(shown.x, original.x);
    }
    EXPECT_NE(dialog.Find(IDC_POP_PASS)->style & ui::EDIT_PASSWORD, 0u);
    // The low four bits of a button's style hold its type; the mask drops the other flags before
    // the comparison.
    EXPECT_EQ(dialog.Find(ui::ID_OK)->style & 0xFu, ui::BUTTON_DEFPUSH);
    EXPECT_EQ(dialog.Find(IDC_MAILBOX_CHECKED)->text, "Проверять");
    EXPECT_EQ(dialog.Find(IDC_MAILBOX_FORWARDED)->text, "Пересылать новую почту");

    const ui::DialogTemplate& list = CMailboxesPage().Template();
    EXPECT_EQ(list.caption, "Ящики");
    EXPECT_EQ(list.Find(IDC_MAILBOX_ADD)->text, "Добавить…");
    EXPECT_EQ(list.Find(IDC_MAILBOX_CHANGE)->text, "Изменить…");
    EXPECT_EQ(list.Find(IDC_MAILBOX_REMOVE)->text, "Удалить");
    const std::uint32_t listStyle = list.Find(IDC_MAILBOX_LIST)->style;
    // The mask names four flags and the result must hold three, so this also checks that
    // LIST_NOCOLUMNHEADER is clear and the headings show.
    EXPECT_EQ(listStyle & (ui::LIST_REPORT | ui::LIST_SINGLESEL | ui::LIST_SHOWSELALWAYS | ui::LIST_NOCOLUMNHEADER),
              ui::LIST_REPORT | ui::LIST_SINGLESEL | ui::LIST_SHOWSELALWAYS);
    for (const ui::DialogTemplate* t : {&dialog, &list}) {
        for (std::size_t i = 0; i < t->controls.size(); ++i) {
            const ui::ControlTemplate& a = t->controls[i];
            // Keeps a margin of 7 units on the right and at the bottom: in a template 200 wide, a
            // control may end at 193 at most.
            EXPECT_LE(a.x + a.cx, t->cx - 7) << t->id << " " << a.id;
            EXPECT_LE(a.y + (a.kind == ui::ControlKind::ComboBox ? 14 : a.cy), t->cy - 7) << t->id << " " << a.id;
            // Starting at i + 1 compares each pair once and no control with itself.
            for (std::size_t j = i + 1; j < t->controls.size(); ++j)
                EXPECT_FALSE(Overlap(a, t->controls[j])) << t->id << ": " << a.id << " and " << t->controls[j].id;
        }
    }
}
