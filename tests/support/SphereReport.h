#pragma once

#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AgentTestEnvironment.h"
#include "HostFeatures.h"
#include "HostTeardown.h"
#include "OperatorScript.h"
#include "ReferenceHost.h"
#include "ReportDefaults.h"
#include "TestWindows.h"
#include "agent/QuorbelClasses.h"
#include "automation/ClassRegistry.h"
#include "construct/ConstructionDialogs.h"
#include "forms/FormAdaptor.h"
#include "report/FormInspectionRpt.h"
#include "report/modRptResults.h"
#include "services/RegistryStore.h"
#include "services/modUtilities.h"
#include "tools/RegFile.h"

namespace quorbel::test {

// A sphere construction of the reference host from six points without geometry, which ends in
// the real report dialog with the shipped defaults. A suite gives the host its report values
// in configure(); nextCase() starts a fresh case of a table.
class SphereReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterQuorbelClasses();
        reportStandIn.emplace(ClassRegistry::instance().replaceClass(
            InspectionReportClass, [this]() -> DispatchPtr { return openReport(); }));
        shipped = ShippedReportDefaults();
        nextCase();
    }
    void TearDown() override {
        EndHost(host);
        reportStandIn.reset();
    }

    // What the suite's host holds besides the points.
    virtual void configure(HostConfig&) {}

    // A fresh host configuration, registry defaults, program information file and script.
    void nextCase() {
        EndHost(host);
        script = std::make_unique<OperatorScript>();
        RegFile::parse(shipped).apply(*RegistryStore::current());
        config = HostConfig();
        config.features = NumberedFeatures(6);
        config.refusesImpossibleGeometry = false;
        config.programInformationFile =
            environment.filePath(("program" + std::to_string(++caseNumber) + ".ini").c_str());
        configure(config);
    }

    // The report dialog, as the agent's factory opens it.
    DispatchPtr openReport() {
        auto adaptor = MakeAutomatedForm<FormInspectionRpt>();
        report = adaptor->form();
        return adaptor;
    }

    // Starts the sphere dialog and presses its OK; the script plays the report and whatever
    // it opens.
    void construct() {
        host = std::make_unique<ReferenceHost>(std::make_shared<HostModel>(config));
        ASSERT_TRUE(host->startAgent("Quorbel.SphereAgent", ""));
        QWidget* dialog = VisibleTopLevel("FormConstructSphere");
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        script->finish();
    }

    // The instructions the host received, those starting with `prefix`.
    std::vector<std::string> posted(const std::string& prefix = "") const {
        std::vector<std::string> out;
        for (const auto& t : host->model()->postedTexts())
            if (t.rfind(prefix, 0) == 0)
                out.push_back(t);
        return out;
    }
    bool wasPosted(const std::string& text) const {
        const std::vector<std::string> all = posted();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    std::string defaultName() const { return GetDefaultFeatureName(7, 1); }

    AgentTestEnvironment environment;
    std::string shipped;
    int caseNumber = 0;
    HostConfig config;
    std::unique_ptr<OperatorScript> script;
    QPointer<FormInspectionRpt> report;
    std::unique_ptr<ReferenceHost> host;
    std::optional<ClassRegistry::Replacement> reportStandIn;
};

}  // namespace quorbel::test
