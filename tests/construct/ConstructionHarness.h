#pragma once

#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "AgentTestEnvironment.h"
#include "ReferenceHost.h"
#include "ScriptedReport.h"
#include "TestWindows.h"
#include "agent/QuorbelClasses.h"
#include "automation/ClassRegistry.h"
#include "construct/ConstructionDialogs.h"

namespace quorbel::test {

// Starts an agent on the reference host and drives its construction dialog, with a scripted
// report in place of the report dialog that answers with `outcome`.
class ConstructionHarness : public ::testing::Test {
  protected:
    explicit ConstructionHarness(ReportOutcome reportOutcome) : outcome(std::move(reportOutcome)) {}

    void SetUp() override { RegisterQuorbelClasses(); }
    void TearDown() override {
        if (host && host->agent())
            host->callAgent("Terminate");
        host.reset();
        QTest::qWait(1);  // let deleteLater run
    }

    // Starts the agent and returns its visible construction dialog, watched: the dialog is
    // deleted once the host has terminated the agent.
    QPointer<QWidget> start(const char* progId, HostConfig config,
                            const std::string& cmdLine = "") {
        host = std::make_unique<ReferenceHost>(std::make_shared<HostModel>(std::move(config)));
        EXPECT_TRUE(host->startAgent(progId, cmdLine));
        QString form = QString(progId).replace("Quorbel.", "FormConstruct").replace("Agent", "");
        QWidget* dialog = VisibleTopLevel(form);
        EXPECT_NE(dialog, nullptr) << form.toStdString();
        return dialog;
    }

    static QPushButton* button(QWidget* dialog, const char* name) {
        return dialog->findChild<QPushButton*>(name);
    }
    static void clickOk(QWidget* dialog) {
        ASSERT_TRUE(button(dialog, "cmdOK")->isEnabled());
        QTest::mouseClick(button(dialog, "cmdOK"), Qt::LeftButton);
    }
    std::vector<std::string> posted() const { return host->model()->postedTexts(); }

    AgentTestEnvironment environment;
    ReportOutcome outcome;
    std::shared_ptr<ScriptedReport> report;
    std::unique_ptr<ReferenceHost> host;

  private:
    ClassRegistry::Replacement scriptedReport_ =
        ClassRegistry::instance().replaceClass(InspectionReportClass, [this]() -> DispatchPtr {
            report = std::make_shared<ScriptedReport>(outcome);
            return report;
        });
};

// A report outcome that names the new feature and adds the given report instructions.
inline ReportOutcome reportNaming(const std::string& name, std::vector<std::string> instructions) {
    ReportOutcome o;
    o.name = name;
    o.instructions = std::move(instructions);
    return o;
}

}  // namespace quorbel::test
