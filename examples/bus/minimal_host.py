#!/usr/bin/python3
"""A small complete host for Quorbel agents over D-Bus (docs/bus.md, docs/members.md).

Creates an agent by its ProgID (the sphere agent unless --progid names another) in
quorbel-server (started by bus activation), hands it a host context and lets the operator
construct. It publishes every object the agent and its dialogs ask the host for: the host
context, the common data (Tavrine.Tavrine: status S0, the report table s(row, col), ...), the
feature library (QUESSOR.QUESSOR) and the context server (Brennoch.Application, which the
dialogs ask on screens neither 640 nor 800 pixels wide). It runs the instructions the agent
sends on a small part of four probed points and can fit a sphere through them ("BS INTERNAL"),
so OK in the sphere dialog constructs the sphere, the inspection report shows its values and
names it, and the instruction list is handed over and printed.

    minimal_host.py                      the agent opens its dialog; OK constructs the sphere
    minimal_host.py --send "CB INTERNAL" the host itself has the agent send one instruction
    minimal_host.py --send "CB INTERNAL" --never-complete
                                         ... and never completes it (the agent waits)
    minimal_host.py --progid Quorbel.CylinderAgent
                                         any of the nine agents (this host fits only spheres)

The report reads its layout from the registry store below the user key (Users\\Operator):
load the shipped defaults once with
`quorbel-reg import /usr/share/quorbel/report-defaults.reg` (or your prefix's).
This host measures nothing: it publishes no measuring agent (Tressik.Measure).
"""
import argparse
import json
import math
import os
import sys
import tempfile

import dbus
import dbus.lowlevel
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

INTERFACE = "org.quorbel.Dispatch"
ERROR = "org.quorbel.Dispatch.Error"
METHOD, GET, PUT = 0, 1, 2
# Feature type codes: point, sphere.
POINT, SPHERE = 1, 7


def say(*words):
    print(*words, flush=True)


# Automation values travel inside D-Bus variants: Empty is the byte 0, Int16 'n', Int32 'i',
# Double 'd', Boolean 'b', String 's', objects (so), arrays (a(ii)av) with one (lower, upper)
# per dimension and the elements first index fastest.
def i2(n):
    return dbus.Int16(n, variant_level=1)


def i4(n):
    return dbus.Int32(n, variant_level=1)


def dbl(x):
    return dbus.Double(x, variant_level=1)


def boolean(b):
    return dbus.Boolean(b, variant_level=1)


def text(s):
    return dbus.String(s, variant_level=1)


EMPTY = dbus.Byte(0, variant_level=1)


def object_ref(bus_name, path):
    return dbus.Struct((bus_name, dbus.ObjectPath(path)), signature="so", variant_level=1)


NOTHING = object_ref("", "/")


def array(bounds, elements):
    return dbus.Struct((dbus.Array([dbus.Struct(b, signature="ii") for b in bounds],
                                   signature="(ii)"),
                        dbus.Array(elements, signature="v")),
                       signature="a(ii)av", variant_level=1)


def elements_of(value):
    """The elements of an automation array as Python values."""
    return [python_value(e) for e in value[1]] if isinstance(value, dbus.Struct) else []


def python_value(v):
    if isinstance(v, dbus.Struct) and len(v) == 2 and isinstance(v[1], dbus.Array):
        return elements_of(v)
    if isinstance(v, dbus.Boolean):
        return bool(v)
    if isinstance(v, (dbus.String, dbus.ObjectPath)):
        return str(v)
    if isinstance(v, dbus.Double):
        return float(v)
    if isinstance(v, dbus.Byte):
        return None  # Empty, Null or Missing
    return int(v)


def feature_table(features):
    """The 2 x n feature table: row 0 the names, row 1 the type codes."""
    elements = []
    for f in features:
        elements += [text(f.name), i2(f.type)]
    return array([(0, 1), (0, len(features) - 1)], elements)


def class_path(prog_id):
    """The object path of a class: the ProgID in lower case, each "." a "/", any other
    character than a letter or digit written _xx (its hex code)."""
    elements = prog_id.encode().split(b".")
    return "/org/quorbel/classes/" + "/".join(
        "".join(chr(b).lower() if chr(b).isalnum() and b < 128 else "_%02x" % b for b in e) or "_"
        for e in elements)


class AutomationError(Exception):
    """Reaches the agent as the automation error (number, source, description)."""

    def __init__(self, number, source, description):
        super().__init__(description)
        self.number, self.source, self.description = number, source, description


def not_supported(source):
    return AutomationError(438, source, "Object doesn't support this property or method")


# ---------------------------------------------------------------------------------------------
# The part: features newest first, and what the instructions do to them.

class Feature:
    def __init__(self, name, type_code, position, diameter=0.0):
        self.name, self.type, self.position, self.diameter = name, type_code, position, diameter
        self.report = report_rows(self)


def report_rows(feature):
    """The 18 x 6 report data table of a feature: actual values in column 0 (polar radius and
    angle, X, Y, Z, diameter, radius); nominals, tolerances, deviation and excess start at 0."""
    x, y, z = feature.position
    rows = [[0.0] * 6 for _ in range(18)]
    actual = {0: math.hypot(x, y), 1: math.degrees(math.atan2(y, x)), 2: x, 3: y, 4: z}
    if feature.type == SPHERE:
        actual.update({5: feature.diameter, 6: feature.diameter / 2})
    for row, value in actual.items():
        rows[row][0] = value
    return rows


def solve(a, b):
    """Gaussian elimination with partial pivoting; None when the system is singular."""
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(m[r][c]))
        if abs(m[p][c]) < 1e-12:
            return None
        m[c], m[p] = m[p], m[c]
        for r in range(c + 1, n):
            f = m[r][c] / m[c][c]
            m[r] = [vr - f * vc for vr, vc in zip(m[r], m[c])]
    x = [0.0] * n
    for r in reversed(range(n)):
        x[r] = (m[r][n] - sum(m[r][k] * x[k] for k in range(r + 1, n))) / m[r][r]
    return x


def fit_sphere(points):
    """Least-squares sphere x2+y2+z2 + Dx + Ey + Fz + G = 0: (centre, diameter) or None.
    The points are taken about their mean, which keeps the normal equations well conditioned."""
    mean = [sum(p[i] for p in points) / len(points) for i in range(3)]
    shifted = [[p[i] - mean[i] for i in range(3)] for p in points]
    rows = [[x, y, z, 1.0] for x, y, z in shifted]
    rhs = [-(x * x + y * y + z * z) for x, y, z in shifted]
    normal = [[sum(r[i] * r[j] for r in rows) for j in range(4)] for i in range(4)]
    d = solve(normal, [sum(r[i] * v for r, v in zip(rows, rhs)) for i in range(4)])
    if d is None:
        return None
    centre = [-d[i] / 2 for i in range(3)]
    squared = sum(c * c for c in centre) - d[3]
    if squared <= 0:
        return None
    return tuple(c + m for c, m in zip(centre, mean)), 2 * math.sqrt(squared)


def number(value):
    """A number as the host prints it: at most six decimals, no "-0"."""
    return "%g" % (round(value, 6) + 0.0)


# Statuses S0: 0 done; 1 unknown feature; 2 bad argument; 3 too few inputs; 4 nothing to
# store; 5 name in use; 6 measurement failed; 7 not an instruction this host knows;
# 8 impossible construction.
class Part:
    def __init__(self):
        self.features = [Feature("PNT4", POINT, (30.0, 40.0, 10.0)),
                         Feature("PNT3", POINT, (20.0, 40.0, 0.0)),
                         Feature("PNT2", POINT, (30.0, 50.0, 0.0)),
                         Feature("PNT1", POINT, (40.0, 40.0, 0.0))]
        self.buffer = []
        self.pending = None  # the feature computed last, not stored yet
        self.sequence = 0
        self.status = 0
        self.format = ""

    def find(self, name):
        return next((f for f in self.features if f.name == name), None)

    def shown(self):
        """The feature whose report table the common data shows: the one computed last."""
        return self.pending or (self.features[0] if self.features else None)

    def execute(self, instruction):
        mnemonic, _, arguments = instruction.partition(" ")
        handler = getattr(self, "do_" + mnemonic.lower(), None) if len(mnemonic) == 2 else None
        self.status = handler(arguments.split(",")) if handler else 7
        return self.status

    def do_cb(self, args):
        self.buffer = []
        return 0

    def do_bm(self, args):
        feature = self.find(args[1]) if len(args) == 2 else None
        if feature is None:
            return 1
        self.buffer.append(feature)
        return 0

    def do_cm(self, args):
        return 0

    def do_bs(self, args):
        if len(self.buffer) < 4:
            return 3
        fit = fit_sphere([f.position for f in self.buffer])
        if fit is None:
            return 8
        self.pending = Feature("", SPHERE, fit[0], fit[1])
        return 0

    def do_sf(self, args):
        name = args[0]
        if self.pending is None:
            return 4
        if not name or self.find(name):
            return 5
        self.pending.name = name
        self.features.insert(0, self.pending)
        self.pending = None
        self.sequence += 1
        f = self.features[0]
        say("stored", name, "type", f.type, "at",
            "(%s)" % ", ".join(number(c) for c in f.position), "diameter", number(f.diameter))
        return 0

    def do_dt(self, args):
        """Deviation (actual - nominal) and how far it lies outside [-minus, +plus]."""
        row = self.row(args[0])
        if row is None:
            return 2
        actual, nominal, plus, minus = row[:4]
        row[4] = deviation = actual - nominal
        row[5] = max(0.0, deviation - plus, -abs(minus) - deviation) if plus or minus else 0.0
        return 0

    def do_dv(self, args):
        row = self.row(args[0]) if len(args) == 3 else None
        try:
            column, value = int(args[1]), float(args[2])
        except ValueError:
            return 2
        if row is None or not 0 <= column < 6:
            return 2
        row[column] = value
        return 0

    def do_fm(self, args):
        self.format = ",".join(args[1:])
        return 0

    def do_ag(self, args):
        return 6  # this host has no measuring agent

    def do_id(self, args):
        return 0

    def do_rp(self, args):
        return 0

    def row(self, index):
        """The shown feature's report row of that index (0 to 17), or None."""
        feature = self.shown()
        try:
            index = int(index)
        except ValueError:
            return None
        return feature.report[index] if feature and 0 <= index < 18 else None


# ---------------------------------------------------------------------------------------------
# The host's objects on the bus.

class AutomationObject(dbus.service.Object):
    """An object the agent calls by member name. Member m is the method member_m (a property
    read too); an assignment to m is assign_m, the value the last argument."""

    source = "Host"

    def __init__(self, host, path):
        super().__init__(host.bus, path)
        self.host = host
        self.references = 1

    @dbus.service.method(INTERFACE, in_signature="syav", out_signature="vav",
                         sender_keyword="sender", connection_keyword="connection",
                         message_keyword="message", async_callbacks=("reply", "error"))
    def Invoke(self, member, kind, args, sender=None, connection=None, message=None,
               reply=None, error=None):
        self.host.check_caller(sender)
        name = str(member).lower()
        handler = getattr(self, ("assign_" if kind == PUT else "member_") + name, None)
        try:
            if handler is None:
                raise not_supported(self.source)
            self.check_open(name)
            reply(handler(args), args)
        except AutomationError as e:
            # Number and source travel after the description (docs/bus.md, Errors).
            answer = dbus.lowlevel.ErrorMessage(message, ERROR, e.description)
            answer.append(dbus.Int32(e.number), dbus.String(e.source or self.source),
                          signature="is")
            connection.send_message(answer)

    def check_open(self, member):
        pass

    @dbus.service.method(INTERFACE, in_signature="u", sender_keyword="sender")
    def Release(self, count, sender=None):
        # The agent gives its references back: an object it created goes when none is left.
        self.host.check_caller(sender)
        self.references -= count
        if self.references <= 0 and self.created:
            self.remove_from_connection()

    created = True


class HostContext(AutomationObject):
    """The object handed to the agent's Initialize."""

    source = "HostContext"
    created = False

    def __init__(self, host, path, options):
        super().__init__(host, path)
        self.options = options
        self.next_id = 0
        # Removed when the host ends.
        self.folder = tempfile.TemporaryDirectory(prefix="quorbel-host-")
        self.program_file = options.program_file or os.path.join(self.folder.name, "program.ini")

    def member_language(self, args):
        return i4(1033)

    def member_sessionproperty(self, args):
        name = str(args[0]).upper() if args else ""
        return boolean(name == "TOUCHSCREEN" and self.options.touch)

    def member_commandpost(self, args):
        instruction, ack = str(args[0]), bool(args[1])
        self.next_id += 1
        status = self.host.part.execute(instruction)
        say("posted", instruction, "S0=%d" % status)
        if ack and not self.options.never_complete:
            GLib.idle_add(self.host.call_agent, "CommandComplete", [i4(self.next_id)])
        return i4(self.next_id)

    def member_agentcomplete(self, args):
        GLib.idle_add(self.host.finish)
        return EMPTY

    def member_featurequery(self, args):
        allowed = set(elements_of(args[0]))
        found = [f for f in self.host.part.features if f.type in allowed]
        args[1] = feature_table(found)
        return i4(len(found))

    def member_featuregetlast(self, args):
        allowed = set(elements_of(args[0]))
        found = next((f for f in self.host.part.features if f.type in allowed), None)
        if found is None:
            return boolean(False)
        args[1] = array([(0, 1)], [text(found.name), i2(found.type)])
        return boolean(True)

    def member_commondataprocess(self, args):
        return i4(CommonData.PROCESS)

    def member_commondatahandle(self, args):
        return i4(CommonData.HANDLE)

    def assign_instructionaccumulator(self, args):
        say("handed over", json.dumps(elements_of(args[-1])))
        return EMPTY

    def member_hostmlbversion(self, args):
        return text("1.0")  # above 0: feature names of up to 64 characters

    def member_programinformationfile(self, args):
        return text(self.program_file)

    def member_userkey(self, args):
        return text("Users\\Operator")


class CommonData(AutomationObject):
    """Tavrine.Tavrine: the host's status and the report table of the feature computed last."""

    source = "Tavrine.Tavrine"
    PROCESS, HANDLE = 4711, 1

    def __init__(self, host, path):
        super().__init__(host, path)
        self.opened = False

    def check_open(self, member):
        # Every member but Initialize needs an opened instance.
        if member != "initialize" and not self.opened:
            raise AutomationError(5, self.source, "Invalid procedure call or argument")

    def member_initialize(self, args):
        self.opened = [python_value(a) for a in args[:2]] == [self.PROCESS, self.HANDLE]
        return boolean(self.opened)

    def member_s0(self, args):
        return i2(self.host.part.status)

    def member_s4(self, args):
        shown = self.host.part.shown()
        return i2(shown.type if shown else 1)

    def member_s6a(self, args):
        # The last sequence number, then the decimals of linear and of angular values.
        values = [self.host.part.sequence, 4, 2]
        index = python_value(args[0])
        if not 0 <= index < 3:
            raise AutomationError(9, "Tavrine.Tavrine", "Subscript out of range")
        return i2(values[index])

    def cell(self, args):
        row, column = python_value(args[0]), python_value(args[1])
        shown = self.host.part.shown()
        if shown is None or not (0 <= row < 18 and 0 <= column < 6):
            raise AutomationError(9, "Tavrine.Tavrine", "Subscript out of range")
        return shown.report[row], column

    def member_s(self, args):
        row, column = self.cell(args)
        return dbl(row[column])

    def assign_s(self, args):
        row, column = self.cell(args)
        row[column] = float(python_value(args[2]))
        return EMPTY

    def member_s1(self, args):
        return i2(2)  # working plane XY

    def member_s3(self, args):
        return i2(2)

    def member_limittolerancing(self, args):
        return boolean(False)

    def member_mmctolerancing(self, args):
        return boolean(False)

    def member_dataaddress(self, args):
        return i4(0)  # no graph library of this host's own


class FeatureLibrary(AutomationObject):
    """QUESSOR.QUESSOR: how the feature computed last was made, and its geometry."""

    source = "QUESSOR.QUESSOR"

    def feature(self):
        return self.host.part.shown()

    def member_initialize(self, args):
        return boolean(True)

    def member_automode(self, args):
        return boolean(False)  # not a program run: the report proposes no nominals

    def member_teachmode(self, args):
        return boolean(False)

    def member_typeisstepcylinder(self, args):
        return boolean(False)

    def fill(self, args, values):
        for i, v in enumerate(values):
            args[i] = dbl(v)
        return EMPTY

    def member_getfirstposition(self, args):
        return self.fill(args, self.feature().position if self.feature() else (0, 0, 0))

    member_getthirdposition = member_getfirstposition

    def member_getdirectionvector(self, args):
        return self.fill(args, (0.0, 0.0, 1.0))

    def member_diameter(self, args):
        return dbl(self.feature().diameter if self.feature() else 0.0)

    member_diameter2 = member_diameter

    def member_offset(self, args):
        return dbl(0.0)

    def member_activeplane(self, args):
        return text("XY")


class ContextServer(AutomationObject):
    """Brennoch.Application: this host has no light-edition contexts, so every GetContext
    answers Nothing (the dialogs then keep their full-size fonts)."""

    source = "Brennoch.Application"

    def member_getcontext(self, args):
        say("context asked", str(args[0]))
        return NOTHING


HOST_CLASSES = {"Tavrine.Tavrine": CommonData, "QUESSOR.QUESSOR": FeatureLibrary,
                "Brennoch.Application": ContextServer}


class ClassFactory(AutomationObject):
    """What the agent creates one of the host's classes by: CreateInstance, on the bus name
    org.quorbel.Host at the class's path."""

    created = False

    def __init__(self, host, prog_id):
        super().__init__(host, class_path(prog_id))
        self.make = HOST_CLASSES[prog_id]

    def member_createinstance(self, args):
        self.host.created += 1
        path = "/host/objects/%d" % self.host.created
        self.make(self.host, path)
        return object_ref(self.host.bus.get_unique_name(), path)


class Host:
    def __init__(self, options):
        self.bus = dbus.SessionBus()
        self.loop = GLib.MainLoop()
        self.part = Part()
        self.server = None  # the agent's server, once the agent is created
        self.context = HostContext(self, "/host/context", options)
        # The host's own classes, for the agent's dialogs to create.
        self.created = 0
        self.name = dbus.service.BusName("org.quorbel.Host", self.bus, do_not_queue=True)
        self.factories = [ClassFactory(self, prog_id) for prog_id in HOST_CLASSES]
        # CreateInstance on the class factory; the call starts quorbel-server when needed.
        factory = self.bus.get_object("org.quorbel.Quorbel", class_path(options.progid),
                                      introspect=False)
        result, _ = factory.Invoke("CreateInstance", dbus.Byte(METHOD),
                                   dbus.Array([], signature="v"), dbus_interface=INTERFACE)
        self.server, path = str(result[0]), str(result[1])
        self.agent = self.bus.get_object(self.server, path, introspect=False)
        say("agent", self.server, path)

    def check_caller(self, sender):
        # Only the agent's server may call the host's objects.
        if sender != self.server:
            raise dbus.exceptions.DBusException("not your object",
                                                name="org.freedesktop.DBus.Error.AccessDenied")

    def call_agent(self, member, args, then=None):
        # Asynchronous: the agent calls back into the host before it answers (docs/bus.md).
        self.agent.Invoke(member, dbus.Byte(METHOD), dbus.Array(args, signature="v"),
                          dbus_interface=INTERFACE,
                          reply_handler=lambda result, out: then and then(result),
                          error_handler=self.failed)
        return False

    def failed(self, error):
        say("error", error.get_dbus_name(), error.get_dbus_message())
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

        def started(ok):
            say("initialized", bool(ok))
            if not ok:  # no dialog will ever close: end the agent now
                self.finish()
            elif send:
                self.call_agent("InternalSendCommand", [text(send)],
                                then=lambda sent: say("sent", bool(sent)))

        self.call_agent("Initialize", [context, text("")], then=started)
        self.loop.run()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--progid", default="Quorbel.SphereAgent",
                        help="the agent to create (default Quorbel.SphereAgent)")
    parser.add_argument("--send", help="an instruction the agent is to send at once")
    parser.add_argument("--never-complete", action="store_true",
                        help="never complete an instruction")
    parser.add_argument("--touch", action="store_true",
                        help="answer the TOUCHSCREEN session property with True")
    parser.add_argument("--program-file",
                        help="the program information file (default: one in a temporary "
                             "folder, removed at the end)")
    options = parser.parse_args()
    DBusGMainLoop(set_as_default=True)
    Host(options).run(options.send)
    return 0


if __name__ == "__main__":
    sys.exit(main())
