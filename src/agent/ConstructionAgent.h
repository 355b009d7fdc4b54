#pragma once

#include <functional>
#include <memory>
#include <string>

#include "automation/Dispatch.h"
#include "automation/HostProgIds.h"
#include "automation/MemberTable.h"

class QEventLoop;

namespace quorbel {

// The windows of an agent besides its construction dialog: the on-screen keyboard and its
// messages. The agent core links no window code: the window layer registers this part with the
// class registry (and the construction dialogs by their form names), tests put stand-ins there.
class AgentWindows {
  public:
    static constexpr const char* PartName = "AgentWindows";

    virtual ~AgentWindows() = default;
    // Opens the on-screen keyboard and returns the typed text. `onOpen` receives a function
    // that gives the open keyboard the focus.
    virtual std::string inputString(const std::string& prompt, const std::string& text,
                                    const std::function<void(std::function<void()>)>& onOpen) = 0;
    // Shows a message with an OK button and no icon, and returns when the operator closed it.
    virtual void showMessage(const std::string& text, const std::string& title) = 0;
    // Makes every message box of the process use the touch and large layout.
    virtual void enableLargeMessages() = 0;
};

// One construction agent. The nine public classes share this implementation and differ only in
// their ProgID (also returned by Name) and the dialog they open.
class ConstructionAgent : public Dispatch {
  public:
    ConstructionAgent(std::string progId, std::string formName);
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
    // Raises an AutomationError (75) when the file cannot be written.
    void CommandsToCADPath(const Variant& v);
    const std::string& CADPathCommandFile() const { return cadPathCommandFile_; }

  private:
    void waitForCompletion();
    void runWaitLoop(QEventLoop& loop);
    void wakeWait();

    std::string progId_;
    std::string formName_;

    DispatchPtr context_;
    bool abort_ = false;
    bool busy_ = false;
    DispatchPtr dialog_;
    bool touch_ = false;
    bool large_ = false;
    std::function<void()> focusKeyboard_;  // set while TouchKeyboard runs
    std::string cadPathCommandFile_;

    std::unique_ptr<QEventLoop> ownLoop_;  // made at the first wait, in the waiting thread
    QEventLoop* waitLoop_ = nullptr;       // the loop of the innermost wait running
};

// The measuring agent used when the command line names none.
inline constexpr const char* DefaultMeasuringAgent = progid::MeasuringAgent;

}  // namespace quorbel
