/*
 * Talks to the desktop's notification server over the session bus. The constructor subscribes to
 * two signals of the server, Show sends Notify or CloseNotification without waiting, and the reply
 * to Notify brings the id that m_id keeps. That id ties the parts together: it goes out with the
 * next Notify so that the server replaces the notification shown, and the two slots compare it
 * with the id of each signal.
 */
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

void DesktopNotifications::Show(const std::string& title, const std::string& text, bool error)
{
    if (!m_bConnected)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (text.empty()) {
        // With no notification known (m_id 0) an empty text sends nothing.
        if (m_id != 0) {
            QDBusMessage close = Call("CloseNotification");
            close << m_id;
            bus.asyncCall(close);
            m_id = 0;
        }
        return;
    }
    QVariantMap hints;
    hints["category"] = QString(error ? "email" : "email.arrived");
    hints["desktop-entry"] = QString("quillbox");
    if (error)
        hints["urgency"] = QVariant::fromValue(uchar(2));  // critical: stays until seen
    QDBusMessage notify = Call("Notify");
    // A click on the body is the "default" action; a server without actions ignores it.
    notify << QString("Quillbox") << m_id << QString("quillbox") << QString::fromStdString(title)
           << QString::fromStdString(text) << QStringList{"default", "Open"} << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify), this);
    // With this object as parent and context, a reply that comes after its destruction runs no
    // lambda. An error reply leaves m_id as it was.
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

}  // namespace shell_qt
