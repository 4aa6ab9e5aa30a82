#include "shell/qt/TrayPresence.h"

#include <cstdlib>
#include <memory>
#include <string>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace shell_qt {

namespace {

// The bus itself answers at once, and a watcher that does not answer soon is no tray to
// show icons in: the UI thread asks, and waits no longer.
const int kWatcherTimeoutMs = 500;
const char kWatcher[] = "org.kde.StatusNotifierWatcher";

// An XEmbed tray owns the selection _NET_SYSTEM_TRAY_S<screen> of one of the display's
// screens.
bool XembedTrayIsThere()
{
#if QT_CONFIG(xcb)
    const auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return false;
    const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
    for (int screen = 0; screen < screens; ++screen) {
        const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
        const std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void*)> atom(
            xcb_intern_atom_reply(connection,
                                  xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.c_str()),
                                  nullptr),
            std::free);
        if (!atom || atom->atom == XCB_ATOM_NONE)
            continue;  // an atom nobody has made: no tray has ever been on this display
        const std::unique_ptr<xcb_get_selection_owner_reply_t, void (*)(void*)> owner(
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
            std::free);
        if (owner && owner->owner != XCB_WINDOW_NONE)
            return true;
    }
#endif
    return false;
}

}  // namespace

bool StatusNotifierHostIsThere()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kWatcher).value())
        return false;
    QDBusMessage ask =
        QDBusMessage::createMethodCall(kWatcher, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get");
    ask << QString(kWatcher) << QString("IsStatusNotifierHostRegistered");
    const QDBusMessage answer = bus.call(ask, QDBus::Block, kWatcherTimeoutMs);
    return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
           answer.arguments().first().value<QDBusVariant>().variant().toBool();
}

bool TrayShowsIcons() { return StatusNotifierHostIsThere() || XembedTrayIsThere(); }

}  // namespace shell_qt
