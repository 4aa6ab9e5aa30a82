// What the tray shows and tells of the mailboxes' state: the icon's state and tooltip for
// each mix of mail and errors, what the notifications say, and which notification a
// recovery takes away.
#include <gtest/gtest.h>

#include "app/MainDlg.h"
#include "app/TrayPresenter.h"
#include "fakes/FakeWindowHost.h"

namespace {

// Characters of a UTF-8 text (all of the Basic Multilingual Plane here: one unit each).
std::size_t Characters(const std::string& text)
{
    std::size_t count = 0;
    // Bytes of the form 10xxxxxx continue a character and are skipped. The ellipsis E2 80 A6
    // counts as one: E2 is counted, 80 and A6 are not.
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

// The third field is left empty, so this mailbox's errors are told without a name before them; in
// a list of waiting mail it goes by its address.
MailboxShown First(int mail, const std::string& error = "")
{
    return {1, "user@pop.example.org", "", mail, error};
}

// The name fills both fields, so a further mailbox carries it in mail lists and before its errors
// alike.
MailboxShown Further(unsigned id, const std::string& name, int mail, const std::string& error = "")
{
    return {id, name, name, mail, error};
}

CheckResult NewMail(int arrived, std::vector<MailSummary> summaries = {})
{
    CheckResult result;
    result.outcome = CheckOutcome::Changed;
    result.count = arrived;
    result.arrived = arrived;
    result.summaries = std::move(summaries);
    return result;
}

const char* const kDown = "Нет связи с сервером pop.example.org";
const char* const kHomeDown = "Нет связи с сервером pop.home.example";

struct LookCase {
    const char* what;
    MonitorState state;
    ui::TrayState icon;
    std::string tip;
};

}  // namespace

TEST(TrayPresenter, ShowsMailBeforeErrorsAndAnErrorAloneOnlyWithoutMailElsewhere)
{
    // Long enough that a list with this name cannot fit the tooltip, which then falls back to the
    // total alone: 1 + 3 gives "(4)".
    const std::string longName(120, 'n');
    // Mail in a mailbox without an error gives the new-mail icon, whatever fails elsewhere;
    // failing that, an error gives the error icon, and neither gives the idle one. In the last row
    // the text before the cut error has 54 characters, and 54 + 73 = 127, which is what the
    // 128-unit tooltip field of Windows takes beside its terminator.
    const LookCase cases[] = {
        {"one mailbox, nothing", {First(0)}, ui::TrayState::Idle, "Проверка почты (Писем нет) "},
        {"one mailbox, mail", {First(3)}, ui::TrayState::NewMail, "Получена новая почта (3)  "},
        {"one mailbox failing over its mail", {First(3, kDown)}, ui::TrayState::Error, kDown},
        {"several: each with mail by name", {First(2), Further(2, "Дом", 3)}, ui::TrayState::NewMail,
         "Получена новая почта (5): user@pop.example.org 2, Дом 3"},
        {"several: names too long, the total alone", {First(1), Further(2, longName, 3)}, ui::TrayState::NewMail,
         "Получена новая почта (4)  "},
        {"mail, and another failing after it", {First(2), Further(2, "Дом", 0, kHomeDown)}, ui::TrayState::NewMail,
         std::string("Получена новая почта (2): user@pop.example.org 2\nДом: ") + kHomeDown},
        {"the failing one's own mail counts, but shows no new-mail icon", {First(0), Further(2, "Дом", 4, kHomeDown)},
         ui::TrayState::Error, std::string("Дом: ") + kHomeDown},
        {"both failing: each error, the first's first", {First(2, kDown), Further(2, "Дом", 0, kHomeDown)},
         ui::TrayState::Error, std::string(kDown) + "\nДом: " + kHomeDown},
        {"an error cut to what the tooltip takes", {First(1), Further(2, "Дом", 0, std::string(200, 'e'))},
         ui::TrayState::NewMail, "Получена новая почта (1): user@pop.example.org 1\nДом: " + std::string(73, 'e')},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CTrayPresenter::Look look = CTrayPresenter::LookOf(c.state);
        EXPECT_EQ(look.state, c.icon);
        EXPECT_EQ(look.tip, c.tip);
        EXPECT_TRUE(ui::FitsTrayTip(look.tip));
    }
}

TEST(TrayPresenter, NewMailIsToldWithItsSendersAndSubjectsThenTheOthersErrors)
{
    std::vector<MailSummary> named;
    for (int i = 1; i <= NOTIFY_LISTED; ++i)
        named.push_back({"Отправитель " + std::to_string(i), "Тема " + std::to_string(i)});
    // The indexes count from 0: the second entry loses its subject and is told by sender alone,
    // the third loses its sender and gets "?" in its place.
    named[1].subject = "";
    named[2].sender = "";
    ui::TrayNotification told = CTrayPresenter::NewMailNotification({First(7)}, 0, NewMail(7, named));
    EXPECT_EQ(told.kind, ui::NotificationKind::NewMail);
    EXPECT_EQ(told.title, "Quillbox");
    // Seven arrived and five are listed, so the last line speaks of 7 - 5 = 2 more.
    EXPECT_EQ(told.body, "Получена новая почта (7)\nОтправитель 1: Тема 1\nОтправитель 2\n?: Тема 3\n"
                         "Отправитель 4: Тема 4\nОтправитель 5: Тема 5\nи ещё 2");

    told = CTrayPresenter::NewMailNotification({First(1)}, 0, NewMail(1, {{"Длинный", std::string(1000, 'x')}}));
    // The limit is in characters, not bytes: each Cyrillic letter takes two bytes, so the size of
    // the string would give a larger number. The last three bytes are the ellipsis, which shows
    // that the cut left it whole.
    EXPECT_EQ(Characters(told.body), 255u) << "254 characters and the ellipsis: the field's 255";
    EXPECT_EQ(told.body.substr(told.body.size() - 3), "\xE2\x80\xA6");

    // A further mailbox's under its name, the errors of the others after its mail.
    const MonitorState state{First(0, kDown), Further(2, "Дом", 2), Further(3, "Дача", 0, kHomeDown)};
    // The 1 is a position in the state, not a mailbox id: it picks Дом, whose id is 2. Without
    // summaries the body goes straight from the total to the errors.
    told = CTrayPresenter::NewMailNotification(state, 1, NewMail(2));
    EXPECT_EQ(told.title, "Quillbox: Дом");
    EXPECT_EQ(told.body, std::string("Получена новая почта (2)\n") + kDown + "\nДача: " + kHomeDown);
}

TEST(TrayPresenter, AnErrorIsToldAfterTheMailThatWaitsElsewhere)
{
    ui::TrayNotification told = CTrayPresenter::ErrorNotification({First(3, kDown)}, 0);
    EXPECT_EQ(told.kind, ui::NotificationKind::Error);
    EXPECT_EQ(told.title, "Quillbox");
    EXPECT_EQ(told.body, kDown) << "one mailbox: the error alone, as always";

    // The failing mailbox is at position 1; the mail waiting in the other one comes first, so that
    // the error does not hide it.
    told = CTrayPresenter::ErrorNotification({First(2), Further(2, "Дом", 0, kHomeDown)}, 1);
    EXPECT_EQ(told.title, "Quillbox");
    EXPECT_EQ(told.body, std::string("Получена новая почта (2): user@pop.example.org 2\nДом: ") + kHomeDown);
}

// The presenter on a window of its own: what it sends, and which notification goes when.
TEST(TrayPresenter, ARecoveryTakesAwayTheNotificationOfItsOwnErrorOnly)
{
    FakeWindowHost window;
    CTrayPresenter tray(ID_TRAYICON, WM_TRAYNOTIFY);
    tray.ShowState({First(2)});
    EXPECT_TRUE(window.trayCalls.empty()) << "nothing before the icon is added";
    tray.Add(window);
    ASSERT_EQ(window.trayCalls.size(), 1u);
    EXPECT_EQ(window.trayCalls[0].kind, FakeWindowHost::TrayCall::Add);
    // The icon starts idle although mail was shown before it existed: a state given before Add is
    // not kept for it.
    EXPECT_EQ(window.trayCalls[0].icon.state, ui::TrayState::Idle);

    const MonitorState failing{First(2), Further(2, "Дом", 0, kHomeDown), Further(3, "Дача", 0, kDown)};
    // TellError takes a position and ErrorOver a mailbox id: position 1 here is id 2, which is why
    // ErrorOver(2) is the call that withdraws it.
    tray.TellError(failing, 1);
    tray.ErrorOver(3);  // another's: the notification of Дом stays
    tray.ErrorOver(1);
    tray.ErrorOver(2);  // Дом's: taken away
    tray.ErrorOver(2);  // nothing shows any more
    tray.TellError(failing, 2);
    tray.TellNewMail(failing, 0, NewMail(2));  // replaces it
    tray.ErrorOver(3);
    std::vector<ui::NotificationKind> kinds;
    for (const ui::TrayNotification& notification : window.Notifications())
        kinds.push_back(notification.kind);
    // In order: the error of id 2, its withdrawal, the error of id 3, the new mail. The final
    // ErrorOver(3) adds nothing, because the new mail has already replaced that error and must not
    // be taken away with it.
    EXPECT_EQ(kinds, (std::vector<ui::NotificationKind>{ui::NotificationKind::Error, ui::NotificationKind::None,
                                                        ui::NotificationKind::Error, ui::NotificationKind::NewMail}));
    for (const FakeWindowHost::TrayCall& call : window.trayCalls)
        EXPECT_EQ(call.icon.id, ID_TRAYICON);

    // An update shows only what differs; a show shows also what is unchanged.
    window.trayCalls.clear();
    tray.UpdateState({First(1)});
    tray.UpdateState({First(1)});
    tray.ShowState({First(1)});
    // The first update differs and is sent, the second is equal and is not, and the show is sent
    // regardless: 1 + 0 + 1 = 2.
    EXPECT_EQ(window.IconCalls().size(), 2u);
    tray.MailSeen();
    // The new-mail notification sent earlier still stands at this point, so seeing the mail
    // withdraws it with one of kind None.
    EXPECT_EQ(window.trayCalls.back().notification.kind, ui::NotificationKind::None);
    tray.Remove();
    EXPECT_EQ(window.trayCalls.back().kind, FakeWindowHost::TrayCall::Remove);
    tray.ShowState({First(1)});
    EXPECT_EQ(window.trayCalls.back().kind, FakeWindowHost::TrayCall::Remove) << "nothing once removed";
}
