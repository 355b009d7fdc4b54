#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "AgentTestEnvironment.h"
#include "DemoWindow.h"
#include "OperatorScript.h"
#include "agent/AgentClasses.h"
#include "agent/QuorbelClasses.h"
#include "automation/AutomationError.h"
#include "construct/ConstructionDialogs.h"
#include "services/modHelp.h"

using namespace quorbel;

namespace {

QWidget* visibleWindow(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

class DemoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterQuorbelClasses();
        window.show();
    }
    QString output() const {
        return window.findChild<QPlainTextEdit*>("txtInstructions")->toPlainText();
    }
    void construct(const std::string& className) {
        auto* button = window.findChild<QPushButton*>(QString::fromStdString("cmd" + className));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    test::AgentTestEnvironment environment;
    DemoWindow window;
};

}  // namespace

TEST_F(DemoTest, sphereConstructionShowsWhatWasSentAndHandedOver) {
    construct("SphereAgent");
    QWidget* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = visibleWindow("FormConstructSphere")); }));
    QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return output().contains("handed over"); }))
        << output().toStdString();

    const QString text = output();
    for (const char* line : {"CB INTERNAL   S0=0", "BM INTERNAL,PNT6", "BM INTERNAL,PNT3",
                             "BS INTERNAL   S0=0", "SF SPH1", "1: ConstructSPH1", "9: SF SPH1"})
        EXPECT_TRUE(text.contains(line)) << line << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("PNT2")) << "only the newest four points";
    // The new feature heads the sample part, and the next construction may start.
    auto* features = window.findChild<QTreeWidget*>("lvFeatures");
    EXPECT_EQ(features->topLevelItem(0)->text(0), "SPH1");
    EXPECT_TRUE(window.findChild<QPushButton*>("cmdConeAgent")->isEnabled());
}

TEST_F(DemoTest, cancelledConstructionHandsNothingOver) {
    construct("ConeAgent");
    QWidget* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = visibleWindow("FormConstructCone")); }));
    EXPECT_FALSE(window.findChild<QPushButton*>("cmdSphereAgent")->isEnabled());
    QTest::mouseClick(dialog->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return output().contains("Nothing was handed over"); }))
        << output().toStdString();
    EXPECT_TRUE(output().contains("none"));
}

TEST_F(DemoTest, findsTheHelpFilesTheBuildPlacesBesideTheProgram) {
    // Nothing in the host's folders: the help the build compiled is found all the same, so no
    // message about a missing help file interrupts the start (the script fails on any dialog).
    environment.removeHelpFile("ENUHV.chm");
    OperatorScript script;
    construct("CylinderAgent");
    QWidget* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = visibleWindow("FormConstructCylinder")); }));
    EXPECT_EQ(GetAppHelpFile(),
              QCoreApplication::applicationDirPath().toStdString() + "/ENUHV.chm");
    QTest::mouseClick(dialog->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return output().contains("Nothing was handed over"); }));
    script.finish();
}

TEST_F(DemoTest, constructionWithoutDialogSaysSo) {
    const AgentClass* missing = nullptr;
    for (const AgentClass& c : agentClasses()) {
        try {
            CreateConstructionDialog(c.formName);
        } catch (const AutomationError&) {
            missing = &c;
            break;
        }
    }
    if (!missing)
        GTEST_SKIP() << "every construction dialog exists";
    construct(missing->className);
    EXPECT_TRUE(output().contains("not available in this build yet")) << output().toStdString();
    EXPECT_TRUE(output().contains(QString::fromStdString(missing->formName)));
    EXPECT_TRUE(window.findChild<QPushButton*>("cmdSphereAgent")->isEnabled());
}
