// The settings sheet as the tray menu runs it: built from the profile, played by a fake
// sheet window, and what Save and Cancel do to the profile, MailSettings, the journal
// and the check timer.
#include <algorithm>

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/LocalFiles.h"

#include "fakes/FakeSheetHost.h"
#include "fakes/ScopedVariable.h"
#include "fakes/TempDir.h"
#include "fakes/TestMainDlg.h"
#include "settings/ConfigSheet.h"
#include "settings/SettingBinding.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

namespace {

// These are the keys a save writes, in the order it writes them. Tests compare this list as a
// whole with the keys the fake profile recorded, so a key added to the settings must also go in
// here at the place where the save writes it. A swapped pair fails just as an absent key does.
// "startAtLogin" is not in the list because that choice is kept by the desktop.
const std::vector<std::string> ALL_KEYS = {
    "server",  "user",          "pass",    "portPOP", "timeout", "serverSmtp", "portSmtp", "forward",  "forward address",
    "pager",   "pager address", "pagerid", "sound",   "command", "shedprog",   "writelog", "log-file",
    "securityPOP", "securitySmtp", "fingerprintPOP", "fingerprintSmtp", "userSmtp", "passSmtp", "uidl", "notify", "notify senders",
    "language", "signInPOP", "tokenCommandPOP", "clientIdPOP", "clientSecretPOP", "authUrlPOP", "tokenUrlPOP",
    "scopesPOP", "signInSmtp", "tokenCommandSmtp", "clientIdSmtp", "clientSecretSmtp", "authUrlSmtp", "tokenUrlSmtp",
    "scopesSmtp",
};

// The constructor puts a working mailbox into the fake profile, a test adjusts it with Store,
// Start loads it as at start-up, and Run opens the sheet. The order matters: what is stored after
// Start does not reach MailSettings by itself, although the sheet reads it, since its pages load
// from the profile.
class ShowSettingsTest : public ::testing::Test {
protected:
    ShowSettingsTest()
    {
        // A named server makes this a profile in use. Without it the sheet would offer its
        // first-run choices in place of the stored or default values, so tests of a first start
        // begin by clearing the values.
        Store("server", std::string("pop.example.org"));
        Store("user", std::string("ivan"));
        // The password goes in protected, the form a save leaves it in, so that a save without
        // changes can be compared with the same protected text.
        Store("pass", *app.secrets.Protect("secret"));
        Store("portPOP", std::uint32_t{110});
        Store("timeout", std::uint32_t{60000});
        Store("writelog", std::uint32_t{1});
        Store("log-file", journal);
    }

    // Writes straight into the fake's map, replacing any earlier value, so preparing a test leaves
    // no trace in writtenKeys.
    void Store(const std::string& key, FakeProfile::Value value) { app.profile.values[{"Setting", key}] = value; }
    // at() throws when the key is absent, so a key that was never saved fails the test and cannot
    // pass as an empty value. Callers that use std::get also depend on the stored type: asking for
    // a number where a string is held throws too.
    FakeProfile::Value Stored(const std::string& key) { return app.profile.values.at({"Setting", key}); }

    // Start-up as the program does it: settings read, journal opened fresh, timer set.
    void Start()
    {
        // Loading must come first, because the timer below takes its interval from the loaded
        // m_nTimeout.
        app.dlg.LoadSettings();
        app.window.SetTimer(TIMER_CHECK, app.dlg.m_settings.m_nTimeout);
        // Start-up leaves its own events behind. Clearing them and the written keys means that
        // whatever a test finds there later was caused by ShowSettings or by the test itself.
        app.window.events.clear();
        app.profile.writtenKeys.clear();
    }

    // Runs ShowSettings with user playing the sheet; user's answer ends it.
    void Run(std::function<int(FakeSheetHost&)> user)
    {
        // The handler holds user by reference, so it is good only while this call of Run lasts.
        // Each Run installs its own before it opens the sheet. What user returns becomes the
        // answer of the modal sheet, which is why the test lambdas end with the result of PressOk
        // or PressCancel.
        app.toolkit.onModalSheet = [&](ui::CPropertySheet& sheet) {
            FakeSheetHost host(sheet);
            return user(host);
        };
        app.dlg.ShowSettings();
    }

    std::string Flushed(const std::string& path)
    {
        // The journal holds its file exclusively while it is open, so it is closed before the file
        // is read. Checks of IsJournalOpen and further WriteLog calls therefore belong before this
        // call.
        app.dlg.CloseJournal();
        return ReadFileBytes(path);
    }

    // The order of these members matters. The directory must exist before stateHome and journal
    // take paths from it, and app comes last so that it is destroyed first, while the directory
    // and the variable are still in place.
    TempDir dir;
    // XDG_STATE_HOME names the per-user directory for state such as logs. Pointing it at the
    // temporary directory keeps a default path derived from it out of the real home of whoever
    // runs the tests.
    ScopedVariable stateHome{"XDG_STATE_HOME", dir.Path()};
    std::string journal = dir.File("quillbox.log");
    TestMainDlg app;
};

}  // namespace

TEST_F(ShowSettingsTest, TheSheetHasItsCaptionPagesAndButtonsAndShowsTheFirstPage)
{
    Start();
    Run([&](FakeSheetHost& host) {
        // A page's window is made when the page is first shown, so right after opening only page 0
        // has one. Tests must call ChooseTab before they touch the controls of another page.
        EXPECT_EQ(host.GetActiveIndex(), 0);
        EXPECT_TRUE(host.IsMade(0));
        EXPECT_FALSE(host.IsMade(1));
        EXPECT_FALSE(host.IsMade(2));
        EXPECT_FALSE(host.IsMade(3));
        EXPECT_EQ(host.buttonTexts[ui::ID_OK], "Сохранить");
        EXPECT_EQ(host.buttonTexts[ui::ID_CANCEL], "Отмена");
        return host.PressCancel();
    });
    EXPECT_EQ(app.toolkit.modalSheets, std::vector<std::string>{"Настройки"});
    // The sheet is opened without an owner window.
    EXPECT_EQ(app.toolkit.modalOwners, std::vector<const ui::WindowHost*>{nullptr});

    // A second sheet, built directly and never shown, gives access to the page objects, templates
    // and flags that the modal run does not hand out.
    CConfigSheet sheet("Настройки", nullptr, 0, app.dlg.Store());
    ASSERT_EQ(sheet.GetPageCount(), 4);
    const int templates[] = {137, 140, 138, 141};
    const char* const tabs[] = {"Проверка", "Пересылка", "Дополнительно", "Ящики"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sheet.GetPage(i).Template().id, templates[i]);
        EXPECT_EQ(sheet.GetPage(i).Caption(), tabs[i]);
        EXPECT_EQ(sheet.GetPage(i).m_dwPageFlags & ui::PAGE_HASHELP, 0u);
    }
    // The pages are members of the sheet itself, and GetPage returns those same objects. This lets
    // other tests read values through m_connPage, m_sendPage and m_addoptPage without showing a
    // window.
    EXPECT_EQ(&sheet.GetPage(0), &sheet.m_connPage);
    EXPECT_EQ(&sheet.GetPage(2), &sheet.m_addoptPage);
    EXPECT_EQ(&sheet.GetPage(3), &sheet.m_mailboxesPage);
    EXPECT_NE(sheet.m_dwSheetFlags & ui::SHEET_NOAPPLYNOW, 0u);
    EXPECT_EQ(sheet.m_dwSheetFlags & ui::SHEET_HASHELP, 0u);
    EXPECT_EQ(sheet.StartPage(), 0);
}

TEST_F(ShowSettingsTest, PagesLoadFromTheProfileNotFromMailSettings)
{
    // The profile holds milliseconds and the page whole seconds. The division drops the rest:
    // 65999 / 1000 gives 65, not 66.
    Store("timeout", std::uint32_t{65999});
    Store("portSmtp", std::uint32_t{65536 + 65535});  // the low 16 bits, read as signed: -1
    Store("serverSmtp", std::string("smtp.example.org"));
    // The value 2 reaches the page as 2; loading does not reduce it to 0 or 1.
    Store("forward", std::uint32_t{2});
    Store("forward address", std::string("boss@example.org"));
    Store("pager", std::uint32_t{1});
    Store("pager address", std::string("pager@example.org"));
    Store("pagerid", std::string("5551234"));
    Store("sound", std::string("ding.wav"));
    Store("command", std::string("mail.exe"));
    Store("shedprog", std::string("new.exe"));
    // Changed in memory only. If the sheet took its values from MailSettings, the server checked
    // below would be this one and not pop.example.org.
    app.dlg.m_settings.m_strServer = "other.example.org";  // MailSettings differ from the profile

    CConfigSheet sheet("Настройки", nullptr, 0, app.dlg.Store());
    EXPECT_EQ(sheet.m_connPage.m_strPopServer, "pop.example.org");
    EXPECT_EQ(sheet.m_connPage.m_strPopUser, "ivan");
    EXPECT_EQ(sheet.m_connPage.m_strPopPass, "secret");
    EXPECT_EQ(sheet.m_connPage.m_nPopPort, 110u);
    EXPECT_EQ(sheet.m_connPage.m_nInterval, 65u);
    EXPECT_EQ(sheet.m_sendPage.m_strSmtpServer, "smtp.example.org");
    EXPECT_EQ(sheet.m_sendPage.m_nSmtpPort, -1);
    EXPECT_EQ(sheet.m_sendPage.m_bAutoForward, 2);
    EXPECT_EQ(sheet.m_sendPage.m_strForwardTo, "boss@example.org");
    EXPECT_EQ(sheet.m_sendPage.m_bPagerForward, 1);
    EXPECT_EQ(sheet.m_sendPage.m_strPagerTo, "pager@example.org");
    EXPECT_EQ(sheet.m_sendPage.m_strPagerSubject, "5551234");
    EXPECT_EQ(sheet.m_addoptPage.m_strSoundFile, "ding.wav");
    EXPECT_EQ(sheet.m_addoptPage.m_strClickProgram, "mail.exe");
    EXPECT_EQ(sheet.m_addoptPage.m_strMailProgram, "new.exe");
    EXPECT_EQ(sheet.m_addoptPage.m_bLogEnabled, 1);
    EXPECT_EQ(sheet.m_addoptPage.m_strLogPath, journal);
}

// Every setting is shown by exactly one field of one page, and what the pages show goes
// back unchanged.
TEST_F(ShowSettingsTest, EveryKeyHasOneFieldAndRoundTripsThroughThePages)
{
    // What this sheet loads from the profile does not matter, since the exchange below overwrites
    // its fields.
    CConfigSheet sheet("Настройки", nullptr, 0, app.dlg.Store());
    MailSettings shown;
    for (const Setting& setting : SETTINGS)
        std::visit(
            [&, row = &setting - SETTINGS.data()](auto member) {
                using Held = std::remove_reference_t<decltype(shown.*member)>;
                // The value is made from the key or the row, so two settings of one type get
                // different values and a field tied to the wrong key shows up in the comparison.
                // Row 3, for instance, gives 3000 if it is unsigned and 4 if it is one of the
                // remaining types. A plain 3 in the interval would come back as 0, because the
                // page keeps whole seconds.
                if constexpr (std::is_same_v<Held, std::string>)
                    shown.*member = std::string(setting.key) + " shown";
                else if constexpr (std::is_same_v<Held, std::uint32_t>)
                    shown.*member = static_cast<std::uint32_t>(row) * 1000u;  // whole seconds survive
                else
                    shown.*member = static_cast<Held>(row + 1);
            },
            setting.member);
    // The exchange carries the values into the page fields and notes each key it passes, which the
    // check of the keys below relies on.
    CSettingsExchange in(shown, CSettingsExchange::Direction::ToPages);
    sheet.ExchangePages(in);
    std::vector<std::string> keys;
    for (const Setting& setting : SETTINGS)
        keys.push_back(setting.key);
    // The pages go through the keys in their own order, so both lists are sorted before they are
    // compared. Sorting keeps duplicates, so a key exchanged twice fails the comparison as surely
    // as one left out.
    std::vector<std::string> exchanged = in.Keys();
    std::sort(keys.begin(), keys.end());
    std::sort(exchanged.begin(), exchanged.end());
    EXPECT_EQ(exchanged, keys) << "a key without a field, or one with two";

    // A fresh object, so a value that the pages do not hand back stays at its default and differs
    // from what was shown.
    MailSettings back;
    sheet.TakePages(back);
    for (const Setting& setting : SETTINGS)
        EXPECT_TRUE(std::visit([&](auto member) { return back.*member == shown.*member; }, setting.member))
            << setting.key;
}

// A first start: the store reads the table's defaults, and the sheet shows the first-run
// choices over them (tracking by unique ids, SSL/TLS with its port on both connections,
// notifications on); the rest is the defaults.
TEST_F(ShowSettingsTest, AnEmptyProfileShowsTheFirstRunChoicesOverTheDefaults)
{
    app.profile.values.clear();
    // The store knows nothing of the first-run choices. It returns the plain defaults, here port
    // 110 without encryption, and the sheet lays 995 with SSL/TLS over them.
    const MailSettings stored = app.dlg.Store().Read();
    EXPECT_EQ(stored.m_nPortPOP, 110u);
    EXPECT_EQ(stored.m_nSecurityPOP, 0u);
    EXPECT_EQ(stored.m_bUidl, 0);
    EXPECT_EQ(stored.m_nPortSmtp, 25u);

    CConfigSheet sheet("Настройки", nullptr, 0, app.dlg.Store());
    EXPECT_EQ(sheet.m_connPage.m_strPopServer, "");
    EXPECT_EQ(sheet.m_connPage.m_strPopPass, "");
    EXPECT_EQ(sheet.m_connPage.m_nPopPort, 995u);
    EXPECT_EQ(sheet.m_connPage.m_nPopSecurity, 2u);
    EXPECT_EQ(sheet.m_connPage.m_bPopUidl, 1);
    EXPECT_EQ(sheet.m_connPage.m_nInterval, 60u);
    EXPECT_EQ(sheet.m_sendPage.m_nSmtpPort, 465);
    EXPECT_EQ(sheet.m_sendPage.m_nSmtpSecurity, 2u);
    EXPECT_EQ(sheet.m_sendPage.m_bAutoForward, 0);
    EXPECT_EQ(sheet.m_sendPage.m_bPagerForward, 0);
    EXPECT_EQ(sheet.m_addoptPage.m_bLogEnabled, 1);
    EXPECT_EQ(sheet.m_addoptPage.m_bNotify, 1);
    EXPECT_EQ(sheet.m_addoptPage.m_bNotifySenders, 0);
    // With no "log-file" key the path is the platform's default. A key that is present but empty
    // is another case: it stays empty.
    EXPECT_EQ(sheet.m_addoptPage.m_strLogPath, platform::DefaultJournalPath());
}

// The choices follow only the table's standard ports: a port of the user's own stays,
// and an SMTP server already named keeps its connection as stored.
TEST_F(ShowSettingsTest, TheFirstRunChoicesKeepAPortOfTheUsersOwnAndANamedSmtpServer)
{
    app.profile.values.clear();
    // 1110 is not the standard 110, so the port stays while the encryption still changes to 2. The
    // server name remains empty, so this still counts as a first start.
    Store("portPOP", std::uint32_t{1110});
    // Naming the SMTP server is enough to keep that connection at 25 and 0, even though neither
    // value is stored.
    Store("serverSmtp", std::string("smtp.example.org"));
    CConfigSheet sheet("Настройки", nullptr, 0, app.dlg.Store());
    EXPECT_EQ(sheet.m_connPage.m_nPopPort, 1110u);
    EXPECT_EQ(sheet.m_connPage.m_nPopSecurity, 2u);
    EXPECT_EQ(sheet.m_sendPage.m_nSmtpPort, 25);
    EXPECT_EQ(sheet.m_sendPage.m_nSmtpSecurity, 0u);
}

// Cancel of a first start's sheet writes nothing; Save writes the choices shown.
TEST_F(ShowSettingsTest, TheFirstRunChoicesReachTheProfileOnlyOnSave)
{
    app.profile.values.clear();
    Start();
    Run([](FakeSheetHost& host) { return host.PressCancel(); });
    // Both checks are needed: the first shows that the sheet wrote nothing, the second that
    // loading the settings in Start did not put defaults into the profile either.
    EXPECT_TRUE(app.profile.writtenKeys.empty());
    EXPECT_TRUE(app.profile.values.empty());

    // The profile is still empty, so the second sheet offers the same choices again. Only the
    // three fields without a usable default are typed in.
    Run([](FakeSheetHost& host) {
        host.Page(0).items[IDC_POP_SERVER].text = "pop.example.org";
        host.Page(0).items[IDC_POP_USER].text = "ivan";
        host.Page(0).items[IDC_POP_PASS].text = "secret";
        return host.PressOk();
    });
    EXPECT_EQ(Stored("server"), FakeProfile::Value("pop.example.org"));
    EXPECT_EQ(Stored("portPOP"), FakeProfile::Value(std::uint32_t{995}));
    EXPECT_EQ(Stored("securityPOP"), FakeProfile::Value(std::uint32_t{2}));
    EXPECT_EQ(Stored("uidl"), FakeProfile::Value(std::uint32_t{1}));
    EXPECT_EQ(Stored("notify"), FakeProfile::Value(std::uint32_t{1}));
    // The sending page was never opened in this run, yet its port is saved. A save takes the
    // values of pages without a window from the page objects.
    EXPECT_EQ(Stored("portSmtp"), FakeProfile::Value(std::uint32_t{465}));
    EXPECT_EQ(Stored("securitySmtp"), FakeProfile::Value(std::uint32_t{2}));
    EXPECT_EQ(app.dlg.m_settings.m_nPortPOP, 995u);
    EXPECT_EQ(app.dlg.m_settings.m_bUidl, 1);
}

// A profile that names a server, with nothing else in it, is no first start: the sheet
// shows the table's defaults and saves them unchanged.
TEST_F(ShowSettingsTest, AProfileThatNamesAServerShowsAndSavesTheDefaults)
{
    app.profile.values.clear();
    Store("server", std::string("pop.example.org"));
    Start();
    Run([](FakeSheetHost& host) {
        EXPECT_EQ(host.Page(0).items[IDC_POP_PORT].text, "110");
        EXPECT_EQ(host.Page(0).comboBoxes[IDC_POP_SECURITY].Shown(), "Нет");
        EXPECT_EQ(host.Page(0).items[IDC_POP_UIDL].check, ui::CHECK_CLEAR);
        return host.PressOk();
    });
    EXPECT_EQ(Stored("portPOP"), FakeProfile::Value(std::uint32_t{110}));
    EXPECT_EQ(Stored("securityPOP"), FakeProfile::Value(std::uint32_t{0}));
    EXPECT_EQ(Stored("uidl"), FakeProfile::Value(std::uint32_t{0}));
    EXPECT_EQ(Stored("portSmtp"), FakeProfile::Value(std::uint32_t{25}));
    EXPECT_EQ(Stored("securitySmtp"), FakeProfile::Value(std::uint32_t{0}));
    EXPECT_EQ(Stored("timeout"), FakeProfile::Value(std::uint32_t{60000}));
    EXPECT_EQ(Stored("writelog"), FakeProfile::Value(std::uint32_t{1}));
}

// Cancel must drop edits at each stage: typed into a control, already taken over by a page when
// its tab was left, and clicked on a later page.
TEST_F(ShowSettingsTest, CancelTouchesNothing)
{
    Start();
    // This line is evidence for the end of the test: a journal that was emptied, deleted or opened
    // anew would no longer hold it.
    app.dlg.WriteLog("before", false);
    const MailSettings before = app.dlg.m_settings;
    // Copies, not references, so they still show the state before the sheet was opened.
    const auto stored = app.profile.values;
    Run([&](FakeSheetHost& host) {
        host.Page(0).items[IDC_POP_SERVER].text = "changed.example.org";
        host.Page(0).items[IDC_INTERVAL].text = "0";  // refused values do not stop Cancel
        // Leaving a page checks its values first, and an interval of 0 is refused, so the sheet
        // stays where it is.
        EXPECT_FALSE(host.ChooseTab(2));
        // With a valid interval the tab can be left, and the page now holds the changed server.
        // From here on Cancel has to discard more than the text in a control.
        host.Page(0).items[IDC_INTERVAL].text = "5";
        EXPECT_TRUE(host.ChooseTab(2));
        host.Click(IDC_LOG_ENABLED);
        return host.PressCancel();
    });
    EXPECT_TRUE(app.profile.writtenKeys.empty());
    EXPECT_EQ(app.profile.values, stored);
    EXPECT_EQ(app.dlg.m_settings.m_strServer, before.m_strServer);
    EXPECT_EQ(app.dlg.m_settings.m_nTimeout, 60000u);
    EXPECT_EQ(app.dlg.m_settings.m_bWriteLog, 1);
    EXPECT_TRUE(app.dlg.IsJournalOpen());
    EXPECT_EQ(app.window.timers, (std::map<unsigned, unsigned>{{TIMER_CHECK, 60000}}));
    // The timers map alone would not reveal a restart with the same 60000, so the events are
    // searched as well. Other kinds of event are allowed.
    for (const std::string& event : app.window.events)
        EXPECT_EQ(event.rfind("SetTimer", 0), std::string::npos) << event;
    EXPECT_EQ(Flushed(journal), "before\r\n");
}

// A save does not look for differences before writing: the whole of ALL_KEYS goes out in order,
// and the timer is set again even with the same interval. The journal is treated differently and
// is left alone unless its own settings change.
TEST_F(ShowSettingsTest, SaveWithoutChangesWritesAllSeventeenKeysRestartsTheTimerAndLeavesTheJournal)
{
    Start();
    app.dlg.WriteLog("kept", false);
    Run([](FakeSheetHost& host) {
        EXPECT_TRUE(host.ChooseTab(1));
        EXPECT_TRUE(host.ChooseTab(2));
        return host.PressOk();
    });
    EXPECT_EQ(app.profile.writtenKeys, ALL_KEYS);
    // This comparison needs the fake to protect the same text the same way each time.
    EXPECT_EQ(std::get<std::string>(Stored("pass")), *app.secrets.Protect("secret"));
    ASSERT_FALSE(app.window.events.empty());
    // The event text is the timer's number followed by its interval in milliseconds. Being the
    // last event, it shows that the timer is restarted after the other work of a save.
    EXPECT_EQ(app.window.events.back(), "SetTimer 2 60000");
    EXPECT_TRUE(app.window.messageBoxes.empty());
    EXPECT_TRUE(app.dlg.IsJournalOpen());
    app.dlg.WriteLog("after", false);
    EXPECT_EQ(Flushed(journal), "kept\r\nafter\r\n");  // neither emptied nor reopened
}

// A profile of the first release, every one of its seventeen keys set as its sheet
// saved them: opened and saved unchanged, it keeps every value, the password in its
// protected form; the keys that came later are written at the table's defaults, which
// keep its wire and its texts as they were.
TEST_F(ShowSettingsTest, AFirstReleaseProfileSavedUnchangedKeepsEveryValue)
{
    app.profile.values.clear();
    // The password is left out of this map because a save changes its stored form, so comparing it
    // unchanged would fail; it is stored and checked separately. The numbers are chosen to survive
    // the pages: 300000 is a whole 300 seconds, and 2525 fits a signed 16-bit port.
    const std::map<std::string, FakeProfile::Value> first = {
        {"server", std::string("pop.example.org")},   {"user", std::string("ivan")},
        {"portPOP", std::uint32_t{1110}},             {"timeout", std::uint32_t{300000}},
        {"serverSmtp", std::string("smtp.example.org")}, {"portSmtp", std::uint32_t{2525}},
        {"forward", std::uint32_t{1}},                {"forward address", std::string("me@example.org")},
        {"pager", std::uint32_t{1}},                  {"pager address", std::string("pager@example.org")},
        {"pagerid", std::string("5551234")},          {"sound", std::string("c:\\sounds\\ding.wav")},
        {"command", std::string("c:\\mail\\client.exe")}, {"shedprog", std::string("c:\\mail\\new.exe")},
        {"writelog", std::uint32_t{1}},               {"log-file", journal},
    };
    for (const auto& [key, value] : first)
        Store(key, value);
    Store("pass", std::string("secret"));  // plain, as the first release could leave it
    Start();
    Run([](FakeSheetHost& host) {
        // Visiting the other three pages makes their windows, so their values pass through real
        // controls and their checks on the way back.
        for (int page = 1; page < 4; ++page)
            EXPECT_TRUE(host.ChooseTab(page));
        return host.PressOk();
    });
    for (const auto& [key, value] : first)
        EXPECT_EQ(Stored(key), value) << key;
    EXPECT_EQ(app.dlg.Store().ReadSecret("pass"), "secret");
    EXPECT_NE(Stored("pass"), FakeProfile::Value(std::string("secret")));
    for (const char* key : {"securityPOP", "securitySmtp", "uidl", "notify senders", "language"})
        EXPECT_EQ(Stored(key), FakeProfile::Value(std::uint32_t{0})) << key;
    // Unlike the keys above, "notify" has 1 as its default, so an older profile gets notifications
    // switched on by its first save.
    EXPECT_EQ(Stored("notify"), FakeProfile::Value(std::uint32_t{1}));
    // An empty password is stored as an empty string, not as the protected form of one.
    for (const char* key : {"fingerprintPOP", "fingerprintSmtp", "userSmtp", "passSmtp"})
        EXPECT_EQ(Stored(key), FakeProfile::Value(std::string())) << key;
}

// Follows typed text all the way: control, page, MailSettings, profile and, for the interval, the
// running timer.
TEST_F(ShowSettingsTest, SaveCopiesEveryPageIntoMailSettingsAndTheProfile)
{
    Start();
    Run([](FakeSheetHost& host) {
        FakeWindowHost& conn = host.Page(0);
        conn.items[IDC_POP_SERVER].text = "127.0.0.1";
        conn.items[IDC_POP_USER].text = "maria";
        conn.items[IDC_POP_PASS].text = "new secret";
        // The longest interval that fits: 4294967 * 1000 = 4294967000, just under the 32-bit limit
        // of 4294967295. One second more would overflow.
        conn.items[IDC_INTERVAL].text = "4294967";
        conn.items[IDC_POP_PORT].text = "995";
        EXPECT_TRUE(host.ChooseTab(1));
        FakeWindowHost& send = host.Page(1);
        send.items[IDC_SMTP_SERVER].text = "smtp.example.org";
        send.items[IDC_SMTP_PORT].text = "-1";
        host.Click(IDC_AUTO_FORWARD);
        send.items[IDC_FORWARD_TO].text = "boss@example.org";
        host.Click(IDC_PAGER_FORWARD);
        send.items[IDC_PAGER_TO].text = "pager@example.org";
        send.items[IDC_PAGER_SUBJECT].text = "5551234";
        EXPECT_TRUE(host.ChooseTab(2));
        FakeWindowHost& addopt = host.Page(2);
        addopt.items[IDC_SOUND_FILE].text = "ding.wav";
        addopt.items[IDC_CLICK_PROGRAM].text = "mail.exe";
        addopt.items[IDC_MAIL_PROGRAM].text = "new.exe";
        return host.PressOk();
    });
    const MailSettings& d = app.dlg.m_settings;
    EXPECT_EQ(d.m_strServer, "127.0.0.1");
    EXPECT_EQ(d.m_strUser, "maria");
    EXPECT_EQ(d.m_strPass, "new secret");
    EXPECT_EQ(d.m_nTimeout, 4294967000u);
    EXPECT_EQ(d.m_nPortPOP, 995u);
    EXPECT_EQ(d.m_strServerSmtp, "smtp.example.org");
    EXPECT_EQ(d.m_nPortSmtp, 65535u);
    EXPECT_EQ(d.m_bForward, 1);
    EXPECT_EQ(d.m_strForwardAddress, "boss@example.org");
    EXPECT_EQ(d.m_bPager, 1);
    EXPECT_EQ(d.m_strPagerAddress, "pager@example.org");
    EXPECT_EQ(d.m_strPagerId, "5551234");
    EXPECT_EQ(d.m_strSound, "ding.wav");
    EXPECT_EQ(d.m_strCommand, "mail.exe");
    EXPECT_EQ(d.m_strShedprog, "new.exe");
    EXPECT_EQ(std::get<std::uint32_t>(Stored("timeout")), 4294967000u);
    EXPECT_EQ(std::get<std::uint32_t>(Stored("portSmtp")), 65535u);
    EXPECT_EQ(std::get<std::string>(Stored("pass")), *app.secrets.Protect("new secret"));
    EXPECT_EQ(app.window.timers[TIMER_CHECK], 4294967000u);
}

// The profile keeps the port unsigned and the page reads its low 16 bits as signed, so -1 goes out
// as 65535 and comes back as -1. The second Run builds a new sheet from the profile, which checks
// the way back.
TEST_F(ShowSettingsTest, AnSmtpPortOfMinusOneIsStoredAs65535AndShownAsMinusOneNextTime)
{
    Start();
    Run([](FakeSheetHost& host) {
        EXPECT_TRUE(host.ChooseTab(1));
        host.Page(1).items[IDC_SMTP_PORT].text = "-1";
        return host.PressOk();
    });
    EXPECT_EQ(std::get<std::uint32_t>(Stored("portSmtp")), 65535u);
    Run([](FakeSheetHost& host) {
        EXPECT_TRUE(host.ChooseTab(1));
        EXPECT_EQ(host.Page(1).items[IDC_SMTP_PORT].text, "-1");
        return host.PressCancel();
    });
}

TEST_F(ShowSettingsTest, AStoredTimeoutBelowOneSecondBlocksSaveUntilFixed)
{
    // 999 / 1000 gives 0 seconds, a value the page itself refuses. The user must correct it even
    // when the visit was about something else.
    Store("timeout", std::uint32_t{999});
    Start();
    Run([&](FakeSheetHost& host) {
        EXPECT_EQ(host.Page(0).items[IDC_INTERVAL].text, "0");
        // PressOk returns 0 when the sheet stays open, so the test can go on using it. The message
        // appears on the page, not on the main window, and the focus moves to the refused field.
        EXPECT_EQ(host.PressOk(), 0);
        EXPECT_EQ(host.Page(0).messageBoxes.size(), 1u);
        EXPECT_EQ(host.Page(0).focusedItem, IDC_INTERVAL);
        EXPECT_FALSE(host.ChooseTab(1));  // nor can the page be left
        EXPECT_EQ(host.GetActiveIndex(), 0);
        // The refusal comes before anything is written, so no partly saved profile is left behind.
        EXPECT_TRUE(app.profile.writtenKeys.empty());
        host.Page(0).items[IDC_INTERVAL].text = "1";
        return host.PressOk();
    });
    EXPECT_EQ(app.profile.writtenKeys.size(), ALL_KEYS.size());
    EXPECT_EQ(app.dlg.m_settings.m_nTimeout, 1000u);
    EXPECT_EQ(app.window.timers[TIMER_CHECK], 1000u);
}

TEST_F(ShowSettingsTest, ARefusedValueOnALaterPageKeepsThatPageAndTheSheetOpen)
{
    Start();
    Run([&](FakeSheetHost& host) {
        EXPECT_TRUE(host.ChooseTab(1));
        // 40000 is above 32767, the largest signed 16-bit number, and is refused, while -1 is
        // accepted.
        host.Page(1).items[IDC_SMTP_PORT].text = "40000";
        EXPECT_EQ(host.PressOk(), 0);
        EXPECT_EQ(host.GetActiveIndex(), 1);
        EXPECT_EQ(host.Page(1).messageBoxes.size(), 1u);
        // A refused value also blocks going back to an earlier page, so the user cannot lose sight
        // of it.
        EXPECT_FALSE(host.ChooseTab(0));
        host.Page(1).items[IDC_SMTP_PORT].text = "2525";
        return host.PressOk();
    });
    EXPECT_EQ(app.dlg.m_settings.m_nPortSmtp, 2525u);
}

TEST_F(ShowSettingsTest, OnlyTheIntervalChangedLeavesTheJournalAndRestartsTheTimerWithIt)
{
    Start();
    app.dlg.WriteLog("kept", false);
    Run([](FakeSheetHost& host) {
        host.Page(0).items[IDC_INTERVAL].text = "5";
        return host.PressOk();
    });
    EXPECT_EQ(app.window.timers[TIMER_CHECK], 5000u);
    EXPECT_EQ(Flushed(journal), "kept\r\n");
}

// Journal paths are compared letter by letter on every platform, even where the file system
// ignores case. The old journal is deleted and a new one is begun, so "old line" does not carry
// over.
TEST_F(ShowSettingsTest, ACaseOnlyChangeOfTheJournalPathIsAChange)
{
    Start();
    app.dlg.WriteLog("old line", false);
    const std::string upper = dir.File("QUILLBOX.log");
    Run([&](FakeSheetHost& host) {
        EXPECT_TRUE(host.ChooseTab(2));
        host.Page(2).items[IDC_LOG_PATH].text = upper;
        return host.PressOk();
    });
    EXPECT_EQ(app.dlg.m_settings.m_strLogFile, upper);
    EXPECT_EQ(std::get<std::string>(Stored("log-file")), upper);
#ifdef _WIN32
    // Windows file names ignore case: the new path names the deleted file, made anew.
    EXPECT_TRUE(FileExists(journal));
#else
    EXPECT_FALSE(FileExists(journal));  // the old file is closed and deleted
#endif
    ASSERT_TRUE(app.dlg.IsJournalOpen());
    app.dlg.WriteLog("new line", false);
    EXPECT_EQ(Flushed(upper), "new line\r\n");
}

TEST_F(ShowSettingsTest, SwitchingTheJournalOffClosesAndDeletesIt)
{
    Start();
    Run([](FakeSheetHost& host) {
        EXPECT_TRUE(host.ChooseTab(2));
        host.Click(IDC_LOG_ENABLED);
        return host.PressOk();
    });
    EXPECT_EQ(app.dlg.m_settings.m_bWriteLog, 0);
    EXPECT_FALSE(app.dlg.IsJournalOpen());
    EXPECT_FALSE(FileExists(journal));
    EXPECT_EQ(std::get<std::uint32_t>(Stored("writelog")), 0u);
}

TEST_F(ShowSettingsTest, SwitchingTheJournalOnWithAnEmptyPathShowsTheFileErrorBeforeTheTimerRestarts)
{
    Store("writelog", std::uint32_t{0});
    // The key is present but empty, so no default path steps in and opening the journal must fail.
    // With "writelog" at 0 this does not show at start-up, only once the sheet switches the
    // journal on.
    Store("log-file", std::string());
    Start();
    Run([](FakeSheetHost& host) {
        EXPECT_TRUE(host.ChooseTab(2));
        host.Click(IDC_LOG_ENABLED);
        return host.PressOk();
    });
    // The failure does not undo the choice: the setting stays on while no journal is open.
    EXPECT_EQ(app.dlg.m_settings.m_bWriteLog, 1);
    EXPECT_FALSE(app.dlg.IsJournalOpen());
    ASSERT_EQ(app.window.messageBoxes.size(), 1u);
    EXPECT_NE(app.window.messageBoxes[0].text.find("Не удалось открыть файл журнала"), std::string::npos);
    // Guards the index below: with fewer than two events, size() - 2 would wrap around to a huge
    // unsigned number.
    ASSERT_GE(app.window.events.size(), 2u);
    EXPECT_EQ(app.window.events[app.window.events.size() - 2].rfind("MessageBox", 0), 0u);
    EXPECT_EQ(app.window.events.back(), "SetTimer 2 60000");
}

TEST_F(ShowSettingsTest, ANewJournalPathIsOpenedEmptyAndExclusively)
{
    Start();
    const std::string other = dir.File("other.log");
    // Old content in the new file, to show that switching to a path empties the file and does not
    // append to it.
    WriteFileBytes(other, "stale\r\n");
    Run([&](FakeSheetHost& host) {
        EXPECT_TRUE(host.ChooseTab(2));
        host.Page(2).items[IDC_LOG_PATH].text = other;
        return host.PressOk();
    });
    ASSERT_TRUE(app.dlg.IsJournalOpen());
    // Exclusive: no one else may open it while the journal holds it.
    platform::LocalJournalStream second;
    platform::FileError error;
    // Must run before Flushed, which closes the journal and so gives up the exclusive hold being
    // tested.
    EXPECT_FALSE(second.Open(other, platform::JournalMode::Append, error));
    EXPECT_EQ(Flushed(other), "");
    EXPECT_FALSE(FileExists(journal));
}

TEST_F(ShowSettingsTest, TheEncryptionFingerprintsAndSmtpLoginLoadFromTheProfile)
{
    Store("securityPOP", std::uint32_t{2});
    Store("securitySmtp", std::uint32_t{1});
    Store("fingerprintPOP", std::string("AA:BB"));
    Store("fingerprintSmtp", std::string("CC:DD"));
    Store("userSmtp", std::string("ivan@example.org"));
    Store("passSmtp", *app.secrets.Protect("smtp secret"));
    CConfigSheet sheet("Настройки", nullptr, 0, app.dlg.Store());
    EXPECT_EQ(sheet.m_connPage.m_nPopSecurity, 2u);
    EXPECT_EQ(sheet.m_connPage.m_strPopFingerprint, "AA:BB");
    EXPECT_EQ(sheet.m_sendPage.m_nSmtpSecurity, 1u);
    EXPECT_EQ(sheet.m_sendPage.m_strSmtpFingerprint, "CC:DD");
    EXPECT_EQ(sheet.m_sendPage.m_strSmtpUser, "ivan@example.org");
    EXPECT_EQ(sheet.m_sendPage.m_strSmtpPass, "smtp secret");

    // A profile of the first release: only its keys, none of these.
    app.profile.values.clear();
    // The server name matters here. With a wholly empty profile the sheet would show the first-run
    // choice 2 for both connections, not the stored default 0.
    Store("server", std::string("pop.example.org"));
    // Pages load when a sheet is constructed, so the changed profile needs a new sheet; the one
    // above keeps its old values.
    CConfigSheet empty("Настройки", nullptr, 0, app.dlg.Store());
    EXPECT_EQ(empty.m_connPage.m_nPopSecurity, 0u);
    EXPECT_EQ(empty.m_sendPage.m_nSmtpSecurity, 0u);
    EXPECT_EQ(empty.m_sendPage.m_strSmtpUser, "");
    EXPECT_EQ(empty.m_sendPage.m_strSmtpPass, "");
}

TEST_F(ShowSettingsTest, ChoosingSslTlsOnBothPagesSavesTheModesTheirPortsAndTheProtectedLogin)
{
    Store("passSmtp", std::string("typed by hand"));  // plain text: read as it is, stored protected
    Start();
    Run([](FakeSheetHost& host) {
        EXPECT_EQ(host.Page(0).comboBoxes[IDC_POP_SECURITY].Shown(), "Нет");
        // Choosing an encryption also moves a standard port: 110 becomes 995 here, and 25 becomes
        // 465 on the sending page. The test types neither port.
        host.Choose(IDC_POP_SECURITY, 2);
        EXPECT_EQ(host.Page(0).items[IDC_POP_PORT].text, "995");
        host.Page(0).items[IDC_POP_FINGERPRINT].text = "AA:BB";
        EXPECT_TRUE(host.ChooseTab(1));
        FakeWindowHost& send = host.Page(1);
        EXPECT_EQ(send.items[IDC_SMTP_PASS].text, "typed by hand");
        host.Click(IDC_AUTO_FORWARD);
        host.Choose(IDC_SMTP_SECURITY, 2);
        EXPECT_EQ(send.items[IDC_SMTP_PORT].text, "465");
        send.items[IDC_SMTP_USER].text = "maria";
        send.items[IDC_SMTP_PASS].text = "smtp secret";
        return host.PressOk();
    });
    const MailSettings& d = app.dlg.m_settings;
    EXPECT_EQ(d.m_nSecurityPOP, 2u);
    EXPECT_EQ(d.m_nPortPOP, 995u);
    EXPECT_EQ(d.m_strFingerprintPOP, "AA:BB");
    EXPECT_EQ(d.m_nSecuritySmtp, 2u);
    EXPECT_EQ(d.m_nPortSmtp, 465u);
    EXPECT_EQ(d.m_strUserSmtp, "maria");
    EXPECT_EQ(d.m_strPassSmtp, "smtp secret");
    EXPECT_EQ(app.profile.writtenKeys, ALL_KEYS);
    EXPECT_EQ(std::get<std::uint32_t>(Stored("securityPOP")), 2u);
    EXPECT_EQ(std::get<std::uint32_t>(Stored("portPOP")), 995u);
    EXPECT_EQ(std::get<std::string>(Stored("fingerprintPOP")), "AA:BB");
    EXPECT_EQ(std::get<std::uint32_t>(Stored("securitySmtp")), 2u);
    EXPECT_EQ(std::get<std::uint32_t>(Stored("portSmtp")), 465u);
    EXPECT_EQ(std::get<std::string>(Stored("userSmtp")), "maria");
    const std::string stored = std::get<std::string>(Stored("passSmtp"));
    // Three checks together: the value is marked as protected, the plain text does not appear
    // inside it, and it can be turned back into what was typed.
    EXPECT_TRUE(app.secrets.IsProtected(stored));
    EXPECT_EQ(stored.find("smtp secret"), std::string::npos);
    EXPECT_EQ(app.secrets.Unprotect(stored), std::optional<std::string>("smtp secret"));

    // Opened again, the sheet shows what was saved.
    Run([](FakeSheetHost& host) {
        EXPECT_EQ(host.Page(0).comboBoxes[IDC_POP_SECURITY].Shown(), "SSL/TLS");
        EXPECT_TRUE(host.ChooseTab(1));
        EXPECT_EQ(host.Page(1).comboBoxes[IDC_SMTP_SECURITY].Shown(), "SSL/TLS");
        EXPECT_EQ(host.Page(1).items[IDC_SMTP_PASS].text, "smtp secret");
        return host.PressCancel();
    });
}

TEST_F(ShowSettingsTest, AStoredEncryptionTheChoiceDoesNotKnowSurvivesASave)
{
    // The choices run from 0 to 2, so 9 and 3 match no item and the boxes show no selection. The
    // save must write the stored numbers back, not COMBO_NONE, or opening and saving the sheet
    // would lose the setting.
    Store("securityPOP", std::uint32_t{9});
    Store("securitySmtp", std::uint32_t{3});
    Store("passSmtp", *app.secrets.Protect("kept"));
    Start();
    Run([](FakeSheetHost& host) {
        EXPECT_EQ(host.Page(0).comboBoxes[IDC_POP_SECURITY].selection, ui::COMBO_NONE);
        EXPECT_TRUE(host.ChooseTab(1));  // a page left without a choice
        return host.PressOk();
    });
    EXPECT_EQ(std::get<std::uint32_t>(Stored("securityPOP")), 9u);
    EXPECT_EQ(std::get<std::uint32_t>(Stored("securitySmtp")), 3u);
    EXPECT_EQ(app.secrets.Unprotect(std::get<std::string>(Stored("passSmtp"))), std::optional<std::string>("kept"));
}

// Start at login: the box shows what the desktop has when the sheet opens, whatever the
// profile holds; Save changes it only when the user did, and says so when it cannot.
struct StartAtLoginCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    bool found;          // what the desktop has when the sheet opens
    bool click;          // the user flips the box
    bool save;           // Save, else Cancel
    const char* failure; // what the change gives, UTF-8; empty: it succeeds
    // The states asked of the desktop, in order. Empty means that it must not be asked at all,
    // which is stricter than ending in the same state.
    std::vector<bool> changes;
    // The desktop's state at the end; after a failed change it equals found.
    bool after;
};

// ShowSettingsTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface. TestWithParam would bring in that base a second time.
class StartAtLoginOnSave : public ShowSettingsTest, public ::testing::WithParamInterface<StartAtLoginCase> {};

TEST_P(StartAtLoginOnSave, ChangesTheDesktopOnlyWhenTheUserChangedTheBox)
{
    const StartAtLoginCase& c = GetParam();
    // Stores the opposite of what the desktop has, so a box filled from the profile would show the
    // wrong state.
    Store("startAtLogin", std::uint32_t{c.found ? 0u : 1u});  // a profile value means nothing here
    app.startAtLogin.enabled = c.found;
    app.startAtLogin.failure = c.failure;
    Start();
    Run([&](FakeSheetHost& host) {
        EXPECT_TRUE(host.ChooseTab(2));
        EXPECT_EQ(host.Showing().items[IDC_START_AT_LOGIN].check, c.found ? 1 : 0);
        if (c.click)
            host.Click(IDC_START_AT_LOGIN);
        return c.save ? host.PressOk() : host.PressCancel();
    });
    // The desktop is asked once, when the sheet opens. The save compares the box with that answer
    // and does not read again.
    EXPECT_EQ(app.startAtLogin.reads, 1);
    EXPECT_EQ(app.startAtLogin.changes, c.changes);
    EXPECT_EQ(app.startAtLogin.enabled, c.after);
    if (*c.failure == '\0') {
        EXPECT_TRUE(app.window.messageBoxes.empty());
    } else {
        ASSERT_EQ(app.window.messageBoxes.size(), 1u);
        EXPECT_EQ(app.window.messageBoxes[0].text,
                  std::string("Не удалось изменить запуск при входе в систему:\n") + c.failure);
        EXPECT_EQ(app.window.events.back(), "SetTimer 2 60000");  // the rest of Save went on
    }
    // The choice must not reach the profile either, where it could later disagree with the
    // desktop.
    EXPECT_EQ(std::count(app.profile.writtenKeys.begin(), app.profile.writtenKeys.end(), "startAtLogin"), 0);
}

// The last case traces a failure: the box starts clear, the click and the save ask for true once,
// the desktop refuses, and the state stays false. In the third case a save without a click asks
// for nothing.
INSTANTIATE_TEST_SUITE_P(
    Sheet, StartAtLoginOnSave,
    ::testing::Values(StartAtLoginCase{"SetOnSave", false, true, true, "", {true}, true},
                      StartAtLoginCase{"ClearedOnSave", true, true, true, "", {false}, false},
                      StartAtLoginCase{"UnchangedIsLeftAlone", true, false, true, "", {}, true},
                      StartAtLoginCase{"CancelLeavesIt", false, true, false, "", {}, false},
                      StartAtLoginCase{"AFailureIsShown", false, true, true, "нет доступа", {true}, false}),
    [](const ::testing::TestParamInfo<StartAtLoginCase>& info) { return std::string(info.param.name); });
