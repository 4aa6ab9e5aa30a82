#include "app/TrayPresenter.h"

#include "base/Format.h"
#include "base/Utf8.h"
#include "text/Texts.h"

namespace {

// Mail waits in a mailbox that checks well.
bool MailShows(const MonitorState& state)
{
    for (const MailboxShown& box : state)
        if (box.mail != 0 && box.error.empty())
            return true;
    return false;
}

// The line of the mail waiting: the total and, with several mailboxes, each that has mail
// by name while that fits the tooltip; else the total alone, as the tooltip always had it.
std::string MailLine(const MonitorState& state)
{
    int total = 0;
    std::string each;
    for (const MailboxShown& box : state) {
        total += box.mail;
        if (box.mail != 0)
            each += (each.empty() ? ": " : ", ") + box.name + " " + std::to_string(box.mail);
    }
    const std::string named = StrFormat(CountedText(TXT_NEW_MAIL, total).c_str(), total) + each;
    if (state.size() > 1 && ui::FitsTrayTip(named))
        return named;
    return StrFormat(CountedText(TXT_TIP_NEW_MAIL, total).c_str(), total);
}

// A mailbox's error as the tray tells it: the first mailbox's alone, another's after its
// name; the error itself no longer than the tooltip takes.
std::string ErrorLine(const MailboxShown& box)
{
    const std::string error = ui::FitTrayTip(box.error);
    return box.label.empty() ? error : box.label + ": " + error;
}

// No mailbox names a server.
bool NoneSetUp(const MonitorState& state)
{
    for (const MailboxShown& box : state)
        if (box.setUp)
            return false;
    return true;
}

// first, then each line on a line of its own, as far as the tooltip takes them.
std::string TipOf(std::string first, const std::vector<std::string>& lines)
{
    std::string tip = std::move(first);
    for (const std::string& line : lines) {
        std::string longer = tip.empty() ? line : tip + "\n" + line;
        if (!ui::FitsTrayTip(longer))
            return ui::FitTrayTip(longer);
        tip = std::move(longer);
    }
    return tip;
}

}  // namespace

CTrayPresenter::CTrayPresenter(unsigned id, unsigned callbackMessage)
{
    m_icon.id = id;
    m_icon.callbackMessage = callbackMessage;
}

CTrayPresenter::Look CTrayPresenter::LookOf(const MonitorState& state)
{
    std::vector<std::string> errors;
    for (const MailboxShown& box : state)
        if (!box.error.empty())
            errors.push_back(ErrorLine(box));
    if (MailShows(state))
        return {ui::TrayState::NewMail, TipOf(MailLine(state), errors)};
    if (!errors.empty())
        return {ui::TrayState::Error, TipOf("", errors)};
    return {ui::TrayState::Idle, Text(NoneSetUp(state) ? TXT_TIP_SET_UP : TXT_TIP_IDLE)};
}

ui::TrayNotification CTrayPresenter::NewMailNotification(const MonitorState& state, std::size_t mailbox,
                                                         const CheckResult& result)
{
    const MailboxShown& box = state[mailbox];
    const std::string title = box.label.empty() ? "Quillbox" : "Quillbox: " + box.label;
    // The tooltip's line, then the sender and subject of each message named, a line each;
    // what is not named is counted. The errors of the other mailboxes last.
    std::string lines = StrFormat(CountedText(TXT_NEW_MAIL, box.mail).c_str(), box.mail);
    for (const MailSummary& summary : result.summaries) {
        const std::string sender = summary.sender.empty() ? "?" : summary.sender;
        lines += "\n" + sender + (summary.subject.empty() ? "" : ": " + summary.subject);
    }
    const int unnamed = result.arrived - static_cast<int>(result.summaries.size());
    if (!result.summaries.empty() && unnamed > 0)
        lines += "\n" + StrFormat(CountedText(TXT_NOTIFY_MORE, unnamed).c_str(), unnamed);
    for (std::size_t i = 0; i < state.size(); ++i)
        if (i != mailbox && !state[i].error.empty())
            lines += "\n" + ErrorLine(state[i]);
    return {ui::NotificationKind::NewMail, FitUtf16Units(title, ui::TRAY_NOTIFICATION_TITLE_UNITS),
            FitUtf16Units(lines, ui::TRAY_NOTIFICATION_BODY_UNITS)};
}

ui::TrayNotification CTrayPresenter::ErrorNotification(const MonitorState& state, std::size_t mailbox)
{
    // The mail that waits elsewhere first, as the tooltip has it.
    const std::string mail = MailShows(state) ? MailLine(state) + "\n" : std::string();
    return {ui::NotificationKind::Error, "Quillbox",
            FitUtf16Units(mail + ErrorLine(state[mailbox]), ui::TRAY_NOTIFICATION_BODY_UNITS)};
}

ui::TrayNotification CTrayPresenter::SetUpNotification()
{
    return {ui::NotificationKind::SetUp, "Quillbox", Text(TXT_NOTIFY_SET_UP)};
}

void CTrayPresenter::Add(ui::WindowHost& window)
{
    m_pWnd = &window;
    m_icon.state = ui::TrayState::Idle;
    m_icon.tip = Text(TXT_TIP_IDLE);
    m_pWnd->AddTrayIcon(m_icon);
}

void CTrayPresenter::AddAgain()
{
    if (m_pWnd != nullptr)
        m_pWnd->AddTrayIcon(m_icon);
}

void CTrayPresenter::Remove()
{
    if (m_pWnd != nullptr)
        m_pWnd->RemoveTrayIcon(m_icon);
    m_pWnd = nullptr;
}

void CTrayPresenter::Show(const Look& look)
{
    m_icon.state = look.state;
    m_icon.tip = look.tip;
    if (m_pWnd != nullptr)
        m_pWnd->ShowTrayIcon(m_icon);
}

void CTrayPresenter::ShowState(const MonitorState& state)
{
    Show(LookOf(state));
    TakeSetUpAway(state);
}

void CTrayPresenter::UpdateState(const MonitorState& state)
{
    const Look look = LookOf(state);
    if (look.state != m_icon.state || look.tip != m_icon.tip)
        Show(look);
    TakeSetUpAway(state);
}

void CTrayPresenter::TakeSetUpAway(const MonitorState& state)
{
    if (m_shownKind == ui::NotificationKind::SetUp && !NoneSetUp(state))
        Notify({}, 0);
}

void CTrayPresenter::Notify(const ui::TrayNotification& notification, unsigned errorOf)
{
    m_shownKind = notification.kind;
    m_nShownErrorOf = errorOf;
    if (m_pWnd != nullptr)
        m_pWnd->ShowTrayNotification(m_icon, notification);
}

void CTrayPresenter::TellNewMail(const MonitorState& state, std::size_t mailbox, const CheckResult& result)
{
    Notify(NewMailNotification(state, mailbox, result), 0);
}

void CTrayPresenter::TellError(const MonitorState& state, std::size_t mailbox)
{
    Notify(ErrorNotification(state, mailbox), state[mailbox].id);
}

void CTrayPresenter::ErrorOver(unsigned id)
{
    if (m_shownKind == ui::NotificationKind::Error && m_nShownErrorOf == id)
        Notify({}, 0);
}

void CTrayPresenter::MailSeen() { Notify({}, 0); }

void CTrayPresenter::TellSetUp() { Notify(SetUpNotification(), 0); }
