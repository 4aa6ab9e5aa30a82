#!/usr/bin/python3
"""A stand-in for the Secret Service (org.freedesktop.secrets) on a private session bus,
for the tests of the keyring client: it answers as a test tells it, with types other than
the service's or with errors among them, and checks what it is asked.

    secret-service-stand-in.py         serves until the bus ends

A test says how to answer with org.quillbox.Test.Answer(JSON), an object of
    unlocked   [[content type, value], ...]: the unlocked items a search finds, in that
               order (a value's characters are its bytes, one each)
    locked     how many locked items a search finds besides (0)
    default    the default collection: "open" (the default), "locked" or "none"
    prompt     true: CreateItem wants a prompt
    wrong      the method that answers with types other than the service's
    fail       the method that answers with an error
and asks org.quillbox.Test.Faults() afterwards: "" when every request was the service's
API, with the three attributes of the program's items, and every session was closed and
every prompt dismissed; else what was not.
"""
import json

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.secrets"
PATH = "/org/freedesktop/secrets"
SERVICE = "org.freedesktop.Secret.Service"
COLLECTION = PATH + "/collection/stand_in"
SCHEMA = "com.ferrowind.ProfileKey"


def paths(items):
    return dbus.Array(items, signature="o")


class StandIn(dbus.service.FallbackObject):
    def __init__(self, bus):
        super().__init__(bus, PATH)  # with every object below it
        self.Answer("{}")

    def answering(self, method):
        if self.answers.get("fail") == method:
            raise dbus.exceptions.DBusException("the stand-in fails " + method,
                                                name="org.freedesktop.DBus.Error.Failed")
        return self.answers.get("wrong") != method

    def fault(self, text):
        self.faults.append(text)

    def check_attributes(self, attributes):
        if set(attributes) != {"xdg:schema", "company", "application"} or attributes["xdg:schema"] != SCHEMA:
            self.fault("attributes %s" % dict(attributes))
        return attributes

    def check_session(self, session):
        if session not in self.sessions:
            self.fault("session %s not open" % session)

    @dbus.service.method("org.quillbox.Test", in_signature="s", out_signature="")
    def Answer(self, answers):
        self.answers = json.loads(answers)
        self.faults, self.sessions, self.prompts = [], set(), set()
        self.opened = 0
        self.unlocked = [PATH + "/collection/stand_in/%d" % n for n in range(len(self.answers.get("unlocked", [])))]

    @dbus.service.method("org.quillbox.Test", in_signature="", out_signature="s")
    def Faults(self):
        left = ["session %s left open" % s for s in sorted(self.sessions)]
        left += ["prompt %s not dismissed" % p for p in sorted(self.prompts)]
        return "; ".join(self.faults + left)

    @dbus.service.method(SERVICE, in_signature="a{ss}", out_signature=None)
    def SearchItems(self, attributes):
        self.check_attributes(attributes)
        locked = paths([PATH + "/collection/locked/%d" % n for n in range(self.answers.get("locked", 0))])
        if not self.answering("SearchItems"):
            return (paths(self.unlocked),)
        return (paths(self.unlocked), locked)

    @dbus.service.method(SERVICE, in_signature="sv", out_signature=None)
    def OpenSession(self, algorithm, parameter):
        if algorithm != "plain":
            raise dbus.exceptions.DBusException("the stand-in has no " + algorithm,
                                                name="org.freedesktop.DBus.Error.NotSupported")
        if parameter != "":
            self.fault("OpenSession(plain, %r)" % parameter)
        self.opened += 1
        session = PATH + "/session/s%d" % self.opened
        if not self.answering("OpenSession"):
            return (dbus.String("", variant_level=1), dbus.String(session))
        self.sessions.add(session)
        return (dbus.String("", variant_level=1), dbus.ObjectPath(session))

    @dbus.service.method(SERVICE, in_signature="aoo", out_signature=None)
    def GetSecrets(self, items, session):
        self.check_session(session)
        if list(items) != self.unlocked:
            self.fault("GetSecrets of %s" % list(items))
        secrets = dict(zip(self.unlocked, self.answers.get("unlocked", [])))
        right = self.answering("GetSecrets")
        answer = dbus.Dictionary(signature="o(oayays)" if right else "o(oayss)")
        for item in reversed(self.unlocked):  # in an order of the service's own
            content_type, value = secrets[item]
            secret = dbus.ByteArray(value.encode("latin-1")) if right else dbus.String(value)
            answer[item] = (dbus.ObjectPath(session), dbus.ByteArray(b""), secret, content_type)
        return (answer,)

    @dbus.service.method(SERVICE, in_signature="s", out_signature=None)
    def ReadAlias(self, name):
        if name != "default":
            self.fault("ReadAlias(%s)" % name)
        collection = "/" if self.answers.get("default") == "none" else COLLECTION
        return (dbus.ObjectPath(collection) if self.answering("ReadAlias") else dbus.String(collection),)

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature=None, rel_path_keyword="path")
    def Get(self, interface, name, path):
        if (path, interface, name) != ("/collection/stand_in", "org.freedesktop.Secret.Collection", "Locked"):
            self.fault("Get(%s, %s) of %s" % (interface, name, path))
        locked = self.answers.get("default") == "locked"
        return (dbus.Boolean(locked, variant_level=1) if self.answering("Get") else dbus.String("no", variant_level=1),)

    @dbus.service.method("org.freedesktop.Secret.Collection", in_signature="a{sv}(oayays)b", out_signature=None,
                         rel_path_keyword="path")
    def CreateItem(self, properties, secret, replace, path):
        attributes = self.check_attributes(properties.get("org.freedesktop.Secret.Item.Attributes", {}))
        label = "%s %s password key" % (attributes.get("company"), attributes.get("application"))
        if path != "/collection/stand_in" or properties.get("org.freedesktop.Secret.Item.Label") != label:
            self.fault("CreateItem in %s of %s" % (path, dict(properties)))
        session, parameters, value, content_type = secret
        self.check_session(session)
        if parameters or content_type != "text/plain" or not replace:
            self.fault("CreateItem of (%s, %r, %s), replace %s" % (session, bytes(parameters), content_type, replace))
        prompt = "/"
        if self.answers.get("prompt"):
            prompt = PATH + "/prompt/p1"
            self.prompts.add(prompt)
        item = dbus.ObjectPath("/" if self.answers.get("prompt") else COLLECTION + "/new")
        return (item, dbus.ObjectPath(prompt) if self.answering("CreateItem") else dbus.String(prompt))

    @dbus.service.method("org.freedesktop.Secret.Session", in_signature="", out_signature="", rel_path_keyword="path")
    def Close(self, path):
        self.sessions.discard(PATH + path)

    @dbus.service.method("org.freedesktop.Secret.Prompt", in_signature="", out_signature="", rel_path_keyword="path")
    def Dismiss(self, path):
        self.prompts.discard(PATH + path)

    @dbus.service.method("org.freedesktop.Secret.Prompt", in_signature="s", out_signature="", rel_path_keyword="path")
    def Prompt(self, window, path):
        self.fault("prompt %s shown" % (PATH + path))


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    service = StandIn(bus)  # noqa: F841 (served while the loop runs)
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)  # noqa: F841
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
