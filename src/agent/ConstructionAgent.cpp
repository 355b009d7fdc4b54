#include "agent/ConstructionAgent.h"

#include <QEventLoop>
#include <utility>

#include "agent/CadPathFile.h"
#include "agent/CommandParser.h"
#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "services/CommonStringIds.h"
#include "services/HelpService.h"
#include "services/IgnoringErrors.h"
#include "services/Log.h"
#include "services/modStringRes.h"
#include "services/modUtilities.h"

namespace quorbel {

namespace {
constexpr int32_t MsgNoHelpFile = 117069;
// The automation number of a file that cannot be written ("Path/File access error").
constexpr int32_t CadPathFileFailed = 75;

// The keyboard and messages, when a window layer registered them (the agent core alone has none).
std::shared_ptr<AgentWindows> agentWindows() {
    ClassRegistry& registry = ClassRegistry::instance();
    if (!registry.isRegistered(AgentWindows::PartName))
        return nullptr;
    return registry.createPart<AgentWindows>(AgentWindows::PartName);
}

}  // namespace

ConstructionAgent::ConstructionAgent(std::string progId, std::string formName)
    : progId_(std::move(progId)), formName_(std::move(formName)) {}

ConstructionAgent::~ConstructionAgent() {
    if (dialog_) {
        DispatchPtr dialog = std::move(dialog_);
        IgnoringErrors([&] { dialog->call("Unload"); });
    }
    ReleaseStrings();
}

const MemberTable<ConstructionAgent>& ConstructionAgent::members() {
    using A = ConstructionAgent;
    using M = MemberTable<A>;
    static const M table{
        M::method("ShowSelf", &A::ShowSelf, 0x60030005),
        M::method("InternalFormClose", &A::InternalFormClose, 0x60030006),
        M::getter("Name", &A::Name, 0x68030004),
        M::getter("Context", &A::Context, 0x68030003),
        // Initialize answers a 16-bit True or False, not a Boolean.
        M::custom(
            "Initialize", InvokeKind::Method,
            [](A& a, std::span<Variant> args) {
                const bool started = a.Initialize(argAt(args, 0), argAt(args, 1).toString());
                return Variant::i2(started ? VariantTrue : VariantFalse);
            },
            0x60030007),
        M::method("Terminate", &A::Terminate, 0x60030008),
        // nID is not looked at, so an omitted one is as good as 0.
        M::custom(
            "CommandComplete", InvokeKind::Method,
            [](A& a, std::span<Variant> args) {
                const Variant& id = argAt(args, 0);
                a.CommandComplete(id.isMissing() ? 0 : id.toInt32());
                return Variant();
            },
            0x60030009),
        M::method("InternalSendCommand", &A::InternalSendCommand, 0x6003000a),
        M::method("InternalPostCommand", &A::InternalPostCommand, 0x6003000b),
        M::method("PostDisable", &A::PostDisable, 0x6003000c),
        M::method("PostEnable", &A::PostEnable, 0x6003000d),
        M::getter("Touch", &A::Touch, 0x68030002),
        M::getter("Large", &A::Large, 0x68030001),
        M::method("TouchKeyboard", &A::TouchKeyboard, 0x6003000f),
        M::method("CommandsToCADPath", &A::CommandsToCADPath, 0x60030010),
        M::getter("CADPathCommandFile", &A::CADPathCommandFile, 0x68030000),
    };
    return table;
}

Variant ConstructionAgent::invokeMember(std::string_view member, InvokeKind kind,
                                        std::span<Variant> args) {
    return members().invoke(*this, member, kind, args);
}

bool ConstructionAgent::Initialize(const Variant& objContext, const std::string& sCmdLine) {
    try {
        context_ = objContext.toObject();
        if (!context_)
            throw AutomationError::standard(err::ObjectNotSet, "Initialize");
        EnableStrings();
        int32_t lcid = context_->get("Language").toInt32();
        SelectStringLanguage(lcid);
        int32_t helpLcid = context_->get("Language").toInt32();
        if (!SetupHelpFile(helpLcid, "HV")) {
            if (auto windows = agentWindows())
                windows->showMessage(GetResString(MsgNoHelpFile), GetResString(ids::MessageTitle));
            // The host may have terminated us while the message was open.
            if (!context_)
                return false;
        }

        CommandParser parser;
        parser.Parse(sCmdLine);  // whatever was taken before a syntax error is used
        std::string measure = parser.Parameter("MEASURE");
        if (measure.empty())
            measure = DefaultMeasuringAgent;

        touch_ = ToBoolean(context_->get("SessionProperty", "TOUCHSCREEN"));
        large_ = ToBoolean(context_->get("SessionProperty", "LARGEFORMAT"));
        cadPathCommandFile_ = parser.Parameter("FILE");
        if (auto windows = agentWindows(); windows && (touch_ || large_))
            windows->enableLargeMessages();

        dialog_ = createObject(formName_);
        dialog_->call("Start", shared_from_this(), measure, large_, touch_);
        return true;
    } catch (const std::exception& e) {
        qCDebug(lcQuorbel) << "Initialize failed:" << e.what();
        return false;
    }
}

void ConstructionAgent::Terminate() {
    if (busy_) {
        // The waiting InternalSendCommand ends the agent itself once it sees the flag.
        abort_ = true;
        wakeWait();
        return;
    }
    if (dialog_) {
        DispatchPtr dialog = std::move(dialog_);
        IgnoringErrors([&] { dialog->call("Terminate"); });
    }
    context_.reset();
}

void ConstructionAgent::CommandComplete(int32_t) {
    if (!busy_)
        return;
    busy_ = false;
    wakeWait();
}

bool ConstructionAgent::InternalSendCommand(const Variant& v, const Variant& bErrCheck) {
    if (!context_)
        return false;
    // One instruction at a time: a second one posted while the first waits would take the first
    // one's completion as its own.
    if (busy_)
        return false;
    busy_ = true;
    try {
        context_->call("CommandPost", v, true, bErrCheck.isMissing());
    } catch (...) {
        // The command never went out: nothing is outstanding, so a later Terminate must act.
        busy_ = false;
        throw;
    }
    waitForCompletion();
    if (!abort_)
        return true;
    busy_ = false;
    Terminate();
    return false;
}

void ConstructionAgent::waitForCompletion() {
    // Event-driven: the loop sleeps until the host's CommandComplete or Terminate wakes it,
    // serving window events and incoming calls meanwhile. The agent keeps one loop for its
    // waits; a wait nested inside another needs one of its own, the outer one is still running.
    while (busy_ && !abort_) {
        if (waitLoop_) {
            QEventLoop nested;
            runWaitLoop(nested);
        } else {
            if (!ownLoop_)
                ownLoop_ = std::make_unique<QEventLoop>();
            runWaitLoop(*ownLoop_);
        }
    }
    // A wait nested inside another ends first; the outer one must look at the flags again
    // rather than sleep on for a wake-up that already went to the inner loop.
    if (waitLoop_)
        waitLoop_->quit();
}

void ConstructionAgent::runWaitLoop(QEventLoop& loop) {
    QEventLoop* outer = std::exchange(waitLoop_, &loop);
    loop.exec();
    waitLoop_ = outer;
}

void ConstructionAgent::wakeWait() {
    if (waitLoop_)
        waitLoop_->quit();
}

int32_t ConstructionAgent::InternalPostCommand(const Variant& v, bool bAck) {
    if (!context_)
        return 0;
    return context_->call("CommandPost", v, bAck, true).toInt32();
}

void ConstructionAgent::InternalFormClose() {
    if (context_)
        context_->call("AgentComplete", false);
}

void ConstructionAgent::ShowSelf() {
    IgnoringErrors([&] {
        if (focusKeyboard_)
            focusKeyboard_();
        else if (dialog_)
            dialog_->call("ShowSelf");
    });
}

void ConstructionAgent::PostDisable() {
    requireObject(Variant(dialog_))->call("PostDisable");
}

void ConstructionAgent::PostEnable() {
    requireObject(Variant(dialog_))->call("PostEnable");
}

void ConstructionAgent::TouchKeyboard(const std::string& sPrompt, const Variant& ctrl) {
    try {
        if (!touch_)
            return;
        DispatchPtr control = requireObject(ctrl);
        if (control->get("Locked").toBool())
            return;
        auto windows = agentWindows();
        if (!windows)
            return;
        std::string text = control->get("Text").toString();
        std::string typed = windows->inputString(
            sPrompt, text,
            [this](std::function<void()> focus) { focusKeyboard_ = std::move(focus); });
        focusKeyboard_ = nullptr;
        // Terminated while the keyboard was open: the control belongs to an unloaded dialog.
        if (!context_)
            return;
        control->put("Text", typed);
    } catch (const std::exception&) {
        focusKeyboard_ = nullptr;
    }
}

// A list that is not a one-dimensional array is ignored, as the system defines. A file that
// cannot be written raises an error instead of passing silently: the construction would
// otherwise end as if its instructions had been delivered.
void ConstructionAgent::CommandsToCADPath(const Variant& v) {
    if (!v.isArray() || v.toArray()->dimensions() != 1)
        return;
    std::string failure = writeCadPathFile(cadPathCommandFile_, *v.toArray());
    if (!failure.empty())
        throw AutomationError(
            CadPathFileFailed, "ConstructionAgent.CommandsToCADPath",
            "The CAD path command file " + cadPathCommandFile_ + " cannot be written: " + failure);
}

}  // namespace quorbel
