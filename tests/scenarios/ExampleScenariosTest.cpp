#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <ostream>
#include <string>
#include <vector>

#include "ScenarioProcess.h"

using namespace quorbel::test;

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One run of an example: its name and the process locale (LC_ALL) it runs under, empty for the
// test's own environment.
struct ExampleRun {
    std::string name;
    std::string processLocale;
};

// How the run shows in the test's listing: the example and its process locale.
void PrintTo(const ExampleRun& run, std::ostream* out) {
    *out << run.name << (run.processLocale.empty() ? "" : " under LC_ALL=" + run.processLocale);
}

// Process locales with a decimal comma and right to left: what the C library does under them
// must never reach the host or the operator.
constexpr const char* OtherProcessLocales[] = {"de_DE.UTF-8", "he_IL.UTF-8"};

// Every example NAME.json that has an expected transcript NAME.expected.json beside it, once
// as it is and, unless it names the operator's locale itself, once under each other locale.
std::vector<ExampleRun> exampleRuns() {
    std::vector<ExampleRun> runs;
    for (const std::string& name : exampleNames()) {
        runs.push_back({name, {}});
        const QJsonDocument scenario = QJsonDocument::fromJson(
            readFile(examplesDir() + "/" + QString::fromStdString(name) + ".json"));
        if (scenario.object().contains("locale"))
            continue;
        for (const char* locale : OtherProcessLocales) runs.push_back({name, locale});
    }
    return runs;
}

class ExampleScenario : public ::testing::TestWithParam<ExampleRun> {};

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
    const QString name = QString::fromStdString(GetParam().name);
    const QString locale = QString::fromStdString(GetParam().processLocale);
    const QString scenario = examplesDir() + "/" + name + ".json";
    const ScenarioRun run = runQuorbelHost({"--scenario", scenario}, 60000, locale);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    QJsonParseError error;
    const QJsonDocument actual = QJsonDocument::fromJson(run.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonDocument expected =
        QJsonDocument::fromJson(readFile(examplesDir() + "/" + name + ".expected.json"));
    ASSERT_FALSE(expected.isNull()) << "unreadable expected transcript";
    if (actual != expected) {
        // Keep the transcript for a diff against the expected one.
        const QString kept =
            QString::fromLocal8Bit(std::getenv("QUORBEL_BINARY_DIR")) + "/scenarios/" + name +
            (locale.isEmpty() ? "" : "." + locale.section('.', 0, 0)) + ".actual.json";
        QDir().mkpath(QFileInfo(kept).absolutePath());
        QFile out(kept);
        if (out.open(QIODevice::WriteOnly))
            out.write(run.out);
        ADD_FAILURE() << "transcript of " << name.toStdString()
                      << (locale.isEmpty() ? "" : " under LC_ALL=" + locale.toStdString())
                      << " differs at " << firstDifference(expected.toJson(), actual.toJson())
                      << "\nfull transcript: " << kept.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleScenario, ::testing::ValuesIn(exampleRuns()),
                         [](const ::testing::TestParamInfo<ExampleRun>& info) {
                             std::string name = info.param.name;
                             if (!info.param.processLocale.empty())
                                 name += "_" + info.param.processLocale.substr(0, 5);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
