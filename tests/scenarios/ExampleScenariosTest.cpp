#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStringList>
#include <string>
#include <vector>

#include "ScenarioProcess.h"

using namespace quorbel::test;

namespace {

// Every example NAME.json that has an expected transcript NAME.expected.json beside it.
std::vector<std::string> exampleNames() {
    std::vector<std::string> names;
    QDir dir(examplesDir());
    for (const QString& file : dir.entryList({"*.expected.json"}, QDir::Files, QDir::Name))
        names.push_back(file.chopped(int(qstrlen(".expected.json"))).toStdString());
    return names;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first line where two transcripts differ, both rendered the same way.
std::string firstDifference(const QJsonDocument& expected, const QJsonDocument& actual) {
    const QStringList e = QString(expected.toJson()).split('\n');
    const QStringList a = QString(actual.toJson()).split('\n');
    for (qsizetype i = 0; i < std::max(e.size(), a.size()); ++i) {
        const QString el = i < e.size() ? e[i] : "<end>";
        const QString al = i < a.size() ? a[i] : "<end>";
        if (el != al)
            return QString("line %1\n  expected: %2\n  actual:   %3")
                .arg(i + 1)
                .arg(el.trimmed(), al.trimmed())
                .toStdString();
    }
    return "no difference";
}

class ExampleScenario : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST(ExampleScenarios, everyExampleHasAnExpectedTranscript) {
    QDir dir(examplesDir());
    const QStringList scenarios = dir.entryList({"*.json"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(scenarios.isEmpty()) << "no examples in " << examplesDir().toStdString();
    for (const QString& file : scenarios) {
        if (file.endsWith(".expected.json"))
            continue;
        const QString expected = file.chopped(5) + ".expected.json";
        EXPECT_TRUE(dir.exists(expected))
            << file.toStdString() << " has no " << expected.toStdString();
    }
}

TEST_P(ExampleScenario, transcriptMatchesTheExpectedOne) {
    const QString name = QString::fromStdString(GetParam());
    const QString scenario = examplesDir() + "/" + name + ".json";
    const ScenarioRun run = runQuorbelHost({"--scenario", scenario});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    QJsonParseError error;
    const QJsonDocument actual = QJsonDocument::fromJson(run.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonDocument expected =
        QJsonDocument::fromJson(readFile(examplesDir() + "/" + name + ".expected.json"));
    ASSERT_FALSE(expected.isNull()) << "unreadable expected transcript";
    if (actual != expected) {
        // Keep the transcript for a diff against the expected one.
        const QString kept = QString::fromLocal8Bit(std::getenv("QUORBEL_BINARY_DIR")) +
                             "/scenarios/" + name + ".actual.json";
        QDir().mkpath(QFileInfo(kept).absolutePath());
        QFile out(kept);
        if (out.open(QIODevice::WriteOnly))
            out.write(run.out);
        ADD_FAILURE() << "transcript of " << name.toStdString() << " differs at "
                      << firstDifference(expected, actual)
                      << "\nfull transcript: " << kept.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleScenario, ::testing::ValuesIn(exampleNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
