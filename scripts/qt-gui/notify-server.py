#!/usr/bin/python3
"""A stand-in for the desktop's notification server on a private session bus: it owns
org.freedesktop.Notifications, offers actions, records every call, and can play the
user's click on the last notification.

    notify-server.py serve RECORD [CAPABILITY...]
                                       the server (runs until killed); each Notify and
                                       CloseNotification is a JSON line in RECORD; it
                                       lists "actions", "body" and the capabilities named
                                       ("body-markup": it reads markup in a body)
    notify-server.py click             emits ActionInvoked(last id, "default"), as a click
                                       on the notification's body does

The bus is the one in DBUS_SESSION_BUS_ADDRESS.
"""
import json
import sys

import dbus

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


def serve(record, extra_capabilities):
    import dbus.service
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()

    class Server(dbus.service.Object):
        def __init__(self):
            super().__init__(bus, PATH)
            self.next_id = 0
            self.last = 0

        def write(self, entry):
            with open(record, "a") as out:
                out.write(json.dumps(entry, ensure_ascii=False) + "\n")

        @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
        def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
            if replaces:
                number = int(replaces)
            else:
                self.next_id += 1
                number = self.next_id
            self.last = number
            self.write({"call": "Notify", "id": number, "app": str(app), "replaces": int(replaces), "icon": str(icon),
                        "summary": str(summary), "body": str(body), "actions": [str(a) for a in actions],
                        "hints": {str(k): (int(v) if isinstance(v, (dbus.Byte, dbus.Int32, dbus.UInt32)) else str(v))
                                  for k, v in hints.items()}})
            return dbus.UInt32(number)

        @dbus.service.method(NAME, in_signature="u")
        def CloseNotification(self, number):
            self.write({"call": "CloseNotification", "id": int(number)})
            self.NotificationClosed(number, dbus.UInt32(3))

        @dbus.service.method(NAME, out_signature="as")
        def GetCapabilities(self):
            return ["actions", "body", *extra_capabilities]

        @dbus.service.method(NAME, out_signature="ssss")
        def GetServerInformation(self):
            return "stand-in", "quillbox tests", "1", "1.2"

        @dbus.service.method("org.quillbox.Test")
        def Click(self):
            self.ActionInvoked(dbus.UInt32(self.last), "default")

        @dbus.service.signal(NAME, signature="us")
        def ActionInvoked(self, number, action):
            pass

        @dbus.service.signal(NAME, signature="uu")
        def NotificationClosed(self, number, reason):
            pass

    name = dbus.service.BusName(NAME, bus, do_not_queue=True)  # noqa: F841 (held while serving)
    Server()
    GLib.MainLoop().run()


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "serve":
        serve(sys.argv[2], sys.argv[3:])
    elif len(sys.argv) == 2 and sys.argv[1] == "click":
        bus = dbus.SessionBus()
        bus.get_object(NAME, PATH).Click(dbus_interface="org.quillbox.Test")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
