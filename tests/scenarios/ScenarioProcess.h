#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "ExampleScenarios.h"

namespace quorbel::test {

// One run of quorbel-host as a separate process, as a host integrator would run it.
struct ScenarioRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The program in the build's program folder.
QString quorbelHost();

// processLocale: the run's LC_ALL ("de_DE.UTF-8"); empty keeps the test's own environment.
ScenarioRun runQuorbelHost(const QStringList& arguments, int timeoutMs = 60000,
                           const QString& processLocale = QString());

}  // namespace quorbel::test
