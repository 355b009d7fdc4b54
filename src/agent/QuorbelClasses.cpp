#include "agent/QuorbelClasses.h"

#include <QPointer>

#include "agent/AgentClasses.h"
#include "construct/ConstructionDialogs.h"
#include "forms/Form.h"
#include "forms/modMessageBox.h"
#include "touch/FormKeyboard.h"

namespace quorbel {

namespace {
std::string keyboardInput(const std::string& prompt, const std::string& text,
                          const std::function<void(std::function<void()>)>& onOpen) {
    FormPtr<FormKeyboard> keyboard = MakeForm<FormKeyboard>();
    QPointer<FormKeyboard> open(keyboard.get());
    onOpen([open] {
        if (!open)
            return;
        open->activateWindow();
        open->setFocus();
    });
    return keyboard->InputString(prompt, text);
}
}  // namespace

void RegisterQuorbelClasses() {
    AgentWindows windows;
    windows.createDialog = CreateConstructionDialog;
    windows.inputString = keyboardInput;
    windows.showMessage = [](const std::string& text, const std::string& title) {
        ShowMessage(text, mb::OKOnly, title);
    };
    windows.enableLargeMessages = [] { SetMessageTouchMode(true); };
    registerAgentClasses(windows);
}

}  // namespace quorbel
