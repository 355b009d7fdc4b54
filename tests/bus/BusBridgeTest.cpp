#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "BusTestObjects.h"
#include "PrivateBus.h"
#include "automation/ClassRegistry.h"
#include "bus/BusBridge.h"
#include "bus/BusProtocol.h"
#include "bus/RemoteObject.h"
#include "bus/VariantMarshal.h"

using namespace quorbel;
using namespace quorbel::bus;

namespace {

constexpr const char* EchoProgId = "QuorbelTest.Echo";

// Two peers on a private bus, each with its own connection and bridge: the "server" publishes
// the echo class, the "host" creates an echo object through it.
class BusBridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning());
        ClassRegistry::instance().registerClass(EchoProgId, [this]() -> DispatchPtr {
            auto echo = std::make_shared<test::EchoObject>();
            if (served.expired())
                served = echo;
            return echo;
        });
        serverBridge->publishClass(EchoProgId);
    }
    void TearDown() override { ClassRegistry::instance().unregisterClass(EchoProgId); }

    DispatchPtr createEcho() { return createEcho(*hostBridge); }
    DispatchPtr createEcho(BusBridge& host) {
        RemoteObject factory(&host, serverBridge->uniqueName(), classPath(EchoProgId), 0);
        return factory.call("CreateInstance").toObject();
    }

    test::PrivateBus bus;
    std::unique_ptr<BusBridge> serverBridge =
        std::make_unique<BusBridge>(bus.connect("quorbel-test-server"));
    std::unique_ptr<BusBridge> hostBridge =
        std::make_unique<BusBridge>(bus.connect("quorbel-test-host"));
    std::weak_ptr<test::EchoObject> served;
};

QDBusMessage rawInvoke(const QString& service, const QString& path, const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, Interface, "Invoke");
    m.setArguments(args);
    return m;
}

// A message sent as it is, its reply awaited with the event loop turning (the peer is served by
// this very thread).
QDBusMessage send(const QDBusConnection& connection, const QDBusMessage& message) {
    QDBusPendingCall pending = connection.asyncCall(message);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }));
    return pending.reply();
}

}  // namespace

// Over the direct connection and through the daemon: each route has its own marshalling.
TEST_F(BusBridgeTest, valuesAndByReferenceArgumentsCrossTheBusUnchanged) {
    BusBridge daemonOnly(bus.connect("quorbel-test-host-daemon"), nullptr, false);
    auto table = VariantArray::create({{-1, 0}, {2, 3}});
    (*table)(-1, 2) = Variant(int16_t(5));
    (*table)(0, 3) = Variant(VariantArray::fromList({Variant("x"), Variant::null()}));
    for (BusBridge* host : {hostBridge.get(), &daemonOnly}) {
        const bool direct = host == hostBridge.get();
        SCOPED_TRACE(direct ? "direct" : "daemon");
        DispatchPtr echo = createEcho(*host);
        ASSERT_TRUE(echo);
        ASSERT_EQ(host->isDirectTo(serverBridge->uniqueName()), direct);
        for (const Variant& v :
             {Variant(), Variant::null(), Variant::missing(), Variant(int16_t(-2)), Variant(70000),
              Variant(0.1), Variant(true), Variant("Grüße"), Variant(""), Variant::nothing(),
              Variant(table), Variant(VariantArray::fromList({}))}) {
            std::vector<Variant> args{v};
            EXPECT_TRUE(test::sameValue(echo->invoke("Echo", InvokeKind::Method, args), v))
                << varTypeName(v.type());
            EXPECT_TRUE(test::sameValue(args[0], v)) << "argument given back";
        }
        std::vector<Variant> args{Variant()};
        EXPECT_EQ(echo->invoke("Fill", InvokeKind::Method, args).toInt16(), 3);
        ASSERT_TRUE(args[0].isArray());
        const VariantArray& filled = *args[0].toArray();
        EXPECT_EQ(filled.lowerBound(2), -1);
        EXPECT_EQ(filled(2, 1).toInt16(), 21);
        EXPECT_EQ(filled(2, 1).type(), VarType::Int16);
    }
}

TEST_F(BusBridgeTest, automationErrorsKeepNumberSourceAndDescription) {
    BusBridge daemonOnly(bus.connect("quorbel-test-host-daemon"), nullptr, false);
    for (BusBridge* host : {hostBridge.get(), &daemonOnly}) {
        SCOPED_TRACE(host == hostBridge.get() ? "direct" : "daemon");
        DispatchPtr echo = createEcho(*host);
        try {
            echo->call("Raise", 5001, "RegEntry", "Key not found");
            FAIL() << "no error";
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), 5001);
            EXPECT_EQ(e.source(), "RegEntry");
            EXPECT_EQ(e.description(), "Key not found");
        }
        try {
            echo->call("NoSuchMember");
            FAIL() << "no error";
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), err::MemberNotSupported);
        }
        // An error whose texts hold a nul character still reaches its caller, every time (a
        // call that lost its answer would count against the limit of nested calls for good).
        for (int i = 0; i <= limits::MaxNestedCalls; ++i) {
            try {
                echo->call("RaiseWithNul");
                FAIL() << "no error";
            } catch (const AutomationError& e) {
                ASSERT_EQ(e.number(), 5002) << e.description();
            }
        }
        EXPECT_EQ(echo->call("Echo", 7).toInt32(), 7);
        // D-Bus carries no nul character in a text: the caller hears so, the call goes nowhere.
        try {
            echo->call("Echo", Variant(std::string("a\0b", 3)));
            FAIL() << "no error";
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), err::InvalidCall) << e.description();
        }
    }
}

TEST_F(BusBridgeTest, objectsTravelBothWaysAndCallbacksArriveDuringTheWait) {
    DispatchPtr echo = createEcho();
    auto hostObject = std::make_shared<test::EchoObject>();
    echo->call("Keep", DispatchPtr(hostObject));
    // The server calls the host's object while the host waits for CallBack's answer.
    std::vector<Variant> args{Variant(DispatchPtr(hostObject)), Variant("Kept")};
    EXPECT_TRUE(echo->invoke("CallBack", InvokeKind::Method, args).isObject());
    EXPECT_EQ(hostObject->calls, 1);
    // Our own object comes back as itself, not as a proxy of a proxy.
    EXPECT_EQ(echo->call("Kept").toObject(), DispatchPtr(hostObject));
    // The server's copy is a proxy whose release is counted back.
    auto server = served.lock();
    ASSERT_TRUE(server);
    EXPECT_NE(server->kept, DispatchPtr(hostObject));
    EXPECT_EQ(hostBridge->exportedObjects(), 1u);
    server->kept.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return hostBridge->exportedObjects() == 0; }));
}

// Objects named in a call or a reply that cannot be sent were never handed over: the peer
// will not release them, so they must not stay published for it.
TEST_F(BusBridgeTest, objectsOfAMessageThatCannotBeSentAreNotLeftHanded) {
    BusBridge daemonOnly(bus.connect("quorbel-test-host-daemon"), nullptr, false);
    for (BusBridge* host : {hostBridge.get(), &daemonOnly}) {
        SCOPED_TRACE(host == hostBridge.get() ? "direct" : "daemon");
        DispatchPtr echo = createEcho(*host);
        std::weak_ptr<test::EchoObject> server = served;
        served.reset();
        auto hostObject = std::make_shared<test::EchoObject>();
        std::vector<Variant> call{Variant(DispatchPtr(hostObject)),
                                  Variant(std::string("a\0b", 3))};
        EXPECT_THROW(echo->invoke("Echo", InvokeKind::Method, call), AutomationError);
        call.clear();
        EXPECT_EQ(host->exportedObjects(), 0u);
        EXPECT_EQ(hostObject.use_count(), 1);

        // The server keeps its own object, then cannot send the reply that names it again.
        echo->call("Keep", echo);
        std::vector<Variant> reply{Variant()};
        EXPECT_THROW(echo->invoke("KeptWithNul", InvokeKind::Method, reply), AutomationError);
        echo->call("Keep", Variant::nothing());
        echo.reset();
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.expired(); }));
    }
    EXPECT_EQ(serverBridge->exportedObjects(), 0u);
}

TEST_F(BusBridgeTest, releasingTheLastProxyDropsTheObject) {
    DispatchPtr echo = createEcho();
    // A second reference to the same object comes back as the same proxy, counted twice.
    echo->call("Keep", echo);
    DispatchPtr again = echo->call("Kept").toObject();
    EXPECT_EQ(again, echo);
    echo->call("Keep", Variant::nothing());
    EXPECT_EQ(serverBridge->exportedObjects(), 1u);
    echo.reset();
    again.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return serverBridge->exportedObjects() == 0; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return served.expired(); }));
}

TEST_F(BusBridgeTest, onlyPeersTheObjectWasHandedToMayCallIt) {
    DispatchPtr echo = createEcho();
    auto* proxy = dynamic_cast<RemoteObject*>(echo.get());
    ASSERT_NE(proxy, nullptr);
    QDBusConnection stranger = bus.connect("quorbel-test-stranger");
    const QDBusMessage reply =
        send(stranger, rawInvoke(proxy->service(), proxy->path(),
                                 {QString("Echo"), QVariant::fromValue(uchar(0)),
                                  QVariantList{QVariant::fromValue(short(1))}}));
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName().toStdString(), "org.freedesktop.DBus.Error.AccessDenied");
    EXPECT_EQ(served.lock()->calls, 0);

    // Handed on by the host, the object is refused by a third bridge: only its owner may hand
    // it to a bridge.
    BusBridge strangerBridge(stranger);
    strangerBridge.publishClass(EchoProgId);
    RemoteObject factory(hostBridge.get(), strangerBridge.uniqueName(), classPath(EchoProgId), 0);
    DispatchPtr third = factory.call("CreateInstance").toObject();
    EXPECT_THROW(third->call("CallBack", echo, "Kept"), AutomationError);
    EXPECT_EQ(served.lock()->calls, 0);
}

namespace {
// A peer that answers every Invoke with the result it is given and no arguments.
class ReplyingNode : public QDBusVirtualObject {
  public:
    QVariant result;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        connection.send(message.createReply(
            QVariantList{QVariant::fromValue(QDBusVariant(result)), QVariantList{}}));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};
}  // namespace

// A reply names objects as a call does: the answering peer's own are honoured; a name that is
// none (which libdbus would abort on once the proxy is released), another peer's object and an
// object of ours the peer does not hold are refused with an error.
TEST_F(BusBridgeTest, referencesInAReplyAreCheckedAsInACall) {
    DispatchPtr echo = createEcho();  // the server's, held by the host only
    const QString echoPath = dynamic_cast<RemoteObject*>(echo.get())->path();
    ReplyingNode replying;
    QDBusConnection peer = bus.connect("quorbel-test-replying");
    ASSERT_TRUE(peer.registerVirtualObject(RootPath, &replying, QDBusConnection::SubPath));
    RemoteObject proxy(serverBridge.get(), peer.baseService(), QString(ObjectsPath) + "/1", 0);
    auto answer = [&](const QString& service, const QString& path) {
        replying.result = QVariant::fromValue(BusObjectRef{service, QDBusObjectPath(path)});
        return proxy.call("Anything");
    };
    const QString own = QString(ObjectsPath) + "/7";
    EXPECT_EQ(dynamic_cast<RemoteObject*>(answer(peer.baseService(), own).toObject().get())->path(),
              own);
    struct Case {
        const char* name;
        QString service;
        QString path;
    } refused[] = {
        {"a bus name of one element", "zz", "/x"},
        {"a unique name of one element", ":1", "/x"},
        {"another peer's object", hostBridge->uniqueName(), own},
        {"an object of ours handed to another peer", serverBridge->uniqueName(), echoPath},
    };
    for (const Case& c : refused) {
        try {
            answer(c.service, c.path);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), err::InvalidCall) << c.name;
        }
    }
    QTest::qWait(50);  // the released proxies' Release messages are sent from the event loop
    EXPECT_EQ(echo->call("Echo", 4).toInt32(), 4) << "still serving";
}

TEST_F(BusBridgeTest, malformedCallsGetAnErrorAndTheServerGoesOn) {
    DispatchPtr echo = createEcho();
    auto* proxy = dynamic_cast<RemoteObject*>(echo.get());
    QDBusConnection host = hostBridge->connection();
    BusArray lying;
    lying.bounds = {{0, 100000}, {0, 100000}};
    lying.elements = {QVariant::fromValue(short(1))};
    struct Case {
        const char* name;
        QVariantList args;
        const char* error;
    } cases[] = {
        {"wrong signature", {QString("Echo")}, "org.freedesktop.DBus.Error.UnknownMethod"},
        {"kind out of range",
         {QString("Echo"), QVariant::fromValue(uchar(7)), QVariantList{}},
         "org.freedesktop.DBus.Error.InvalidArgs"},
        {"bounds beyond the elements",
         {QString("Echo"), QVariant::fromValue(uchar(0)), QVariantList{QVariant::fromValue(lying)}},
         "org.freedesktop.DBus.Error.InvalidArgs"},
        {"a type no automation value has",
         {QString("Echo"), QVariant::fromValue(uchar(0)),
          QVariantList{QVariant::fromValue(qulonglong(1))}},
         "org.freedesktop.DBus.Error.InvalidArgs"},
        {"a reference to an object never handed out",
         {QString("Echo"), QVariant::fromValue(uchar(0)),
          QVariantList{QVariant::fromValue(BusObjectRef{
              serverBridge->uniqueName(), QDBusObjectPath("/org/quorbel/objects/999")})}},
         "org.freedesktop.DBus.Error.InvalidArgs"},
        {"an unknown member",
         {QString("Nope"), QVariant::fromValue(uchar(0)), QVariantList{}},
         ErrorName},
    };
    for (const Case& c : cases) {
        const QDBusMessage reply = send(host, rawInvoke(proxy->service(), proxy->path(), c.args));
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.name;
        EXPECT_EQ(reply.errorName().toStdString(), c.error) << c.name;
    }
    const QDBusMessage unknown =
        send(host, rawInvoke(proxy->service(), "/org/quorbel/objects/12345",
                             {QString("Echo"), QVariant::fromValue(uchar(0)), QVariantList{}}));
    EXPECT_EQ(unknown.errorName().toStdString(), "org.freedesktop.DBus.Error.UnknownObject");
    EXPECT_EQ(echo->call("Echo", 4).toInt32(), 4) << "still serving";
}

TEST_F(BusBridgeTest, aPeerThatLeavesReleasesItsObjectsAndItsObjectsFailAtOnce) {
    DispatchPtr echo = createEcho();
    std::vector<DispatchPtr> createdByLeaver;
    serverBridge->onPeerVanished = [&](const QString&, const std::vector<DispatchPtr>& created) {
        createdByLeaver = created;
    };
    echo->call("Keep", DispatchPtr(std::make_shared<test::EchoObject>()));
    // The connection closes with its last user: the bridge, then the connection's name.
    hostBridge.reset();
    QDBusConnection::disconnectFromBus("quorbel-test-host");
    EXPECT_TRUE(QTest::qWaitFor([&] { return serverBridge->exportedObjects() == 0; }));
    ASSERT_EQ(createdByLeaver.size(), 1u);
    EXPECT_EQ(createdByLeaver[0], DispatchPtr(served.lock()));
    try {
        served.lock()->kept->call("Echo", 1);
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), PeerGone);
    }
}

// The two bridges talk over a direct connection once introduced; that connection closing is the
// peer leaving, though its name is still on the bus: what it held is released, what it had
// created ends, and calls on its objects fail at once.
TEST_F(BusBridgeTest, aDirectConnectionThatClosesCountsAsThePeerLeaving) {
    DispatchPtr echo = createEcho();
    echo->call("Keep", DispatchPtr(std::make_shared<test::EchoObject>()));
    const QString host = hostBridge->uniqueName();
    ASSERT_TRUE(hostBridge->isDirectTo(serverBridge->uniqueName()));
    ASSERT_TRUE(serverBridge->isDirectTo(host));
    std::vector<DispatchPtr> createdByLeaver;
    serverBridge->onPeerVanished = [&](const QString&, const std::vector<DispatchPtr>& created) {
        createdByLeaver = created;
    };
    hostBridge.reset();  // its bus connection stays
    EXPECT_TRUE(QTest::qWaitFor([&] { return serverBridge->exportedObjects() == 0; }));
    EXPECT_TRUE(serverBridge->isPeerGone(host));
    ASSERT_EQ(createdByLeaver.size(), 1u);
    EXPECT_EQ(createdByLeaver[0], DispatchPtr(served.lock()));
    EXPECT_TRUE(bus.connect("quorbel-test-probe").interface()->isServiceRegistered(host).value());
    try {
        served.lock()->kept->call("Echo", 1);
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), PeerGone);
    }
}

namespace {
// A peer that takes every call and never answers.
class SilentNode : public QDBusVirtualObject {
  public:
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
    QString introspect(const QString&) const override { return {}; }
};
}  // namespace

TEST_F(BusBridgeTest, aWaitForAPeerThatLeavesEndsAtOnce) {
    SilentNode silent;
    std::optional<QDBusConnection> peer = bus.connect("quorbel-test-silent");
    ASSERT_TRUE(peer->registerVirtualObject(RootPath, &silent, QDBusConnection::SubPath));
    auto proxy = std::make_shared<RemoteObject>(serverBridge.get(), peer->baseService(),
                                                QString(ObjectsPath) + "/1", 0);
    QTimer::singleShot(100, [&] {
        peer.reset();
        QDBusConnection::disconnectFromBus("quorbel-test-silent");
    });
    QElapsedTimer clock;
    clock.start();
    try {
        proxy->call("Anything");
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), PeerGone);
    }
    EXPECT_LT(clock.elapsed(), 5000) << "the wait outlived its peer";
}

TEST_F(BusBridgeTest, theOperatorCanUseOpenWindowsWhileACallWaits) {
    SilentNode silent;
    std::optional<QDBusConnection> peer = bus.connect("quorbel-test-slow");
    ASSERT_TRUE(peer->registerVirtualObject(RootPath, &silent, QDBusConnection::SubPath));
    auto proxy = std::make_shared<RemoteObject>(serverBridge.get(), peer->baseService(),
                                                QString(ObjectsPath) + "/1", 0);
    QPushButton button("OK");
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    bool clickedDuringWait = false;
    auto leave = [&] {
        if (!peer)
            return;
        peer.reset();
        QDBusConnection::disconnectFromBus("quorbel-test-slow");
    };
    QObject::connect(&button, &QPushButton::clicked, [&] {
        clickedDuringWait = true;
        leave();  // the peer goes away after the click, which ends the wait
    });
    // A real mouse click, delivered while the call below waits for its answer; a wait that
    // shuts out input ends only when the peer leaves on its own.
    QTimer::singleShot(100, &button, [&] { QTest::mouseClick(&button, Qt::LeftButton); });
    QTimer::singleShot(3000, &button, leave);
    EXPECT_THROW(proxy->call("Anything"), AutomationError);
    EXPECT_TRUE(clickedDuringWait);
}

// A call's wait is a loop that one process does not have: the scenario operator must not act
// from it (it would act before the call's end), but may act from a loop opened inside it.
TEST_F(BusBridgeTest, tellsWhetherTheInnermostLoopAwaitsAReply) {
    SilentNode silent;
    std::optional<QDBusConnection> peer = bus.connect("quorbel-test-waits");
    ASSERT_TRUE(peer->registerVirtualObject(RootPath, &silent, QDBusConnection::SubPath));
    auto proxy = std::make_shared<RemoteObject>(serverBridge.get(), peer->baseService(),
                                                QString(ObjectsPath) + "/1", 0);
    std::optional<bool> inWait;
    std::optional<bool> inLoopInsideWait;
    std::optional<bool> inWaitAgain;
    QTimer::singleShot(50, [&] {
        inWait = serverBridge->isAwaitingReply();
        QEventLoop dialog;  // as a modal dialog opened while the call waits
        QTimer::singleShot(50, [&] {
            inLoopInsideWait = serverBridge->isAwaitingReply();
            dialog.quit();
        });
        dialog.exec();
        QTimer::singleShot(50, [&] {
            inWaitAgain = serverBridge->isAwaitingReply();
            peer.reset();
            QDBusConnection::disconnectFromBus("quorbel-test-waits");
        });
    });
    EXPECT_FALSE(serverBridge->isAwaitingReply());
    EXPECT_THROW(proxy->call("Anything"), AutomationError);
    EXPECT_FALSE(serverBridge->isAwaitingReply());
    EXPECT_EQ(inWait, std::optional<bool>(true));
    EXPECT_EQ(inLoopInsideWait, std::optional<bool>(false));
    EXPECT_EQ(inWaitAgain, std::optional<bool>(true));
}

namespace {
// A socket at path; it listens until the returned descriptor is closed, after which the file is
// what a killed server leaves.
int bindSocket(const QString& path, bool listening) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    if (listening)
        EXPECT_EQ(::listen(fd, 4), 0);
    return fd;
}

void leaveDeadSocket(const QString& path) {
    ::close(bindSocket(path, false));
}

void makeOld(const QString& path) {
    const timespec hourAgo{::time(nullptr) - 3600, 0};
    const timespec times[2] = {hourAgo, hourAgo};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}
}  // namespace

// A server killed without cleaning up leaves its folder and socket in the runtime folder; the next
// one to listen removes them, and nothing that may still be in use.
TEST_F(BusBridgeTest, theFolderOfAKilledServerGoesWhenTheNextOneListens) {
    const QDir runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    for (const char* name :
         {"quorbel-dead01", "quorbel-young1", "quorbel-other1", "quorbel-live01", "quorbel-empty1"})
        ASSERT_TRUE(runtime.mkdir(name));
    for (const char* name : {"quorbel-dead01", "quorbel-young1", "quorbel-other1"})
        leaveDeadSocket(runtime.filePath(QString(name) + "/direct"));
    QFile other(runtime.filePath("quorbel-other1/notes"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    const int live = bindSocket(runtime.filePath("quorbel-live01/direct"), true);
    for (const char* name :
         {"quorbel-dead01", "quorbel-other1", "quorbel-live01", "quorbel-empty1"})
        makeOld(runtime.filePath(name));

    ASSERT_TRUE(createEcho());
    ASSERT_TRUE(hostBridge->isDirectTo(serverBridge->uniqueName()));
    EXPECT_FALSE(runtime.exists("quorbel-dead01")) << "a dead server's folder";
    EXPECT_FALSE(runtime.exists("quorbel-empty1")) << "a folder that never got its socket";
    EXPECT_TRUE(runtime.exists("quorbel-young1/direct")) << "a server setting up";
    EXPECT_TRUE(runtime.exists("quorbel-other1/direct")) << "a folder holding something else";
    EXPECT_TRUE(runtime.exists("quorbel-live01/direct")) << "a server that listens";
    ::close(live);
}
