#!/usr/bin/python3
"""A minimal host for Quorbel agents over D-Bus (docs/bus.md).

Creates an agent by its ProgID (the sphere agent unless --progid names another) in
quorbel-server (started by bus activation), hands it a host context and shows its construction
dialog. The host context answers the agent's calls: language, session
properties, the feature list (four points) and the instructions it posts, each completed at once.

    minimal_host.py                      the agent opens its dialog; OK constructs the sphere
    minimal_host.py --send "CB INTERNAL" the host itself has the agent send one instruction
    minimal_host.py --send "CB INTERNAL" --never-complete
                                         ... and never completes it (the agent waits)
    minimal_host.py --progid Quorbel.CylinderAgent
                                         any of the nine agents
"""
import argparse
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

INTERFACE = "org.quorbel.Dispatch"
METHOD, GET, PUT = 0, 1, 2


# Automation values travel inside D-Bus variants: Empty is the byte 0, Int16 'n', Int32 'i',
# Boolean 'b', String 's', objects (so), arrays (a(ii)av) with one (lower, upper) per dimension.
def value(v):
    return dbus.Struct(v, signature=None, variant_level=1) if isinstance(v, tuple) else v


EMPTY = dbus.Byte(0, variant_level=1)


def class_path(prog_id):
    """The object path of a class: the ProgID in lower case, each "." a "/", any other
    character than a letter or digit written _xx (its hex code)."""
    elements = prog_id.encode().split(b".")
    return "/org/quorbel/classes/" + "/".join(
        "".join(chr(b).lower() if chr(b).isalnum() and b < 128 else "_%02x" % b for b in e) or "_"
        for e in elements)


def object_ref(bus_name, path):
    return dbus.Struct((bus_name, dbus.ObjectPath(path)), signature="so", variant_level=1)


def feature_table(features):
    """The 2 x n feature table: row 0 the names, row 1 the type codes, first index fastest."""
    elements = []
    for name, type_code in features:
        elements += [dbus.String(name, variant_level=1), dbus.Int16(type_code, variant_level=1)]
    bounds = dbus.Array([dbus.Struct((0, 1), signature="ii"),
                         dbus.Struct((0, len(features) - 1), signature="ii")], signature="(ii)")
    return dbus.Struct((bounds, dbus.Array(elements, signature="v")), signature="a(ii)av",
                       variant_level=1)


class HostContext(dbus.service.Object):
    """The object handed to the agent's Initialize. Only the agent's server may call it."""

    def __init__(self, bus, path, host):
        super().__init__(bus, path)
        self.host = host
        self.next_id = 0

    @dbus.service.method(INTERFACE, in_signature="syav", out_signature="vav",
                         sender_keyword="sender")
    def Invoke(self, member, kind, args, sender=None):
        self.host.check_caller(sender)
        member = member.lower()
        if member == "language":
            return dbus.Int32(1033, variant_level=1), args
        if member == "sessionproperty":
            return dbus.Boolean(False, variant_level=1), args
        if member == "featurequery":
            points = [("PNT4", 1), ("PNT3", 1), ("PNT2", 1), ("PNT1", 1)]
            args[1] = feature_table(points)
            return dbus.Int32(len(points), variant_level=1), args
        if member == "featuregetlast":
            return dbus.Boolean(False, variant_level=1), args
        if member == "commandpost":
            self.next_id += 1
            print("posted", args[0], flush=True)
            if args[1] and not self.host.never_complete:
                GLib.idle_add(self.host.call_agent, "CommandComplete", [dbus.Int32(self.next_id, variant_level=1)])
            return dbus.Int32(self.next_id, variant_level=1), args
        if member == "agentcomplete":
            GLib.idle_add(self.host.finish)
            return EMPTY, args
        raise dbus.exceptions.DBusException("Object doesn't support this property or method",
                                            name="org.quorbel.Dispatch.Error")


class HostObject(dbus.service.Object):
    """An object of one of the host's own classes, created by the agent through the host's
    class factory. Some dialogs create the common data and the feature library as they open;
    this minimal host answers only their Initialize (a real host implements their members)."""

    def __init__(self, bus, path, host):
        super().__init__(bus, path)
        self.host = host
        self.references = 1

    @dbus.service.method(INTERFACE, in_signature="syav", out_signature="vav",
                         sender_keyword="sender")
    def Invoke(self, member, kind, args, sender=None):
        self.host.check_caller(sender)
        if member.lower() == "initialize":
            return dbus.Boolean(True, variant_level=1), args
        raise dbus.exceptions.DBusException("Object doesn't support this property or method",
                                            name="org.quorbel.Dispatch.Error")

    @dbus.service.method(INTERFACE, in_signature="u", sender_keyword="sender")
    def Release(self, count, sender=None):
        # The agent gives its references back: the object goes when none is left.
        self.host.check_caller(sender)
        self.references -= count
        if self.references <= 0:
            self.remove_from_connection()


class ClassFactory(dbus.service.Object):
    """What the agent creates one of the host's classes by: CreateInstance, on the bus name
    org.quorbel.Host at the class's path."""

    def __init__(self, bus, prog_id, host):
        super().__init__(bus, class_path(prog_id))
        self.host = host

    @dbus.service.method(INTERFACE, in_signature="syav", out_signature="vav",
                         sender_keyword="sender")
    def Invoke(self, member, kind, args, sender=None):
        self.host.check_caller(sender)
        if member.lower() != "createinstance":
            raise dbus.exceptions.DBusException("Object doesn't support this property or method",
                                                name="org.quorbel.Dispatch.Error")
        self.host.created += 1
        path = "/host/objects/%d" % self.host.created
        HostObject(self.host.bus, path, self.host)
        return object_ref(self.host.bus.get_unique_name(), path), args


HOST_CLASSES = ["Tavrine.Tavrine", "QUESSOR.QUESSOR"]


class Host:
    def __init__(self, options):
        self.bus = dbus.SessionBus()
        self.loop = GLib.MainLoop()
        self.never_complete = options.never_complete
        self.server = None  # the agent's server, once the agent is created
        self.context = HostContext(self.bus, "/host/context", self)
        # The host's own classes, for the agent's dialog to create.
        self.created = 0
        self.name = dbus.service.BusName("org.quorbel.Host", self.bus, do_not_queue=True)
        self.factories = [ClassFactory(self.bus, prog_id, self) for prog_id in HOST_CLASSES]
        # CreateInstance on the class factory; the call starts quorbel-server when needed.
        factory = self.bus.get_object("org.quorbel.Quorbel", class_path(options.progid),
                                      introspect=False)
        result, _ = factory.Invoke("CreateInstance", dbus.Byte(METHOD),
                                   dbus.Array([], signature="v"), dbus_interface=INTERFACE)
        self.server, path = str(result[0]), str(result[1])
        self.agent = self.bus.get_object(self.server, path, introspect=False)
        print("agent", self.server, path, flush=True)

    def check_caller(self, sender):
        # Only the agent's server may call the host's objects.
        if sender != self.server:
            raise dbus.exceptions.DBusException("not your object",
                                                name="org.freedesktop.DBus.Error.AccessDenied")

    def call_agent(self, member, args, then=None):
        # Asynchronous: the agent calls back into the host context before it answers.
        self.agent.Invoke(member, dbus.Byte(METHOD), dbus.Array(args, signature="v"),
                          dbus_interface=INTERFACE,
                          reply_handler=lambda result, out: then and then(result),
                          error_handler=self.failed)
        return False

    def failed(self, error):
        print("error", error.get_dbus_name(), error.get_dbus_message(), flush=True)
        self.loop.quit()

    def finish(self):
        # The dialog closed: end the agent, give back our reference, stop.
        self.call_agent("Terminate", [], then=lambda _: self.release())
        return False

    def release(self):
        self.agent.Release(dbus.UInt32(1), dbus_interface=INTERFACE)
        self.loop.quit()

    def run(self, send):
        context = object_ref(self.bus.get_unique_name(), "/host/context")
        command_line = dbus.String("/MEASURE=Tressik.Measure", variant_level=1)

        def started(ok):
            print("initialized", bool(ok), flush=True)
            if send:
                self.call_agent("InternalSendCommand", [dbus.String(send, variant_level=1)],
                                then=lambda sent: print("sent", bool(sent), flush=True))

        self.call_agent("Initialize", [context, command_line], then=started)
        self.loop.run()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--progid", default="Quorbel.SphereAgent",
                        help="the agent to create (default Quorbel.SphereAgent)")
    parser.add_argument("--send", help="an instruction the agent is to send at once")
    parser.add_argument("--never-complete", action="store_true",
                        help="never complete an instruction")
    options = parser.parse_args()
    DBusGMainLoop(set_as_default=True)
    Host(options).run(options.send)
    return 0


if __name__ == "__main__":
    sys.exit(main())
