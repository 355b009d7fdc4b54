/*
 * Connects an agent's keyboard and message calls to this server's on-screen keyboard form and
 * message box, through one shared object registered under AgentWindows::PartName. Registration
 * calls RegisterConstructionClasses first and registerAgentClasses last.
 */
#include "agent/QuorbelClasses.h"

#include <QPointer>

#include "agent/AgentClasses.h"
#include "automation/ClassRegistry.h"
#include "construct/ConstructionDialogs.h"
#include "forms/Form.h"
#include "forms/modMessageBox.h"
#include "touch/FormKeyboard.h"

namespace quorbel {

namespace {

// The agent's keyboard and messages as this server shows them.
class QuorbelAgentWindows : public AgentWindows {
  public:
    std::string inputString(const std::string& prompt, const std::string& text,
                            const std::function<void(std::function<void()>)>& onOpen) override {
        FormPtr<FormKeyboard> keyboard = MakeForm<FormKeyboard>();
        // A guarded pointer: the focus function may still be called after the keyboard form is
        // destroyed, and it then does nothing instead of touching a deleted window.
        QPointer<FormKeyboard> open(keyboard.get());
        onOpen([open] {
            if (!open)
                return;
            open->activateWindow();
            open->setFocus();
        });
        return keyboard->InputString(prompt, text);
    }
    void showMessage(const std::string& text, const std::string& title) override {
        ShowMessage(text, mb::OKOnly, title);
    }
    void enableLargeMessages() override { SetMessageTouchMode(true); }
};

}  // namespace

void RegisterQuorbelClasses() {
    RegisterConstructionClasses();
    // single() makes one QuorbelAgentWindows at the first createPart and returns that same object
    // on every later call.
    ClassRegistry::instance().registerPart<AgentWindows>(
        AgentWindows::PartName, ClassRegistry::single<AgentWindows>(
                                    [] { return std::make_shared<QuorbelAgentWindows>(); }));
    registerAgentClasses();
}

}  // namespace quorbel
