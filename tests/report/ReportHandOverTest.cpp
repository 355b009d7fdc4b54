// Every construction dialog, from the operator's pick to the host's instruction list, through
// the real inspection report.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "AgentTestEnvironment.h"
#include "HostFeatures.h"
#include "HostTeardown.h"
#include "OperatorScript.h"
#include "ReferenceHost.h"
#include "ReportDefaults.h"
#include "TestWindows.h"
#include "agent/QuorbelClasses.h"
#include "forms/FormAdaptor.h"
#include "report/FormInspectionRpt.h"
#include "report/modRptResults.h"
#include "services/RegistryStore.h"
#include "tools/RegFile.h"

using namespace quorbel;

namespace {

// Newest first: points for the best fits and the gallery dialogs' inputs of every kind.
std::vector<Feature> everyKind() {
    std::vector<Feature> features = {test::MakeFeature("LIN2", 3), test::MakeFeature("LIN1", 3),
                                     test::MakeFeature("PLN2", 2), test::MakeFeature("PLN1", 2),
                                     test::MakeFeature("CIR2", 4), test::MakeFeature("CIR1", 4)};
    for (int i = 8; i >= 0; --i)
        features.push_back(test::MakeFeature("PNT" + std::to_string(i), 1));
    return features;
}

class ReportHandOverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterQuorbelClasses();
        test::ImportShippedReportDefaults();
    }
    void TearDown() override { test::EndHost(host); }

    test::AgentTestEnvironment environment;
    std::unique_ptr<ReferenceHost> host;
};

}  // namespace

// The operator picks one more input in the dialog's feature selection, presses OK, types the
// feature's name into the report that opens and presses its OK: the host stores the feature
// under that name and receives the whole instruction list, the report's instructions last.
TEST_F(ReportHandOverTest, everyConstructionEndsThroughTheReportInTheHandOver) {
    struct Case {
        const char* progId;
        const char* slot;      // the feature button the operator presses
        const char* picked;    // the input chosen in the feature selection
        int16_t type;          // of the constructed feature
        const char* typed;     // the name typed into the report
        const char* name;      // as the key filter lets it through
        const char* typeName;  // what the report shows for the feature's type
        const char* carrier;   // the instruction that carries the picked input
    };
    const Case cases[] = {
        {"Quorbel.EllipseAgent", "cmdFeature(0)", "PNT0", 16, "ell_1", "ELL_1", "Ellipse (inner)",
         "BM INTERNAL,PNT0"},
        {"Quorbel.SphereAgent", "cmdFeature(0)", "PNT0", 7, "sph1", "SPH1", "Sphere (inner)",
         "BM INTERNAL,PNT0"},
        {"Quorbel.CylinderAgent", "cmdFeature(0)", "PNT0", 10, "Cyl-1", "CYL1", "Cylinder (inner)",
         "BM INTERNAL,PNT0"},
        {"Quorbel.ConeAgent", "cmdFeature(0)", "PNT0", 13, "cone 1", "CONE1", "Cone (inner)",
         "BM INTERNAL,PNT0"},
        {"Quorbel.PointAgent", "cmdFeature(0)", "PNT0", 1, "mid1", "MID1", "Point", "PT PNT0,CIR1"},
        {"Quorbel.LineAgent", "cmdFeature(0)", "PNT0", 3, "lin9", "LIN9", "Line",
         "BM INTERNAL,PNT0"},
        {"Quorbel.PlaneAgent", "cmdFeature(0)", "PNT0", 2, "pln9", "PLN9", "Plane",
         "BM INTERNAL,PNT0"},
        {"Quorbel.WidthAgent", "cmdFeature(1)", "PNT0", 20, "wid1", "WID1", "Width",
         "WB LIN2,PNT0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progId);
        HostConfig config;
        config.features = everyKind();
        // The inputs carry no geometry: the host makes the feature with given actual values.
        config.refusesImpossibleGeometry = false;
        config.constructedActuals = {{2, 1.5}, {5, 12.25}};
        config.programInformationFile = environment.filePath("program.ini");
        host = std::make_unique<ReferenceHost>(std::make_shared<HostModel>(config));
        ASSERT_TRUE(host->startAgent(c.progId, ""));
        const QString form = QString(c.progId).replace("Quorbel.", "FormConstruct").remove("Agent");
        QWidget* dialog = test::VisibleTopLevel(form);
        ASSERT_NE(dialog, nullptr);

        QString shownType;
        {
            OperatorScript script;
            script.expect("FormSelectFeature").choose("lvFeatures", c.picked).click("cmdOK");
            QTest::mouseClick(dialog->findChild<QPushButton*>(c.slot), Qt::LeftButton);
            script.finish();
        }
        OperatorScript script;
        script.expect("FormInspectionRpt")
            .run([&](QWidget* report) {
                EXPECT_EQ(OperatorScript::find<QLineEdit>(report, "txtFeatureName")->text(),
                          QString::fromStdString(GetDefaultFeatureName(c.type, 1)));
                shownType = OperatorScript::find<QLabel>(report, "lblFeatureType")->text();
            })
            .setText("txtFeatureName", "")
            .typeKeys("txtFeatureName", c.typed)
            .click("cmdOK");
        auto* ok = dialog->findChild<QPushButton*>("cmdOK");
        ASSERT_TRUE(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        script.finish();

        EXPECT_EQ(shownType.toStdString(), c.typeName);
        const std::vector<std::string> sent = host->model()->postedTexts();
        // The picked input went into the construction.
        EXPECT_NE(std::find(sent.begin(), sent.end(), c.carrier), sent.end())
            << ::testing::PrintToString(sent);
        // The report asked the host for every deviation and told it the format.
        for (int da = 0; da < 18; ++da)
            EXPECT_NE(std::find(sent.begin(), sent.end(), "DT " + std::to_string(da)), sent.end())
                << da;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !host->model()->accumulators.empty(); }, 5000));
        ASSERT_EQ(host->model()->accumulators.size(), 1u);
        const std::vector<std::string> list = host->model()->accumulatorTexts(0);
        ASSERT_GE(list.size(), 4u);
        EXPECT_EQ(list[1], std::string("Construct") + c.name);
        const auto storedAt = std::find(list.begin(), list.end(), std::string("SF ") + c.name);
        ASSERT_NE(storedAt, list.end());
        // After the name: the report's instructions, its format last.
        EXPECT_EQ(list.back().rfind("RP %?#!", 0), 0u) << list.back();
        EXPECT_LT(storedAt, list.end() - 1);
        // Deviation and format instructions were live talk with the host, not part of the list.
        for (const std::string& s : list) {
            EXPECT_NE(s.rfind("DT ", 0), 0u) << s;
            EXPECT_NE(s.rfind("FM ", 0), 0u) << s;
        }
        EXPECT_TRUE(host->model()->findFeature(c.name).has_value());
        test::EndHost(host);
    }
}
