// The three settings pages on their own: exchange order and tests, enabling rules and
// focus, the browse buttons, and the encryption choice with the port that follows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <tuple>
#include <vector>

#include "fakes/FakeWindowHost.h"
#include "settings/AddoptPage.h"
#include "settings/ConncfgPage.h"
#include "settings/MailboxesPage.h"
#include "settings/SendcfgPage.h"
#include "ui/FileDialog.h"

namespace {

// A page made the way the sheet makes it: its window, then its OnInitDialog.
template <class Page>
class PageTest : public ::testing::Test {
protected:
    // Fields set on the page before this call are what its controls show; text put into
    // window.items afterwards plays the user's typing and reaches the fields only through a later
    // exchange. The window is attached first because OnInitDialog fills the controls and applies
    // the enabling rules through it.
    void Make()
    {
        // Each control with an id of its own starts enabled, so a control found disabled later was
        // disabled by the page's rules. A second Make on the same page resets the states in the
        // same way. Labels sharing ID_STATIC cannot be told apart by id and are left out.
        for (const ui::ControlTemplate& control : page.Template().controls)
            if (control.id != ui::ID_STATIC)
                window.items[control.id].enabled = true;
        page.Attach(window);
        page.OnInitDialog();
    }
    // The id must belong to a control of the page's template, because the result of Find is used
    // at once. The command is sent with notification code 0, a plain click.
    void Click(int id)
    {
        const ui::ControlTemplate* control = page.Template().Find(id);
        // The low four bits of a button's style hold its type. An automatic check box has already
        // changed its mark when its owner is told of the click, so the mark is flipped before
        // OnCommand; a push button goes straight to the command.
        if ((control->style & 0xF) == ui::BUTTON_AUTOCHECKBOX)
            window.items[id].check = window.items[id].check == ui::CHECK_CHECKED ? ui::CHECK_CLEAR : ui::CHECK_CHECKED;
        page.OnCommand(id, 0);
    }
    // The user picks item index of a combo box.
    void Choose(int id, int index)
    {
        // The selection is set before the notification, so the page's handler already reads the
        // new item. Tests that want the new selection without the handler's effects call SetCurSel
        // alone.
        window.comboBoxes[id].SetCurSel(index);
        page.OnCommand(id, ui::COMBO_SELCHANGE);
    }
    bool Enabled(int id) { return window.items[id].enabled; }

    // Declared before the page and therefore destroyed after it: the page never outlives the
    // window it is attached to.
    FakeWindowHost window;
    Page page;
};

using ConncfgPageTest = PageTest<CConncfgPage>;
using SendcfgPageTest = PageTest<CSendcfgPage>;
using AddoptPageTest = PageTest<CAddoptPage>;

std::string Range(const char* limits) { return std::string("Введите целое число от ") + limits + "."; }

}  // namespace

// One round trip: Make carries the fields to the controls and OnKillActive carries the controls
// back. The second set of values sits on the edges that must still pass: an empty user, a password
// with a blank inside, the lowest interval and the highest port.
TEST_F(ConncfgPageTest, FillsItsControlsAndTakesThemBackInItsFields)
{
    page.m_strPopServer = "pop.example.org";
    page.m_strPopUser = "ivan";
    page.m_strPopPass = "secret";
    page.m_nInterval = 60;
    page.m_nPopPort = 110;
    Make();
    EXPECT_EQ(window.items[IDC_POP_SERVER].text, "pop.example.org");
    EXPECT_EQ(window.items[IDC_POP_USER].text, "ivan");
    EXPECT_EQ(window.items[IDC_POP_PASS].text, "secret");
    EXPECT_EQ(window.items[IDC_INTERVAL].text, "60");
    EXPECT_EQ(window.items[IDC_POP_PORT].text, "110");

    window.items[IDC_POP_SERVER].text = "127.0.0.1";
    window.items[IDC_POP_USER].text = "";
    window.items[IDC_POP_PASS].text = "p w";
    window.items[IDC_INTERVAL].text = "1";
    window.items[IDC_POP_PORT].text = "65535";
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_EQ(page.m_strPopServer, "127.0.0.1");
    EXPECT_EQ(page.m_strPopUser, "");
    EXPECT_EQ(page.m_strPopPass, "p w");
    EXPECT_EQ(page.m_nInterval, 1u);
    EXPECT_EQ(page.m_nPopPort, 65535u);
    EXPECT_TRUE(window.messageBoxes.empty());
}

// One text typed into one number edit and the verdict expected. Accepted rows carry an empty
// message, which the test never reads.
struct NumberCase {
    int control;
    const char* text;
    bool accepted;
    const char* messageUtf8;  // when refused
};

// Joins the page fixture to a table row, so each row gets a new page and window and the
// parameterized tests form a suite apart from the plain ones.
class ConncfgNumbers : public ConncfgPageTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(ConncfgNumbers, AcceptsOrRefusesWithTheStandardMessageAndFocus)
{
    const NumberCase& c = GetParam();
    page.m_nInterval = 60;
    page.m_nPopPort = 110;
    Make();
    window.items[c.control].text = c.text;
    EXPECT_EQ(page.OnKillActive(), c.accepted);
    if (c.accepted) {
        EXPECT_TRUE(window.messageBoxes.empty());
        return;
    }
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].text, c.messageUtf8);
    EXPECT_EQ(window.focusedItem, c.control);
    EXPECT_EQ(window.selectedItem, c.control);
}

// The interval's upper limit: 4294967 s is the last whose milliseconds fit 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Values, ConncfgNumbers,
    ::testing::Values(NumberCase{IDC_INTERVAL, "1", true, ""}, NumberCase{IDC_INTERVAL, "4294967", true, ""},
                      NumberCase{IDC_INTERVAL, "0", false, "Введите целое число от 1 до 4294967."},
                      NumberCase{IDC_INTERVAL, "4294968", false, "Введите целое число от 1 до 4294967."},
                      NumberCase{IDC_INTERVAL, "1000000000", false, "Введите целое число от 1 до 4294967."},
                      NumberCase{IDC_INTERVAL, "1000000001", false, "Введите целое число от 1 до 4294967."},
                      NumberCase{IDC_INTERVAL, "", false, "Введите положительное целое число."},
                      NumberCase{IDC_INTERVAL, "ten", false, "Введите положительное целое число."},
                      NumberCase{IDC_POP_PORT, "65535", true, ""}, NumberCase{IDC_POP_PORT, "1", true, ""},
                      NumberCase{IDC_POP_PORT, "0", false, "Введите целое число от 1 до 65535."},
                      NumberCase{IDC_POP_PORT, "65536", false, "Введите целое число от 1 до 65535."},
                      NumberCase{IDC_POP_PORT, "", false, "Введите положительное целое число."}));

// The exchange runs in a fixed order and stops at its first refusal, so two wrong edits give one
// message at a time. Fields before the refused one keep their new values and fields after it their
// old ones: a refused page is left partly taken.
TEST_F(ConncfgPageTest, AWrongIntervalIsReportedBeforeAWrongPortAndThePortOnlyOnceTheIntervalPasses)
{
    page.m_nInterval = 60;
    page.m_nPopPort = 110;
    Make();
    window.items[IDC_INTERVAL].text = "0";
    window.items[IDC_POP_PORT].text = "0";
    EXPECT_FALSE(page.OnKillActive());
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].text, Range("1 до 4294967"));
    EXPECT_EQ(window.focusedItem, IDC_INTERVAL);
    EXPECT_EQ(page.m_nPopPort, 110u);  // not reached

    // 30 passes, so the exchange now gets as far as the port, which still holds "0".
    window.items[IDC_INTERVAL].text = "30";
    EXPECT_FALSE(page.OnKillActive());
    ASSERT_EQ(window.messageBoxes.size(), 2u);
    EXPECT_EQ(window.messageBoxes[1].text, Range("1 до 65535"));
    EXPECT_EQ(window.focusedItem, IDC_POP_PORT);
    EXPECT_EQ(page.m_nInterval, 30u);  // taken before the port stopped the exchange
}

TEST_F(ConncfgPageTest, ThePasswordEditIsMaskedAndTheTemplateMatchesItsLayout)
{
    const ui::DialogTemplate& t = page.Template();
    EXPECT_EQ(t.id, 137);
    EXPECT_EQ(t.caption, "Проверка");
    EXPECT_EQ(t.cx, 282);
    EXPECT_EQ(t.cy, 268);  // the first 116 units as they were; rows for UIDL, the sign-in and the buttons below
    EXPECT_EQ(t.fontFace, "MS Sans Serif");
    EXPECT_EQ(t.fontPoints, 8);
    const int tabOrder[] = {1000, 1016, 1001, 1002, 1014};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(t.controls[i].id, tabOrder[i]);
    ASSERT_EQ(t.controls.size(), 33u);
    const ui::ControlTemplate& uidl = t.controls[14];
    EXPECT_EQ(uidl.id, IDC_POP_UIDL);
    EXPECT_EQ(uidl.kind, ui::ControlKind::Button);
    EXPECT_GE(uidl.y, 116);
    const ui::ControlTemplate& warning = t.controls[15];  // a label: after its block's controls
    EXPECT_EQ(warning.id, IDC_POP_PLAIN_WARNING);
    EXPECT_EQ(warning.kind, ui::ControlKind::Static);
    // The last row, in the tab order after everything above it: two push buttons.
    using Button = std::tuple<std::size_t, int, const char*>;
    for (const auto& [index, id, text] : {Button{31, IDC_POP_FIND_SERVER, "Найти сервер…"},
                                          Button{32, IDC_POP_TEST_CONNECTION, "Проверить соединение"}}) {
        EXPECT_EQ(t.controls[index].id, id);
        EXPECT_EQ(t.controls[index].text, text);
        EXPECT_EQ(t.controls[index].style & 0xFu, ui::BUTTON_PUSH);
        EXPECT_GE(t.controls[index].y, uidl.y + uidl.cy);
    }
    EXPECT_NE(t.Find(IDC_POP_PASS)->style & ui::EDIT_PASSWORD, 0u);
    EXPECT_EQ(t.Find(IDC_POP_SERVER)->style & ui::EDIT_PASSWORD, 0u);
    const ui::ControlTemplate& pass = *t.Find(IDC_POP_PASS);
    EXPECT_EQ(pass.x, 237);
    EXPECT_EQ(pass.y, 29);
    EXPECT_EQ(pass.cx, 38);
    EXPECT_EQ(pass.cy, 14);
    EXPECT_EQ(t.controls[8].text, "Интервал проверки в секундах");
    for (const ui::ControlTemplate& c : t.controls) {
        if (c.kind == ui::ControlKind::Edit) {
            EXPECT_EQ(c.style & 0x50810080u, 0x50810080u) << c.id;  // bordered, tab stop, scrolls
        }
    }
}

// --- Пересылка ----------------------------------------------------------------------

TEST_F(SendcfgPageTest, SignedSmtpPortsAreTakenWithoutARangeTest)
{
    const struct {
        const char* text;
        bool accepted;
        std::int16_t value;
    } cases[] = {{"0", true, 0}, {"-1", true, -1}, {"25", true, 25}, {"32767", true, 32767},
                 {"-32768", true, -32768}, {"40000", false, 7}, {"-32769", false, 7}, {"", false, 7}};
    Make();
    for (const auto& c : cases) {
        page.m_nSmtpPort = 7;
        window.messageBoxes.clear();
        window.items[IDC_SMTP_PORT].text = c.text;
        EXPECT_EQ(page.OnKillActive(), c.accepted) << c.text;
        EXPECT_EQ(page.m_nSmtpPort, c.value) << c.text;
        if (!c.accepted) {
            ASSERT_EQ(window.messageBoxes.size(), 1u) << c.text;
            EXPECT_EQ(window.messageBoxes[0].text, "Введите целое число.");
            EXPECT_EQ(window.focusedItem, IDC_SMTP_PORT);
            EXPECT_EQ(window.selectedItem, IDC_SMTP_PORT);
        }
    }
}

// The two modes as stored and the state each group of controls must take. The SMTP connection
// serves both modes, so smtp is true as soon as either is on.
struct EnablingCase {
    int forward;
    int pager;
    bool smtp, forwardTo, pager2;
    int focus;  // 0: none given
};

// A suite of its own for the table of modes, on a new page for each row.
class SendcfgEnabling : public SendcfgPageTest, public ::testing::WithParamInterface<EnablingCase> {};

// The modes are set before Make because the rules are first applied while the page opens. This
// covers the opening state alone; clicks are tested separately below.
TEST_P(SendcfgEnabling, TheCheckBoxesEnableTheirEditsAndPlaceTheFocus)
{
    const EnablingCase& c = GetParam();
    page.m_bAutoForward = c.forward;
    page.m_bPagerForward = c.pager;
    Make();
    EXPECT_EQ(Enabled(IDC_SMTP_SERVER), c.smtp);
    EXPECT_EQ(Enabled(IDC_SMTP_PORT), c.smtp);
    for (int id : {IDC_SMTP_SECURITY, IDC_SMTP_USER, IDC_SMTP_PASS, IDC_SMTP_FINGERPRINT})
        EXPECT_EQ(Enabled(id), c.smtp) << id;
    EXPECT_EQ(Enabled(IDC_FORWARD_TO), c.forwardTo);
    EXPECT_EQ(Enabled(IDC_PAGER_TO), c.pager2);
    EXPECT_EQ(Enabled(IDC_PAGER_SUBJECT), c.pager2);
    // With both modes on, the pager address gets the focus, not the forwarding one.
    EXPECT_EQ(window.focusedItem, c.focus);
}

// The rows cover the four combinations of the modes and one stored value other than 0 or 1: a 2
// counts as on, exactly like 1, so the rules must test for nonzero.
INSTANTIATE_TEST_SUITE_P(Values, SendcfgEnabling,
                         ::testing::Values(EnablingCase{0, 0, false, false, false, 0},
                                           EnablingCase{1, 0, true, true, false, IDC_FORWARD_TO},
                                           EnablingCase{0, 1, true, false, true, IDC_PAGER_TO},
                                           EnablingCase{1, 1, true, true, true, IDC_PAGER_TO},
                                           EnablingCase{2, 0, true, true, false, IDC_FORWARD_TO}));

TEST_F(SendcfgPageTest, ACheckBoxClickTakesTheValuesAndAppliesTheRules)
{
    Make();
    EXPECT_FALSE(Enabled(IDC_FORWARD_TO));
    window.items[IDC_SMTP_SERVER].text = "smtp.example.org";
    // Drops whatever was recorded while the page opened, so that the history below holds the
    // click's own focus changes.
    window.focusHistory.clear();
    // A click on a mode's box takes the whole page into its fields before the rules are applied.
    // That is why the typed server name is in its field although the user has not left the page.
    Click(IDC_AUTO_FORWARD);
    EXPECT_EQ(page.m_bAutoForward, 1);
    EXPECT_EQ(page.m_strSmtpServer, "smtp.example.org");
    EXPECT_TRUE(Enabled(IDC_SMTP_SERVER));
    EXPECT_TRUE(Enabled(IDC_FORWARD_TO));
    EXPECT_FALSE(Enabled(IDC_PAGER_TO));
    EXPECT_EQ(window.focusHistory, std::vector<int>{IDC_FORWARD_TO});

    // Forwarding is still on from the first click, so this makes both modes active.
    Click(IDC_PAGER_FORWARD);
    EXPECT_EQ(window.focusedItem, IDC_PAGER_TO);  // both checked: the pager address wins
    // Switching the modes off one after the other returns the page to its opening state. The
    // shared SMTP controls are disabled only once the second mode is off too.
    Click(IDC_AUTO_FORWARD);
    Click(IDC_PAGER_FORWARD);
    EXPECT_FALSE(Enabled(IDC_SMTP_SERVER));
    EXPECT_FALSE(Enabled(IDC_SMTP_PORT));
    EXPECT_FALSE(Enabled(IDC_FORWARD_TO));
    EXPECT_FALSE(Enabled(IDC_PAGER_TO));
    EXPECT_FALSE(Enabled(IDC_PAGER_SUBJECT));
    EXPECT_TRUE(window.messageBoxes.empty());
}

TEST_F(SendcfgPageTest, ARefusedSmtpPortStopsACheckBoxClicksExchange)
{
    Make();
    window.items[IDC_SMTP_PORT].text = "40000";
    window.items[IDC_FORWARD_TO].text = "boss@example.org";
    Click(IDC_AUTO_FORWARD);
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].text, "Введите целое число.");
    EXPECT_EQ(page.m_bAutoForward, 0);  // kept from before the click
    EXPECT_EQ(page.m_strForwardTo, "");
    // UpdateControls applied the old flags: everything stays disabled, the focus on the port.
    EXPECT_FALSE(Enabled(IDC_FORWARD_TO));
    EXPECT_FALSE(Enabled(IDC_SMTP_PORT));
    EXPECT_EQ(window.focusedItem, IDC_SMTP_PORT);
    EXPECT_EQ(window.selectedItem, IDC_SMTP_PORT);
}

// Disabling an edit changes what the user can reach and not what is exchanged. If disabled edits
// were skipped, leaving the page with both modes off would drop values the window still shows.
TEST_F(SendcfgPageTest, DisabledEditsStillTakePartInTheExchange)
{
    Make();  // both modes off: every edit is disabled
    // A guard for the test itself: were the edit enabled, the exchange below would prove nothing.
    ASSERT_FALSE(Enabled(IDC_SMTP_SERVER));
    window.items[IDC_SMTP_SERVER].text = "smtp.example.org";
    window.items[IDC_SMTP_PORT].text = "-1";
    window.items[IDC_FORWARD_TO].text = "a@example.org";
    window.items[IDC_PAGER_SUBJECT].text = "5551234";
    window.items[IDC_PAGER_TO].text = "pager@example.org";
    // The port is still checked while disabled; -1 passes because it fits the signed field.
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_EQ(page.m_strSmtpServer, "smtp.example.org");
    EXPECT_EQ(page.m_nSmtpPort, -1);
    EXPECT_EQ(page.m_strForwardTo, "a@example.org");
    EXPECT_EQ(page.m_strPagerSubject, "5551234");
    EXPECT_EQ(page.m_strPagerTo, "pager@example.org");
}

TEST_F(SendcfgPageTest, TheTemplateHoldsItsControlsInTabOrder)
{
    const ui::DialogTemplate& t = page.Template();
    EXPECT_EQ(t.id, 140);
    EXPECT_EQ(t.caption, "Пересылка");
    EXPECT_EQ(t.cx, 263);
    EXPECT_EQ(t.cy, 268);  // as high as "Проверка", for the sign-in's rows and the buttons
    const int tabOrder[] = {1003, 1004, 1006, 1007, 1009, 1008, 1015};
    ASSERT_EQ(t.controls.size(), 35u);
    EXPECT_EQ(t.controls[33].id, IDC_SMTP_FIND_SERVER);  // the last row, last in the tab order
    EXPECT_EQ(t.controls[34].id, IDC_SMTP_TEST_CONNECTION);
    EXPECT_EQ(t.controls[34].text, "Проверить соединение");
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(t.controls[i].id, tabOrder[i]);
    EXPECT_EQ(t.Find(IDC_PAGER_FORWARD)->style & 0x200Fu, ui::BUTTON_MULTILINE | ui::BUTTON_AUTOCHECKBOX);
    EXPECT_EQ(t.Find(IDC_AUTO_FORWARD)->text, "Авто-пересылка по адресу:");
    // The subject's label sits at the top of its box; the others are centred vertically.
    EXPECT_EQ(t.controls[9].style & ui::STATIC_CENTERIMAGE, 0u);
    EXPECT_NE(t.controls[7].style & ui::STATIC_CENTERIMAGE, 0u);
}

// --- Дополнительно ------------------------------------------------------------------

TEST_F(AddoptPageTest, TheJournalPathIsDisabledWhileTheJournalIsOff)
{
    page.m_bLogEnabled = 0;
    page.m_strLogPath = "c:\\quillbox.log";
    Make();
    EXPECT_FALSE(Enabled(IDC_LOG_PATH));
    EXPECT_TRUE(Enabled(IDC_BROWSE_LOG));

    Click(IDC_LOG_ENABLED);
    EXPECT_EQ(page.m_bLogEnabled, 1);
    EXPECT_TRUE(Enabled(IDC_LOG_PATH));
    EXPECT_EQ(window.focusedItem, IDC_LOG_PATH);

    // Emptied so that any focus change made by switching the journal off would show: that click
    // must disable the edit and leave the focus alone.
    window.focusHistory.clear();
    Click(IDC_LOG_ENABLED);
    EXPECT_EQ(page.m_bLogEnabled, 0);
    EXPECT_FALSE(Enabled(IDC_LOG_PATH));
    EXPECT_TRUE(window.focusHistory.empty());
    EXPECT_TRUE(Enabled(IDC_BROWSE_LOG));  // never disabled
}

// Make enables the controls beforehand, so this shows that the opening rules leave the edit as it
// is when the journal is on.
TEST_F(AddoptPageTest, TheJournalPathStaysEnabledWhenTheJournalIsOn)
{
    page.m_bLogEnabled = 1;
    Make();
    EXPECT_TRUE(Enabled(IDC_LOG_PATH));
}

// A browse button, the edit it fills and the dialog it must ask for. The field is a pointer to
// member, which lets one test body check a different string of the page for each row.
struct BrowseCase {
    int button;
    int edit;
    const char* defaultExt;
    std::uint32_t flags;
    const char* filter;
    std::string CAddoptPage::*field;
};

// Runs both browse tests, the chosen and the cancelled dialog, once for each button.
class AddoptBrowse : public AddoptPageTest, public ::testing::WithParamInterface<BrowseCase> {};

TEST_P(AddoptBrowse, OpensItsDialogAndPutsTheChosenPathIntoItsFieldOnly)
{
    const BrowseCase& c = GetParam();
    page.m_bLogEnabled = 0;  // the journal path's edit is disabled, its button is not
    Make();
    // What the user typed in every edit, not yet taken by an exchange.
    const int edits[] = {IDC_SOUND_FILE, IDC_CLICK_PROGRAM, IDC_LOG_PATH, IDC_MAIL_PROGRAM};
    for (int edit : edits)
        window.items[edit].text = "typed " + std::to_string(edit);
    // Answers the dialog as a user who picked a file; returning a path means the dialog was
    // confirmed.
    window.onFileDialog = [](const ui::FileDialogRequest&) { return std::optional<std::string>("C:\\Chosen\\file"); };
    Click(c.button);

    // Exactly one dialog for a click, and its request is read just below.
    ASSERT_EQ(window.fileDialogs.size(), 1u);
    const ui::FileDialogRequest& request = window.fileDialogs[0];
    EXPECT_TRUE(request.open);
    EXPECT_EQ(request.defaultExt, c.defaultExt);
    EXPECT_EQ(request.fileName, "");
    EXPECT_EQ(request.flags, c.flags);
    EXPECT_EQ(request.filter, c.filter);
    // Member access binds tighter than the pointer-to-member operator, so this reads the page's
    // member named by c.field.
    EXPECT_EQ(page.*c.field, "C:\\Chosen\\file");
    // The chosen path replaces the text of its own edit and the other three keep what was typed. A
    // handler that refreshed the whole page from its fields would wipe that text, since no
    // exchange has taken it yet.
    for (int edit : edits)
        EXPECT_EQ(window.items[edit].text, edit == c.edit ? "C:\\Chosen\\file" : "typed " + std::to_string(edit));
    // Filling the path must not enable its edit: the journal is still off.
    EXPECT_FALSE(Enabled(IDC_LOG_PATH));
}

// No answer is set for the dialog, which counts as cancelling it. The field and the edit hold
// different values on purpose: copying either one over the other would show.
TEST_P(AddoptBrowse, ACancelledDialogChangesNothing)
{
    const BrowseCase& c = GetParam();
    page.*c.field = "before";
    Make();
    window.items[c.edit].text = "typed";
    Click(c.button);
    EXPECT_EQ(window.fileDialogs.size(), 1u);
    EXPECT_EQ(page.*c.field, "before");
    EXPECT_EQ(window.items[c.edit].text, "typed");
}

// The two program buttons share extension and filter but not flags, 2052 against 2048, so their
// rows cannot be merged. A filter lists a description and its pattern separated by bars and ends
// with two of them.
INSTANTIATE_TEST_SUITE_P(
    Buttons, AddoptBrowse,
    ::testing::Values(BrowseCase{IDC_BROWSE_SOUND, IDC_SOUND_FILE, "wav", 2048, "Wave Sound(*.wav)|*.wav||",
                                 &CAddoptPage::m_strSoundFile},
                      BrowseCase{IDC_BROWSE_CLICK_PROGRAM, IDC_CLICK_PROGRAM, "EXE", 2052, "Application|*.exe||",
                                 &CAddoptPage::m_strClickProgram},
                      BrowseCase{IDC_BROWSE_MAIL_PROGRAM, IDC_MAIL_PROGRAM, "EXE", 2048, "Application|*.exe||",
                                 &CAddoptPage::m_strMailProgram},
                      BrowseCase{IDC_BROWSE_LOG, IDC_LOG_PATH, "*.*", 2048, "All files|*.*||",
                                 &CAddoptPage::m_strLogPath}));

// Senders and subjects are shown only in notifications: their box follows the other.
TEST_F(AddoptPageTest, TheSendersBoxIsEnabledOnlyWithNotifications)
{
    // Each round checks the opening state and the state after one click, so both directions of the
    // rule are tried from both starting values: 0 goes from disabled to enabled, 1 from enabled to
    // disabled.
    for (const int notify : {0, 1}) {
        SCOPED_TRACE(notify);
        page.m_bNotify = notify;
        Make();
        EXPECT_EQ(window.items[IDC_NOTIFY_SENDERS].enabled, notify != 0);
        Click(IDC_NOTIFY_NEW_MAIL);  // the other way
        EXPECT_EQ(window.items[IDC_NOTIFY_SENDERS].enabled, notify == 0);
    }
}

// The browse handler and the later exchange must agree. The button leaves the typed sound path in
// its edit, OnKillActive then takes it, and the chosen program survives because its edit holds the
// same path as its field.
TEST_F(AddoptPageTest, ATypedSoundPathSurvivesChoosingAProgram)
{
    Make();
    window.items[IDC_SOUND_FILE].text = "C:\\sounds\\ding.wav";
    window.onFileDialog = [](const ui::FileDialogRequest&) { return std::optional<std::string>("C:\\mail.exe"); };
    Click(IDC_BROWSE_CLICK_PROGRAM);
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_EQ(page.m_strSoundFile, "C:\\sounds\\ding.wav");
    EXPECT_EQ(page.m_strClickProgram, "C:\\mail.exe");
}

TEST_F(AddoptPageTest, ExchangesAllFiveFieldsAndTheTemplateHoldsItsControls)
{
    page.m_strSoundFile = "s.wav";
    page.m_strClickProgram = "c.exe";
    page.m_strLogPath = "j.log";
    page.m_bLogEnabled = 1;
    page.m_strMailProgram = "m.exe";
    Make();
    EXPECT_EQ(window.items[IDC_SOUND_FILE].text, "s.wav");
    EXPECT_EQ(window.items[IDC_CLICK_PROGRAM].text, "c.exe");
    EXPECT_EQ(window.items[IDC_LOG_PATH].text, "j.log");
    EXPECT_EQ(window.items[IDC_LOG_ENABLED].check, ui::CHECK_CHECKED);
    EXPECT_EQ(window.items[IDC_MAIL_PROGRAM].text, "m.exe");

    const ui::DialogTemplate& t = page.Template();
    EXPECT_EQ(t.id, 138);
    EXPECT_EQ(t.caption, "Дополнительно");
    EXPECT_EQ(t.cx, 250);
    EXPECT_EQ(t.cy, 250);  // grown by the notifications' rows, the start-at-login row and the language's
    const int tabOrder[] = {1003, 1002, 1001, 1004, 1010, 1011, 1009, 1005, 1008};
    ASSERT_EQ(t.controls.size(), 18u);
    const int below[] = {IDC_NOTIFY_NEW_MAIL, IDC_NOTIFY_SENDERS, IDC_START_AT_LOGIN};  // in this order, at the end
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(t.controls[12 + i].id, below[i]);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(t.controls[i].id, tabOrder[i]);
    EXPECT_EQ(t.Find(IDC_BROWSE_LOG)->text, "Log - файл ...");
    EXPECT_EQ(t.controls[11].text, "Программа, запускаемая при поступлении новой почты");
}

// --- Шифрование, the SMTP login and the fingerprints ---------------------------------

namespace {

const std::vector<std::string> SECURITY_ITEMS = {"Нет", "STARTTLS", "SSL/TLS"};

// The rectangle of a control, for comparing layouts.
struct Box {
    int id, x, y, cx, cy;
};

// Stops at the end of the controls, so a template with too few yields a shorter list. The
// comparison then fails and nothing is read past the end.
std::vector<Box> Boxes(const ui::DialogTemplate& t, std::size_t first, std::size_t count)
{
    std::vector<Box> boxes;
    for (std::size_t i = first; i < first + count && i < t.controls.size(); ++i) {
        const ui::ControlTemplate& c = t.controls[i];
        boxes.push_back({c.id, c.x, c.y, c.cx, c.cy});
    }
    return boxes;
}

// Lets whole vectors of boxes be compared. It lives in the namespace of Box, where the lookup made
// from inside the library finds it.
bool operator==(const Box& a, const Box& b)
{
    return a.id == b.id && a.x == b.x && a.y == b.y && a.cx == b.cx && a.cy == b.cy;
}

// Makes a failed comparison print each rectangle readably, as in "1000 (87, 7, 116, 14)".
std::ostream& operator<<(std::ostream& out, const Box& b)
{
    return out << b.id << " (" << b.x << ", " << b.y << ", " << b.cx << ", " << b.cy << ")";
}

// What the older layout holds and what came after it: the new controls follow the old
// ones in the list and sit below every one of them.
void ExpectGrownBelow(const ui::DialogTemplate& t, const std::vector<Box>& older)
{
    // The older controls must keep both their places in the list and their rectangles, which also
    // fixes their tab order.
    EXPECT_EQ(Boxes(t, 0, older.size()), older);
    // The lowest edge of the older controls, taken over all of them because the last in the list
    // need not be the lowest. For boxes at y 67 with height 12 and y 52 with height 20 it is 79,
    // not 72.
    int bottom = 0;
    for (const Box& b : older)
        bottom = std::max(bottom, b.y + b.cy);
    for (std::size_t i = older.size(); i < t.controls.size(); ++i) {
        const ui::ControlTemplate& c = t.controls[i];
        EXPECT_GE(c.y, bottom) << c.id << " " << c.text;
        // A combo box's height in a template includes its dropped list, so comparing the full
        // height would reject a box whose closed part fits the page.
        const int height = c.kind == ui::ControlKind::ComboBox ? 14 : c.cy;  // a closed combo box
        // Seven units stay free at the right and bottom edges; on a page 282 units wide a control
        // may reach 275.
        EXPECT_LE(c.x + c.cx, t.cx - 7) << c.id;
        EXPECT_LE(c.y + height, t.cy - 7) << c.id;
    }
}

// The assertion on the pointer leaves this helper only; the calling test goes on with its other
// checks.
void ExpectDropDownList(const ui::DialogTemplate& t, int id)
{
    const ui::ControlTemplate* combo = t.Find(id);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->kind, ui::ControlKind::ComboBox);
    // The low two bits of the style hold the kind of combo box. A drop-down list takes no typed
    // text, so the user can pick only the listed items.
    EXPECT_EQ(combo->style & 0x3u, ui::COMBO_DROPDOWNLIST);
    EXPECT_NE(combo->style & ui::STYLE_TABSTOP, 0u);
    EXPECT_GE(combo->cy, 40);  // room for the three items when dropped down
}

// One choice of encryption and what it does to the port edit. The port is text and not a number,
// because empty and non-numeric edits are cases too.
struct PortCase {
    std::uint32_t security;  // what the page was loaded with
    const char* port;        // what the port edit holds
    int choice;              // the item the user chooses
    const char* expected;    // the port edit afterwards
};

// Names the case in a failure report. The brackets make an empty or padded port visible, as in "0
// [ 110 ] -> 2".
std::ostream& operator<<(std::ostream& out, const PortCase& c)
{
    return out << c.security << " [" << c.port << "] -> " << c.choice;
}

// The POP and SMTP pages share the row type but have different standard ports, so each has its own
// suite and table.
class PopPortFollows : public ConncfgPageTest, public ::testing::WithParamInterface<PortCase> {};
class SmtpPortFollows : public SendcfgPageTest, public ::testing::WithParamInterface<PortCase> {};

}  // namespace

TEST_F(ConncfgPageTest, TheEncryptionChoiceShowsTheStoredValueAndTakesTheUsersChoice)
{
    for (std::uint32_t stored : {0u, 1u, 2u}) {
        // A new page and window for each stored value, so no earlier choice can influence what is
        // shown.
        CConncfgPage fresh;
        FakeWindowHost host;
        fresh.m_nPopSecurity = stored;
        // The encryption is taken after the interval and the port, so both must be valid for
        // OnKillActive to reach it.
        fresh.m_nInterval = 60;
        fresh.m_nPopPort = 110;
        fresh.Attach(host);
        fresh.OnInitDialog();
        EXPECT_EQ(host.comboBoxes[IDC_POP_SECURITY].items, SECURITY_ITEMS);
        EXPECT_EQ(host.comboBoxes[IDC_POP_SECURITY].selection, static_cast<int>(stored));
        for (int choice = 0; choice < 3; ++choice) {
            host.comboBoxes[IDC_POP_SECURITY].SetCurSel(choice);
            EXPECT_TRUE(fresh.OnKillActive());
            EXPECT_EQ(fresh.m_nPopSecurity, static_cast<std::uint32_t>(choice)) << stored;
        }
        // The window goes out of scope before the page does, so the page is closed and detached
        // first.
        fresh.OnDestroy();
        fresh.Detach();
    }
}

// Beside the choice, while "Нет" is chosen for a server that is not this machine's
// loopback, the page warns that the password would cross the network unencrypted. It
// follows the choice and the server as the user changes them; nothing is refused.
TEST_F(ConncfgPageTest, WarnsBesideTheChoiceWhenThePasswordWouldGoUnencrypted)
{
    page.m_strPopServer = "pop.example.org";
    page.m_nPopSecurity = 0;
    page.m_nInterval = 60;
    page.m_nPopPort = 110;
    Make();
    const std::string warning = PlainPasswordWarning();
    EXPECT_EQ(warning, "Пароль пойдёт по сети незашифрованным");
    EXPECT_EQ(window.items[IDC_POP_PLAIN_WARNING].text, warning) << "shown as the page opens";

    const struct {
        const char* server;
        int choice;
        bool warned;
    } steps[] = {
        {"pop.example.org", 1, false}, {"pop.example.org", 2, false}, {"pop.example.org", 0, true},
        {"localhost", 0, false},       {"127.0.0.1", 0, false},       {"::1", 0, false},
        {" LocalHost ", 0, false},     {"mail.localhost", 0, false},  {"10.0.0.1", 0, true},
        {"", 0, false},                {"192.0.2.25", 2, false},      {"192.0.2.25", 0, true},
    };
    for (const auto& step : steps) {
        window.items[IDC_POP_SERVER].text = step.server;
        page.OnCommand(IDC_POP_SERVER, ui::EDIT_CHANGE);  // the user typed it
        Choose(IDC_POP_SECURITY, step.choice);
        EXPECT_EQ(window.items[IDC_POP_PLAIN_WARNING].text, step.warned ? warning : "")
            << "[" << step.server << "] " << step.choice;
    }
    EXPECT_TRUE(page.OnKillActive());  // nothing refused
    EXPECT_EQ(page.m_nPopSecurity, 0u);

    // A page that opens on an encrypted choice or a loopback server shows nothing.
    for (const auto& [server, security] : {std::pair<const char*, std::uint32_t>{"pop.example.org", 2}, {"localhost", 0}}) {
        CConncfgPage other;
        FakeWindowHost host;
        other.m_strPopServer = server;
        other.m_nPopSecurity = security;
        other.Attach(host);
        other.OnInitDialog();
        EXPECT_EQ(host.items[IDC_POP_PLAIN_WARNING].text, "") << server;
        other.OnDestroy();
        other.Detach();
    }
}

// 7 has no item, so nothing is selected, and an exchange without a selection leaves the field
// alone. Passing through the page therefore does not turn an unknown value into 0.
TEST_F(ConncfgPageTest, AStoredEncryptionOutsideTheChoiceShowsNoneAndIsKeptUntilTheUserChooses)
{
    page.m_nPopSecurity = 7;
    page.m_nInterval = 60;
    page.m_nPopPort = 110;
    Make();
    EXPECT_EQ(window.comboBoxes[IDC_POP_SECURITY].selection, ui::COMBO_NONE);
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_EQ(page.m_nPopSecurity, 7u);
    // From here on the user's choice counts. It is not SSL/TLS, so the port 110 stays as well.
    Choose(IDC_POP_SECURITY, 1);
    EXPECT_EQ(window.items[IDC_POP_PORT].text, "110");
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_EQ(page.m_nPopSecurity, 1u);
}

TEST_F(ConncfgPageTest, TheFingerprintIsExchangedAfterThePortAndARefusedPortStopsBeforeIt)
{
    page.m_strPopFingerprint = "AB:CD";
    page.m_nPopSecurity = 2;
    page.m_nInterval = 60;
    page.m_nPopPort = 995;
    Make();
    EXPECT_EQ(window.items[IDC_POP_FINGERPRINT].text, "AB:CD");
    window.items[IDC_POP_FINGERPRINT].text = "12:34";
    // Selected without a notification, so the port is not moved by the choice and the next line
    // alone decides what the edit holds.
    window.comboBoxes[IDC_POP_SECURITY].SetCurSel(0);
    window.items[IDC_POP_PORT].text = "0";
    EXPECT_FALSE(page.OnKillActive());
    EXPECT_EQ(page.m_nPopSecurity, 2u);  // not reached
    EXPECT_EQ(page.m_strPopFingerprint, "AB:CD");
    // With a valid port, the same pending choice and fingerprint are now taken; the refusal had
    // left them in the controls.
    window.items[IDC_POP_PORT].text = "110";
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_EQ(page.m_nPopSecurity, 0u);
    EXPECT_EQ(page.m_strPopFingerprint, "12:34");
}

// The choice rewrites the text of the port edit at once, and only when that text is the standard
// port of the encryption being left.
TEST_P(PopPortFollows, ChoosingAnEncryptionMovesAStandardPortOnly)
{
    const PortCase& c = GetParam();
    page.m_nPopSecurity = c.security;
    page.m_nInterval = 60;
    page.m_nPopPort = 110;
    Make();
    window.items[IDC_POP_PORT].text = c.port;
    Choose(IDC_POP_SECURITY, c.choice);
    EXPECT_EQ(window.items[IDC_POP_PORT].text, c.expected);
    EXPECT_EQ(page.m_nPopPort, 110u);  // the field waits for the exchange
    EXPECT_TRUE(window.messageBoxes.empty());
}

// Choosing SSL/TLS turns 110 into 995 and leaving it turns 995 back; between none and STARTTLS the
// port is 110 either way. The number is compared as a whole: 1110 and 1995 contain the standard
// ports and still stay. Surrounding blanks are ignored, and 465 is no standard port on this page.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopPortFollows,
    ::testing::Values(PortCase{0, "110", 2, "995"}, PortCase{1, "110", 2, "995"}, PortCase{2, "995", 0, "110"},
                      PortCase{2, "995", 1, "110"}, PortCase{0, "110", 1, "110"}, PortCase{1, "110", 0, "110"},
                      PortCase{0, " 110 ", 2, "995"},
                      // a port of the user's own, or no number at all, stays
                      PortCase{0, "1110", 2, "1110"}, PortCase{2, "1995", 0, "1995"}, PortCase{0, "", 2, ""},
                      PortCase{0, "pop", 2, "pop"}, PortCase{0, "25", 2, "25"}, PortCase{2, "465", 0, "465"}));

TEST_F(SendcfgPageTest, TheEncryptionAndTheLoginAreExchangedAfterTheOlderFields)
{
    page.m_nSmtpSecurity = 1;
    page.m_strSmtpUser = "ivan";
    page.m_strSmtpPass = "secret";
    page.m_strSmtpFingerprint = "AB:CD";
    Make();  // both modes off: the whole SMTP connection is disabled, yet exchanged
    ASSERT_FALSE(Enabled(IDC_SMTP_SECURITY));
    EXPECT_EQ(window.comboBoxes[IDC_SMTP_SECURITY].items, SECURITY_ITEMS);
    // The stored 1 is shown as the item at index 1.
    EXPECT_EQ(window.comboBoxes[IDC_SMTP_SECURITY].Shown(), "STARTTLS");
    EXPECT_EQ(window.items[IDC_SMTP_USER].text, "ivan");
    EXPECT_EQ(window.items[IDC_SMTP_PASS].text, "secret");
    EXPECT_EQ(window.items[IDC_SMTP_FINGERPRINT].text, "AB:CD");

    window.comboBoxes[IDC_SMTP_SECURITY].SetCurSel(2);
    window.items[IDC_SMTP_USER].text = "maria@example.org";
    window.items[IDC_SMTP_PASS].text = "p w";
    window.items[IDC_SMTP_FINGERPRINT].text = "";
    window.items[IDC_SMTP_PORT].text = "40000";  // refused: nothing after it is taken
    EXPECT_FALSE(page.OnKillActive());
    // 40000 does not fit the signed port field, so neither the encryption nor the user name after
    // it may change, although both controls already hold new values.
    EXPECT_EQ(page.m_nSmtpSecurity, 1u);
    EXPECT_EQ(page.m_strSmtpUser, "ivan");
    window.items[IDC_SMTP_PORT].text = "465";
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_EQ(page.m_nSmtpSecurity, 2u);
    EXPECT_EQ(page.m_strSmtpUser, "maria@example.org");
    EXPECT_EQ(page.m_strSmtpPass, "p w");
    EXPECT_EQ(page.m_strSmtpFingerprint, "");
}

// The click's exchange must take the choice just made. If the page were refilled from its old
// fields first, both the chosen item and the moved port would be lost.
TEST_F(SendcfgPageTest, ACheckBoxClickKeepsTheChosenEncryptionAndEnablesIt)
{
    page.m_nSmtpSecurity = 0;
    Make();
    // The port field starts at 0, which a choice does not move; 25 is the standard port without
    // encryption, so it becomes 465.
    window.items[IDC_SMTP_PORT].text = "25";
    Choose(IDC_SMTP_SECURITY, 2);
    EXPECT_EQ(window.items[IDC_SMTP_PORT].text, "465");
    Click(IDC_AUTO_FORWARD);
    EXPECT_EQ(page.m_nSmtpSecurity, 2u);
    EXPECT_EQ(page.m_nSmtpPort, 465);
    EXPECT_EQ(window.comboBoxes[IDC_SMTP_SECURITY].selection, 2);
    EXPECT_TRUE(Enabled(IDC_SMTP_SECURITY));
    EXPECT_TRUE(Enabled(IDC_SMTP_PASS));
    EXPECT_EQ(window.focusedItem, IDC_FORWARD_TO);  // the focus rules are unchanged
}

TEST_P(SmtpPortFollows, ChoosingAnEncryptionMovesAStandardPortOnly)
{
    const PortCase& c = GetParam();
    page.m_nSmtpSecurity = c.security;
    // Forwarding is on so that the SMTP controls are enabled, as they are when a user can choose.
    page.m_bAutoForward = 1;
    Make();
    window.items[IDC_SMTP_PORT].text = c.port;
    Choose(IDC_SMTP_SECURITY, c.choice);
    EXPECT_EQ(window.items[IDC_SMTP_PORT].text, c.expected);
    EXPECT_EQ(page.m_nSmtpPort, 0);  // the field waits for the exchange
    EXPECT_TRUE(window.messageBoxes.empty());
}

// SSL/TLS has the single port 465, reached from 25 or 587. On the way back the new choice decides:
// none gives 25 and STARTTLS gives 587. On this page 110 counts as the user's own port.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmtpPortFollows,
    ::testing::Values(PortCase{0, "25", 2, "465"}, PortCase{1, "587", 2, "465"}, PortCase{1, "25", 2, "465"},
                      PortCase{2, "465", 0, "25"}, PortCase{2, "465", 1, "587"},
                      // between none and STARTTLS both 25 and 587 are at home
                      PortCase{0, "25", 1, "25"}, PortCase{1, "587", 0, "587"}, PortCase{0, "587", 1, "587"},
                      // a port of the user's own, or no number at all, stays
                      PortCase{0, "2525", 2, "2525"}, PortCase{0, "-1", 2, "-1"}, PortCase{0, "0", 2, "0"},
                      PortCase{2, "110", 0, "110"}, PortCase{0, "", 2, ""}, PortCase{0, "smtp", 2, "smtp"}));

TEST(SettingsPageLayout, TheEncryptionAndLoginRowsGrowBelowTheOlderControls)
{
    CConncfgPage conn;
    const ui::DialogTemplate& c = conn.Template();
    ExpectGrownBelow(c, {{1000, 87, 7, 116, 14}, {1016, 245, 7, 30, 14}, {1001, 87, 29, 103, 14},
                         {1002, 237, 29, 38, 14}, {1014, 136, 51, 45, 14}, {-1, 7, 7, 72, 14},
                         {-1, 7, 29, 72, 14}, {-1, 195, 29, 37, 14}, {-1, 7, 51, 118, 14}, {-1, 209, 7, 31, 14}});
    ExpectDropDownList(c, IDC_POP_SECURITY);
    EXPECT_EQ(c.controls[10].id, IDC_POP_SECURITY);  // next in the tab order
    EXPECT_EQ(c.controls[11].id, IDC_POP_FINGERPRINT);
    EXPECT_EQ(c.controls[12].text, "Шифрование:");

    CSendcfgPage send;
    const ui::DialogTemplate& s = send.Template();
    ExpectGrownBelow(s, {{1003, 68, 7, 116, 12}, {1004, 223, 7, 30, 12}, {1006, 7, 29, 111, 12},
                         {1007, 122, 28, 131, 12}, {1009, 7, 52, 108, 20}, {1008, 122, 51, 131, 12},
                         {1015, 219, 67, 34, 12}, {-1, 7, 7, 56, 12}, {-1, 194, 7, 25, 12}, {-1, 121, 69, 88, 10}});
    ExpectDropDownList(s, IDC_SMTP_SECURITY);
    const int newTabOrder[] = {IDC_SMTP_SECURITY, IDC_SMTP_USER, IDC_SMTP_PASS, IDC_SMTP_FINGERPRINT};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(s.controls[10 + i].id, newTabOrder[i]);
    EXPECT_EQ(s.controls[14].text, "Шифрование:");
    EXPECT_NE(s.Find(IDC_SMTP_PASS)->style & ui::EDIT_PASSWORD, 0u);
    EXPECT_EQ(s.Find(IDC_SMTP_USER)->style & ui::EDIT_PASSWORD, 0u);
    for (int id : {IDC_SMTP_USER, IDC_SMTP_PASS, IDC_SMTP_FINGERPRINT, IDC_POP_FINGERPRINT}) {
        const ui::ControlTemplate* edit = (id == IDC_POP_FINGERPRINT ? c : s).Find(id);
        EXPECT_EQ(edit->style & 0x50810080u, 0x50810080u) << id;  // bordered, tab stop, scrolls
    }

    // The sheet takes the size of its largest page: "Проверка", since its last row of
    // buttons, which still keeps the sheet on a screen 768 pixels high.
    CAddoptPage addopt;
    CMailboxesPage mailboxes;
    EXPECT_LE(s.cy, c.cy);
    EXPECT_LE(addopt.Template().cy, c.cy);
    EXPECT_LE(mailboxes.Template().cy, c.cy);
    EXPECT_LE(c.cy, 268);
}

// Start at login: a check box below the older controls, exchanged after them; the page
// fills it from its field and takes the user's choice back, as any check box.
TEST_F(AddoptPageTest, TheStartAtLoginBoxSitsBelowTheOlderControlsAndIsExchangedLast)
{
    const ui::DialogTemplate& t = page.Template();
    ExpectGrownBelow(t, {{1003, 7, 24, 158, 14}, {1002, 171, 25, 69, 14}, {1001, 7, 60, 158, 14},
                         {1004, 171, 60, 69, 14}, {1010, 7, 101, 158, 14}, {1011, 171, 101, 69, 14},
                         {1009, 7, 125, 114, 12}, {1005, 7, 142, 158, 14}, {1008, 171, 142, 69, 14},
                         {-1, 7, 7, 153, 13}, {-1, 7, 43, 233, 13}, {-1, 7, 84, 233, 13}});
    const ui::ControlTemplate* box = t.Find(IDC_START_AT_LOGIN);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "Запускать при входе в систему");
    EXPECT_EQ(box->style & 0xFu, ui::BUTTON_AUTOCHECKBOX);
    EXPECT_NE(box->style & ui::STYLE_TABSTOP, 0u);

    for (int found : {0, 1}) {
        CAddoptPage fresh;
        FakeWindowHost host;
        fresh.m_bStartAtLogin = found;
        fresh.Attach(host);
        fresh.OnInitDialog();
        EXPECT_EQ(host.items[IDC_START_AT_LOGIN].check, found);
        host.items[IDC_START_AT_LOGIN].check = 1 - found;
        EXPECT_TRUE(fresh.UpdateData(true));
        EXPECT_EQ(fresh.m_bStartAtLogin, 1 - found);
    }
}

// The language: a choice of the user's, Russian and English below the older controls,
// each item for its value of "language"; a value the choice does not have is kept while
// the user chooses none. Every language's items name the two languages in their own.
TEST_F(AddoptPageTest, TheLanguageChoiceShowsTheSettingAndTakesTheUsersChoice)
{
    const ui::DialogTemplate& t = page.Template();
    const ui::ControlTemplate* choice = t.Find(IDC_LANGUAGE);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->kind, ui::ControlKind::ComboBox);
    EXPECT_EQ(choice->style & 0x3u, ui::COMBO_DROPDOWNLIST);
    EXPECT_EQ(&t.controls[t.controls.size() - 2], choice) << "after its label, before the line under it";

    for (const std::uint32_t stored : {0u, 1u, 2u, 7u}) {
        SCOPED_TRACE(stored);
        CAddoptPage fresh;
        FakeWindowHost host;
        fresh.m_nLanguage = stored;
        fresh.Attach(host);
        fresh.OnInitDialog();
        EXPECT_EQ(host.comboBoxes[IDC_LANGUAGE].items,
                  (std::vector<std::string>{"Язык системы", "Русский", "English"}));
        EXPECT_EQ(host.comboBoxes[IDC_LANGUAGE].GetCurSel(), stored < 3 ? static_cast<int>(stored) : ui::COMBO_NONE);
        EXPECT_TRUE(fresh.UpdateData(true));
        EXPECT_EQ(fresh.m_nLanguage, stored) << "kept as it is";
        host.comboBoxes[IDC_LANGUAGE].SetCurSel(2);
        EXPECT_TRUE(fresh.UpdateData(true));
        EXPECT_EQ(fresh.m_nLanguage, 2u);
        fresh.OnDestroy();
    }

    MailSettings settings;
    settings.m_nLanguage = 2;
    CSettingsExchange x(settings, CSettingsExchange::Direction::ToPages);
    page.Bind(x);
    EXPECT_EQ(page.m_nLanguage, 2u);
    EXPECT_EQ(x.Keys().back(), "language") << "exchanged last, after the older fields";
}

// --- The sign-in's controls -----------------------------------------------------------

namespace {

// What each way of signing in enables: password, command, client id, secret, the
// endpoints and scopes, "Войти…".
struct SignInCase {
    std::uint32_t way;
    bool password, command, clientId, secret, endpoints, now;
};
const SignInCase kSignInCases[] = {
    {SIGN_IN_PASSWORD, true, false, false, false, false, false},
    {SIGN_IN_TOKEN_COMMAND, false, true, false, false, false, false},
    {SIGN_IN_GOOGLE, false, false, true, true, false, true},
    {SIGN_IN_MICROSOFT, false, false, true, false, false, true},
    {SIGN_IN_PROVIDER, false, false, true, true, true, true},
};

}  // namespace

TEST_F(ConncfgPageTest, TheWayOfSigningInEnablesWhatItUses)
{
    Make();
    EXPECT_EQ(window.comboBoxes[IDC_POP_SIGN_IN].items.size(), 5u);
    EXPECT_EQ(window.comboBoxes[IDC_POP_SIGN_IN].items[2], "OAuth2: Google");
    for (const SignInCase& c : kSignInCases) {
        SCOPED_TRACE(c.way);
        Choose(IDC_POP_SIGN_IN, static_cast<int>(c.way));
        EXPECT_EQ(Enabled(IDC_POP_PASS), c.password);
        EXPECT_EQ(Enabled(IDC_POP_TOKEN_COMMAND), c.command);
        EXPECT_EQ(Enabled(IDC_POP_CLIENT_ID), c.clientId);
        EXPECT_EQ(Enabled(IDC_POP_CLIENT_SECRET), c.secret);
        for (const int id : {IDC_POP_AUTH_URL, IDC_POP_TOKEN_URL, IDC_POP_SCOPES})
            EXPECT_EQ(Enabled(id), c.endpoints) << id;
        EXPECT_EQ(Enabled(IDC_POP_SIGN_IN_NOW), c.now);
        // The server's and user's stay whatever the way.
        EXPECT_TRUE(Enabled(IDC_POP_SERVER));
        EXPECT_TRUE(Enabled(IDC_POP_USER));
    }
}

TEST_F(ConncfgPageTest, SignInNowHandsOverTheFieldsAsTheyStand)
{
    std::vector<SignInAsked> asked;
    page.m_onSignIn = [&asked](const SignInAsked& a) { asked.push_back(a); };
    page.m_nSignIn = SIGN_IN_PROVIDER;
    page.m_nPopPort = 995;
    page.m_nInterval = 60;
    Make();
    EXPECT_TRUE(Enabled(IDC_POP_SIGN_IN_NOW));
    window.items[IDC_POP_USER].text = "me@mail.example";
    window.items[IDC_POP_CLIENT_ID].text = "client-1";
    window.items[IDC_POP_CLIENT_SECRET].text = "s3cret";
    window.items[IDC_POP_AUTH_URL].text = "https://id.example/auth";
    window.items[IDC_POP_TOKEN_URL].text = "https://id.example/token";
    window.items[IDC_POP_SCOPES].text = "mail offline";
    page.OnCommand(IDC_POP_SIGN_IN_NOW, ui::BUTTON_CLICKED);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].smtp);
    EXPECT_EQ(asked[0].user, "me@mail.example");
    EXPECT_EQ(asked[0].way, SIGN_IN_PROVIDER);
    EXPECT_EQ(asked[0].clientId, "client-1");
    EXPECT_EQ(asked[0].clientSecret, "s3cret");
    EXPECT_EQ(asked[0].authUrl, "https://id.example/auth");
    EXPECT_EQ(asked[0].tokenUrl, "https://id.example/token");
    EXPECT_EQ(asked[0].scopes, "mail offline");

    // A value the page refuses keeps the sign-in from starting.
    window.items[IDC_POP_PORT].text = "0";
    page.OnCommand(IDC_POP_SIGN_IN_NOW, ui::BUTTON_CLICKED);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(window.focusedItem, IDC_POP_PORT);
}

TEST_F(SendcfgPageTest, TheWayOfSigningInEnablesWhatItUsesWhileForwardingIsOn)
{
    page.m_bAutoForward = 1;
    page.m_strForwardTo = "a@example.org";
    Make();
    for (const SignInCase& c : kSignInCases) {
        SCOPED_TRACE(c.way);
        Choose(IDC_SMTP_SIGN_IN, static_cast<int>(c.way));
        EXPECT_TRUE(Enabled(IDC_SMTP_SIGN_IN));
        EXPECT_EQ(Enabled(IDC_SMTP_PASS), c.password);
        EXPECT_EQ(Enabled(IDC_SMTP_TOKEN_COMMAND), c.command);
        EXPECT_EQ(Enabled(IDC_SMTP_CLIENT_ID), c.clientId);
        EXPECT_EQ(Enabled(IDC_SMTP_CLIENT_SECRET), c.secret);
        for (const int id : {IDC_SMTP_AUTH_URL, IDC_SMTP_TOKEN_URL, IDC_SMTP_SCOPES})
            EXPECT_EQ(Enabled(id), c.endpoints) << id;
        EXPECT_EQ(Enabled(IDC_SMTP_SIGN_IN_NOW), c.now);
    }
    // Without forwarding the whole SMTP connection is off, its sign-in too.
    Click(IDC_AUTO_FORWARD);
    for (const int id : {IDC_SMTP_SIGN_IN, IDC_SMTP_CLIENT_ID, IDC_SMTP_CLIENT_SECRET, IDC_SMTP_AUTH_URL,
                         IDC_SMTP_SIGN_IN_NOW, IDC_SMTP_PASS})
        EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(SendcfgPageTest, SignInNowHandsOverTheSmtpLogin)
{
    std::vector<SignInAsked> asked;
    page.m_onSignIn = [&asked](const SignInAsked& a) { asked.push_back(a); };
    page.m_bPagerForward = 1;
    page.m_nSignIn = SIGN_IN_MICROSOFT;
    page.m_strSmtpUser = "me@contoso.example";
    page.m_strClientId = "00000000-1111";
    Make();
    page.OnCommand(IDC_SMTP_SIGN_IN_NOW, ui::BUTTON_CLICKED);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].smtp);
    EXPECT_EQ(asked[0].user, "me@contoso.example");
    EXPECT_EQ(asked[0].way, SIGN_IN_MICROSOFT);
    EXPECT_EQ(asked[0].clientId, "00000000-1111");
}
