#!/usr/bin/python3
"""A stand-in for the desktop's tray on a private session bus: the StatusNotifierWatcher
with one registered host, so that Qt programs put their tray icon on D-Bus as a
StatusNotifierItem, and a small client that reads the item and presses it.

    sni-host.py serve                  the watcher (runs until killed)
    sni-host.py wait-item SECONDS      waits until an item has registered
    sni-host.py tooltip                prints the item's tooltip (its title)
    sni-host.py wait-tooltip TEXT SECONDS
                                       waits until the tooltip holds TEXT, prints it
    sni-host.py context X Y            a right press at X, Y (the item's menu)
    sni-host.py activate X Y           a left press at X, Y
    sni-host.py icon-name              prints the item's icon pixmap sizes
    sni-host.py menu                   the item's exported menu (com.canonical.dbusmenu)
                                       as a host opens it: AboutToShow, then GetLayout;
                                       one line per item, "LABEL" or "LABEL (gray)" or "-"
    sni-host.py click LABEL            sends "clicked" to the item of that label as a host
                                       that keeps the layout it read does: GetLayout,
                                       AboutToShow, then the click by the id read before

The bus is the one in DBUS_SESSION_BUS_ADDRESS.
"""
import sys
import time

import dbus

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
PROPERTIES = "org.freedesktop.DBus.Properties"
DBUSMENU = "com.canonical.dbusmenu"

INTROSPECTION = """<!DOCTYPE node PUBLIC "-//freedesktop//DTD D-BUS Object Introspection 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd">
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg type="s" direction="out"/></method>
  </interface>
</node>
"""


def serve():
    import dbus.service
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()

    class Watcher(dbus.service.Object):
        def __init__(self):
            self.items = []
            name = dbus.service.BusName(WATCHER, bus)
            super().__init__(name, WATCHER_PATH)
            self._name = name

        @dbus.service.method(WATCHER, in_signature="s", out_signature="", sender_keyword="sender")
        def RegisterStatusNotifierItem(self, service, sender=None):
            # A bus name, or an object path on the sender's connection.
            item = f"{sender}{service}" if service.startswith("/") else service
            if item not in self.items:
                self.items.append(item)
            self.StatusNotifierItemRegistered(item)

        @dbus.service.method(WATCHER, in_signature="s", out_signature="")
        def RegisterStatusNotifierHost(self, service):
            self.StatusNotifierHostRegistered()

        @dbus.service.signal(WATCHER, signature="s")
        def StatusNotifierItemRegistered(self, item):
            pass

        @dbus.service.signal(WATCHER, signature="s")
        def StatusNotifierItemUnregistered(self, item):
            pass

        @dbus.service.signal(WATCHER, signature="")
        def StatusNotifierHostRegistered(self):
            pass

        # Qt reads the properties through the introspected interface, so they are
        # declared here as well.
        @dbus.service.method("org.freedesktop.DBus.Introspectable", in_signature="", out_signature="s")
        def Introspect(self):
            return INTROSPECTION

        @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
        def Get(self, interface, prop):
            return self.GetAll(interface)[prop]

        @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
        def GetAll(self, interface):
            return {
                "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
                "IsStatusNotifierHostRegistered": dbus.Boolean(True),
                "ProtocolVersion": dbus.Int32(0),
            }

    watcher = Watcher()

    # An item whose owner leaves the bus is forgotten.
    def owner_changed(name, old, new):
        if new:
            return
        for item in list(watcher.items):
            if item == name or item.startswith(name + "/"):
                watcher.items.remove(item)
                watcher.StatusNotifierItemUnregistered(item)

    bus.add_signal_receiver(owner_changed, "NameOwnerChanged", "org.freedesktop.DBus")
    GLib.MainLoop().run()


def items(bus):
    watcher = bus.get_object(WATCHER, WATCHER_PATH)
    return [str(i) for i in watcher.Get(WATCHER, "RegisteredStatusNotifierItems", dbus_interface=PROPERTIES)]


def item_object(bus):
    found = items(bus)
    if not found:
        sys.exit("no status notifier item registered")
    item = found[0]
    if "/" in item:
        name, path = item.split("/", 1)
        return bus.get_object(name, "/" + path)
    return bus.get_object(item, "/StatusNotifierItem")


def exported_menu(bus, about_to_show=True):
    """The item's menu object and its items (id, label, enabled), read after AboutToShow."""
    item = item_object(bus)
    path = str(item.Get(ITEM, "Menu", dbus_interface=PROPERTIES))
    if path in ("", "/", "/NO_DBUSMENU"):
        sys.exit(f"the item exports no menu (Menu is {path!r})")
    menu = bus.get_object(item.requested_bus_name, path)
    if about_to_show:
        menu.AboutToShow(dbus.Int32(0), dbus_interface=DBUSMENU)
    _, (_, _, children) = menu.GetLayout(dbus.Int32(0), dbus.Int32(-1), dbus.Array([], signature="s"),
                                         dbus_interface=DBUSMENU)
    entries = []
    for child in children:
        item_id, props, _ = child
        visible = bool(props.get("visible", True))
        if not visible:
            continue
        if str(props.get("type", "standard")) == "separator":
            entries.append((int(item_id), "-", True))
        else:
            entries.append((int(item_id), str(props.get("label", "")), bool(props.get("enabled", True))))
    return menu, entries


def menu_rows(bus):
    """The exported menu as a host opens it: one row per item, "LABEL", "LABEL (gray)" or "-"."""
    return [label if enabled or label == "-" else f"{label} (gray)" for _, label, enabled in exported_menu(bus)[1]]


def click(bus, label):
    """Sends "clicked" to the item of that label as a host that keeps the layout it read
    does: GetLayout, AboutToShow, then the click by the id read before."""
    menu, entries = exported_menu(bus, about_to_show=False)
    found = [item_id for item_id, item_label, _ in entries if item_label == label]
    if not found:
        sys.exit(f"no item {label!r} in the menu: {[item_label for _, item_label, _ in entries]}")
    menu.AboutToShow(dbus.Int32(0), dbus_interface=DBUSMENU)
    menu.Event(dbus.Int32(found[0]), "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(int(time.time())),
               dbus_interface=DBUSMENU)


def icon_sizes(bus):
    """The sizes of the item's icon pictures, "WxH" each."""
    pixmaps = item_object(bus).Get(ITEM, "IconPixmap", dbus_interface=PROPERTIES)
    return [f"{int(p[0])}x{int(p[1])}" for p in pixmaps]


def tooltip(bus):
    tip = item_object(bus).Get(ITEM, "ToolTip", dbus_interface=PROPERTIES)
    # (icon name, icon pixmaps, title, text)
    return str(tip[2]) + (("\n" + str(tip[3])) if str(tip[3]) else "")


def wait_for(check, seconds):
    deadline = time.monotonic() + seconds
    while True:
        try:
            value = check()
            if value:
                return value
        except dbus.DBusException:
            pass
        if time.monotonic() > deadline:
            return None
        time.sleep(0.1)


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    command = argv[1]
    if command == "serve":
        serve()
        return
    bus = dbus.SessionBus()
    if command == "wait-item":
        if not wait_for(lambda: items(bus), float(argv[2])):
            sys.exit("no item registered in time")
        print(items(bus)[0])
    elif command == "tooltip":
        print(tooltip(bus))
    elif command == "wait-tooltip":
        text = argv[2]
        found = wait_for(lambda: text in tooltip(bus) and tooltip(bus), float(argv[3]))
        if not found:
            try:
                last = tooltip(bus)
            except dbus.DBusException as error:
                last = str(error)
            sys.exit(f"tooltip never held {text!r}; last: {last!r}")
        print(found)
    elif command == "context":
        item_object(bus).ContextMenu(dbus.Int32(int(argv[2])), dbus.Int32(int(argv[3])), dbus_interface=ITEM)
    elif command == "activate":
        item_object(bus).Activate(dbus.Int32(int(argv[2])), dbus.Int32(int(argv[3])), dbus_interface=ITEM)
    elif command == "icon-name":
        print(" ".join(icon_sizes(bus)))
    elif command == "menu":
        print(*menu_rows(bus), sep="\n")
    elif command == "click":
        click(bus, argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
