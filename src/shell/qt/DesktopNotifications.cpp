#include "shell/qt/DesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace shell_qt {

namespace {

const char kService[] = "org.freedesktop.Notifications";
const char kPath[] = "/org/freedesktop/Notifications";
const char kInterface[] = "org.freedesktop.Notifications";

QDBusMessage Call(const char* method) { return QDBusMessage::createMethodCall(kService, kPath, kInterface, method); }

}  // namespace

DesktopNotifications::DesktopNotifications(std::function<void()> clicked) : m_clicked(std::move(clicked))
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // SLOT connects by the text of the signature, so these strings must change together with the
    // slots' declarations.
    bus.connect(kService, kPath, kInterface, "ActionInvoked", this, SLOT(OnActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, "NotificationClosed", this, SLOT(OnClosed(uint, uint)));
    m_bConnected = true;
}

DesktopNotifications::~DesktopNotifications() = default;

void DesktopNotifications::Show(const std::string& title, const std::string& text, Kind kind)
{
    if (!m_bConnected)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (text.empty()) {
        ++m_nTakenAway;
        if (m_id != 0) {
            QDBusMessage close = Call("CloseNotification");
            close << m_id;
            bus.asyncCall(close);
            m_id = 0;
        }
        return;
    }
    // Asked each time: the server may have been replaced by another since. A server that
    // does not answer is taken to read markup, so that nothing is ever read as markup. The
    // answers come in the order asked, so the notifications go out in the order shown.
    auto* capabilities = new QDBusPendingCallWatcher(bus.asyncCall(Call("GetCapabilities")), this);
    QObject::connect(capabilities, &QDBusPendingCallWatcher::finished, this,
                     [this, takenAway = m_nTakenAway, title = QString::fromStdString(title),
                      body = QString::fromStdString(text), kind](QDBusPendingCallWatcher* call) {
                         const QDBusPendingReply<QStringList> reply = *call;
                         call->deleteLater();
                         if (takenAway != m_nTakenAway)
                             return;  // taken away before it could show
                         const bool markup = reply.isError() || reply.value().contains("body-markup");
                         Notify(title, markup ? EscapedForBodyMarkup(body) : body, kind);
                     });
}

void DesktopNotifications::Notify(const QString& title, const QString& body, Kind kind)
{
    QVariantMap hints;
    if (kind != Notice)
        hints["category"] = QString(kind == Error ? "email" : "email.arrived");
    hints["desktop-entry"] = QString("quillbox");
    if (kind == Error)
        hints["urgency"] = QVariant::fromValue(uchar(2));  // critical: stays until seen
    // The icons by their names in the icon theme, where the program installs them.
    const QString icon = kind == Error ? "quillbox-error" : "quillbox";
    // A click on the body is the "default" action; a server without actions ignores it.
    const QStringList actions = m_clicked ? QStringList{"default", "Open"} : QStringList{};
    QDBusMessage notify = Call("Notify");
    notify << QString("Quillbox") << m_id << icon << title << body << actions << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(notify), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<uint> reply = *call;
        if (!reply.isError())
            m_id = reply.value();
        call->deleteLater();
    });
}

void DesktopNotifications::OnActionInvoked(uint id, const QString& action)
{
    // Signals for other ids are passed over here.
    if (id != 0 && id == m_id && action == "default" && m_clicked)
        m_clicked();
}

void DesktopNotifications::OnClosed(uint id, uint /*reason*/)
{
    if (id == m_id)
        m_id = 0;  // the next one is a new notification
}

QString EscapedForBodyMarkup(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else
            escaped += c;
    }
    return escaped;
}

}  // namespace shell_qt
