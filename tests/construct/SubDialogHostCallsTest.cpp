#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>
#include <optional>

#include "GalleryHarness.h"
#include "OperatorScript.h"
#include "ReportDefaults.h"
#include "automation/ClassRegistry.h"
#include "construct/ConstructionDialogs.h"
#include "construct/ControlObject.h"
#include "forms/Form.h"
#include "forms/FormAdaptor.h"
#include "forms/modMessageBox.h"
#include "report/FormInspectionRpt.h"

using namespace quorbel;
using namespace quorbel::test;

namespace {

class SubDialogHostCallsTest : public GalleryHarness {
  protected:
    void TearDown() override {
        GalleryHarness::TearDown();
        SetMessageTouchMode(false);  // a touch-screen agent switches the large messages on
    }
};

}  // namespace

// The host's PostDisable, PostEnable and Terminate reach every modal dialog open over a
// construction dialog (selection, working plane, keypad, keyboard, message, report), whoever
// opened it: the operator cannot act in it while disabled, and
// Terminate ends it as Cancel, after which nothing of the construction dialog comes back.
TEST_F(SubDialogHostCallsTest, hostCallsReachEveryModalDialogOverTheConstructionDialog) {
    struct Case {
        const char* name;
        const char* progId;
        bool touch;
        const char* method;  // chosen first (nullptr: method 1)
        const char* dialog;  // the modal dialog reached
        // The operator's way to it: queues what comes before it and opens it.
        std::function<void(QWidget* construction, OperatorScript& script)> before;
        std::function<void(QWidget* construction)> open;
        // What the operator tries while the dialog is disabled; it must change nothing.
        std::vector<const char*> tries;
        // What the construction dialog still shows after the Terminate.
        const char* shownControl;
        QString shownBefore;
        // The system's own report opens, after the construction's instructions went out.
        bool report = false;
    };
    auto click = [](const char* control) {
        return [control](QWidget* construction) {
            QTest::mouseClick(construction->findChild<QWidget*>(control), Qt::LeftButton);
        };
    };
    QLineEdit nameBox;  // a text box of the kind the report hands to TouchKeyboard
    nameBox.setText("PNT9");
    const Case cases[] = {
        {"selection",
         "Quorbel.PointAgent",
         false,
         nullptr,
         "FormSelectFeature",
         nullptr,
         click("cmdFeature(1)"),
         {"cmdCancel"},
         "lblFeature(1)",
         "PNT1"},
        {"intersection direction",
         "Quorbel.PointAgent",
         false,
         "PointArcArc",
         "FormSelectSWP",
         nullptr,
         click("cmdWorkingPlane"),
         {"optAxis(3)", "cmdOK"},
         "lblWorkingPlane",
         "+X"},
        {"keypad",
         "Quorbel.CircleAgent",
         true,
         "CircleConeRadius",
         "FormKeypad",
         nullptr,
         click("txtFeature(1)"),
         {"cmdFive", "cmdEnter"},
         "txtFeature(1)",
         ""},
        {"keyboard",
         "Quorbel.PointAgent",
         true,
         nullptr,
         "FormKeyboard",
         nullptr,
         [&](QWidget* construction) {
             DispatchPtr dialog = static_cast<Form*>(construction)->AutomationObject();
             dialog->call("TouchKeyboard", std::string("Name"),
                          Variant(DispatchPtr(std::make_shared<ControlObject>(&nameBox))));
         },
         {"cmdKey(0)", "cmdKey(51)"},
         "lblFeature(0)",
         "PNT2"},
        {"message",
         "Quorbel.PointAgent",
         false,
         nullptr,
         "frmMessageBox",
         // The same point in both slots: message 117067 after the selection.
         [](QWidget*, OperatorScript& script) {
             script.expect("FormSelectFeature").choose("lvFeatures", "PNT2").click("cmdOK");
         },
         click("cmdFeature(1)"),
         {"cmdButton(1)"},
         "lblFeature(1)",
         "PNT2"},
        {"report",
         "Quorbel.PointAgent",
         false,
         nullptr,
         "FormInspectionRpt",
         nullptr,
         click("cmdOK"),
         {"cmdOK", "cmdCancel"},
         "lblFeature(1)",
         "PNT1",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostConfig config;
        config.features = richHost();
        config.sessionProperties["TOUCHSCREEN"] = c.touch;
        config.features.insert(config.features.begin() + 2, feature("CON1", 13));
        // The real report in place of the harness's scripted one, for this row only.
        std::optional<ClassRegistry::Replacement> realReport;
        if (c.report) {
            ImportShippedReportDefaults();
            config.programInformationFile = environment.filePath("program.ini");
            realReport.emplace(ClassRegistry::instance().replaceClass(
                InspectionReportClass, [] { return MakeAutomatedForm<FormInspectionRpt>(); }));
        }
        QWidget* construction = start(c.progId, config);
        ASSERT_NE(construction, nullptr);
        if (c.method)
            chooseMethod(construction, c.method);
        const std::string formName = construction->objectName().toStdString();
        bool reached = false;
        {
            OperatorScript script;
            if (c.before)
                c.before(construction, script);
            script.expect(c.dialog).run([&](QWidget* dialog) {
                reached = true;
                // Raising the construction dialog never hides the dialog above it.
                ASSERT_NE(dialog->windowHandle(), nullptr);
                EXPECT_EQ(dialog->windowHandle()->transientParent(), construction->windowHandle());

                host->callAgent("PostDisable");
                EXPECT_FALSE(dialog->isEnabled());
                for (const char* control : c.tries)
                    QTest::mouseClick(dialog->findChild<QWidget*>(control), Qt::LeftButton);
                EXPECT_TRUE(dialog->isVisible()) << "the operator acted in a disabled dialog";

                host->callAgent("PostEnable");
                EXPECT_TRUE(dialog->isEnabled());

                host->callAgent("Terminate");
                EXPECT_FALSE(dialog->isVisible());
            });
            c.open(construction);
        }
        EXPECT_TRUE(reached);
        EXPECT_EQ(VisibleTopLevel(QString::fromStdString(formName)), nullptr)
            << "the terminated construction dialog came back";
        QWidget* shown = construction->findChild<QWidget*>(c.shownControl);
        ASSERT_NE(shown, nullptr);
        if (auto* label = qobject_cast<QLabel*>(shown))
            EXPECT_EQ(label->text(), c.shownBefore);
        else
            EXPECT_EQ(static_cast<QLineEdit*>(shown)->text(), c.shownBefore);
        EXPECT_EQ(nameBox.text(), "PNT9") << "Cancel changes nothing";
        EXPECT_EQ(posted().empty(), !c.report) << ::testing::PrintToString(posted());
        EXPECT_TRUE(host->model()->accumulators.empty()) << "nothing is handed over";
        host.reset();
    }
}
