#pragma once

#include <functional>
#include <memory>
#include <string>

#include "automation/Dispatch.h"
#include "automation/MemberTable.h"

class QEventLoop;

namespace quorbel {

// Everything of an agent that opens a window, reached through this seam so that the agent core
// links no window code: its construction dialog, the on-screen keyboard and its messages.
struct AgentWindows {
    // Creates the construction dialog of the given form name ("FormConstructSphere", ...).
    std::function<DispatchPtr(const std::string& formName)> createDialog;
    // Opens the on-screen keyboard: (prompt, current text, on-open callback) -> typed text.
    // The callback receives a function that gives the open keyboard the focus.
    std::function<std::string(const std::string& prompt, const std::string& text,
                              const std::function<void(std::function<void()>)>& onOpen)>
        inputString;
    // Shows a message with an OK button and no icon, and returns when the operator closed it.
    std::function<void(const std::string& text, const std::string& title)> showMessage;
    // Makes every message box of the process use the touch and large layout.
    std::function<void()> enableLargeMessages;
};

// One construction agent. The nine public classes share this implementation and differ only in
// their ProgID (also returned by Name) and the dialog they open.
class ConstructionAgent : public Dispatch {
  public:
    ConstructionAgent(std::string progId, std::string formName, AgentWindows windows);
    ~ConstructionAgent() override;

    Variant invokeMember(std::string_view member, InvokeKind kind,
                         std::span<Variant> args) override;

    static const MemberTable<ConstructionAgent>& members();

    // The default interface.
    void ShowSelf();
    void InternalFormClose();
    const std::string& Name() const { return progId_; }
    DispatchPtr Context() const { return context_; }
    bool Initialize(const Variant& objContext, const std::string& sCmdLine);
    void Terminate();
    void CommandComplete(int32_t nID);
    bool InternalSendCommand(const Variant& v, const Variant& bErrCheck);
    int32_t InternalPostCommand(const Variant& v, bool bAck);
    void PostDisable();
    void PostEnable();
    bool Touch() const { return touch_; }
    bool Large() const { return large_; }
    void TouchKeyboard(const std::string& sPrompt, const Variant& ctrl);
    void CommandsToCADPath(const Variant& v);
    const std::string& CADPathCommandFile() const { return cadPathCommandFile_; }

  private:
    void waitForCompletion();
    void wakeWait();

    std::string progId_;
    std::string formName_;
    AgentWindows windows_;

    DispatchPtr context_;
    bool abort_ = false;
    bool busy_ = false;
    DispatchPtr dialog_;
    bool touch_ = false;
    bool large_ = false;
    std::function<void()> focusKeyboard_;  // set while TouchKeyboard runs
    std::string cadPathCommandFile_;

    QEventLoop* waitLoop_ = nullptr;
};

// The measuring agent used when the command line names none.
inline constexpr const char* DefaultMeasuringAgent = "Tressik.Measure";

}  // namespace quorbel
