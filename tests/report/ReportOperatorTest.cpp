// The inspection report as the operator drives it inside a sphere construction: what a cell
// commit costs the host, the stored options, the identification history, name checks and their
// messages, and the Nominals page layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <functional>
#include <map>

#include "AgentTestEnvironment.h"
#include "OperatorScript.h"
#include "ReferenceHost.h"
#include "agent/QuorbelClasses.h"
#include "construct/SubDialogs.h"
#include "forms/FormAdaptor.h"
#include "report/FormInspectionRpt.h"
#include "report/ReportGraph.h"
#include "report/modRptResults.h"
#include "services/RegEntry.h"
#include "services/RegistryStore.h"
#include "services/modStringRes.h"
#include "tools/RegFile.h"

using namespace quorbel;

namespace {

const std::string DefaultsKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Zandrell\\Users\\Operator\\"
    "InspectionDefaults";

QWidget* visibleTopLevel(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// A key of the report defaults replaced by one holding exactly these values (none: an empty key).
std::string replacedKey(const std::string& below, const std::string& values) {
    const std::string key = DefaultsKey + (below.empty() ? "" : "\\" + below);
    return "[-" + key + "]\r\n\r\n[" + key + "]\r\n" + values + "\r\n";
}

void applyReg(const std::string& text) {
    RegFile::parse("REGEDIT4\r\n\r\n" + text).apply(*RegistryStore::current());
}

QString text(QWidget* dialog, const QString& control) {
    if (auto* edit = OperatorScript::find<QLineEdit>(dialog, control))
        return edit->text();
    if (auto* label = OperatorScript::find<QLabel>(dialog, control))
        return label->text();
    ADD_FAILURE() << "no text control " << control.toStdString();
    return {};
}

QStringList headers(QWidget* dialog, const char* array, int count) {
    QStringList texts;
    for (int i = 0; i < count; ++i) texts << text(dialog, QString("%1(%2)").arg(array).arg(i));
    return texts;
}

// A sphere from six points that ends in the real report; the host's sphere has given actuals.
class ReportOperatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterQuorbelClasses();
        SetInspectionReportFactory([] { return MakeAutomatedForm<FormInspectionRpt>(); });
        QFile file(QString(getenv("QUORBEL_SOURCE_DIR")) +
                   "/resources/settings/report-defaults.reg");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        shipped = file.readAll().toStdString();
        nextCase();
    }
    void TearDown() override {
        endHost();
        SetInspectionReportFactory(nullptr);
    }

    // A fresh host configuration, registry defaults and program information file for the
    // next case of a table.
    void nextCase() {
        endHost();
        script = std::make_unique<OperatorScript>();
        RegFile::parse(shipped).apply(*RegistryStore::current());
        config = HostConfig();
        for (int i = 6; i >= 1; --i) {
            Feature f;
            f.name = "P" + std::to_string(i);
            f.type = 1;
            config.features.push_back(f);
        }
        config.refusesImpossibleGeometry = false;
        config.constructedActuals = {{2, 10.02}, {3, -5.01}, {4, 25.003}, {5, 25.003}};
        config.programInformationFile =
            environment.filePath(("program" + std::to_string(++caseNumber) + ".ini").c_str());
    }
    void endHost() {
        if (host && host->agent())
            host->callAgent("Terminate");
        host.reset();
        QTest::qWait(1);
    }

    // Starts the sphere dialog and presses its OK; the script plays the report and whatever
    // it opens.
    void construct() {
        host = std::make_unique<ReferenceHost>(std::make_shared<HostModel>(config));
        ASSERT_TRUE(host->startAgent("Quorbel.SphereAgent", ""));
        QWidget* dialog = visibleTopLevel("FormConstructSphere");
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        script->finish();
    }

    std::vector<std::string> posted(const std::string& prefix = "") const {
        std::vector<std::string> out;
        for (const auto& t : host->model()->postedTexts())
            if (t.rfind(prefix, 0) == 0)
                out.push_back(t);
        return out;
    }
    std::string defaultName() const { return GetDefaultFeatureName(7, 1); }
    static std::string unused() { return GetResString(121012); }

    test::AgentTestEnvironment environment;
    std::string shipped;
    int caseNumber = 0;
    HostConfig config;
    std::unique_ptr<OperatorScript> script;
    std::unique_ptr<ReferenceHost> host;
};

}  // namespace

// A commit costs the "DT " of its row, the "DT 9" of a position or diameter row, one "FM 0,"
// and one graph drawing per full refresh, and the host calls that write the value and read the
// status and the deviations back: nothing else reaches the host.
TEST_F(ReportOperatorTest, aCommitCostsOnlyItsRoundTrips) {
    struct Case {
        const char* what;
        std::function<void(HostConfig&)> given;
        int scroll;                             // scroll position before the commit
        int cell;                               // txtData index
        const char* typed;                      // nullptr: the cell is entered and left unchanged
        std::vector<std::string> instructions;  // "FM" stands for the full "FM 0,..." text
        std::vector<std::string> writes;        // arguments of the s(row, column) puts
        int reads;                              // s(row, column) gets: the read-back values
        int statusReads;                        // S0 gets
    };
    const Case cases[] = {
        {"nominal of X",
         [](HostConfig&) {},
         0,
         1,
         "10.5",
         {"DT 2", "FM", "DT 9", "FM"},
         {"2, 1, 10.5"},
         5,
         2},
        {"X left unchanged", [](HostConfig&) {}, 0, 1, nullptr, {"DT 9", "FM"}, {}, 3, 1},
        {"plus tolerance of DI, bilateral",
         [](HostConfig&) {},
         0,
         20,
         "0.01",
         {"DT 5", "FM", "DT 9", "FM"},
         {"5, 2, 0.01", "5, 3, 0.01"},
         5,
         2},
        {"plus tolerance of DI, limit tolerancing",
         [](HostConfig& c) { c.limitTolerancing = true; },
         0,
         19,
         "0.01",
         {"DT 5", "FM", "DT 9", "FM"},
         {"5, 2, 0.01"},
         5,
         2},
        {"plus tolerance of FM, no position row",
         [](HostConfig&) {},
         1,
         20,
         "0.004",
         {"DT 13", "FM"},
         {"13, 2, 0.004", "13, 3, 0.004"},
         2,
         1},
        {"host refuses the deviation of X",
         [](HostConfig& c) {
             c.statusRules.push_back({{"DT 2", -1}, 2});
         },
         0,
         1,
         "11",
         {"DT 2", "DT 9", "FM"},
         {"2, 1, 11"},
         3,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nextCase();
        c.given(config);
        size_t mark = 0;
        int drawsBefore = 0;
        const QString cell = QString("txtData(%1)").arg(c.cell);
        auto& report = script->expect("FormInspectionRpt");
        report.run([&](QWidget* dialog) {
            OperatorScript::find<QScrollBar>(dialog, "vsResults")->setValue(c.scroll);
            OperatorScript::find<QLineEdit>(dialog, "txtFeatureName")->setFocus();
            QTest::qWait(20);  // the window's first paints, which draw the graph
            EXPECT_FALSE(OperatorScript::find<QLineEdit>(dialog, cell)->isReadOnly());
            mark = host->model()->calls.size();
            drawsBefore = ReportGraph::DrawCount();
        });
        if (c.typed)
            report.typeKeys(cell, c.typed);
        else
            report.click(cell);
        report.click("txtFeatureName")
            .run([&](QWidget*) {
                QTest::qWait(20);
                std::vector<std::string> instructions, writes;
                int reads = 0, statusReads = 0;
                std::map<std::string, int> others;
                const auto& calls = host->model()->calls;
                for (size_t i = mark; i < calls.size(); ++i) {
                    const HostCall& call = calls[i];
                    if (call.direction != CallDirection::ToHost)
                        continue;
                    if (call.member == "CommandPost") {
                        std::string sent = call.args.at(0);
                        sent = sent.substr(1, sent.size() - 2);  // quoted
                        instructions.push_back(sent.rfind("FM 0,", 0) == 0 ? "FM" : sent);
                    } else if (call.member == "s" && call.kind == InvokeKind::PropertyPut) {
                        std::string args;
                        for (const auto& a : call.args) args += (args.empty() ? "" : ", ") + a;
                        writes.push_back(args);
                    } else if (call.member == "s") {
                        ++reads;
                    } else if (call.member == "S0") {
                        ++statusReads;
                    } else if (call.member != "DataAddress" && call.member != "LimitTolerancing") {
                        ++others[call.object + "." + call.member];
                    }
                }
                EXPECT_EQ(instructions, c.instructions);
                EXPECT_EQ(writes, c.writes);
                EXPECT_EQ(reads, c.reads);
                EXPECT_EQ(statusReads, c.statusReads);
                EXPECT_TRUE(others.empty()) << others.begin()->first;
                const auto fullRefreshes =
                    std::count(c.instructions.begin(), c.instructions.end(), "FM");
                EXPECT_EQ(ReportGraph::DrawCount() - drawsBefore, fullRefreshes);
            })
            .click("cmdCancel");
        construct();
    }
}
