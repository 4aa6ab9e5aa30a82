/*
 * Keeps a window's tray icons, one entry per id with its picture, tip and callback message. An
 * entry exists from the moment it is added, but its system icon is made only once the tray shows
 * icons; until then a timer looks for the tray and after a while the user is told that there is
 * none. Clicks on icons and notifications go to the window as callback messages. Where the tray's
 * host draws the menus, the dialog's menu is mirrored into a QMenu, and the choices go back as
 * commands.
 */
#include "shell/qt/TrayIcons.h"

#include <cstdio>

#include <QList>

#include "shell/qt/DesktopNotifications.h"
#include "shell/qt/QtText.h"
#include "shell/qt/QtToolkit.h"
#include "shell/qt/QtWindow.h"
#include "shell/qt/TrayPresence.h"
#include "text/Texts.h"

namespace shell_qt {

namespace {

const unsigned kMiddleButtonDown = 519;  // WM_MBUTTONDOWN

}  // namespace

// Only the period is set here; the timer starts with the first icon that finds no tray.
TrayIcons::TrayIcons(QtWindow& window) : m_window(window)
{
    m_trayLook.setInterval(kTrayLookMs);
    QObject::connect(&m_trayLook, &QTimer::timeout, this, [this]() { LookForTray(); });
}

TrayIcons::~TrayIcons() = default;

DesktopNotifications::Kind TrayIcons::KindOf(ui::NotificationKind kind)
{
    switch (kind) {
    case ui::NotificationKind::Error: return DesktopNotifications::Error;
    case ui::NotificationKind::SetUp: return DesktopNotifications::Notice;  // no mail to tell of
    default: return DesktopNotifications::NewMail;
    }
}

// 0 stands for a reason without a mouse message; the handler in MakeIcon drops it.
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
    // Asked once for the whole process, so later icons follow the first answer even if the host
    // changes.
    static const bool drawsMenus = StatusNotifierHostIsThere();
    return drawsMenus;
}

// True means that the entry is kept, not that an icon shows: without a tray, LookForTray makes the
// icon later.
bool TrayIcons::Add(const ui::TrayIcon& icon)
{
    if (m_icons.count(icon.id) != 0)
        return false;  // the shell refuses a second icon of one id
    Entry& entry = m_icons[icon.id];
    // Comes before MakeIcon, which takes the picture and the tip from the entry.
    Apply(entry, icon);
    if (!m_trayFound && m_window.Toolkit().trayShowsIcons())
        m_trayFound = true;
    if (m_trayFound) {
        MakeIcon(icon.id, entry);
    } else if (!m_trayLook.isActive()) {
        // An icon added while the timer runs does not restart the clock: the wait counts from the
        // first one.
        m_waitingForTray.start();
        m_trayLook.start();
    }
    return true;
}

bool TrayIcons::Show(const ui::TrayIcon& icon)
{
    const auto it = m_icons.find(icon.id);
    if (it == m_icons.end())
        return false;
    // Works before the tray is found too: the entry takes the new look, and MakeIcon uses it
    // later.
    Apply(it->second, icon);
    return true;
}

bool TrayIcons::Remove(const ui::TrayIcon& icon)
{
    const auto it = m_icons.find(icon.id);
    if (it == m_icons.end())
        return false;
    if (it->second.icon)
        it->second.icon->hide();
    m_icons.erase(it);
    return true;
}

bool TrayIcons::Notify(const ui::TrayIcon& icon, const ui::TrayNotification& notification)
{
    if (m_icons.count(icon.id) == 0)
        return false;
    if (!m_notifications) {
        const unsigned id = icon.id;
        m_notifications = std::make_unique<DesktopNotifications>([this, id]() {
            // Looked up at the click, as the icon may have been removed since the notification was
            // shown.
            const auto found = m_icons.find(id);
            if (found != m_icons.end() && found->second.callbackMessage != 0)
                m_window.RouteMessage(found->second.callbackMessage, id, ui::TRAY_BALLOON_CLICK);
        });
    }
    // Kind None takes the one shown away: an empty text.
    const bool none = notification.kind == ui::NotificationKind::None;
    m_notifications->Show(notification.title, none ? std::string() : notification.body, KindOf(notification.kind));
    return true;
}

void TrayIcons::MakeIcon(unsigned id, Entry& entry)
{
    entry.icon = std::make_unique<QSystemTrayIcon>();
    // The shell posts the callback message: it arrives after the press has been
    // handled, so a menu opened for it starts from a settled pointer.
    QObject::connect(entry.icon.get(), &QSystemTrayIcon::activated, this,
                     [this, id](QSystemTrayIcon::ActivationReason reason) {
                         const unsigned mouse = MouseMessageOf(reason);
                         // The delivery is queued, so the entry may have gone or changed its
                         // callback message since the press.
                         const auto found = m_icons.find(id);
                         if (mouse == 0 || found == m_icons.end() || found->second.callbackMessage == 0)
                             return;
                         m_window.RouteMessage(found->second.callbackMessage, id, static_cast<std::intptr_t>(mouse));
                     }, Qt::QueuedConnection);
    if (HostDrawsMenus()) {
        entry.menu = std::make_unique<QMenu>();
        QMenu* menu = entry.menu.get();
        // Filled at once, so that the host has a menu before the first opening, and again at each
        // opening to follow the dialog's state.
        FillMenu(id, *menu);
        QObject::connect(menu, &QMenu::aboutToShow, this, [this, id, menu]() { FillMenu(id, *menu); });
        // The command runs once the host's click has been answered: it may open a
        // modal window or end the program.
        QObject::connect(menu, &QMenu::triggered, this, [this, id](QAction* action) {
            // Read now rather than in the queued call: FillMenu may delete the action before that
            // runs.
            const unsigned command = action->data().toUInt();
            QMetaObject::invokeMethod(this, [this, id, command]() { m_window.RouteTrayMenuCommand(id, command); },
                                      Qt::QueuedConnection);
        });
        entry.icon->setContextMenu(menu);
    }
    entry.icon->setIcon(entry.picture);
    entry.icon->setToolTip(entry.tip);
    entry.icon->show();
}

void TrayIcons::LookForTray()
{
    if (m_window.Toolkit().trayShowsIcons()) {
        m_trayLook.stop();
        m_trayFound = true;
        // Add may have found the tray between two ticks and made its own icon; the check keeps
        // that one and makes those still waiting.
        for (auto& [id, entry] : m_icons)
            if (!entry.icon)
                MakeIcon(id, entry);
        if (m_noTrayNotice)
            m_noTrayNotice->Show("", "", DesktopNotifications::Notice);  // taken away: the icon shows
        return;
    }
    // The notice is given once, but the timer goes on, so a tray that starts late still gets the
    // icons.
    if (!m_noTrayNotice && m_waitingForTray.elapsed() >= kNoTrayNoticeMs)
        TellNoTray();
}

void TrayIcons::TellNoTray()
{
    const QString text = ToQt(Text(TXT_NO_TRAY));
    std::fprintf(stderr, "%s: %s\n", m_window.Toolkit().ApplicationName().c_str(), text.toUtf8().constData());
    std::fflush(stderr);
    // Kept after showing: it marks the notice as given, and LookForTray withdraws the notice
    // through it.
    m_noTrayNotice = std::make_unique<DesktopNotifications>(nullptr);
    m_noTrayNotice->Show("Quillbox", text.toStdString(), DesktopNotifications::Notice);
}

// Null also for an entry that still waits for the tray.
QSystemTrayIcon* TrayIcons::Icon(unsigned id) const
{
    const auto it = m_icons.find(id);
    return it == m_icons.end() ? nullptr : it->second.icon.get();
}

// Keeps the existing actions when separators and ids stand in the same places, and rebuilds the
// menu otherwise. With ids 5, separator, 7, a new text for 5 only updates that action; a fourth
// item makes the sizes differ, 3 against 4, and all are made anew.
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
            // Separators carry their id too, as the comparison above reads the data of every
            // action.
            action->setData(item.id);
        }
    }
    // Fetched again because a rebuild replaces the actions; action i now belongs to item i.
    const QList<QAction*> filled = menu.actions();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].flags & ui::MENU_SEPARATOR)
            continue;
        QAction* action = filled[static_cast<qsizetype>(i)];
        action->setText(ToQt(items[i].text));
        action->setEnabled(!(items[i].flags & ui::MENU_GRAYED));
    }
}

void TrayIcons::Apply(Entry& entry, const ui::TrayIcon& icon)
{
    entry.callbackMessage = icon.callbackMessage;
    entry.picture = m_window.Toolkit().IconOf(m_window.LoadIconResource(ui::TrayStateIcon(icon.state)));
    entry.tip = ToQt(icon.tip);
    // No system icon while the tray is being waited for; the entry alone holds the look then.
    if (entry.icon) {
        entry.icon->setIcon(entry.picture);
        entry.icon->setToolTip(entry.tip);
    }
}

}  // namespace shell_qt
