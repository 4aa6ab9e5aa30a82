#pragma once
// The tray icons of one window, kept by their id as the Windows shell keeps them by
// window and id: each icon's picture (its state's), tooltip and callback message are
// carried over to a QSystemTrayIcon, which shows through a StatusNotifierItem host or an
// XEmbed tray. A press on the icon comes back as its callback message with the icon id
// and the mouse message, posted to the window. A tray host that draws the menu itself (a
// StatusNotifierItem host reads it over D-Bus) gets the window's tray menu as the icon's
// context menu, filled again each time the host is about to show it; a chosen item runs
// its command. An XEmbed tray leaves the menu to the right press, as before. An icon's
// notification is the desktop's, and a click on it the callback's balloon click.
//
// While the desktop has no tray (the toolkit's trayShowsIcons), the icons are kept and
// the icons made once one comes, so that Qt, which settles on a kind of tray at its first
// icon, takes the one that came. A few seconds without one, the program says so on its
// standard error and in a notice of the desktop's; the notice goes once the icons show.
#include <map>
#include <memory>

#include <QElapsedTimer>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>

#include "shell/qt/DesktopNotifications.h"
#include "ui/Tray.h"

namespace shell_qt {

class QtWindow;

class TrayIcons final : public QObject {
public:
    explicit TrayIcons(QtWindow& window);
    ~TrayIcons() override;

    bool Add(const ui::TrayIcon& icon);
    bool Show(const ui::TrayIcon& icon);
    bool Remove(const ui::TrayIcon& icon);
    bool Notify(const ui::TrayIcon& icon, const ui::TrayNotification& notification);
    QSystemTrayIcon* Icon(unsigned id) const;

    // The mouse message that an activation stands for: a right press (context), a left
    // press (trigger), a left double click, a middle press; 0 for none.
    static unsigned MouseMessageOf(QSystemTrayIcon::ActivationReason reason);
    // How the desktop's notifications show a notification of kind.
    static DesktopNotifications::Kind KindOf(ui::NotificationKind kind);
    // Whether the tray host draws the icon's menu itself: Qt shows its icons through a
    // StatusNotifierItem host when one is registered on the session bus as the first
    // icon is made, and docks them in an XEmbed tray otherwise. Asked once, as Qt does.
    static bool HostDrawsMenus();

    // How often a tray is looked for while there is none, and how long the program waits
    // for one before it tells the user.
    static constexpr int kTrayLookMs = 1000;
    static constexpr int kNoTrayNoticeMs = 5000;

private:
    struct Entry {
        std::unique_ptr<QMenu> menu;  // outlives the icon that shows it
        std::unique_ptr<QSystemTrayIcon> icon;  // none while there is no tray
        unsigned callbackMessage = 0;
        QIcon picture;
        QString tip;
    };
    void Apply(Entry& entry, const ui::TrayIcon& icon);
    // Makes the QSystemTrayIcon of icon id, as its entry has it.
    void MakeIcon(unsigned id, Entry& entry);
    // Each look: the icons are made once a tray shows them, and the user is told once
    // when none has come in time.
    void LookForTray();
    void TellNoTray();
    // The menu of icon id as the window's dialog has it now: the same items keep their
    // actions (a host may click an item of the layout it read before), only their text
    // and gray state change.
    void FillMenu(unsigned id, QMenu& menu);

    QtWindow& m_window;
    std::map<unsigned, Entry> m_icons;
    std::unique_ptr<DesktopNotifications> m_notifications;  // the icons', made when first asked
    bool m_trayFound = false;
    QTimer m_trayLook;
    QElapsedTimer m_waitingForTray;
    std::unique_ptr<DesktopNotifications> m_noTrayNotice;  // made when the user is told
};

}  // namespace shell_qt
