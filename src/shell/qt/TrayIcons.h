#pragma once
// The tray icons of one window, kept by their id as the Windows shell keeps them by
// window and id: each record's icon, tooltip and callback message are carried over to
// a QSystemTrayIcon, which shows through a StatusNotifierItem host or an XEmbed tray.
// A press on the icon comes back as the record's callback message with the icon id and
// the mouse message, posted to the window.
#include <map>
#include <memory>

#include <QObject>
#include <QSystemTrayIcon>

#include "ui/Tray.h"

namespace shell_qt {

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

private:
    struct Entry {
        std::unique_ptr<QSystemTrayIcon> icon;
        unsigned callbackMessage = 0;
    };
    void Apply(Entry& entry, const ui::NotifyIconData& record);

    QtWindow& m_window;
    std::map<unsigned, Entry> m_icons;
};

}  // namespace shell_qt
