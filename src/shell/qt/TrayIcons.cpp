#include "shell/qt/TrayIcons.h"

#include <cstring>

#include "shell/qt/QtText.h"
#include "shell/qt/QtToolkit.h"
#include "shell/qt/QtWindow.h"

namespace shell_qt {

namespace {

const unsigned kMiddleButtonDown = 519;  // WM_MBUTTONDOWN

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
}

}  // namespace shell_qt
