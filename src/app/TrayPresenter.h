#pragma once
// The mailboxes' state as the tray shows it: the icon's state and tooltip, and the
// notifications of new mail and of errors. New mail in any mailbox shows the new-mail
// icon, also while another mailbox fails: the tooltip and the notifications then tell the
// mail first and the errors after it, within their bounds. A mailbox that fails while no
// other has mail shows the error icon with its error. With one mailbox the tray is as it
// has always been. An error's notification goes once its mailbox checks well again. While
// no mailbox names a server, the tooltip and a notification, once, invite the user to set
// one up; that notification goes once one is.
#include <cstddef>
#include <string>

#include "app/MailboxMonitor.h"
#include "check/MailboxCheck.h"
#include "ui/Tray.h"
#include "ui/Window.h"

class CTrayPresenter final : public MonitorListener {
public:
    // The icon's id among the window's and the message a press on it comes back as.
    CTrayPresenter(unsigned id, unsigned callbackMessage);

    // Adds the icon to window's tray, idle; nothing shows before.
    void Add(ui::WindowHost& window);
    // The desktop's shell lost its icons: the icon is added again as it shows now.
    void AddAgain();
    void Remove();
    // The icon as it shows now.
    const ui::TrayIcon& Icon() const { return m_icon; }

    // What the tray shows and tells of state, as values.
    struct Look {
        ui::TrayState state;
        std::string tip;
    };
    static Look LookOf(const MonitorState& state);
    static ui::TrayNotification NewMailNotification(const MonitorState& state, std::size_t mailbox,
                                                    const CheckResult& result);
    static ui::TrayNotification ErrorNotification(const MonitorState& state, std::size_t mailbox);
    static ui::TrayNotification SetUpNotification();

    void ShowState(const MonitorState& state) override;
    void UpdateState(const MonitorState& state) override;
    void TellNewMail(const MonitorState& state, std::size_t mailbox, const CheckResult& result) override;
    void TellError(const MonitorState& state, std::size_t mailbox) override;
    void ErrorOver(unsigned id) override;
    void MailSeen() override;
    void TellSetUp() override;

private:
    void Show(const Look& look);
    // The set-up notification goes once a mailbox is set up.
    void TakeSetUpAway(const MonitorState& state);
    void Notify(const ui::TrayNotification& notification, unsigned errorOf);

    ui::WindowHost* m_pWnd = nullptr;  // the window whose tray holds the icon, once added
    ui::TrayIcon m_icon;
    // The notification shown: its kind, and for an error's the mailbox it tells of.
    ui::NotificationKind m_shownKind = ui::NotificationKind::None;
    unsigned m_nShownErrorOf = 0;
};
