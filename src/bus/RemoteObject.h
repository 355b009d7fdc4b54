#pragma once

#include <QPointer>
#include <QSet>
#include <QString>

#include "automation/Dispatch.h"

namespace quorbel::bus {

class BusBridge;

// A proxy for an object in another process: every call goes over the bus through the bridge.
// It counts the references it stands for and gives them back when it goes away.
class RemoteObject : public Dispatch {
  public:
    RemoteObject(BusBridge* bridge, QString service, QString path, uint references);
    ~RemoteObject() override;

    const QString& service() const { return service_; }
    const QString& path() const { return path_; }
    BusBridge* bridge() const { return bridge_; }
    void addReference() { ++references_; }
    // The peers this process handed the object on to: they may name it back.
    void handTo(const QString& peer) { handedTo_.insert(peer); }
    bool wasHandedTo(const QString& peer) const { return handedTo_.contains(peer); }

  protected:
    Variant invokeMember(std::string_view member, InvokeKind kind,
                         std::span<Variant> args) override;

  private:
    QPointer<BusBridge> bridge_;
    QString service_;
    QString path_;
    uint references_;
    QSet<QString> handedTo_;
};

}  // namespace quorbel::bus
