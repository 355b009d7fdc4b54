/*
 * Tests how OperatorScript reports faults in a test: dialogs that nobody expected, dialogs that
 * arrive out of order or never appear, steps that cannot be done, hung dialogs, expectations
 * queued after finish(), and clicks on disabled controls. A last test shows that its steps work on
 * a plain Qt dialog. CapturedFailures takes in the failures the script raises, so they can be
 * matched as text without failing the test itself. Most scripts live in an inner scope, so
 * whatever the script reports when it is destroyed is captured before all() reads the messages.
 */
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "OperatorScript.h"
#include "TestGuards.h"
#include "forms/modMessageBox.h"

namespace quorbel {
namespace {

// The failures a piece of a test reported, kept from the test's own result.
class CapturedFailures {
  public:
    // Only failures raised on this thread are taken in. results_ is declared before reporter_, so
    // it already exists when reporter_ starts writing to it, and reporter_ goes away first when
    // this object is destroyed.
    CapturedFailures()
        : reporter_(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                    &results_) {}

    // Joins the messages in the order they were reported, one per line.
    std::string all() const {
        std::string text;
        for (int i = 0; i < results_.size(); ++i)
            text += std::string(results_.GetTestPartResult(i).message()) + "\n";
        return text;
    }
    int count() const { return results_.size(); }

  private:
    ::testing::TestPartResultArray results_;
    ::testing::ScopedFakeTestPartResultReporter reporter_;
};

using ::testing::HasSubstr;

class OperatorScriptTest : public ::testing::Test {
  protected:
    StringLanguage english{1033};
};

TEST_F(OperatorScriptTest, shouldFailAndCloseADialogNobodyExpected) {
    int16_t answer = -1;
    std::string failures;
    {
        CapturedFailures captured;
        {
            OperatorScript script;
            // No expectation is queued, so the script reports the box and closes it through its
            // close box. For OKCancel that gives Cancel.
            answer = ShowMessage("Surprise", mb::OKCancel);
        }
        // Read after the script's scope has ended, so failures raised when the script is destroyed
        // are included.
        failures = captured.all();
    }
    EXPECT_THAT(failures, HasSubstr("unexpected dialog frmMessageBox 'forms_tests'"));
    EXPECT_EQ(answer, mbResult::Cancel) << "closed through its close box";
    EXPECT_TRUE(OperatorScript::openDialogs().isEmpty());
}

TEST_F(OperatorScriptTest, shouldReportADialogOutOfOrderAndOneThatNeverAppeared) {
    std::string failures;
    {
        CapturedFailures captured;
        {
            OperatorScript script;
            script.expect("FormSelectFeature").click("cmdOK");
            // A message box arrives while the script waits for FormSelectFeature. It is reported
            // as unexpected, and the FormSelectFeature expectation that is still waiting is
            // reported when the script ends.
            ShowMessage("Not the selection dialog");
        }
        failures = captured.all();
    }
    EXPECT_THAT(failures, HasSubstr("unexpected dialog frmMessageBox"));
    EXPECT_THAT(failures, HasSubstr("while expecting FormSelectFeature"));
    EXPECT_THAT(failures, HasSubstr("expected dialog FormSelectFeature did not appear"));
}

TEST_F(OperatorScriptTest, shouldFailAndCloseTheDialogWhenAStepCannotBeDone) {
    std::string failures;
    int afterwards = 0;
    {
        CapturedFailures captured;
        {
            OperatorScript script;
            // The click fails, so the run step that follows never runs and the dialog is closed
            // instead.
            script.expect("frmMessageBox").click("cmdMissing").run([&](QWidget*) { ++afterwards; });
            ShowMessage("Where is the button?");
        }
        failures = captured.all();
    }
    EXPECT_THAT(failures, HasSubstr("has no control 'cmdMissing'"));
    EXPECT_THAT(failures, HasSubstr("step 'click cmdMissing' in frmMessageBox failed"));
    EXPECT_EQ(afterwards, 0);
    EXPECT_TRUE(OperatorScript::openDialogs().isEmpty());
}

TEST_F(OperatorScriptTest, shouldEndAHungDialogWithAMessageNamingTheOpenDialogs) {
    std::string failures;
    {
        CapturedFailures captured;
        {
            // A 300 ms limit is used, because the expectation has no steps and nothing would ever
            // close the box.
            OperatorScript script(std::chrono::milliseconds(300));
            script.expect("frmMessageBox");  // nobody answers
            ShowMessage("Nobody answers", 0, "Stuck");
        }
        failures = captured.all();
    }
    EXPECT_THAT(failures, HasSubstr("timed out after 300 ms"));
    // The message lists each open dialog with its window title.
    EXPECT_THAT(failures, HasSubstr("Open dialogs: frmMessageBox 'Stuck'"));
    EXPECT_TRUE(OperatorScript::openDialogs().isEmpty());
}

// A dialog queued after finish() is a fault of the test, told at once instead of a hang when
// the dialog opens with nobody to answer it.
TEST_F(OperatorScriptTest, shouldRefuseADialogQueuedAfterFinish) {
    std::string failures;
    {
        CapturedFailures captured;
        // There is no inner scope here: the refusal is reported at the moment expect() is called,
        // before the script is destroyed.
        OperatorScript script;
        script.finish();
        script.expect("frmMessageBox").click("cmdButton(1)");
        failures = captured.all();
    }
    EXPECT_THAT(failures, HasSubstr("frmMessageBox queued after finish()"));
}

TEST_F(OperatorScriptTest, shouldRefuseToClickADisabledControl) {
    QDialog dialog;
    dialog.setObjectName("dlgPlain");
    auto* cmdOK = new QPushButton("OK", &dialog);
    cmdOK->setObjectName("cmdOK");
    // The button is disabled, so a real click would do nothing. The script has to refuse the click
    // rather than pretend it worked.
    cmdOK->setEnabled(false);
    QObject::connect(cmdOK, &QPushButton::clicked, &dialog, &QDialog::accept);
    std::string failures;
    {
        CapturedFailures captured;
        {
            OperatorScript script;
            script.expect("dlgPlain").click("cmdOK");
            dialog.exec();
        }
        failures = captured.all();
    }
    // The empty quotes hold the dialog's window title, which was never set.
    EXPECT_THAT(failures, HasSubstr("control 'cmdOK' of dlgPlain '' is disabled"));
    // The dialog ended as Rejected, so the accept connected to cmdOK never ran.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(OperatorScriptTest, shouldChooseTypeSetAndTickInAnyQtDialog) {
    QDialog dialog;
    dialog.setObjectName("dlgSettings");
    dialog.resize(400, 300);
    auto* cboUnit = new QComboBox(&dialog);
    cboUnit->setObjectName("cboUnit");
    cboUnit->addItems({"mm", "inch"});
    auto* lstFeatures = new QListWidget(&dialog);
    lstFeatures->setObjectName("lstFeatures");
    lstFeatures->addItems({"PLN1", "CIR1", "CIR2"});
    lstFeatures->setGeometry(10, 40, 150, 100);
    auto* txtName = new QLineEdit(&dialog);
    txtName->setObjectName("txtName");
    txtName->setGeometry(10, 150, 150, 24);
    auto* txtNote = new QLineEdit(&dialog);
    txtNote->setObjectName("txtNote");
    txtNote->setGeometry(10, 180, 150, 24);
    auto* chkPrint = new QCheckBox("Print", &dialog);
    chkPrint->setObjectName("chkPrint");
    chkPrint->setGeometry(200, 40, 150, 24);
    auto* optAxis = new QRadioButton("X", &dialog);
    optAxis->setObjectName("optAxis(0)");
    optAxis->setGeometry(200, 70, 150, 24);
    auto* cmdOK = new QPushButton("OK", &dialog);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setGeometry(300, 250, 80, 28);
    QObject::connect(cmdOK, &QPushButton::clicked, &dialog, &QDialog::accept);
    QString activated;
    // Records the signal that fires only on a user choice, so the test can show that choose() acts
    // like an operator and does not just set the index.
    QObject::connect(cboUnit, &QComboBox::textActivated, [&](const QString& t) { activated = t; });

    OperatorScript script;
    // The class name is given here instead of the object name dlgSettings, and the test expects
    // the dialog to match.
    script.expect("QDialog")
        .choose("cboUnit", "inch")
        .choose("lstFeatures", "CIR1")
        .typeKeys("txtName", "CIR3")
        .setText("txtNote", "as built")
        .click("chkPrint")
        .click("optAxis(0)")
        .click("cmdOK");
    // exec() blocks until the script's last step, the click on cmdOK, accepts the dialog.
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);

    EXPECT_EQ(activated, "inch");
    EXPECT_EQ(lstFeatures->currentItem()->text(), "CIR1");
    EXPECT_TRUE(lstFeatures->currentItem()->isSelected());
    EXPECT_EQ(txtName->text(), "CIR3");
    EXPECT_EQ(txtNote->text(), "as built");
    EXPECT_TRUE(chkPrint->isChecked());
    EXPECT_TRUE(optAxis->isChecked());
}

}  // namespace
}  // namespace quorbel
