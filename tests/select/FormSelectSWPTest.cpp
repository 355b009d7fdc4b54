/*
 * Tests the axis selection dialog, opened directly or by name through automation. The fixture sets
 * English texts, a help file and a recording help engine, and registers a reference host model so
 * the screen scaling can be read. Each test queues operator steps in an OperatorScript before
 * invoke, which shows the dialog, runs those steps and returns the dialog's result. The tests
 * cover which axis is preselected and written back, the button layout in normal and large-font
 * modes, the captions taken from the string tables and the help topic.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "OperatorScript.h"
#include "SelectionTestSupport.h"
#include "TestGuards.h"
#include "forms/FormAdaptor.h"
#include "forms/ScreenRes.h"
#include "select/FormSelectSWP.h"
#include "services/modStringRes.h"

namespace quorbel::test {
namespace {

// English texts and a recorded help engine, with the host's context server registered for
// the screen scaling.
class SelectSWPTest : public ::testing::Test {
  protected:
    // The host model stays registered for the whole test and is unregistered by its config in the
    // destructor.
    SelectSWPTest() {
        SetAppHelpFile("help.chm");
        registerReferenceHost(model);
    }
    ~SelectSWPTest() override { unregisterReferenceHost(model->config); }

    // Keeps the English texts in force while the fixture lives.
    StringLanguage english_;

    // Opens a new dialog with the axis and the modes, as the point dialog does.
    int16_t invoke(std::string& axis, bool touch = false, bool large = false) {
        // A fresh dialog per call, so cases run in a loop share no state.
        FormPtr<FormSelectSWP> dialog = MakeForm<FormSelectSWP>();
        // The axis is read to choose the preselected option and is written back only when the
        // dialog ends as OK.
        return dialog->Invoke(axis, touch, large);
    }

    static QRadioButton* option(QWidget* dialog, int i) {
        return dialog->findChild<QRadioButton*>(QStringLiteral("optAxis(%1)").arg(i));
    }

    // Text of the first checked option among optAxis(0) to (5), or empty when none is checked.
    static QString checkedAxis(QWidget* dialog) {
        for (int i = 0; i < 6; ++i)
            if (option(dialog, i)->isChecked())
                return option(dialog, i)->text();
        return {};
    }

    std::shared_ptr<HostModel> model = std::make_shared<HostModel>();
    std::shared_ptr<RecordingHelpEngine> help = std::make_shared<RecordingHelpEngine>();
    // Declared after help, so the engine already exists when it is registered.
    ClassRegistry::Replacement helpStandIn_ = standInHelp(help);
};

TEST_F(SelectSWPTest, returnsTheChosenAxisOnlyAfterOk) {
    struct Case {
        const char* given;
        const char* preselected;
        const char* click;   // option clicked before the button, or null
        const char* finish;  // "cmdOK", "cmdCancel", "close box", "Escape", "Enter"
        int16_t result;
        const char* returned;
    };
    // Cancel and Escape return 2 and the close box returns 0, and none of them changes the axis;
    // Enter acts as OK. An empty or unmatched axis, such as lower-case -z, preselects +X.
    const Case cases[] = {
        {"-Z", "-Z", nullptr, "cmdOK", 1, "-Z"},
        {"-Z", "-Z", "optAxis(2)", "cmdCancel", 2, "-Z"},
        {"-Z", "-Z", "optAxis(2)", "close box", 0, "-Z"},
        {"-Z", "-Z", "optAxis(3)", "Escape", 2, "-Z"},
        {"+Y", "+Y", "optAxis(1)", "Enter", 1, "-X"},
        {"", "+X", nullptr, "cmdOK", 1, "+X"},
        {"-z", "+X", nullptr, "cmdOK", 1, "+X"},  // the comparison keeps case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.given) + " " + c.finish);
        OperatorScript script;
        auto& dialog = script.expect("FormSelectSWP").run([&](QWidget* dialog) {
            EXPECT_EQ(checkedAxis(dialog), c.preselected);
        });
        if (c.click)
            dialog.click(c.click);
        const std::string finish = c.finish;
        if (finish == "close box")
            dialog.closeBox();
        else if (finish == "Escape")
            dialog.pressKey(Qt::Key_Escape);
        else if (finish == "Enter")
            dialog.pressKey(Qt::Key_Return);
        else
            dialog.click(c.finish);
        // The script is queued before invoke, which blocks until the finish step closes the
        // dialog.
        std::string axis = c.given;
        EXPECT_EQ(invoke(axis), c.result);
        script.finish();
        EXPECT_EQ(axis, c.returned);
    }
}

TEST_F(SelectSWPTest, sizesFollowTheLargeFontModeAndTheButtonsEndFlushRight) {
    struct Case {
        bool touch;
        bool large;
    };
    // The expected enlarged sizes come from the screen width in twips and the twips per pixel,
    // rounded to the nearest whole number.
    ScreenRes enlarged;
    enlarged.Initialize(static_cast<int32_t>(ScreenWidthTwips()),
                        static_cast<int16_t>(TwipsPerPixelX() + 0.5));
    // Touch alone keeps the normal sizes; only the large flag enlarges them.
    for (const Case& c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(c.touch) + "/" + std::to_string(c.large));
        OperatorScript script;
        script.expect("FormSelectSWP")
            .run([&](QWidget* dialog) {
                auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"));
                auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
                auto* helpButton = dialog->findChild<QPushButton*>(QStringLiteral("cmdHelp"));
                const TwipsRect frame = GeometryTwips(dialog->findChild<QWidget*>("fraMain"));
                const TwipsRect h = GeometryTwips(helpButton);
                const TwipsRect o = GeometryTwips(ok);
                const TwipsRect x = GeometryTwips(cancel);
                // Help ends flush with the right edge of fraMain, with Cancel and OK to its left
                // and 120-twip gaps between them.
                EXPECT_NEAR(h.left + h.width, frame.left + frame.width, 15);
                EXPECT_NEAR(x.left + x.width + 120, h.left, 15);
                EXPECT_NEAR(o.left + o.width + 120, x.left, 15);
                EXPECT_EQ(o.top, h.top);
                EXPECT_NEAR(ToTwipsY(dialog->height()), h.top + h.height + 120, 15);

                // Enlarged buttons may widen alike for a caption that would not fit.
                if (c.large)
                    EXPECT_GE(h.width, enlarged.CmdButtonWidth() - 15);
                else
                    EXPECT_NEAR(h.width, 1200, 15);
                // All three buttons share one width, so widening for a long caption applies to
                // each of them.
                EXPECT_EQ(o.width, h.width);
                EXPECT_EQ(x.width, h.width);
                // Normal buttons are 1200 by 360 twips with 8-point text.
                EXPECT_NEAR(h.height, c.large ? enlarged.CmdButtonHeight() : 360, 15);
                EXPECT_EQ(ok->font().pointSize(), c.large ? enlarged.CmdButtonFontSize() : 8);
                EXPECT_EQ(option(dialog, 0)->font().pointSize(),
                          c.large ? enlarged.LabelFontSize() : 8);
                EXPECT_EQ(dialog->findChild<QLabel*>("lblInstruct")->font().pointSize(),
                          c.large ? enlarged.LabelFontSize() : 8);
            })
            .click("cmdCancel");
        std::string axis = "+X";
        invoke(axis, c.touch, c.large);
        script.finish();
    }
}

TEST_F(SelectSWPTest, captionsComeFromTheStringTablesAndHelpOpensItsTopic) {
    OperatorScript script;
    script.expect("FormSelectSWP")
        .run([](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle().toStdString(), GetResString(121018));
            EXPECT_EQ(dialog->findChild<QLabel*>("lblInstruct")->text().toStdString(),
                      GetResString(121019));
            EXPECT_EQ(dialog->findChild<QPushButton*>("cmdOK")->text().toStdString(),
                      GetResString(121020));
            EXPECT_EQ(dialog->findChild<QPushButton*>("cmdCancel")->text().toStdString(),
                      GetResString(121021));
            EXPECT_EQ(dialog->findChild<QPushButton*>("cmdHelp")->text().toStdString(),
                      GetResString(110008));
            const char* captions[] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};
            for (int i = 0; i < 6; ++i) EXPECT_EQ(option(dialog, i)->text(), captions[i]);
            // The instruction does not run into the frame below it.
            QWidget* label = dialog->findChild<QWidget*>("lblInstruct");
            // The instruction's bottom edge must not pass the top of fraMain.
            EXPECT_LE(label->geometry().bottom(), dialog->findChild<QWidget*>("fraMain")->y());
        })
        .click("cmdHelp")
        .click("cmdOK");
    std::string axis = "+Z";
    EXPECT_EQ(invoke(axis), 1);
    script.finish();
    ASSERT_EQ(help->calls.size(), 1u);
    // Help opens once with this form's context id and an owner window.
    EXPECT_EQ(help->calls[0].contextId, 7010);
    EXPECT_NE(help->calls[0].window, nullptr);
}

TEST_F(SelectSWPTest, invokeByNameWritesTheAxisBack) {
    OperatorScript script;
    script.expect("FormSelectSWP").click("optAxis(5)").click("cmdOK");
    // An automated form lets the test call Invoke by name with Variant arguments, as a host would.
    auto dialog = MakeAutomatedForm<FormSelectSWP>();
    std::vector<Variant> args{Variant("+X"), Variant(false), Variant(false)};
    // The axis Variant in args is overwritten on OK; option 5 is -Z.
    EXPECT_EQ(dialog->invoke("Invoke", InvokeKind::Method, args).toInt16(), 1);
    script.finish();
    EXPECT_EQ(args[0].toString(), "-Z");
}

}  // namespace
}  // namespace quorbel::test
