// The inspection report as the operator drives it inside a sphere construction: what a cell
// commit costs the host, the stored options, the identification history, name checks and their
// messages, and the Nominals page layout.
#include <gtest/gtest.h>

#include "GraphDraws.h"
#include "HostFeatures.h"
#include "ReportDefaults.h"
#include "SphereReport.h"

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
#include "TestWindows.h"
#include "agent/QuorbelClasses.h"
#include "forms/FormAdaptor.h"
#include "report/FormInspectionRpt.h"
#include "report/ReportGraph.h"
#include "report/modRptResults.h"
#include "services/RegEntry.h"
#include "services/RegistryStore.h"
#include "services/modStringRes.h"
#include "services/modUtilities.h"
#include "tools/RegFile.h"

using namespace quorbel;

namespace {

const std::string DefaultsKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Zandrell\\Users\\Operator\\"
    "InspectionDefaults";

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

// The host's sphere has given actuals.
class ReportOperatorTest : public test::SphereReportTest {
  protected:
    void configure(HostConfig& c) override {
        c.constructedActuals = {{2, 10.02}, {3, -5.01}, {4, 25.003}, {5, 25.003}};
    }
    // The unused text of the English string table.
    static std::string unused() { return "Unused"; }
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
        const auto fullRefreshes = std::count(c.instructions.begin(), c.instructions.end(), "FM");
        const int drawsBeforeReport = ReportGraph::DrawCount();
        auto& report = script->expect("FormInspectionRpt");
        report.run([&](QWidget* dialog) {
            OperatorScript::find<QScrollBar>(dialog, "vsResults")->setValue(c.scroll);
            OperatorScript::find<QLineEdit>(dialog, "txtFeatureName")->setFocus();
            // The window's first paint, which draws the graph.
            EXPECT_TRUE(test::WaitForGraphDrawsToSettle(drawsBeforeReport));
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
                // The commit's refreshes draw the graph when the window next paints.
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return ReportGraph::DrawCount() - drawsBefore >= fullRefreshes; }));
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
                EXPECT_EQ(ReportGraph::DrawCount() - drawsBefore, fullRefreshes);
            })
            .click("cmdCancel");
        construct();
    }
}

// The stored print options and layout decide what the Format page shows and what OK generates;
// options that depend on "values" are off and disabled without it.
TEST_F(ReportOperatorTest, storedOptionsDecideThePageAndTheReportInstructions) {
    struct Case {
        const char* what;
        std::string reg;  // changes to the shipped defaults
        std::function<void(HostConfig&)> given;
        std::vector<bool> checked;              // name, type, seq, id, values, headings, graph
        bool dependentsEnabled;                 // headings and graph
        std::vector<std::string> firstHeaders;  // column header 0 and row header 0
        std::vector<std::string> report;        // the RP instructions
    };
    const std::string unusedText = unused();
    const Case cases[] = {
        {"keys without values",
         replacedKey("Headings", "") + replacedKey("Columns", "") + replacedKey("Sphere", ""),
         [](HostConfig&) {},
         {false, false, false, false, false, false, false},
         false,
         {unusedText, unusedText + ":"},
         {}},
        {"values off, headings and graph stored on",
         replacedKey("Headings",
                     "\"FeatureName\"=\"true\"\r\n\"DisplayValues\"=\"false\"\r\n"
                     "\"ColumnTitles\"=\"true\"\r\n\"FeatureGraph\"=\"true\""),
         [](HostConfig&) {},
         {true, false, false, false, false, false, false},
         false,
         {"Actual", "X:"},
         {}},
        {"no column headings",
         replacedKey("Headings",
                     "\"SeqNum\"=\"true\"\r\n\"DisplayValues\"=\"true\"\r\n"
                     "\"ColumnTitles\"=\"false\"\r\n\"FeatureGraph\"=\"true\""),
         [](HostConfig&) {},
         {false, false, true, false, true, false, true},
         true,
         {"Actual", "X:"},
         {"RP #&!ANPMDO:X,Y,Z,DI,FM"}},
        {"limit tolerancing and a position tolerance row",
         replacedKey("Sphere", "\"Rows\"=\"PS, 3\""),
         [](HostConfig& c) {
             c.limitTolerancing = true;
             c.s1 = 3;  // working plane YZ: its normal is X
         },
         {true, true, true, false, true, true, true},
         true,
         {"Actual", "PS:"},
         {"RP %?#!APMO:TP,X"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nextCase();
        applyReg(c.reg);
        c.given(config);
        script->expect("FormInspectionRpt")
            .run([&](QWidget* dialog) {
                const char* boxes[] = {"chkFeatureName", "chkFeatureType", "chkSeqNum",
                                       "chkIDData",      "chkShowValues",  "chkColHead",
                                       "chkShowGraph"};
                for (int i = 0; i < 7; ++i)
                    EXPECT_EQ(OperatorScript::find<QCheckBox>(dialog, boxes[i])->isChecked(),
                              c.checked[i])
                        << boxes[i];
                for (const char* box : {"chkColHead", "chkShowGraph"})
                    EXPECT_EQ(OperatorScript::find<QCheckBox>(dialog, box)->isEnabled(),
                              c.dependentsEnabled)
                        << box;
                EXPECT_FALSE(OperatorScript::find<QCheckBox>(dialog, "chkCharClass")->isChecked());
                EXPECT_EQ(text(dialog, "txtColTitle(0)").toStdString(), c.firstHeaders[0]);
                EXPECT_EQ(text(dialog, "txtRowTitle(0)").toStdString(), c.firstHeaders[1]);
            })
            .click("cmdOK");
        construct();
        EXPECT_EQ(posted("SF "), std::vector<std::string>{"SF " + defaultName()});
        EXPECT_EQ(posted("RP "), c.report);
        EXPECT_TRUE(posted("DV ").empty());
        EXPECT_TRUE(posted("ID ").empty());
    }
}

// The identification list offers the stored history; accepting a text puts it first, keeps a
// known text where it is, and never lets the history grow beyond 21 entries.
TEST_F(ReportOperatorTest, identificationHistoryFollowsTheAcceptedTexts) {
    struct Case {
        const char* what;
        int stored;  // history entries T00 ... before the report
        std::function<void(OperatorScript::Dialog&)> operate;
        const char* sent;                          // the ID instruction's text; nullptr: none
        std::map<std::string, std::string> after;  // registry values afterwards ("" = absent)
    };
    const Case cases[] = {
        {"first text without a history key",
         -1,
         [](OperatorScript::Dialog& d) { d.click("chkIDData").setText("txtID", "LOT 1"); },
         "LOT 1",
         {{"MRU00", "LOT 1"}, {"MRU01", ""}}},
        {"new text with 21 entries",
         21,
         [](OperatorScript::Dialog& d) { d.click("chkIDData").setText("txtID", "NEW"); },
         "NEW",
         {{"MRU00", "NEW"}, {"MRU01", "T00"}, {"MRU20", "T19"}, {"MRU21", ""}}},
        {"known text chosen from the list",
         21,
         [](OperatorScript::Dialog& d) { d.click("chkIDData").choose("cboIDData", "T05"); },
         "T05",
         {{"MRU00", "T00"}, {"MRU05", "T05"}, {"MRU20", "T20"}, {"MRU21", ""}}},
        {"text deleted to nothing",
         3,
         [](OperatorScript::Dialog& d) {
             d.click("chkIDData")
                 .setText("txtID", "A")
                 .pressKey("txtID", Qt::Key_End)
                 .pressKey("txtID", Qt::Key_Backspace)
                 .run([](QWidget* dialog) {
                     EXPECT_FALSE(
                         OperatorScript::find<QCheckBox>(dialog, "chkIDData")->isChecked());
                     EXPECT_FALSE(OperatorScript::find<QLineEdit>(dialog, "txtID")->isEnabled());
                     EXPECT_FALSE(
                         OperatorScript::find<QComboBox>(dialog, "cboIDData")->isEnabled());
                 });
         },
         nullptr,
         {{"MRU00", "T00"}, {"MRU02", "T02"}, {"MRU03", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nextCase();
        applyReg("[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Zandrell\\Common\\ISData]\r\n");
        {
            RegEntry reg;
            if (c.stored >= 0) {
                reg.CreateKey("Common\\ISData");
                for (int i = 0; i < c.stored; ++i)
                    reg.SetString(QString("MRU%1").arg(i, 2, 10, QChar('0')).toStdString(),
                                  QString("T%1").arg(i, 2, 10, QChar('0')).toStdString());
            }
        }
        auto& report = script->expect("FormInspectionRpt");
        report.run([&](QWidget* dialog) {
            EXPECT_EQ(OperatorScript::find<QComboBox>(dialog, "cboIDData")->count(),
                      std::max(c.stored, 0));
        });
        c.operate(report);
        report.click("cmdOK");
        construct();
        EXPECT_EQ(posted("ID "), c.sent ? std::vector<std::string>{std::string("ID ") + c.sent}
                                        : std::vector<std::string>{});
        RegEntry reg;
        if (reg.TestKey("Common\\ISData")) {
            reg.OpenKey("Common\\ISData");
            for (const auto& [name, value] : c.after) EXPECT_EQ(reg.GetString(name), value) << name;
        } else {
            for (const auto& [name, value] : c.after) EXPECT_EQ(value, "") << name;
        }
    }
}

// Name rules and the messages around them: refusals keep the report open, a short name field
// for hosts without long names, and the two messages about the program information file.
TEST_F(ReportOperatorTest, nameChecksAndProgramFileMessages) {
    struct Case {
        const char* what;
        std::function<void(HostConfig&)> given;
        std::function<void(OperatorScript&)> operate;  // queues the report and its messages
        std::string stored;                            // the SF instruction's name
        const char* lastSeqUsed;                       // "MeasureSphere" afterwards
    };
    const auto message = [](OperatorScript& s, int32_t id) {
        s.expect("frmMessageBox")
            .run([id](QWidget* box) {
                EXPECT_EQ(text(box, "lblMsg").toStdString(), GetResString(id));
            })
            .click("cmdButton(1)");
    };
    const Case cases[] = {
        {"reserved names refused, a recorded one asked about",
         [](HostConfig& c) {
             WriteIniString(c.programInformationFile, "SupportFunctions", "F10Construct", "1");
         },
         [&](OperatorScript& s) {
             // Each button press opens a message nested in the report's own step.
             s.expect("FormInspectionRpt")
                 .setText("txtFeatureName", QString::fromStdString(defaultName() + "1"))
                 .click("cmdOK")
                 .setText("txtFeatureName", "FR")
                 .click("cmdOK")
                 .setText("txtFeatureName", "F10")
                 .click("cmdRepeat")
                 .run([](QWidget* dialog) { EXPECT_TRUE(dialog->isVisible()); })
                 .click("cmdOK");
             for (int i = 0; i < 2; ++i)
                 s.expect("frmMessageBox")
                     .run([](QWidget* box) {
                         EXPECT_TRUE(text(box, "lblMsg").contains("reserved"));
                     })
                     .click("cmdButton(1)");
             s.expect("frmMessageBox")
                 .run([](QWidget* box) { EXPECT_TRUE(text(box, "lblMsg").contains("F10")); })
                 .click("cmdButton(2)");                       // No: the report stays open
             s.expect("frmMessageBox").click("cmdButton(1)");  // Yes
         },
         // Not the default name: the sequence number stays unwritten.
         "F10", ""},
        {"typed keys filtered", [](HostConfig&) {},
         [&](OperatorScript& s) {
             s.expect("FormInspectionRpt")
                 .setText("txtFeatureName", "")
                 .typeKeys("txtFeatureName", "ab-c d_1")
                 .run([](QWidget* dialog) { EXPECT_EQ(text(dialog, "txtFeatureName"), "ABCD_1"); })
                 .click("cmdOK");
         },
         "ABCD_1", nullptr},
        {"F1 refused, FR1 passes", [](HostConfig&) {},
         [&](OperatorScript& s) {
             s.expect("FormInspectionRpt")
                 .setText("txtFeatureName", "F1")
                 .click("cmdOK")
                 .run([](QWidget* dialog) { EXPECT_TRUE(dialog->isVisible()); })
                 .setText("txtFeatureName", "FR1")
                 .click("cmdOK");
             message(s, 121048);
         },
         "FR1", ""},
        {"ten characters for a host without long names",
         [](HostConfig& c) { c.hostMlbVersion = "0"; },
         [&](OperatorScript& s) {
             s.expect("FormInspectionRpt")
                 .setText("txtFeatureName", "")
                 .typeKeys("txtFeatureName", "abcdefghijkl")
                 .click("cmdOK");
         },
         "ABCDEFGHIJ", ""},
        {"no program information file", [](HostConfig& c) { c.programInformationFile.clear(); },
         [&](OperatorScript& s) {
             message(s, 121059);
             s.expect("FormInspectionRpt").click("cmdOK");
             // Nowhere to keep the sequence number either.
             message(s, 121061);
         },
         GetDefaultFeatureName(7, 1), nullptr},
        {"sequence number cannot be written",
         [&](HostConfig& c) {
             c.programInformationFile = environment.filePath("none/program.ini");
         },
         [&](OperatorScript& s) {
             s.expect("FormInspectionRpt").click("cmdOK");
             message(s, 121061);
         },
         GetDefaultFeatureName(7, 1), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nextCase();
        c.given(config);
        c.operate(*script);
        construct();
        EXPECT_EQ(posted("SF "), std::vector<std::string>{"SF " + c.stored});
        if (c.lastSeqUsed) {
            EXPECT_EQ(ReadIniString(config.programInformationFile, "LastSeqUsed", "MeasureSphere"),
                      c.lastSeqUsed);
        }
    }
}

// A press on Cancel that the operator releases beside the button cancels nothing: the value
// being typed still commits when the cell is left, and OK reports it.
TEST_F(ReportOperatorTest, aPressOnCancelReleasedBesideItCancelsNothing) {
    script->expect("FormInspectionRpt")
        .typeKeys("txtData(1)", "10.5")
        .run([](QWidget* dialog) {
            auto* cancel = OperatorScript::find<QPushButton>(dialog, "cmdCancel");
            QTest::mousePress(cancel, Qt::LeftButton, Qt::NoModifier, cancel->rect().center());
            QTest::mouseRelease(cancel, Qt::LeftButton, Qt::NoModifier,
                                QPoint(cancel->width() / 2, -cancel->height()));
            EXPECT_TRUE(dialog->isVisible());
        })
        .click("txtFeatureName")
        .click("cmdOK");
    construct();
    EXPECT_EQ(posted("DV "), std::vector<std::string>{"DV 2,1,10.5"});
}

// Without the graph library the report cannot open: the operator is told why, and the
// construction is abandoned (no SF, nothing handed over), the sphere dialog comes back.
TEST_F(ReportOperatorTest, aMissingGraphLibraryIsReported) {
    ReportGraph::OverrideLibrary(QString());
    script->expect("frmMessageBox")
        .run([](QWidget* box) {
            EXPECT_EQ(text(box, "lblMsg").toStdString(),
                      GetResStringFormatted(121080, {Variant("Lodrane")}));
        })
        .click("cmdButton(1)");
    construct();
    ReportGraph::OverrideLibrary(std::nullopt);
    EXPECT_TRUE(posted("SF ").empty());
    EXPECT_TRUE(host->model()->accumulators.empty());
    EXPECT_NE(test::VisibleTopLevel("FormConstructSphere"), nullptr);
}

// The Nominals page shows nominal, plus and minus columns and adds the rows a position
// tolerance needs; the Format page gets its own layout back, also when OK is pressed on the
// Nominals page.
TEST_F(ReportOperatorTest, nominalsPageAddsPositionRowsAndGivesTheLayoutBack) {
    struct Case {
        const char* what;
        bool backToFormat;
        std::vector<std::string> rows;  // row headers after leaving the Nominals page
    };
    const std::string unusedRow = unused() + ":";
    const Case cases[] = {
        {"back to the Format page", true, {"PS:", "FM:", unusedRow, unusedRow}},
        {"OK on the Nominals page", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nextCase();
        applyReg(replacedKey("Sphere", "\"Rows\"=\"PS,FM\""));
        config.mmcTolerancing = true;
        config.featureLibrary.activePlane = "ZX";
        auto& report = script->expect("FormInspectionRpt");
        report.run([&](QWidget* dialog) {
            OperatorScript::find<QTabBar>(dialog, "TabStrip1")->setCurrentIndex(1);
            QApplication::processEvents();
            const std::vector<std::string> nominalRows{"DI:", "Z:", "X:", "PS:"};
            std::vector<std::string> shown;
            for (const QString& t : headers(dialog, "txtRowTitle", 4))
                shown.push_back(t.toStdString());
            EXPECT_EQ(shown, nominalRows);
            const QStringList columns = headers(dialog, "txtColTitle", 6);
            EXPECT_EQ(columns.mid(0, 3), (QStringList{"Nominal", "Plus Tol", "Minus Tol"}));
            EXPECT_EQ(columns.mid(3), (QStringList{"Blank", "Blank", "Blank"}));
            // The fixed columns' headers do not open their lists here.
            QTest::mouseClick(OperatorScript::find<QLineEdit>(dialog, "txtColTitle(0)"),
                              Qt::LeftButton);
            EXPECT_FALSE(OperatorScript::find<QComboBox>(dialog, "cboColTitle")->isVisible());
            if (c.backToFormat) {
                OperatorScript::find<QTabBar>(dialog, "TabStrip1")->setCurrentIndex(0);
                QApplication::processEvents();
                std::vector<std::string> back;
                for (const QString& t : headers(dialog, "txtRowTitle", 4))
                    back.push_back(t.toStdString());
                EXPECT_EQ(back, c.rows);
                EXPECT_EQ(text(dialog, "txtColTitle(1)"), "Nominal");
                EXPECT_EQ(text(dialog, "txtColTitle(2)"), "Plus Tol");
            }
        });
        report.click("cmdOK");
        construct();
        EXPECT_EQ(posted("RP "), std::vector<std::string>{"RP %?#!ANPMDO:TP,FM"});
    }
}

// The grid as the operator meets it: keys a cell refuses, the cells of a tolerance-only row,
// scrolling with few rows, a row taken out through its header list, and nominals prefilled from
// the new feature in automatic mode.
TEST_F(ReportOperatorTest, gridCellsKeysAndHeaderLists) {
    struct Case {
        const char* what;
        std::string rows;  // the sphere's stored row list
        std::function<void(HostConfig&)> given;
        std::function<void(OperatorScript::Dialog&)> operate;
        std::function<void(const std::vector<std::string>& sent)> check;
    };
    const auto cellText = [](QWidget* dialog, int k) {
        return text(dialog, QString("txtData(%1)").arg(k));
    };
    const auto locked = [](QWidget* dialog, int k) {
        return OperatorScript::find<QLineEdit>(dialog, QString("txtData(%1)").arg(k))->isReadOnly();
    };
    const auto has = [](const std::vector<std::string>& sent, const std::string& prefix) {
        return std::any_of(sent.begin(), sent.end(),
                           [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    };
    const Case cases[] = {
        {"a cell refuses ! and (", "X,Y,Z", [](HostConfig&) {},
         [&](OperatorScript::Dialog& d) {
             d.typeKeys("txtData(1)", "1!(2").run([&](QWidget* dialog) {
                 EXPECT_EQ(cellText(dialog, 1), "12");
             });
         },
         [&](const std::vector<std::string>& sent) { EXPECT_TRUE(has(sent, "DV 2,1,12")); }},
        {"a tolerance-only row offers its plus tolerance only", "FM,X", [](HostConfig&) {},
         [&](OperatorScript::Dialog& d) {
             d.run([&](QWidget* dialog) {
                 EXPECT_EQ(text(dialog, "txtRowTitle(0)"), "FM:");
                 EXPECT_EQ(cellText(dialog, 0), "");  // no actual value
                 EXPECT_EQ(cellText(dialog, 1), "");
                 EXPECT_EQ(cellText(dialog, 3), "");
                 EXPECT_TRUE(locked(dialog, 0));
                 EXPECT_TRUE(locked(dialog, 1));
                 EXPECT_TRUE(locked(dialog, 3));
                 EXPECT_FALSE(locked(dialog, 2));
                 EXPECT_FALSE(locked(dialog, 7));  // the X row's nominal
             });
         },
         [](const std::vector<std::string>&) {}},
        {"two rows do not scroll", "X,Y", [](HostConfig&) {},
         [&](OperatorScript::Dialog& d) {
             d.pressKey("txtData(1)", Qt::Key_PageDown).run([](QWidget* dialog) {
                 EXPECT_EQ(OperatorScript::find<QScrollBar>(dialog, "vsResults")->maximum(), 0);
                 EXPECT_EQ(OperatorScript::find<QScrollBar>(dialog, "vsResults")->value(), 0);
                 EXPECT_EQ(text(dialog, "txtRowTitle(0)"), "X:");
             });
         },
         [](const std::vector<std::string>&) {}},
        {"the second of three rows taken out", "X,Y,Z", [](HostConfig&) {},
         [&](OperatorScript::Dialog& d) {
             d.click("txtRowTitle(1)")
                 .choose("cboRowTitle", QString::fromStdString(unused()))
                 .run([](QWidget* dialog) {
                     EXPECT_EQ(headers(dialog, "txtRowTitle", 3),
                               (QStringList{"X:", "Z:", QString::fromStdString(unused()) + ":"}));
                 });
         },
         [&](const std::vector<std::string>& sent) {
             EXPECT_TRUE(has(sent, "RP %?#!ANPMDO:X,Z"));
             EXPECT_FALSE(has(sent, "RP %?#!ANPMDO:X,Z,"));
         }},
        {"nominals prefilled in automatic mode", "X,Y,Z,DI",
         [](HostConfig& c) {
             c.featureLibrary.autoMode = true;
             // Points on a sphere of radius 5 about (1, 2, 3), the four the dialog takes (the
             // newest) not in one plane: the host fits it.
             const double p[6][3] = {{6, 2, 3},  {1, 7, 3},  {1, 2, 8},
                                     {-4, 2, 3}, {1, -3, 3}, {1, 2, -2}};
             for (int i = 0; i < 6; ++i)
                 c.features[i].geometry.position = {p[i][0], p[i][1], p[i][2]};
             c.refusesImpossibleGeometry = true;
             c.constructedActuals.clear();
         },
         [&](OperatorScript::Dialog& d) {
             d.run([&](QWidget* dialog) {
                 EXPECT_EQ(cellText(dialog, 1), "1.0000");
                 EXPECT_EQ(cellText(dialog, 7), "2.0000");
                 EXPECT_EQ(cellText(dialog, 13), "3.0000");
                 EXPECT_EQ(cellText(dialog, 19), "10.0000");
             });
         },
         [&](const std::vector<std::string>& sent) {
             // The fitted values, each written exactly as the host holds it (the fit may leave
             // its last bits).
             const std::pair<const char*, double> nominals[] = {
                 {"DV 2,1,", 1}, {"DV 3,1,", 2}, {"DV 4,1,", 3}, {"DV 5,1,", 10}, {"DV 6,1,", 5}};
             for (const auto& [prefix, value] : nominals) {
                 auto dv = std::find_if(sent.begin(), sent.end(), [&](const std::string& t) {
                     return t.rfind(prefix, 0) == 0;
                 });
                 ASSERT_NE(dv, sent.end()) << prefix;
                 EXPECT_NEAR(
                     QString::fromStdString(dv->substr(std::string(prefix).size())).toDouble(),
                     value, 1e-9);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nextCase();
        applyReg(replacedKey("Sphere", "\"Rows\"=\"" + c.rows + "\""));
        c.given(config);
        auto& report = script->expect("FormInspectionRpt");
        c.operate(report);
        report.click("cmdOK");
        construct();
        EXPECT_EQ(posted("SF ").size(), 1u);
        c.check(posted());
    }
}
