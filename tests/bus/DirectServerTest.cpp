#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <ctime>
#include <memory>
#include <vector>

#include "bus/DirectConnection.h"
#include "bus/DirectServer.h"
#include "bus/LocalSocket.h"

using namespace quorbel::bus;

namespace {

// Every descriptor this process may open in use, until destroyed: the soft limit lowered and
// the rest filled with copies of one descriptor.
class DescriptorsUsedUp {
  public:
    DescriptorsUsedUp() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit low = saved_;
        low.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 1024);
        setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0)) >= 0;) copies_.push_back(fd);
        exhausted_ = errno == EMFILE;
    }
    ~DescriptorsUsedUp() {
        for (int fd : copies_) ::close(fd);
        setrlimit(RLIMIT_NOFILE, &saved_);
    }
    bool exhausted() const { return exhausted_; }

  private:
    rlimit saved_{};
    std::vector<int> copies_;
    bool exhausted_ = false;
};

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void runEventLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int connectTo(const QString& path) {
    sockaddr_un where{};
    QString why;
    if (!localSocketAddress(path, where, why))
        return -1;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

}  // namespace

// A connection that arrives while the server has no descriptor left waits, the server's thread
// idles instead of trying again and again, and the connection is taken once one is free.
TEST(DirectServerTest, outOfDescriptorsTheServerRestsThenAcceptsTheWaitingConnection) {
    QTemporaryDir dir;
    QString why;
    auto server = DirectServer::listen(dir.filePath("direct"), why);
    ASSERT_TRUE(server) << why.toStdString();
    std::vector<std::unique_ptr<DirectConnection>> accepted;
    server->onConnection = [&](std::unique_ptr<DirectConnection> c) {
        accepted.push_back(std::move(c));
    };

    const int client = connectTo(dir.filePath("direct"));
    ASSERT_GE(client, 0);
    {
        DescriptorsUsedUp used;
        ASSERT_TRUE(used.exhausted());
        const double before = processCpuMs();
        runEventLoopFor(600);
        const double busy = processCpuMs() - before;
        EXPECT_LT(busy, 200) << "the server kept trying to accept";
        EXPECT_TRUE(accepted.empty());
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !accepted.empty(); }, 5000));
    ::close(client);
}
