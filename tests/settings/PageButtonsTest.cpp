// The buttons of the last row of "Проверка", "Пересылка" and the mailbox dialog: "Найти
// сервер…" fills in a well-known provider's server by the user's address and nothing
// else, and "Проверить соединение" tries what the page holds through its tester, grey
// while the trial runs, with its report in a message box over the page.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fakes/FakeWindowHost.h"
#include "settings/ConncfgPage.h"
#include "settings/MailboxDlg.h"
#include "settings/SendcfgPage.h"

namespace {

// A tester that keeps each request and answers when the test says so, as the UI thread
// gets a trial's report later.
class FakeTester final : public ConnectionTester {
public:
    // Holds the settings by value, so what a test types into the window after the press does not
    // change a request already made.
    struct Request {
        MailSettings settings;
        TrialTarget target;
        std::function<void(const TrialReport&)> done;
    };
    // Returns without calling done, which keeps the page waiting for its report until the test
    // calls Answer.
    void TryConnection(const MailSettings& settings, TrialTarget target,
                       std::function<void(const TrialReport&)> done) override
    {
        requests.push_back({settings, target, std::move(done)});
    }
    // Reports to the latest request, and done has run by the time this returns. The request stays
    // in the list, so requests.size() counts all trials made so far, not the pending ones.
    void Answer(bool worked, const std::string& message)
    {
        ASSERT_FALSE(requests.empty());
        requests.back().done({worked, message});
    }
    std::vector<Request> requests;
};

// Drives a page directly through Attach, OnInitDialog and OnCommand, with no sheet around it. A
// test sets the page's fields and tester before Make, and edits the window's items after it.
template <class Page>
class ButtonsTest : public ::testing::Test {
protected:
    void Make()
    {
        page.Attach(window);
        page.OnInitDialog();
    }
    void Press(int id) { page.OnCommand(id, 0); }

    // The tester and the window are declared before the page and so outlive it, as the page is
    // given references to both. The page gets the tester only where a test calls SetTester.
    FakeTester tester;
    FakeWindowHost window;
    Page page;
};

class ConncfgButtons : public ButtonsTest<CConncfgPage> {
protected:
    // Puts both numbers within the accepted ranges; a port of 0, for one, would be refused and
    // stop a trial before it started.
    ConncfgButtons()
    {
        page.m_nInterval = 60;
        page.m_nPopPort = 110;
    }
};
using SendcfgButtons = ButtonsTest<CSendcfgPage>;

}  // namespace

TEST_F(ConncfgButtons, FindServerFillsTheProvidersServerPortAndEncryptionOnly)
{
    page.m_strPopServer = "old.example.org";
    page.m_strPopPass = "secret";
    Make();
    // The spaces and capitals are there to be ignored: the lookup has to find yandex.ru in this
    // text, while the edit keeps it as typed.
    window.items[IDC_POP_USER].text = " Ivan@Yandex.RU ";
    window.items[IDC_INTERVAL].text = "300";
    Press(IDC_POP_FIND_SERVER);
    EXPECT_EQ(window.items[IDC_POP_SERVER].text, "pop.yandex.ru");
    EXPECT_EQ(window.items[IDC_POP_PORT].text, "995");
    EXPECT_EQ(window.comboBoxes[IDC_POP_SECURITY].Shown(), "SSL/TLS");
    // The old setting had no encryption; with SSL/TLS chosen the warning text has to be empty.
    EXPECT_EQ(window.items[IDC_POP_PLAIN_WARNING].text, "");
    EXPECT_EQ(window.items[IDC_POP_USER].text, " Ivan@Yandex.RU ");  // the rest as typed
    EXPECT_EQ(window.items[IDC_INTERVAL].text, "300");
    EXPECT_EQ(window.items[IDC_POP_PASS].text, "secret");
    EXPECT_TRUE(window.messageBoxes.empty());
    EXPECT_EQ(page.m_strPopServer, "old.example.org");  // the fields wait for the exchange
}

TEST_F(ConncfgButtons, FindServerSaysWhyWhenItKnowsNoServerAndChangesNothing)
{
    Make();
    // Three different failures: no domain at all, a domain the program does not know, and a known
    // service that offers no POP3.
    const struct {
        const char* user;
        const char* said;
    } cases[] = {
        {"ivan", "Впишите в имя пользователя адрес почты (имя@домен): по его домену найдутся серверы известных "
                 "почтовых служб."},
        {"ivan@example.org", "Серверы почты на example.org программе неизвестны: впишите их из справки вашей "
                             "почтовой службы."},
        {"ivan@icloud.com", "iCloud не даёт забирать почту по POP3."},
    };
    for (const auto& c : cases) {
        window.messageBoxes.clear();
        window.items[IDC_POP_SERVER].text = "mine.example.org";
        window.items[IDC_POP_USER].text = c.user;
        // Cleared on each turn, so that the focus check below cannot pass on what the turn before
        // left.
        window.focusedItem = 0;
        Press(IDC_POP_FIND_SERVER);
        ASSERT_EQ(window.messageBoxes.size(), 1u) << c.user;
        EXPECT_EQ(window.messageBoxes[0].text, c.said);
        EXPECT_EQ(window.messageBoxes[0].caption, "Поиск сервера");
        EXPECT_EQ(window.items[IDC_POP_SERVER].text, "mine.example.org");
        EXPECT_EQ(window.focusedItem, IDC_POP_USER);
    }
}

TEST_F(ConncfgButtons, WithoutATesterTheTrialButtonIsGrey)
{
    Make();
    EXPECT_FALSE(window.items[IDC_POP_TEST_CONNECTION].enabled);
    Press(IDC_POP_TEST_CONNECTION);  // should a press reach it all the same
    EXPECT_TRUE(window.messageBoxes.empty());
}

TEST_F(ConncfgButtons, TheTrialTakesThePagesValuesAndIsGreyUntilItsReportShows)
{
    // The tester has to be set before Make, since the button's first state is settled while the
    // page is initialized.
    page.SetTester(&tester);
    Make();
    EXPECT_TRUE(window.items[IDC_POP_TEST_CONNECTION].enabled);
    // The values go into the window and not into the page's fields, so the request shows that a
    // press reads the controls first.
    window.items[IDC_POP_SERVER].text = "pop.example.org";
    window.items[IDC_POP_USER].text = "ivan";
    window.items[IDC_POP_PASS].text = "secret";
    window.items[IDC_POP_PORT].text = "995";
    window.comboBoxes[IDC_POP_SECURITY].SetCurSel(2);
    window.items[IDC_POP_FINGERPRINT].text = "AB:CD";
    Press(IDC_POP_TEST_CONNECTION);
    ASSERT_EQ(tester.requests.size(), 1u);
    // Good only until the next trial: another push_back may move the vector's elements and leave
    // this reference dangling.
    const FakeTester::Request& request = tester.requests[0];
    EXPECT_EQ(request.target, TrialTarget::Mailbox);
    EXPECT_EQ(request.settings.m_strServer, "pop.example.org");
    EXPECT_EQ(request.settings.m_strUser, "ivan");
    EXPECT_EQ(request.settings.m_strPass, "secret");
    EXPECT_EQ(request.settings.m_nPortPOP, 995u);
    EXPECT_EQ(request.settings.m_nSecurityPOP, 2u);
    EXPECT_EQ(request.settings.m_strFingerprintPOP, "AB:CD");
    EXPECT_FALSE(window.items[IDC_POP_TEST_CONNECTION].enabled);
    Press(IDC_POP_TEST_CONNECTION);  // one trial at a time
    EXPECT_EQ(tester.requests.size(), 1u);
    EXPECT_TRUE(window.messageBoxes.empty());

    tester.Answer(true, "Сервер pop.example.org ответил, вход выполнен. Писем в ящике: 3.");
    EXPECT_TRUE(window.items[IDC_POP_TEST_CONNECTION].enabled);
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].text, "Сервер pop.example.org ответил, вход выполнен. Писем в ящике: 3.");
    EXPECT_EQ(window.messageBoxes[0].caption, "Проверка соединения");
    EXPECT_EQ(window.messageBoxes[0].type, ui::MSGBOX_ICONINFORMATION);

    // The first report has ended the trial, so this press starts a new one. The messages are not
    // cleared in between, hence the count of 2.
    Press(IDC_POP_TEST_CONNECTION);
    tester.Answer(false, "Не удалось");
    ASSERT_EQ(window.messageBoxes.size(), 2u);
    EXPECT_EQ(window.messageBoxes[1].type, ui::MSGBOX_ICONWARNING);
}

TEST_F(ConncfgButtons, ARefusedValueOrNoServerStopsTheTrialBeforeItStarts)
{
    page.SetTester(&tester);
    Make();
    window.items[IDC_POP_SERVER].text = "pop.example.org";
    window.items[IDC_POP_PORT].text = "0";
    Press(IDC_POP_TEST_CONNECTION);
    EXPECT_TRUE(tester.requests.empty());
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].text, "Введите целое число от 1 до 65535.");
    EXPECT_EQ(window.focusedItem, IDC_POP_PORT);

    window.items[IDC_POP_PORT].text = "110";
    // Spaces alone count as no server, as in the mailbox dialog.
    window.items[IDC_POP_SERVER].text = "  ";
    Press(IDC_POP_TEST_CONNECTION);
    EXPECT_TRUE(tester.requests.empty());
    ASSERT_EQ(window.messageBoxes.size(), 2u);
    EXPECT_EQ(window.messageBoxes[1].text, "Укажите POP3-сервер ящика.");
    EXPECT_EQ(window.focusedItem, IDC_POP_SERVER);
    // The button turns grey only when a trial starts; after a refusal the user can correct the
    // value and press again.
    EXPECT_TRUE(window.items[IDC_POP_TEST_CONNECTION].enabled);
}

TEST_F(ConncfgButtons, AReportThatComesAfterThePageHasGoneShowsNothing)
{
    page.SetTester(&tester);
    Make();
    window.items[IDC_POP_SERVER].text = "pop.example.org";
    Press(IDC_POP_TEST_CONNECTION);
    page.OnDestroy();
    page.Detach();
    // The tester still holds the callback of a page that has been destroyed and detached. Calling
    // it must neither show a message nor touch the old window.
    tester.Answer(true, "late");
    EXPECT_TRUE(window.messageBoxes.empty());

    // A page made again tries anew.
    Make();
    // The first trial must not leave the button grey: a page made again begins with no trial
    // running.
    EXPECT_TRUE(window.items[IDC_POP_TEST_CONNECTION].enabled);
    Press(IDC_POP_TEST_CONNECTION);
    EXPECT_EQ(tester.requests.size(), 2u);
}

TEST_F(SendcfgButtons, TheButtonsFollowTheForwardingModesAndTryTheSmtpServer)
{
    page.SetTester(&tester);
    Make();  // both modes off
    EXPECT_FALSE(window.items[IDC_SMTP_FIND_SERVER].enabled);
    EXPECT_FALSE(window.items[IDC_SMTP_TEST_CONNECTION].enabled);
    window.items[IDC_AUTO_FORWARD].check = ui::CHECK_CHECKED;
    // The test changes the box itself and then sends the command, on which the page reads the
    // modes anew and frees the SMTP controls.
    Press(IDC_AUTO_FORWARD);
    EXPECT_TRUE(window.items[IDC_SMTP_FIND_SERVER].enabled);
    EXPECT_TRUE(window.items[IDC_SMTP_TEST_CONNECTION].enabled);

    window.items[IDC_SMTP_USER].text = "ivan@gmx.net";
    Press(IDC_SMTP_FIND_SERVER);
    EXPECT_EQ(window.items[IDC_SMTP_SERVER].text, "mail.gmx.net");
    EXPECT_EQ(window.items[IDC_SMTP_PORT].text, "587");
    EXPECT_EQ(window.comboBoxes[IDC_SMTP_SECURITY].Shown(), "STARTTLS");

    window.items[IDC_SMTP_PASS].text = "secret";
    Press(IDC_SMTP_TEST_CONNECTION);
    ASSERT_EQ(tester.requests.size(), 1u);
    const MailSettings& tried = tester.requests[0].settings;
    EXPECT_EQ(tester.requests[0].target, TrialTarget::Smtp);
    EXPECT_EQ(tried.m_strServerSmtp, "mail.gmx.net");
    EXPECT_EQ(tried.m_nPortSmtp, 587u);
    // 1 is the index of STARTTLS in the security combo box, the choice that the server search made
    // above.
    EXPECT_EQ(tried.m_nSecuritySmtp, 1u);
    EXPECT_EQ(tried.m_strUserSmtp, "ivan@gmx.net");
    EXPECT_EQ(tried.m_strPassSmtp, "secret");
    EXPECT_FALSE(window.items[IDC_SMTP_TEST_CONNECTION].enabled);
    tester.Answer(true, "SMTP-сервер mail.gmx.net ответил и принял вход.");
    EXPECT_TRUE(window.items[IDC_SMTP_TEST_CONNECTION].enabled);
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].text, "SMTP-сервер mail.gmx.net ответил и принял вход.");
}

TEST_F(SendcfgButtons, AnEmptySmtpServerOrALoginThatIsNoAddressIsSaidAndTriesNothing)
{
    page.SetTester(&tester);
    // Set before Make, so the SMTP buttons are usable from the start without a click on the box.
    page.m_bAutoForward = 1;
    Make();
    window.items[IDC_SMTP_SERVER].text = "";
    Press(IDC_SMTP_TEST_CONNECTION);
    EXPECT_TRUE(tester.requests.empty());
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].text, "Укажите SMTP-сервер.");
    EXPECT_EQ(window.focusedItem, IDC_SMTP_SERVER);

    // An empty login has no domain to search by. The message is the second in the list, and the
    // server stays as empty as it was.
    window.items[IDC_SMTP_USER].text = "";
    Press(IDC_SMTP_FIND_SERVER);
    ASSERT_EQ(window.messageBoxes.size(), 2u);
    EXPECT_EQ(window.messageBoxes[1].caption, "Поиск сервера");
    EXPECT_EQ(window.items[IDC_SMTP_SERVER].text, "");
    EXPECT_EQ(window.focusedItem, IDC_SMTP_USER);
}

// The mailbox dialog has the page's buttons on its controls, and its tester is the
// page's own.
TEST(MailboxDialogButtons, FindServerAndTheTrialWorkOnTheDialogsFields)
{
    FakeTester tester;
    MailboxSettings box;
    box.m_nTimeout = 60000;
    box.m_nPortPOP = 110;
    CMailboxDlg dialog(box);
    dialog.SetTester(&tester);
    // The script presses neither OK nor Cancel; what it checks is the window's state and the
    // requests while the dialog is open.
    FakeWindowHost::PlayModal(dialog, [&](FakeWindowHost& window) {
        window.items[IDC_POP_USER].text = "ivan@mail.ru";
        dialog.OnCommand(IDC_POP_FIND_SERVER, 0);
        EXPECT_EQ(window.items[IDC_POP_SERVER].text, "pop.mail.ru");
        EXPECT_EQ(window.items[IDC_POP_PORT].text, "995");
        window.items[IDC_POP_PASS].text = "secret";
        dialog.OnCommand(IDC_POP_TEST_CONNECTION, 0);
        ASSERT_EQ(tester.requests.size(), 1u);
        EXPECT_EQ(tester.requests[0].settings.m_strServer, "pop.mail.ru");
        EXPECT_EQ(tester.requests[0].settings.m_strUser, "ivan@mail.ru");
        EXPECT_EQ(tester.requests[0].settings.m_nSecurityPOP, 2u);
        tester.Answer(false, "no");
        ASSERT_EQ(window.messageBoxes.size(), 1u);
        EXPECT_EQ(window.messageBoxes[0].text, "no");
    });
}

// A report that comes once forwarding was turned off leaves the button grey with the
// SMTP fields.
TEST_F(SendcfgButtons, AReportAfterTheModesWereTurnedOffLeavesTheButtonGrey)
{
    page.SetTester(&tester);
    page.m_bAutoForward = 1;
    page.m_strSmtpServer = "smtp.example.org";
    Make();
    Press(IDC_SMTP_TEST_CONNECTION);
    ASSERT_EQ(tester.requests.size(), 1u);
    // Turned off while the trial still runs, so two reasons for a grey button overlap and the
    // report removes only one of them.
    window.items[IDC_AUTO_FORWARD].check = ui::CHECK_CLEAR;
    Press(IDC_AUTO_FORWARD);
    tester.Answer(true, "SMTP-сервер smtp.example.org ответил; вход не задан.");
    // The report is still shown, because the page itself is there; only the button stays grey.
    EXPECT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_FALSE(window.items[IDC_SMTP_TEST_CONNECTION].enabled);
    Press(IDC_SMTP_TEST_CONNECTION);
    EXPECT_EQ(tester.requests.size(), 1u) << "a grey button tries nothing";
}
