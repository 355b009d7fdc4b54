#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <memory>

#include "ReferenceHost.h"

namespace quorbel::test {

// Ends a test's agent as its host does (Terminate through the host), releases the host and
// deletes at once the windows the agent left for deletion, so that none reaches the next test.
inline void EndHost(std::unique_ptr<ReferenceHost>& host) {
    if (host && host->agent())
        host->callAgent("Terminate");
    host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace quorbel::test
