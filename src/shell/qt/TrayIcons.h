#pragma once
// The tray icons of one window, kept by their id as the Windows shell keeps them by
// window and id: each record's icon, tooltip and callback message are carried over to
// a QSystemTrayIcon, which shows through a StatusNotifierItem host or an XEmbed tray.
// A press on the icon comes back as the record's callback message with the icon id and
// the mouse message, posted to the window. A tray host that draws the menu itself (a
// StatusNotifierItem host reads it over D-Bus) gets the window's tray menu as the icon's
// context menu, filled again each time the host is about to show it; a chosen item runs
// its command. An XEmbed tray leaves the menu to the right press, as before. A record's
// balloon is the desktop's notification, and a click on it the callback's balloon click.
#include <map>
#include <memory>

#include <QObject>
#include <QMenu>
#include <QSystemTrayIcon>

#include "ui/Tray.h"

namespace shell_qt {

class DesktopNotifications;
class QtWindow;

class TrayIcons final : public QObject {
public:
    explicit TrayIcons(QtWindow& window);
    ~TrayIcons() override;

    bool Notify(ui::TrayMessage message, const ui::NotifyIconData& record);
    QSystemTrayIcon* Icon(unsigned id) const;

    // The mouse message that an activation stands for: a right press (context), a left
    // press (trigger), a left double click, a middle press; 0 for none.
    static unsigned MouseMessageOf(QSystemTrayIcon::ActivationReason reason);
    // Whether the tray host draws the icon's menu itself: Qt shows its icons through a
    // StatusNotifierItem host when one is registered on the session bus as the first
    // icon is made, and docks them in an XEmbed tray otherwise. Asked once, as Qt does.
    static bool HostDrawsMenus();

private:
    struct Entry {
        std::unique_ptr<QMenu> menu;  // outlives the icon that shows it
        std::unique_ptr<QSystemTrayIcon> icon;
        unsigned callbackMessage = 0;
    };
    void Apply(Entry& entry, const ui::NotifyIconData& record);
    // The menu of icon id as the window's dialog has it now: the same items keep their
    // actions (a host may click an item of the layout it read before), only their text
    // and gray state change.
    void FillMenu(unsigned id, QMenu& menu);

    QtWindow& m_window;
    std::map<unsigned, Entry> m_icons;
    std::unique_ptr<DesktopNotifications> m_notifications;  // the icons' balloons, made when first asked
};

}  // namespace shell_qt
