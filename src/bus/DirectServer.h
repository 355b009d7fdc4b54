#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace quorbel::bus {

class DirectConnection;

// A listening socket for direct connections, served on the thread that made it. It admits only
// processes of this user: the kernel's word on the connecting process, checked at once and
// again by the EXTERNAL authentication (never an anonymous peer).
class DirectServer : public QObject {
    Q_OBJECT
  public:
    ~DirectServer() override;

    // Listens on a socket at path (which must not exist); nullptr and why when that fails.
    static std::unique_ptr<DirectServer> listen(const QString& path, QString& why);

    // The address peers connect to, with the server's id.
    QString address() const;

    std::function<void(std::unique_ptr<DirectConnection>)> onConnection;

  private:
    static constexpr int AcceptPauseMs = 100;

    DirectServer(int socket, QString path);
    void acceptWaiting();
    void pauseAccepting();

    int socket_;
    QString path_;
    QByteArray guid_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool starved_ = false;  // accepting paused for want of descriptors; said once in the log
};

}  // namespace quorbel::bus
