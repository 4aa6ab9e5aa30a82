#pragma once
// The desktop's notifications (org.freedesktop.Notifications over the session bus) for a
// tray icon's balloons: one notification at a time, replaced in place (its id reused)
// while the next comes, taken away when asked, with the desktop entry named: new mail
// with the program's icon and the category of new mail, an error with the error state's
// icon, a notice of the program's own with its icon alone. A click on it, where the
// server offers actions, comes back to the clicked callback. The text is plain: where
// the server reads markup in a notification's body (it lists "body-markup" among its
// capabilities, asked before each notification), its "&", "<" and ">" are escaped, so
// that a sender's or subject's words show as written and never as markup of theirs.
// Calls never wait for the server, and without one nothing shows and nothing fails.
#include <functional>
#include <string>

#include <QObject>
#include <QString>

namespace shell_qt {

class DesktopNotifications final : public QObject {
    Q_OBJECT
public:
    enum Kind { NewMail, Error, Notice };

    // clicked runs on the UI thread when the user clicks the notification shown; without
    // it a notification offers no click.
    explicit DesktopNotifications(std::function<void()> clicked);
    ~DesktopNotifications() override;

    // title and text UTF-8; an empty text takes the notification away.
    void Show(const std::string& title, const std::string& text, Kind kind);

private slots:
    void OnActionInvoked(uint id, const QString& action);
    void OnClosed(uint id, uint reason);

private:
    void Notify(const QString& title, const QString& body, Kind kind);

    std::function<void()> m_clicked;
    uint m_id = 0;  // the notification shown (0: none), replaced by the next
    unsigned m_nTakenAway = 0;  // notifications taken away so far: one asked for before is not shown
    bool m_bConnected = false;
};

// text as a notification body that the server reads as markup: "&", "<" and ">" escaped.
QString EscapedForBodyMarkup(const QString& text);

}  // namespace shell_qt
