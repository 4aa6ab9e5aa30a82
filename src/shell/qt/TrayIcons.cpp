#include "shell/qt/TrayIcons.h"

#include <cstring>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QList>

#include "shell/qt/DesktopNotifications.h"
#include "shell/qt/QtText.h"
#include "shell/qt/QtToolkit.h"
#include "shell/qt/QtWindow.h"

namespace shell_qt {

namespace {

const unsigned kMiddleButtonDown = 519;  // WM_MBUTTONDOWN
const int kWatcherTimeoutMs = 2000;

}  // namespace

TrayIcons::TrayIcons(QtWindow& window) : m_window(window) {}

TrayIcons::~TrayIcons() = default;

unsigned TrayIcons::MouseMessageOf(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Context: return ui::TRAY_RIGHT_BUTTON_DOWN;
    case QSystemTrayIcon::Trigger: return ui::TRAY_LEFT_BUTTON_DOWN;
    case QSystemTrayIcon::DoubleClick: return ui::TRAY_LEFT_DOUBLE_CLICK;
    case QSystemTrayIcon::MiddleClick: return kMiddleButtonDown;
    default: return 0;
    }
}

bool TrayIcons::HostDrawsMenus()
{
    static const bool drawsMenus = [] {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return false;
        QDBusMessage ask = QDBusMessage::createMethodCall(
            "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get");
        ask << QString("org.kde.StatusNotifierWatcher") << QString("IsStatusNotifierHostRegistered");
        const QDBusMessage answer = bus.call(ask, QDBus::Block, kWatcherTimeoutMs);
        return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
               answer.arguments().first().value<QDBusVariant>().variant().toBool();
    }();
    return drawsMenus;
}

bool TrayIcons::Notify(ui::TrayMessage message, const ui::NotifyIconData& record)
{
    const auto it = m_icons.find(record.uID);
    switch (message) {
    case ui::TrayMessage::Add: {
        if (it != m_icons.end())
            return false;  // the shell refuses a second icon of one id
        Entry& entry = m_icons[record.uID];
        entry.icon = std::make_unique<QSystemTrayIcon>();
        const unsigned id = record.uID;
        // The shell posts the callback message: it arrives after the press has been
        // handled, so a menu opened for it starts from a settled pointer.
        QObject::connect(entry.icon.get(), &QSystemTrayIcon::activated, this,
                         [this, id](QSystemTrayIcon::ActivationReason reason) {
                             const unsigned mouse = MouseMessageOf(reason);
                             const auto found = m_icons.find(id);
                             if (mouse == 0 || found == m_icons.end() || found->second.callbackMessage == 0)
                                 return;
                             m_window.RouteMessage(found->second.callbackMessage, id, static_cast<std::intptr_t>(mouse));
                         }, Qt::QueuedConnection);
        if (HostDrawsMenus()) {
            entry.menu = std::make_unique<QMenu>();
            QMenu* menu = entry.menu.get();
            FillMenu(id, *menu);
            QObject::connect(menu, &QMenu::aboutToShow, this, [this, id, menu]() { FillMenu(id, *menu); });
            // The command runs once the host's click has been answered: it may open a
            // modal window or end the program.
            QObject::connect(menu, &QMenu::triggered, this, [this, id](QAction* action) {
                const unsigned command = action->data().toUInt();
                QMetaObject::invokeMethod(this, [this, id, command]() { m_window.RouteTrayMenuCommand(id, command); },
                                          Qt::QueuedConnection);
            });
            entry.icon->setContextMenu(menu);
        }
        Apply(entry, record);
        entry.icon->show();
        return true;
    }
    case ui::TrayMessage::Modify:
        if (it == m_icons.end())
            return false;
        Apply(it->second, record);
        return true;
    case ui::TrayMessage::Delete:
        if (it == m_icons.end())
            return false;
        it->second.icon->hide();
        m_icons.erase(it);
        return true;
    }
    return false;
}

QSystemTrayIcon* TrayIcons::Icon(unsigned id) const
{
    const auto it = m_icons.find(id);
    return it == m_icons.end() ? nullptr : it->second.icon.get();
}

void TrayIcons::FillMenu(unsigned id, QMenu& menu)
{
    ui::PopupMenu description;
    if (!m_window.BuildTrayMenu(id, description)) {
        menu.clear();
        return;
    }
    const std::vector<ui::MenuItem>& items = description.Items();
    const QList<QAction*> actions = menu.actions();
    bool same = actions.size() == static_cast<qsizetype>(items.size());
    for (std::size_t i = 0; same && i < items.size(); ++i)
        same = actions[static_cast<qsizetype>(i)]->isSeparator() == ((items[i].flags & ui::MENU_SEPARATOR) != 0) &&
               actions[static_cast<qsizetype>(i)]->data().toUInt() == items[i].id;
    if (!same) {
        menu.clear();
        for (const ui::MenuItem& item : items) {
            QAction* action = (item.flags & ui::MENU_SEPARATOR) ? menu.addSeparator() : menu.addAction(QString());
            action->setData(item.id);
        }
    }
    const QList<QAction*> filled = menu.actions();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].flags & ui::MENU_SEPARATOR)
            continue;
        QAction* action = filled[static_cast<qsizetype>(i)];
        action->setText(ToQt(items[i].text));
        action->setEnabled(!(items[i].flags & ui::MENU_GRAYED));
    }
}

void TrayIcons::Apply(Entry& entry, const ui::NotifyIconData& record)
{
    if (record.uFlags & ui::TRAY_MESSAGE_VALID)
        entry.callbackMessage = record.uCallbackMessage;
    if (record.uFlags & ui::TRAY_ICON_VALID)
        entry.icon->setIcon(m_window.Toolkit().IconOf(record.hIcon));
    if (record.uFlags & ui::TRAY_TIP_VALID) {
        // The tip field holds at most 127 characters and its terminating zero.
        const std::size_t length = strnlen(record.szTip, sizeof record.szTip - 1);
        entry.icon->setToolTip(ToQt(std::string(record.szTip, length)));
    }
    if (record.uFlags & ui::TRAY_INFO_VALID) {
        if (!m_notifications) {
            const unsigned id = record.uID;
            m_notifications = std::make_unique<DesktopNotifications>([this, id]() {
                const auto found = m_icons.find(id);
                if (found != m_icons.end() && found->second.callbackMessage != 0)
                    m_window.RouteMessage(found->second.callbackMessage, id, ui::TRAY_BALLOON_CLICK);
            });
        }
        m_notifications->Show(record.infoTitle, record.info,
                              record.dwInfoFlags == ui::TRAY_INFO_ICON_ERROR ? DesktopNotifications::Error
                                                                            : DesktopNotifications::NewMail);
    }
}

}  // namespace shell_qt
