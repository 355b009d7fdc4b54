/*
 * Drives the agents' dialogs through a ReferenceHost, in English and in German, and checks what
 * reaches the help engine when the operator presses the Help button or F1. The fixture replaces
 * the help engine with a RecordingHelpEngine, whose calls each test inspects. startAgent builds a
 * host in the test's language and returns the agent's construction dialog, askForHelp sends both
 * requests, and expectTopicOpenedTwice checks the two recorded calls and that the real help file's
 * page for the context ID is titled as the dialog. Other tests reach the feature-selection and
 * intersection-direction dialogs through an OperatorScript, and show that F1 records nothing until
 * a form has a context ID and a help file is set.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "AgentTestEnvironment.h"
#include "HelpTestSupport.h"
#include "HostFeatures.h"
#include "HostTeardown.h"
#include "OperatorScript.h"
#include "ReferenceHost.h"
#include "TestWindows.h"
#include "agent/QuorbelClasses.h"
#include "forms/Form.h"
#include "help/ChmFile.h"
#include "select/FormSelectSWP.h"
#include "services/HelpService.h"
#include "services/modStringRes.h"

namespace quorbel::test {
namespace {

// A fresh installation in English or German: the agent finds the help file the build placed
// beside the programs, and the dialogs ask the recording engine for their topics.
class DialogHelpTest : public ::testing::TestWithParam<int32_t> {
  protected:
    void SetUp() override { RegisterQuorbelClasses(); }
    // Ends any host still running and clears the application help file that starting an agent
    // sets, so the next test begins without one.
    void TearDown() override {
        test::EndHost(host);
        SetAppHelpFile("");
    }

    int32_t lcid() const { return GetParam(); }
    // Only 1031 selects the German file; every other parameter uses the English one.
    const char* language() const { return lcid() == 1031 ? "DEU" : "ENU"; }

    // Starts an agent in the test's language and returns its construction dialog.
    QWidget* startAgent(const char* progId) {
        HostConfig config;
        config.language = lcid();
        config.features = NumberedFeatures(8);
        host = std::make_unique<ReferenceHost>(std::make_shared<HostModel>(config));
        EXPECT_TRUE(host->startAgent(progId, ""));
        // Derives the dialog's object name from the prog ID. For example, Quorbel.SphereAgent
        // becomes FormConstructSphereAgent, and removing Agent leaves FormConstructSphere.
        QString form = QString(progId).replace("Quorbel.", "FormConstruct").replace("Agent", "");
        return VisibleTopLevel(form);
    }

    // The Help button, then F1 on a control of the dialog (which does not use the key).
    static void askForHelp(QWidget* dialog, const char* control) {
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdHelp"), Qt::LeftButton);
        QWidget* target = dialog->findChild<QWidget*>(control);
        ASSERT_NE(target, nullptr) << control;
        QTest::keyClick(target, Qt::Key_F1);
    }

    // Both requests opened the dialog's own topic in the language's help file, and that topic
    // is the page titled as the dialog.
    void expectTopicOpenedTwice(QWidget* dialog, int32_t contextId) {
        // There must be exactly two calls, one from the button click and one from F1, so callers
        // clear the recorder before each dialog.
        ASSERT_EQ(help->calls.size(), 2u);
        for (const auto& call : help->calls) {
            EXPECT_EQ(call.engine, "html");
            EXPECT_EQ(call.window, static_cast<void*>(dialog));
            // The recorded command is compared as text, against the decimal string of the
            // HtmlHelpContext value.
            EXPECT_EQ(call.command, std::to_string(HelpEngine::HtmlHelpContext));
            EXPECT_EQ(call.contextId, contextId);
            EXPECT_EQ(call.file, builtHelpFile(language()).toStdString());
        }
        // The form's own context ID must agree with the ID it sent.
        EXPECT_EQ(static_cast<Form*>(dialog)->HelpContextID(), contextId);
        ChmFile file(builtHelpFile(language()));
        // Resolves the context ID in the real help file, not in the recorder, so this check also
        // covers the file's context map.
        const std::optional<QByteArray> page = file.object(file.topicOfContext(contextId));
        ASSERT_TRUE(page.has_value());
        // The window title is taken in the running language, so the German run is checked against
        // the German page.
        EXPECT_TRUE(page->contains(("<title>" + dialog->windowTitle() + "</title>").toUtf8()))
            << dialog->windowTitle().toStdString();
    }

    AgentTestEnvironment environment;
    std::shared_ptr<RecordingHelpEngine> help = std::make_shared<RecordingHelpEngine>();
    // Kept as a member so the replacement lasts for the fixture's whole lifetime. It is declared
    // after help, so help is already built when standInHelp receives it.
    ClassRegistry::Replacement helpStandIn_ = standInHelp(help);
    std::unique_ptr<ReferenceHost> host;
};

TEST_P(DialogHelpTest, constructionDialogsOpenTheirTopicFromHelpAndF1) {
    const std::pair<const char*, int32_t> dialogs[] = {
        {"Quorbel.CircleAgent", 7000},   {"Quorbel.ConeAgent", 7001},
        {"Quorbel.CylinderAgent", 7002}, {"Quorbel.EllipseAgent", 7003},
        {"Quorbel.LineAgent", 7004},     {"Quorbel.PlaneAgent", 7005},
        {"Quorbel.PointAgent", 7006},    {"Quorbel.SphereAgent", 7007},
        {"Quorbel.WidthAgent", 7008},
    };
    for (auto [progId, contextId] : dialogs) {
        SCOPED_TRACE(progId);
        // The recorder is shared by every pass of the loop, so its calls are cleared for each
        // dialog.
        help->calls.clear();
        QWidget* dialog = startAgent(progId);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(GetAppHelpFile(), builtHelpFile(language()).toStdString());
        // cmdFeature(0) is the control that F1 is sent to in each construction dialog.
        askForHelp(dialog, "cmdFeature(0)");
        expectTopicOpenedTwice(dialog, contextId);
        // Each agent's host is ended inside the loop, so the next agent starts in a fresh host.
        EndHost(host);
    }
}

TEST_P(DialogHelpTest, featureSelectionOpensItsTopicFromHelpAndF1) {
    QWidget* construction = startAgent("Quorbel.SphereAgent");
    ASSERT_NE(construction, nullptr);
    OperatorScript script;
    // The script is set up first because the dialog it handles appears only after the Feature
    // button is clicked below. It asks for help inside that dialog and then cancels it.
    script.expect("FormSelectFeature")
        .run([&](QWidget* dialog) {
            askForHelp(dialog, "lvFeatures");
            expectTopicOpenedTwice(dialog, 7009);
        })
        .click("cmdCancel");
    QTest::mouseClick(construction->findChild<QPushButton*>("cmdFeature(0)"), Qt::LeftButton);
    script.finish();
}

TEST_P(DialogHelpTest, intersectionDirectionOpensItsTopicFromHelpAndF1) {
    // FormSelectSWP is created directly, without an agent or host, so this test enables the
    // strings and sets up the help file itself instead of relying on startAgent.
    EnableStrings();
    int32_t language = lcid();
    SelectStringLanguage(language);
    ASSERT_TRUE(SetupHelpFile(lcid(), "HV"));
    OperatorScript script;
    script.expect("FormSelectSWP")
        .run([&](QWidget* dialog) {
            askForHelp(dialog, "optAxis(3)");
            expectTopicOpenedTwice(dialog, 7010);
        })
        .click("cmdCancel");
    std::string axis = "+X";
    FormPtr<FormSelectSWP> dialog = MakeForm<FormSelectSWP>();
    dialog->Invoke(axis, false, false);
    script.finish();
    ReleaseStrings();
}

// The first F1 comes before any context ID or help file exists and must record nothing. Only the
// second F1, sent after both are set, reaches the engine.
TEST_P(DialogHelpTest, aDialogWithoutHelpContextIgnoresF1) {
    Form form;
    form.show();
    QTest::keyClick(&form, Qt::Key_F1);
    form.SetHelpContextID(12000);
    SetAppHelpFile(builtHelpFile(language()).toStdString());
    QTest::keyClick(&form, Qt::Key_F1);
    ASSERT_EQ(help->calls.size(), 1u);
    EXPECT_EQ(help->calls[0].contextId, 12000);
    EXPECT_EQ(help->calls[0].window, static_cast<void*>(&form));
}

// The name generator labels the runs ENU and DEU instead of by parameter index.
INSTANTIATE_TEST_SUITE_P(EnglishAndGerman, DialogHelpTest, ::testing::Values(1033, 1031),
                         [](const auto& info) { return info.param == 1031 ? "DEU" : "ENU"; });

}  // namespace
}  // namespace quorbel::test
