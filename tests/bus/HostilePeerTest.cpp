#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <optional>

#include "AgentTestEnvironment.h"
#include "HostModel.h"
#include "PrivateBus.h"
#include "ReferenceHost.h"
#include "ServerOnBus.h"
#include "agent/AgentClasses.h"
#include "bus/BusHost.h"
#include "bus/BusProtocol.h"
#include "bus/RemoteObject.h"
#include "bus/VariantMarshal.h"

using namespace quorbel;
using namespace quorbel::bus;

namespace {

// A peer that takes every call and never answers.
class SilentNode : public QDBusVirtualObject {
  public:
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override {
        ++received;
        return true;
    }
    int received = 0;
    QString introspect(const QString&) const override { return {}; }
};

QVariant ref(const QString& service, const QString& path) {
    return QVariant::fromValue(BusObjectRef{service, QDBusObjectPath(path)});
}

QVariantList invokeArgs(const char* member, uchar kind, const QVariantList& args) {
    return {QString(member), QVariant::fromValue(kind), args};
}

// A process of the same user that was never handed anything: it talks to quorbel-server with
// messages of its own making, on its own connection.
class HostilePeer {
  public:
    explicit HostilePeer(test::PrivateBus& bus) : connection_(bus.connect("quorbel-test-hostile")) {
        connection_.registerVirtualObject("/hostile", &silent_, QDBusConnection::SubPath);
    }
    QString name() const { return connection_.baseService(); }
    // Calls the peer received (and left unanswered).
    int received() const { return silent_.received; }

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
        const bool direct = direct_ && service == directPeer_;
        QDBusMessage m =
            QDBusMessage::createMethodCall(direct ? QString() : service, path, interface, member);
        m.setArguments(args);
        return (direct ? *direct_ : connection_).asyncCall(m, 60000);
    }
    // From now on, what it sends to server goes over a direct connection of its own, opened
    // with the token the server gave it over the bus.
    bool goDirect(const QString& server) {
        const QDBusMessage offer = send(server, RootPath, DirectInterface, "Open", {});
        if (offer.type() != QDBusMessage::ReplyMessage || offer.arguments().size() != 2)
            return false;
        QDBusConnection::disconnectFromPeer("quorbel-test-hostile-direct");
        direct_.emplace(QDBusConnection::connectToPeer(offer.arguments()[0].toString(),
                                                       "quorbel-test-hostile-direct"));
        directPeer_ = server;
        const QDBusMessage hello =
            send(server, RootPath, DirectInterface, "Hello", {offer.arguments()[1].toString()});
        return hello.type() == QDBusMessage::ReplyMessage;
    }
    // An agent of its own, created through the class factory as a host does.
    std::pair<QString, QString> createAgent() {
        const QDBusMessage reply = send(ServerBusName, classPath("Quorbel.SphereAgent"), Interface,
                                        "Invoke", invokeArgs("CreateInstance", 0, {}));
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        if (reply.arguments().size() != 2)
            return {};
        const auto result = qdbus_cast<BusObjectRef>(
            reply.arguments()[0].value<QDBusVariant>().variant().value<QDBusArgument>());
        return {result.service, result.path.path()};
    }

  private:
    QDBusConnection connection_;
    SilentNode silent_;
    std::optional<QDBusConnection> direct_;
    QString directPeer_;
};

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
    ASSERT_TRUE(host.startAgent("Quorbel.SphereAgent", ""));
    const qint64 server = bus.ownerPid(ServerBusName);
    ASSERT_GT(server, 0);
    const QString hostName = connection.baseService();
    const QString contextPath = busHost.bridge().pathOf(host.context().get());
    ASSERT_FALSE(contextPath.isEmpty());
    const size_t languageCalls = model->callsTo("HostContext", "Language").size();

    HostilePeer peer(bus);
    const auto [serverName, agent] = peer.createAgent();
    ASSERT_FALSE(agent.isEmpty());
    if (direct)
        ASSERT_TRUE(peer.goDirect(serverName));
    QString gone;
    {
        QDBusConnection left = bus.connect("quorbel-test-gone");
        gone = left.baseService();
    }
    QDBusConnection::disconnectFromBus("quorbel-test-gone");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !connection.interface()->isServiceRegistered(gone).value(); }));

    QVariantList tooManyArgs;
    for (int i = 0; i <= limits::MaxArguments; ++i) tooManyArgs << QVariant::fromValue(short(i));
    BusArray huge;
    huge.bounds = {{0, int32_t(limits::MaxValues)}};
    for (size_t i = 0; i <= limits::MaxValues; ++i) huge.elements << QVariant::fromValue(uchar(0));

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

    EXPECT_EQ(model->callsTo("HostContext", "Language").size(), languageCalls)
        << "the hostile peer reached the host through the server";
    const QDBusMessage direct =
        peer.send(hostName, contextPath, Interface, "Invoke", invokeArgs("Language", 1, {}));
    EXPECT_EQ(direct.errorName().toStdString(), "org.freedesktop.DBus.Error.AccessDenied")
        << "the server granted the host's context to the hostile peer";
    EXPECT_TRUE(host.callAgent("InternalSendCommand", {Variant("CB INTERNAL")}).toBool());
}

// A holder of nothing but its own agent cannot keep the server alive: grants to what is no peer
// are refused, and the server ends when that holder leaves.
TEST_F(HostilePeerTest, theServerEndsWhenTheLastPeerLeavesWhateverItGranted) {
    std::optional<HostilePeer> peer(bus);
    const auto [serverName, agent] = peer->createAgent();
    ASSERT_FALSE(agent.isEmpty());
    for (const QString& target : {QString("org.freedesktop.DBus"), serverName,
                                  QString(ServerBusName), QString(":1.999999")})
        peer->send(serverName, agent, Interface, "Grant", {target});
    peer.reset();
    QDBusConnection::disconnectFromBus("quorbel-test-hostile");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !serverRunning(); }, 10000));
}

// Calls that wait on the hostile peer (an Initialize whose context never answers) nest inside
// one another; beyond the limit the server refuses them instead of running out of stack.
TEST_F(HostilePeerTest, callsNestedBeyondTheLimitAreRefused) {
    HostilePeer peer(bus);
    const QString serverName = peer.createAgent().first;
    const qint64 server = bus.ownerPid(ServerBusName);
    const int extra = 4;
    std::vector<QString> agents;
    for (int i = 0; i < limits::MaxNestedCalls + extra; ++i)
        agents.push_back(peer.createAgent().second);
    std::vector<QDBusPendingCall> refused;
    for (const QString& agent : agents) {
        // Each Initialize is sent once the one before waits for the peer's answer.
        const int waiting = peer.received();
        QDBusPendingCall call = peer.sendAsync(
            serverName, agent, Interface, "Invoke",
            invokeArgs("Initialize", 0, {ref(peer.name(), "/hostile/context"), QString()}));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return peer.received() > waiting || call.isFinished(); }, 10000));
        if (call.isFinished())
            refused.push_back(call);
    }
    ASSERT_EQ(refused.size(), size_t(extra));
    for (const QDBusPendingCall& call : refused)
        EXPECT_EQ(call.reply().errorName().toStdString(),
                  "org.freedesktop.DBus.Error.LimitsExceeded");
    EXPECT_EQ(bus.ownerPid(ServerBusName), server);
}

namespace {
// A call on a direct connection, its answer awaited with the event loop turning.
QDBusMessage callOn(const QDBusConnection& connection, const QString& path,
                    const QString& interface, const QString& member, const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(QString(), path, interface, member);
    m.setArguments(args);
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
    const QString hostsAgent = dynamic_cast<RemoteObject*>(host.agent().get())->path();
    HostilePeer peer(bus);
    const auto [serverName, agent] = peer.createAgent();
    const QDBusMessage offer = peer.send(serverName, RootPath, DirectInterface, "Open", {});
    ASSERT_EQ(offer.type(), QDBusMessage::ReplyMessage) << offer.errorMessage().toStdString();
    const QString address = offer.arguments()[0].toString();
    const QString token = offer.arguments()[1].toString();
    const QString socket = address.mid(int(qstrlen("unix:path="))).section(',', 0, 0);
    ASSERT_TRUE(socket.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/quorbel-"))
        << address.toStdString();
    const auto othersMayReach = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(socket) & othersMayReach, 0);
    EXPECT_EQ(QFile::permissions(QFileInfo(socket).path()) & othersMayReach, 0);

    const QString denied = "org.freedesktop.DBus.Error.AccessDenied";
    {
        QDBusConnection stranger = QDBusConnection::connectToPeer(address, "quorbel-test-d1");
        ASSERT_TRUE(stranger.isConnected());
        EXPECT_EQ(callOn(stranger, agent, Interface, "Invoke", invokeArgs("Name", 1, {}))
                      .errorName()
                      .toStdString(),
                  denied.toStdString())
            << "a call before the greeting";
        EXPECT_EQ(callOn(stranger, RootPath, DirectInterface, "Hello", {QString("00ff")})
                      .errorName()
                      .toStdString(),
                  denied.toStdString())
            << "a token never given";
    }
    QDBusConnection::disconnectFromPeer("quorbel-test-d1");
    {
        QDBusConnection direct = QDBusConnection::connectToPeer(address, "quorbel-test-d2");
        EXPECT_EQ(callOn(direct, RootPath, DirectInterface, "Hello", {token}).type(),
                  QDBusMessage::ReplyMessage);
        EXPECT_EQ(callOn(direct, agent, Interface, "Invoke", invokeArgs("Name", 1, {})).type(),
                  QDBusMessage::ReplyMessage)
            << "its own agent";
        EXPECT_EQ(callOn(direct, hostsAgent, Interface, "Invoke", invokeArgs("Name", 1, {}))
                      .errorName()
                      .toStdString(),
                  denied.toStdString())
            << "the host's agent";
        QDBusConnection again = QDBusConnection::connectToPeer(address, "quorbel-test-d3");
        EXPECT_EQ(
            callOn(again, RootPath, DirectInterface, "Hello", {token}).errorName().toStdString(),
            denied.toStdString())
            << "a spent token";
    }
    QDBusConnection::disconnectFromPeer("quorbel-test-d2");
    QDBusConnection::disconnectFromPeer("quorbel-test-d3");
    EXPECT_TRUE(host.callAgent("InternalSendCommand", {Variant("CB INTERNAL")}).toBool());
}
