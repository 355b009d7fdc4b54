// Every dialog of the server has a fixed dialog border: its controls sit at fixed places, so
// neither the program nor the window manager may give it another size once it is laid out.
#include <gtest/gtest.h>

#include <QWindow>
#include <functional>

#include "OperatorScript.h"
#include "SelectionTestSupport.h"
#include "agent/QuorbelClasses.h"
#include "forms/modMessageBox.h"
#include "select/FormSelectSWP.h"
#include "touch/FormKeyboard.h"
#include "touch/FormKeypad.h"

namespace quorbel::test {
namespace {

// The dialog keeps its laid-out size whatever size is asked of it, and tells the window
// system that it cannot be resized.
void expectFixedSize(QWidget* dialog) {
    ASSERT_NE(dialog, nullptr);
    SCOPED_TRACE(dialog->objectName().toStdString());
    const QSize laidOut = dialog->size();
    EXPECT_EQ(dialog->minimumSize(), laidOut);
    EXPECT_EQ(dialog->maximumSize(), laidOut);
    ASSERT_NE(dialog->windowHandle(), nullptr);
    EXPECT_EQ(dialog->windowHandle()->minimumSize(), laidOut);
    EXPECT_EQ(dialog->windowHandle()->maximumSize(), laidOut);
    for (const QSize asked : {laidOut + QSize(240, 160), laidOut / 2}) {
        dialog->resize(asked);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog->size(), laidOut)
            << "asked for " << asked.width() << "x" << asked.height();
    }
}

class FixedSizeDialogsTest : public SelectionTest {
  protected:
    FixedSizeDialogsTest() { RegisterQuorbelClasses(); }

    // Opens a modal dialog with `open`, checks it once shown and closes it.
    static void checkModal(const char* name, const std::function<void()>& open) {
        OperatorScript script;
        script.expect(QString::fromLatin1(name)).run([](QWidget* dialog) {
            expectFixedSize(dialog);
            OperatorScript::dismiss(dialog);
        });
        open();
        script.finish();
    }
};

TEST_F(FixedSizeDialogsTest, constructionDialogsHaveAFixedSize) {
    const std::pair<const char*, const char*> dialogs[] = {
        {"Quorbel.CircleAgent", "FormConstructCircle"},
        {"Quorbel.ConeAgent", "FormConstructCone"},
        {"Quorbel.CylinderAgent", "FormConstructCylinder"},
        {"Quorbel.EllipseAgent", "FormConstructEllipse"},
        {"Quorbel.LineAgent", "FormConstructLine"},
        {"Quorbel.PlaneAgent", "FormConstructPlane"},
        {"Quorbel.PointAgent", "FormConstructPoint"},
        {"Quorbel.SphereAgent", "FormConstructSphere"},
        {"Quorbel.WidthAgent", "FormConstructWidth"}};
    for (const auto& [progId, window] : dialogs) {
        startHost(HostConfig{}, progId);
        expectFixedSize(VisibleTopLevel(QString::fromLatin1(window)));
    }
}

TEST_F(FixedSizeDialogsTest, modalDialogsHaveAFixedSize) {
    struct Case {
        const char* dialog;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"FormSelectFeature",
         [this] {
             ProbeDialog* probe = startProbe(HostConfig{}, {});
             pressFeatureButton(probe);
         }},
        {"FormSelectSWP",
         [] {
             std::string axis = "+X";
             MakeForm<FormSelectSWP>()->Invoke(axis, false, false);
         }},
        {"frmMessageBox", [] { ShowMessage("Go on?", mb::OKCancel); }},
        {"FormKeypad", [] { MakeForm<FormKeypad>()->GetDouble("Value"); }},
        {"FormKeyboard", [] { MakeForm<FormKeyboard>()->InputString("Name", "PNT1"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        checkModal(c.dialog, c.open);
    }
}

}  // namespace
}  // namespace quorbel::test
