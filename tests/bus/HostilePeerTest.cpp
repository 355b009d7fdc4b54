/*
 * Drives quorbel-server, started on a private bus by the ServerOnBus fixture, with a peer of the
 * same user that builds its own messages, and checks that each malformed, oversized or
 * unauthorized one is refused with a D-Bus error or, on a direct connection, closes only that
 * connection. HostilePeer owns a named bus connection and exposes a SilentNode that swallows
 * calls, so the server can be made to wait on it. HostilePeer can also move its traffic to the
 * server onto a direct peer connection, opened with the address and token from Open and then
 * Hello. RawSocket bypasses QtDBus entirely to write authentication lines and hand-built wire
 * messages. Several tests end by checking that the server still serves, either by its unchanged
 * process id or by a call from the host.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <cstring>
#include <functional>
#include <optional>

#include "AgentTestEnvironment.h"
#include "HostModel.h"
#include "PrivateBus.h"
#include "ReferenceHost.h"
#include "ServerOnBus.h"
#include "agent/AgentClasses.h"
#include "bus/BusHost.h"
#include "bus/BusProtocol.h"
#include "bus/DirectMessage.h"
#include "bus/LocalSocket.h"
#include "bus/RemoteObject.h"
#include "bus/VariantMarshal.h"
#include "bus/WireReader.h"

using namespace quorbel;
using namespace quorbel::bus;

namespace {

// A peer that takes every call and never answers.
class SilentNode : public QDBusVirtualObject {
  public:
    // Returning true claims the message, so QtDBus sends no reply of its own and the caller is
    // left waiting until its timeout.
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override {
        ++received;
        return true;
    }
    // Counted per message so a test can see that the server has reached the peer and is now
    // blocked on it.
    int received = 0;
    QString introspect(const QString&) const override { return {}; }
};

// Builds an object reference as the server's protocol carries it, a bus name plus an object path;
// neither is checked here, so tests can pass malformed names.
QVariant ref(const QString& service, const QString& path) {
    return QVariant::fromValue(BusObjectRef{service, QDBusObjectPath(path)});
}

// Packs the three arguments Invoke takes: the member name, a one-byte kind (0 for the method calls
// below, 1 for the reads of Name and Language) and the call's own arguments.
QVariantList invokeArgs(const char* member, uchar kind, const QVariantList& args) {
    return {QString(member), QVariant::fromValue(kind), args};
}

// A process of the same user that was never handed anything: it talks to quorbel-server with
// messages of its own making, on its own connection.
class HostilePeer {
  public:
    // The connection is named so tests can later drop it with disconnectFromBus; SubPath lets
    // every path under /hostile, such as /hostile/context, reach the silent node.
    explicit HostilePeer(test::PrivateBus& bus) : connection_(bus.connect("quorbel-test-hostile")) {
        connection_.registerVirtualObject("/hostile", &silent_, QDBusConnection::SubPath);
    }
    // The unique name the bus assigned, which the server sees as this peer's identity.
    QString name() const { return connection_.baseService(); }
    // Calls the peer received (and left unanswered).
    int received() const { return silent_.received; }

    // Blocks with the event loop turning for up to 10 s; a wait that runs out is recorded as a
    // test failure naming the member.
    QDBusMessage send(const QString& service, const QString& path, const QString& interface,
                      const QString& member, const QVariantList& args) {
        QDBusPendingCall pending = sendAsync(service, path, interface, member, args);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 10000))
            << member.toStdString();
        return pending.reply();
    }
    QDBusPendingCall sendAsync(const QString& service, const QString& path,
                               const QString& interface, const QString& member,
                               const QVariantList& args) {
        // Only messages to the server that opened the direct connection are redirected; anything
        // addressed to another name, such as the host, still goes through the daemon.
        const bool direct = direct_ && service == directPeer_;
        QDBusMessage m =
            QDBusMessage::createMethodCall(direct ? QString() : service, path, interface, member);
        m.setArguments(args);
        // The 60 s call timeout outlasts the 10 s wait in send, so a call the server never answers
        // fails that wait instead of coming back as a timeout error.
        return (direct ? *direct_ : connection_).asyncCall(m, 60000);
    }
    // From now on, what it sends to server goes over a direct connection of its own, opened
    // with the token the server gave it over the bus.
    bool goDirect(const QString& server) {
        // Open is asked over the bus, so the server learns which unique name the token belongs to;
        // its reply holds the peer address and that token.
        const QDBusMessage offer = send(server, RootPath, DirectInterface, "Open", {});
        if (offer.type() != QDBusMessage::ReplyMessage || offer.arguments().size() != 2)
            return false;
        // Drops any earlier connection of this name first, so connectToPeer opens a fresh one
        // instead of handing back the old one.
        QDBusConnection::disconnectFromPeer("quorbel-test-hostile-direct");
        direct_.emplace(QDBusConnection::connectToPeer(offer.arguments()[0].toString(),
                                                       "quorbel-test-hostile-direct"));
        // Set before Hello so that Hello itself travels on the new connection, which is how the
        // server ties that connection to this peer.
        directPeer_ = server;
        const QDBusMessage hello =
            send(server, RootPath, DirectInterface, "Hello", {offer.arguments()[1].toString()});
        return hello.type() == QDBusMessage::ReplyMessage;
    }
    // An agent of its own, created through the class factory as a host does.
    std::pair<QString, QString> createAgent() {
        // The class factory is called with CreateInstance and no arguments, as a host creates
        // agents.
        const QDBusMessage reply = send(ServerBusName, classPath("Quorbel.SphereAgent"), Interface,
                                        "Invoke", invokeArgs("CreateInstance", 0, {}));
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        if (reply.arguments().size() != 2)
            return {};
        // The first reply argument is a variant wrapping the marshalled BusObjectRef, unwrapped
        // twice before qdbus_cast can read it; its service is the server's unique name, which
        // callers use as serverName.
        const auto result = qdbus_cast<BusObjectRef>(
            reply.arguments()[0].value<QDBusVariant>().variant().value<QDBusArgument>());
        return {result.service, result.path.path()};
    }

  private:
    QDBusConnection connection_;
    SilentNode silent_;
    // Empty until goDirect succeeds; while empty, every message goes through the daemon.
    std::optional<QDBusConnection> direct_;
    QString directPeer_;
};

// Runs each test against a live server on a private bus, beside a host whose context and call
// model the fixture provides; the hostile peer joins that same bus.
class HostilePeerTest : public test::ServerOnBus {
  protected:
    void sendEveryHostileMessage(bool direct);
};

}  // namespace

// Each message, sent from a connection of its own (through the daemon, or over a direct
// connection, where the server reads messages itself), is answered with its error, the server
// keeps running (the same process), and nothing reaches the host whose agent the server serves
// meanwhile.
TEST_F(HostilePeerTest, everyHostileMessageGetsItsErrorAndTheServerServesOn) {
    sendEveryHostileMessage(false);
}

TEST_F(HostilePeerTest, everyHostileMessageOverADirectConnectionGetsItsError) {
    sendEveryHostileMessage(true);
}

void HostilePeerTest::sendEveryHostileMessage(bool direct) {
    // The host's agent must be running so that the end of the test can check that nothing reached
    // the host and that the host is still served.
    ASSERT_TRUE(host.startAgent("Quorbel.SphereAgent", ""));
    // Kept to prove after each case that the same server process answers, not a restarted one.
    const qint64 server = bus.ownerPid(ServerBusName);
    ASSERT_GT(server, 0);
    const QString hostName = connection.baseService();
    // The path under which the host exports its context; cases below name it to try to borrow the
    // host's object.
    const QString contextPath = busHost.bridge().pathOf(host.context().get());
    ASSERT_FALSE(contextPath.isEmpty());
    // Baseline of the host's Language calls; any rise by the end would mean the peer's messages
    // got through to the host.
    const size_t languageCalls = model->callsTo("HostContext", "Language").size();

    HostilePeer peer(bus);
    const auto [serverName, agent] = peer.createAgent();
    ASSERT_FALSE(agent.isEmpty());
    if (direct) {
        // From here every case goes over the direct connection, where the server parses messages
        // itself instead of relying on the daemon.
        ASSERT_TRUE(peer.goDirect(serverName));
    }
    QString gone;
    {
        // A connection opened and closed only to obtain a unique name that no longer belongs to
        // any peer.
        QDBusConnection left = bus.connect("quorbel-test-gone");
        gone = left.baseService();
    }
    QDBusConnection::disconnectFromBus("quorbel-test-gone");
    // Waits until the daemon has released that name, so the grant case really targets a departed
    // peer.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !connection.interface()->isServiceRegistered(gone).value(); }));

    QVariantList tooManyArgs;
    // One argument beyond limits::MaxArguments, the smallest count that must be refused.
    for (int i = 0; i <= limits::MaxArguments; ++i) tooManyArgs << QVariant::fromValue(short(i));
    BusArray huge;
    huge.bounds = {{0, int32_t(limits::MaxValues)}};
    // The array holds limits::MaxValues plus one elements, one past the limit.
    for (size_t i = 0; i <= limits::MaxValues; ++i) huge.elements << QVariant::fromValue(uchar(0));

    // A structure of text and a 64-bit integer, a shape for which the server's automation values
    // have no counterpart.
    QDBusArgument oddStructure;
    oddStructure.beginStructure();
    oddStructure << QString("x") << qlonglong(1);
    oddStructure.endStructure();
    const QVariantMap dictionary{{"x", 1}};

    const QString factory = classPath("Quorbel.SphereAgent");
    const QString invalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
    const QString unknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
    struct Case {
        const char* name;
        QString path;
        QString interface;
        QString member;
        QVariantList args;
        QString error;  // empty: answered without an error
        // Compared with the reply's second argument only when nonzero; such replies must carry at
        // least three arguments.
        int number = 0;
    } cases[] = {
        {"a reference whose bus name has one element", factory, Interface, "Invoke",
         invokeArgs("CreateInstance", 0, {ref("zz", "/x")}), invalidArgs},
        {"a context whose bus name has one element", agent, Interface, "Invoke",
         invokeArgs("Initialize", 0, {ref("zz", "/x"), QString()}), invalidArgs},
        {"a bus name longer than D-Bus allows", agent, Interface, "Invoke",
         invokeArgs("Initialize", 0, {ref("a." + QString(300, 'b'), "/x"), QString()}),
         invalidArgs},
        {"a unique name with an empty element", agent, Interface, "Invoke",
         invokeArgs("Initialize", 0, {ref(":1..2", "/x"), QString()}), invalidArgs},
        {"the host's context as the context of its own agent", agent, Interface, "Invoke",
         invokeArgs("Initialize", 0, {ref(hostName, contextPath), QString()}), invalidArgs},
        {"the host's context by its well-known name", agent, Interface, "Invoke",
         invokeArgs("Initialize", 0, {ref(HostBusName, contextPath), QString()}), invalidArgs},
        {"the host's context as an extra argument of a creation", factory, Interface, "Invoke",
         invokeArgs("CreateInstance", 0, {ref(hostName, contextPath)}), invalidArgs},
        {"a creation with an argument", factory, Interface, "Invoke",
         invokeArgs("CreateInstance", 0, {QVariant::fromValue(short(1))}), ErrorName, 450},
        {"a grant to the bus itself",
         agent,
         Interface,
         "Grant",
         {QString("org.freedesktop.DBus")},
         invalidArgs},
        {"a grant to the server's unique name",
         agent,
         Interface,
         "Grant",
         {serverName},
         invalidArgs},
        {"a grant to the server's well-known name",
         agent,
         Interface,
         "Grant",
         {QString(ServerBusName)},
         invalidArgs},
        {"a grant to a peer that has left", agent, Interface, "Grant", {gone}, invalidArgs},
        {"a property get with an argument", agent, Interface, "Invoke",
         invokeArgs("Name", 1, {QString("x")}), ErrorName, 450},
        {"more arguments than a call may have", agent, Interface, "Invoke",
         invokeArgs("Name", 1, tooManyArgs), invalidArgs},
        {"an array larger than a message may carry", agent, Interface, "Invoke",
         invokeArgs("CommandsToCADPath", 0, {QVariant::fromValue(huge)}), invalidArgs},
        {"the properties QtDBus lists: there are none",
         agent,
         PropertiesInterface,
         "GetAll",
         {QString(Interface)},
         ""},
        {"a property of the properties interface",
         agent,
         PropertiesInterface,
         "Get",
         {QString(Interface), QString("Name")},
         "org.freedesktop.DBus.Error.UnknownProperty"},
        {"an interface no object has", agent, "org.example.Nothing", "Invoke",
         invokeArgs("Name", 1, {}), "org.freedesktop.DBus.Error.UnknownMethod"},
        {"an Invoke without arguments", agent, Interface, "Invoke", {}, unknownMethod},
        {"an Invoke whose member is a number",
         agent,
         Interface,
         "Invoke",
         {QVariant::fromValue(7), QVariant::fromValue(uchar(1)), QVariantList{}},
         unknownMethod},
        {"an Invoke of a kind that does not exist", agent, Interface, "Invoke",
         invokeArgs("Name", 9, {}), invalidArgs},
        {"an Invoke of a member the agent lacks", agent, Interface, "Invoke",
         invokeArgs("NoSuchMember", 0, {}), ErrorName, 438},
        {"an Invoke of an empty member name", agent, Interface, "Invoke", invokeArgs("", 0, {}),
         ErrorName, 438},
        {"an argument of a type automation has no value for", agent, Interface, "Invoke",
         invokeArgs("InternalSendCommand", 0, {QVariant::fromValue(qulonglong(1) << 60)}),
         invalidArgs},
        {"a structure automation has no value for", agent, Interface, "Invoke",
         invokeArgs("InternalSendCommand", 0, {QVariant::fromValue(oddStructure)}), invalidArgs},
        {"a dictionary", agent, Interface, "Invoke",
         invokeArgs("InternalSendCommand", 0, {QVariant::fromValue(dictionary)}), invalidArgs},
        {"a Release whose count is text",
         agent,
         Interface,
         "Release",
         {QString("1")},
         unknownMethod},
        {"a method the protocol does not have", agent, Interface, "Frobnicate", {}, unknownMethod},
        {"a path with no object", agent + "/nothing", Interface, "Invoke",
         invokeArgs("Name", 1, {}), "org.freedesktop.DBus.Error.UnknownObject"},
    };
    // Cases run in order on one server and one peer, so a case that crashed the server would fail
    // every later one; the pid check names the case that did it.
    for (const Case& c : cases) {
        const QDBusMessage reply = peer.send(serverName, c.path, c.interface, c.member, c.args);
        EXPECT_EQ(reply.errorName().toStdString(), c.error.toStdString())
            << c.name << ": " << reply.errorMessage().toStdString();
        if (c.number != 0) {
            ASSERT_GE(reply.arguments().size(), 3) << c.name;
            EXPECT_EQ(reply.arguments()[1].toInt(), c.number) << c.name;
        }
        ASSERT_EQ(bus.ownerPid(ServerBusName), server) << "the server died of: " << c.name;
    }

    // No case may have made the server call the host's context on the peer's behalf.
    EXPECT_EQ(model->callsTo("HostContext", "Language").size(), languageCalls)
        << "the hostile peer reached the host through the server";
    // Addressed to the host's unique name, so this goes through the daemon even in direct mode;
    // the host refuses because its context was never granted to this peer.
    const QDBusMessage direct =
        peer.send(hostName, contextPath, Interface, "Invoke", invokeArgs("Language", 1, {}));
    EXPECT_EQ(direct.errorName().toStdString(), "org.freedesktop.DBus.Error.AccessDenied")
        << "the server granted the host's context to the hostile peer";
    // A final call from the host proves that the server still serves the host's agent after all
    // the cases.
    EXPECT_TRUE(host.callAgent("InternalSendCommand", {Variant("CB INTERNAL")}).toBool());
}

// A holder of nothing but its own agent cannot keep the server alive: grants to what is no peer
// are refused, and the server ends when that holder leaves.
TEST_F(HostilePeerTest, theServerEndsWhenTheLastPeerLeavesWhateverItGranted) {
    // Held in an optional so the peer's objects can be destroyed before its connection is dropped.
    std::optional<HostilePeer> peer(bus);
    const auto [serverName, agent] = peer->createAgent();
    ASSERT_FALSE(agent.isEmpty());
    // Grants to the bus, to the server under both its names and to a unique name no peer holds;
    // their replies are not checked, only that none keeps the server alive.
    for (const QString& target : {QString("org.freedesktop.DBus"), serverName,
                                  QString(ServerBusName), QString(":1.999999")})
        peer->send(serverName, agent, Interface, "Grant", {target});
    // Destroying the QDBusConnection object does not close the named connection; disconnectFromBus
    // does, and that is what makes the peer leave the bus.
    peer.reset();
    QDBusConnection::disconnectFromBus("quorbel-test-hostile");
    // With its only peer gone, the server is expected to exit within 10 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !serverRunning(); }, 10000));
}

// Calls that wait on the hostile peer (an Initialize whose context never answers) nest inside
// one another; beyond the limit the server refuses them instead of running out of stack.
TEST_F(HostilePeerTest, callsNestedBeyondTheLimitAreRefused) {
    HostilePeer peer(bus);
    const QString serverName = peer.createAgent().first;
    const qint64 server = bus.ownerPid(ServerBusName);
    // The number of Initialize calls past the limit, and so the number that must be refused.
    const int extra = 4;
    std::vector<QString> agents;
    // Agents are created first, while nothing is pending, so their creation is not itself caught
    // by the nesting limit.
    for (int i = 0; i < limits::MaxNestedCalls + extra; ++i)
        agents.push_back(peer.createAgent().second);
    std::vector<QDBusPendingCall> refused;
    for (const QString& agent : agents) {
        // Each Initialize is sent once the one before waits for the peer's answer.
        const int waiting = peer.received();
        // The context reference points at the silent node, so the server's call into it never
        // returns and this Initialize stays open, with the next one nesting inside it.
        QDBusPendingCall call = peer.sendAsync(
            serverName, agent, Interface, "Invoke",
            invokeArgs("Initialize", 0, {ref(peer.name(), "/hostile/context"), QString()}));
        // Either the server reached the peer, so this call is now waiting, or it answered at once;
        // with limits::MaxNestedCalls plus 4 agents, exactly 4 calls may finish.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return peer.received() > waiting || call.isFinished(); }, 10000));
        if (call.isFinished())
            refused.push_back(call);
    }
    ASSERT_EQ(refused.size(), size_t(extra));
    for (const QDBusPendingCall& call : refused)
        EXPECT_EQ(call.reply().errorName().toStdString(),
                  "org.freedesktop.DBus.Error.LimitsExceeded");
    // Refusing instead of nesting deeper leaves the same process serving.
    EXPECT_EQ(bus.ownerPid(ServerBusName), server);
}

namespace {
// A call on a direct connection, its answer awaited with the event loop turning.
QDBusMessage callOn(const QDBusConnection& connection, const QString& path,
                    const QString& interface, const QString& member, const QVariantList& args) {
    // Empty destination, because a peer connection has no daemon to route by name.
    QDBusMessage m = QDBusMessage::createMethodCall(QString(), path, interface, member);
    m.setArguments(args);
    // The call's own 10 s timeout ends before the 12 s wait, so an unanswered call comes back as
    // an error reply instead of failing the wait.
    QDBusPendingCall pending = connection.asyncCall(m, 10000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 12000));
    return pending.reply();
}
}  // namespace

// The direct route keeps the rules: the server's socket is the user's alone; a connection is
// nobody until it presents the token the bus gave its peer, and then it is that peer, with that
// peer's rights and no more; a token serves once.
TEST_F(HostilePeerTest, aDirectConnectionIsThePeerItsTokenWasGivenToAndNoMore) {
    ASSERT_TRUE(host.startAgent("Quorbel.SphereAgent", ""));
    // The object path of the host's agent, used below to try reaching it from a connection that
    // belongs to the peer.
    const QString hostsAgent = dynamic_cast<RemoteObject*>(host.agent().get())->path();
    HostilePeer peer(bus);
    const auto [serverName, agent] = peer.createAgent();
    const QDBusMessage offer = peer.send(serverName, RootPath, DirectInterface, "Open", {});
    ASSERT_EQ(offer.type(), QDBusMessage::ReplyMessage) << offer.errorMessage().toStdString();
    const QString address = offer.arguments()[0].toString();
    const QString token = offer.arguments()[1].toString();
    // The address has the form unix:path=<socket>,<more>; dropping the prefix and everything from
    // the first comma leaves the socket's path.
    const QString socket = address.mid(int(qstrlen("unix:path="))).section(',', 0, 0);
    // The socket must lie in the user's runtime directory, under an entry starting with quorbel-.
    ASSERT_TRUE(socket.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/quorbel-"))
        << address.toStdString();
    // Every permission bit for group and others; none may be set on the socket or on the directory
    // holding it.
    const auto othersMayReach = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(socket) & othersMayReach, 0);
    EXPECT_EQ(QFile::permissions(QFileInfo(socket).path()) & othersMayReach, 0);

    const QString denied = "org.freedesktop.DBus.Error.AccessDenied";
    {
        // A connection that has presented no token yet, so the server must treat it as nobody.
        QDBusConnection stranger = QDBusConnection::connectToPeer(address, "quorbel-test-d1");
        ASSERT_TRUE(stranger.isConnected());
        EXPECT_EQ(callOn(stranger, agent, Interface, "Invoke", invokeArgs("Name", 1, {}))
                      .errorName()
                      .toStdString(),
                  denied.toStdString())
            << "a call before the greeting";
        // A token the server never issued is refused just like no token at all.
        EXPECT_EQ(callOn(stranger, RootPath, DirectInterface, "Hello", {QString("00ff")})
                      .errorName()
                      .toStdString(),
                  denied.toStdString())
            << "a token never given";
    }
    // The named connection stays open until it is dropped by name, even after the object has gone
    // out of scope.
    QDBusConnection::disconnectFromPeer("quorbel-test-d1");
    {
        QDBusConnection direct = QDBusConnection::connectToPeer(address, "quorbel-test-d2");
        // The token from Open binds this connection to the peer that asked for it.
        EXPECT_EQ(callOn(direct, RootPath, DirectInterface, "Hello", {token}).type(),
                  QDBusMessage::ReplyMessage);
        EXPECT_EQ(callOn(direct, agent, Interface, "Invoke", invokeArgs("Name", 1, {})).type(),
                  QDBusMessage::ReplyMessage)
            << "its own agent";
        // Same connection, but the host's agent was never granted to this peer, so the token gives
        // no more than the peer's own rights.
        EXPECT_EQ(callOn(direct, hostsAgent, Interface, "Invoke", invokeArgs("Name", 1, {}))
                      .errorName()
                      .toStdString(),
                  denied.toStdString())
            << "the host's agent";
        // A second connection presenting the same token is refused, because each token is accepted
        // once.
        QDBusConnection again = QDBusConnection::connectToPeer(address, "quorbel-test-d3");
        EXPECT_EQ(
            callOn(again, RootPath, DirectInterface, "Hello", {token}).errorName().toStdString(),
            denied.toStdString())
            << "a spent token";
    }
    QDBusConnection::disconnectFromPeer("quorbel-test-d2");
    QDBusConnection::disconnectFromPeer("quorbel-test-d3");
    // The host is still served after all the denied attempts.
    EXPECT_TRUE(host.callAgent("InternalSendCommand", {Variant("CB INTERNAL")}).toBool());
}

namespace {
// A plain socket to a direct connection's address, for bytes no D-Bus library would send.
class RawSocket {
  public:
    // Takes a D-Bus address rather than a path and cuts the socket path out of it as above;
    // connected is true only if both the address conversion and connect succeeded.
    explicit RawSocket(const QString& address) {
        sockaddr_un where;
        QString why;
        socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        connected = localSocketAddress(address.mid(int(qstrlen("unix:path="))).section(',', 0, 0),
                                       where, why) &&
                    ::connect(socket_, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
    }
    ~RawSocket() { ::close(socket_); }

    // MSG_NOSIGNAL turns a write to a socket the server already closed into an error return
    // instead of a SIGPIPE that would end the test process.
    void write(const QByteArray& bytes) {
        // The server may close before all is written; that is what some cases wait for.
        ::send(socket_, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    }
    // What arrives until enough is there; empty once the peer has closed and nothing came.
    QByteArray readUntil(const std::function<bool(const QByteArray&)>& enough) {
        // enough is asked before each read, including on the empty buffer; reading stops when it
        // says yes, when 10 s pass with nothing readable, or when recv reports a close or an
        // error.
        QByteArray read;
        while (!enough(read) && wait()) {
            char chunk[4096];
            const ssize_t n = ::recv(socket_, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            read.append(chunk, n);
        }
        return read;
    }
    // Whether the server closes the connection (rather than waiting for more) within 10 s.
    bool isClosedByServer() {
        // Any data the server sends is read and discarded; only a recv of zero or an error counts
        // as closed, while 10 s of silence counts as still open.
        char chunk[4096];
        while (wait())
            if (::recv(socket_, chunk, sizeof chunk, 0) <= 0)
                return true;
        return false;
    }

    bool connected = false;

  private:
    // One poll of up to 10 s; true when the socket has something to read or has been hung up,
    // since recv then returns zero.
    bool wait() {
        pollfd readable{socket_, POLLIN, 0};
        return ::poll(&readable, 1, 10000) == 1;
    }
    int socket_ = -1;
};

// The opening of a D-Bus authentication: one nul byte for credentials, then AUTH EXTERNAL with the
// uid written in decimal and hex-encoded, so uid 1000 is sent as 31303030.
QByteArray credentialsAndAuth() {
    return QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(getuid()).toHex() + "\r\n";
}

// Bytes 8 to 11 of a D-Bus message's fixed header hold its serial; it is written in host byte
// order, so that replies can be matched against serials 1 and 2.
QByteArray withSerial(const DirectMessage& message, quint32 serial) {
    QByteArray bytes = message.wire();
    std::memcpy(bytes.data() + 8, &serial, 4);
    return bytes;
}
}  // namespace

// The server's own D-Bus reader meets bytes no library would send: each closes that one
// connection, at once, and the server serves on.
TEST_F(HostilePeerTest, bytesNoDBusLibraryWouldSendCloseTheDirectConnectionAndNothingElse) {
    ASSERT_TRUE(host.startAgent("Quorbel.SphereAgent", ""));
    HostilePeer peer(bus);
    const QString serverName = peer.createAgent().first;
    const QDBusMessage offer = peer.send(serverName, RootPath, DirectInterface, "Open", {});
    ASSERT_EQ(offer.type(), QDBusMessage::ReplyMessage) << offer.errorMessage().toStdString();
    const QString address = offer.arguments()[0].toString();
    // Authentication completed and the connection switched to messages: the prefix for every case
    // that attacks the message reader rather than the handshake.
    const QByteArray begun = credentialsAndAuth() + "BEGIN\r\n";
    QByteArray hello = withSerial(
        DirectMessage::methodCall(RootPath, DirectInterface, "Hello", {QString("x")}), 1);
    // Offset 12 begins the length of the header-fields array in the fixed header.
    QByteArray lyingHeader = hello;
    lyingHeader[12] = char(lyingHeader[12] + 8);  // header fields said to run past the body
    QByteArray badUtf8 = hello;
    // The body is the token's length, its single character and a nul terminator, so the
    // second-to-last byte is that character.
    badUtf8[badUtf8.size() - 2] = char(0xC0);  // the token "x" as an overlong form

    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"no credentials byte", "GET / HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"BEGIN before authentication", QByteArray(1, '\0') + "BEGIN\r\n"},
        {"an endless line", QByteArray(1, '\0') + QByteArray(20000, 'A')},
        {"no D-Bus message", begun + QByteArray(16, 'x')},
        {"a message longer than any allowed",
         begun + QByteArray("l\1\0\1\xff\xff\xff\x7f\1\0\0\0\0\0\0\0", 16)},
        {"header fields that overrun", begun + lyingHeader},
    };
    // Each case gets a fresh connection, since the expected outcome is that the server closes it.
    for (const auto& c : cases) {
        RawSocket raw(address);
        ASSERT_TRUE(raw.connected) << c.what;
        raw.write(c.bytes);
        EXPECT_TRUE(raw.isClosedByServer()) << c.what;
    }
    {
        // A well-formed message with a text that is no UTF-8: the call is refused, the
        // connection stays, as on the bus.
        RawSocket raw(address);
        // The framing is valid, so the server answers with an error instead of closing; either
        // AccessDenied or InvalidArgs is accepted.
        raw.write(begun + badUtf8);
        const QByteArray answer = raw.readUntil([](const QByteArray& read) {
            return read.contains("AccessDenied") || read.contains("InvalidArgs");
        });
        // An empty answer would mean the server closed the connection or stayed silent for 10 s.
        EXPECT_FALSE(answer.isEmpty());
    }
    // The host's agent is still served after every broken connection.
    EXPECT_TRUE(host.callAgent("InternalSendCommand", {Variant("CB INTERNAL")}).toBool());
}

// Messages arrive in pieces of any size: one sent a byte at a time is read whole and answered.
TEST_F(HostilePeerTest, aDirectConnectionReadsAMessageThatArrivesAByteAtATime) {
    HostilePeer peer(bus);
    const auto [serverName, agent] = peer.createAgent();
    const QDBusMessage offer = peer.send(serverName, RootPath, DirectInterface, "Open", {});
    ASSERT_EQ(offer.type(), QDBusMessage::ReplyMessage) << offer.errorMessage().toStdString();
    RawSocket raw(offer.arguments()[0].toString());
    ASSERT_TRUE(raw.connected);
    // Authentication is sent in one write and its OK line awaited, so that only the message stream
    // is split into single bytes.
    raw.write(credentialsAndAuth());
    const QByteArray ok =
        raw.readUntil([](const QByteArray& read) { return read.contains("\r\n"); });
    ASSERT_TRUE(ok.startsWith("OK ")) << ok.toStdString();
    const QByteArray hello = withSerial(
        DirectMessage::methodCall(RootPath, DirectInterface, "Hello", {offer.arguments()[1]}), 1);
    const QByteArray name = withSerial(
        DirectMessage::methodCall(agent, Interface, "Invoke", invokeArgs("Name", 1, {})), 2);
    // BEGIN and both calls form one stream, each byte of which is written separately.
    const QByteArray all = "BEGIN\r\n" + hello + name;
    for (const char byte : all) {
        raw.write(QByteArray(1, byte));
        // Lets this process's event loop turn between bytes, so the writes are spread out instead
        // of run back to back.
        QTest::qWait(0);
    }
    // Two replies: Hello's (empty) and the agent's name.
    std::vector<DirectMessage> replies;
    // The predicate reparses the whole buffer on each call because the buffer grows in between;
    // replies is cleared first so messages are not counted twice.
    raw.readUntil([&](const QByteArray& read) {
        replies.clear();
        qsizetype at = 0;
        QString why;
        // messageLength gives the full size of the message starting at at, or zero or less while
        // its header is incomplete; a message is taken only once all its bytes have arrived.
        for (qsizetype length;
             (length = wire::messageLength(read.constData() + at, read.size() - at, why)) > 0 &&
             read.size() - at >= length;
             at += length) {
            DirectMessage message;
            EXPECT_TRUE(DirectMessage::fromWire(read.mid(at, length), message, why))
                << why.toStdString();
            replies.push_back(message);
        }
        return replies.size() >= 2;
    });
    ASSERT_EQ(replies.size(), 2u);
    // Hello's reply comes first and answers serial 1, the serial withSerial stamped on it.
    EXPECT_EQ(replies[0].type(), int(wire::MethodReturn))
        << replies[0].errorMessage().toStdString();
    EXPECT_EQ(replies[0].replySerial(), 1u);
    ASSERT_EQ(replies[1].type(), int(wire::MethodReturn))
        << replies[1].errorMessage().toStdString();
    EXPECT_EQ(replies[1].replySerial(), 2u);
    // Name's value comes back as a variant holding the agent's class name.
    EXPECT_EQ(replies[1].arguments().value(0).value<QDBusVariant>().variant().toString(),
              "Quorbel.SphereAgent");
}
