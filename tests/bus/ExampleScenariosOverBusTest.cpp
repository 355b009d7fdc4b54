#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <string>
#include <vector>

#include "PrivateBus.h"

using namespace quorbel;

namespace {

QString examplesDir() {
    return QString::fromUtf8(std::getenv("QUORBEL_SOURCE_DIR")) + "/examples/scenarios";
}

// Every example that has an expected transcript.
std::vector<std::string> exampleNames() {
    std::vector<std::string> names;
    for (const QString& file :
         QDir(examplesDir()).entryList({"*.expected.json"}, QDir::Files, QDir::Name))
        names.push_back(file.chopped(int(qstrlen(".expected.json"))).toStdString());
    return names;
}

// The first line where the two transcripts differ.
std::string firstDifference(const QByteArray& expected, const QByteArray& actual) {
    const QList<QByteArray> e = expected.split('\n');
    const QList<QByteArray> a = actual.split('\n');
    for (qsizetype i = 0; i < std::max(e.size(), a.size()); ++i) {
        const QByteArray el = i < e.size() ? e[i].trimmed() : "<end>";
        const QByteArray al = i < a.size() ? a[i].trimmed() : "<end>";
        if (el != al)
            return "line " + std::to_string(i + 1) + "\n  in process: " + el.toStdString() +
                   "\n  over the bus: " + al.toStdString();
    }
    return "no difference";
}

class ExampleOverBus : public ::testing::TestWithParam<std::string> {};

}  // namespace

// The host runs in quorbel-host, the agent in the quorbel-server that a private bus starts:
// the transcript, the operator's actions and dialogs included, is the one of a run in one
// process.
TEST_P(ExampleOverBus, givesTheSameTranscriptAsInProcess) {
    const QString name = QString::fromStdString(GetParam());
    QFile expectedFile(examplesDir() + "/" + name + ".expected.json");
    ASSERT_TRUE(expectedFile.open(QIODevice::ReadOnly));
    const QByteArray expected = expectedFile.readAll();

    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QProcess host;
    host.setProcessEnvironment(bus.environment());
    host.start(QString::fromUtf8(std::getenv("QUORBEL_BINARY_DIR")) + "/bin/quorbel-host",
               {"--bus", "--scenario", examplesDir() + "/" + name + ".json"});
    ASSERT_TRUE(host.waitForFinished(90000)) << "quorbel-host --bus did not end";
    const QByteArray actual = host.readAllStandardOutput();
    EXPECT_EQ(host.exitCode(), QJsonDocument::fromJson(expected).object().contains("error") ? 1 : 0)
        << host.readAllStandardError().toStdString();
    if (actual != expected) {
        QDir().mkpath(QString::fromUtf8(std::getenv("QUORBEL_BINARY_DIR")) + "/scenarios");
        QFile keep(QString::fromUtf8(std::getenv("QUORBEL_BINARY_DIR")) + "/scenarios/" + name +
                   ".bus.actual.json");
        if (keep.open(QIODevice::WriteOnly))
            keep.write(actual);
    }
    EXPECT_TRUE(actual == expected) << firstDifference(expected, actual);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleOverBus, ::testing::ValuesIn(exampleNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
