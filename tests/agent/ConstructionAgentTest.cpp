#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "AgentTestEnvironment.h"
#include "OperatorScript.h"
#include "QuotedPath.h"
#include "ReferenceHost.h"
#include "agent/AgentClasses.h"
#include "agent/ConstructionAgent.h"
#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/MemberTable.h"
#include "automation/VariantArray.h"

using namespace quorbel;

namespace {

// Stands in for a construction dialog: records what the agent asks of it.
class RecordingDialog : public Dispatch {
  public:
    // Records every member name in call order and runs the onShowSelf hook from inside ShowSelf.
    // For Start it keeps arguments 1 to 3 as measure, large and touch. Every call returns an empty
    // Variant.
    Variant invokeMember(std::string_view member, InvokeKind, std::span<Variant> args) override {
        calls.emplace_back(member);
        if (member == "ShowSelf" && onShowSelf)
            onShowSelf();
        if (member == "Start") {
            measure = argAt(args, 1).toString();
            large = argAt(args, 2).toBool();
            touch = argAt(args, 3).toBool();
        }
        return Variant();
    }
    std::vector<std::string> calls;
    // Lets a test act from inside a ShowSelf that the host triggers during a wait; the last test
    // nests a second send this way.
    std::function<void()> onShowSelf;
    std::string measure;
    bool large = false;
    bool touch = false;
};

// Stands in for a text box reached by late binding.
class TextControl : public Dispatch {
  public:
    // Locked reads the flag, a Text put stores argument 0, and a Text get returns it. Any other
    // member throws MemberNotSupported, so any use the test did not expect fails loudly.
    Variant invokeMember(std::string_view member, InvokeKind kind,
                         std::span<Variant> args) override {
        if (member == "Locked")
            return Variant(locked);
        if (member == "Text" && kind == InvokeKind::PropertyPut) {
            text = argAt(args, 0).toString();
            return Variant();
        }
        if (member == "Text")
            return Variant(text);
        throw AutomationError::standard(err::MemberNotSupported);
    }
    bool locked = false;
    // Starts as "old" so a test can tell whether the keyboard ever wrote to it.
    std::string text = "old";
};

constexpr const char* TestProgId = "Test.Agent";

class AgentTest;

// Stands in for the agent's keyboard and messages: records what the agent asks of them.
class RecordingWindows : public AgentWindows {
  public:
    // Holds the fixture by reference and writes straight into its vectors. For that reason its
    // methods are defined after AgentTest, which is only declared forward above.
    explicit RecordingWindows(AgentTest& test) : test_(test) {}
    std::string inputString(const std::string& prompt, const std::string& text,
                            const std::function<void(std::function<void()>)>&) override;
    void showMessage(const std::string& text, const std::string& title) override;
    void enableLargeMessages() override;

  private:
    AgentTest& test_;
};

class AgentTest : public ::testing::Test {
  protected:
    // The dialog class name passed here is the one dialogStandIn_ replaces, so the agent gets a
    // RecordingDialog.
    void SetUp() override {
        ClassRegistry::instance().registerClass(TestProgId, [] {
            return std::make_shared<ConstructionAgent>("Quorbel.SphereAgent",
                                                       "FormConstructSphere");
        });
    }
    // Unregistering lets the next test register the ProgId afresh.
    void TearDown() override { ClassRegistry::instance().unregisterClass(TestProgId); }

    // EXPECT rather than ASSERT, so the host is returned even when the start fails.
    std::unique_ptr<ReferenceHost> startHost(HostConfig config, const std::string& cmdLine = "") {
        auto host = std::make_unique<ReferenceHost>(std::make_shared<HostModel>(std::move(config)));
        EXPECT_TRUE(host->startAgent(TestProgId, cmdLine));
        return host;
    }

    test::AgentTestEnvironment environment;
    std::shared_ptr<RecordingDialog> dialog;
    std::vector<std::string> keyboardPrompts;
    std::vector<std::string> messages;
    std::function<void()> onMessage;  // runs while a message is open
    bool largeMessages = false;

  private:
    friend class RecordingWindows;
    // A member initializer, so it runs when the fixture is built, before SetUp. Each creation
    // makes a new RecordingDialog and stores it in dialog, which stays null if the agent never
    // creates one.
    ClassRegistry::Replacement dialogStandIn_ =
        ClassRegistry::instance().replaceClass("FormConstructSphere", [this]() -> DispatchPtr {
            dialog = std::make_shared<RecordingDialog>();
            return dialog;
        });
    // Routes the agent's keyboard and message calls to a recorder bound to this fixture.
    ClassRegistry::Replacement windowsStandIn_ =
        ClassRegistry::instance().replacePart<AgentWindows>(
            AgentWindows::PartName, std::make_shared<RecordingWindows>(*this));
};

std::string RecordingWindows::inputString(const std::string& prompt, const std::string& text,
                                          const std::function<void(std::function<void()>)>&) {
    // Recorded as "prompt|text". The answer is always "typed", and the callback argument is
    // ignored.
    test_.keyboardPrompts.push_back(prompt + "|" + text);
    return "typed";
}
void RecordingWindows::showMessage(const std::string& text, const std::string& title) {
    test_.messages.push_back(title + "|" + text);
    // The hook runs synchronously inside showMessage, so whatever it does happens while the
    // message is open.
    if (test_.onMessage)
        test_.onMessage();
}
void RecordingWindows::enableLargeMessages() {
    test_.largeMessages = true;
}

// Calls InternalSendCommand with one argument, as the dialog would, and returns its Boolean result
// once the wait ends.
bool sendFromDialog(ReferenceHost& host, const char* instruction) {
    return host.agent()->call("InternalSendCommand", instruction).toBool();
}

}  // namespace

TEST_F(AgentTest, nameOfEveryClassIsItsProgId) {
    // The classes must be registered before createObject can make them by ProgId.
    registerAgentClasses();
    for (const AgentClass& c : agentClasses()) {
        DispatchPtr agent = createObject(c.progId);
        EXPECT_EQ(agent->get("Name").toString(), c.progId);
        EXPECT_EQ(c.progId, "Quorbel." + c.className);
    }
}

// Pins these dispatch ids and the member count of 16 so that a table change shows up here.
TEST_F(AgentTest, defaultInterfaceKeepsItsDispatchIds) {
    const auto& members = ConstructionAgent::members();
    EXPECT_EQ(members.dispid("ShowSelf"), 0x60030005);
    EXPECT_EQ(members.dispid("InternalSendCommand"), 0x6003000a);
    EXPECT_EQ(members.dispid("TouchKeyboard"), 0x6003000f);
    EXPECT_EQ(members.dispid("CADPathCommandFile"), 0x68030000);
    EXPECT_EQ(members.dispid("large"), 0x68030001);
    EXPECT_EQ(members.members().size(), 16u);
}

// An empty /MEASURE= falls back to Tressik.Measure. In the quoted FILE value each "//" becomes "/"
// through the slash escape. In the last case the stray '=' fails the parse, yet the two values
// before it still take effect.
TEST_F(AgentTest, commandLineGivesMeasuringAgentAndCadPathFile) {
    struct Case {
        const char* cmdLine;
        const char* measure;
        const char* file;
    };
    const Case cases[] = {
        {"", "Tressik.Measure", ""},
        {"/MEASURE=", "Tressik.Measure", ""},
        {"/measure=Other.Probe /FILE=\"//tmp//x.txt\"", "Other.Probe", "/tmp/x.txt"},
        // A syntax error still leaves what was parsed before it.
        {"/MEASURE=M.X /FILE=f.txt = junk", "M.X", "f.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmdLine);
        auto host = startHost({}, c.cmdLine);
        EXPECT_EQ(dialog->measure, c.measure);
        EXPECT_EQ(host->agent()->get("CADPathCommandFile").toString(), c.file);
        EXPECT_EQ(dialog->calls.front(), "Start");
    }
}

// Empty, null and "abc" read as false, while -1 and the string "True" read as true. largeMessages
// is reset because the fixture persists across the loop.
TEST_F(AgentTest, sessionPropertiesThatAreNotBooleansCountAsFalse) {
    struct Case {
        Variant touch;
        Variant large;
        bool expectTouch;
        bool expectLarge;
    };
    const Case cases[] = {
        {Variant(), "abc", false, false},
        {Variant::null(), "True", false, true},
        {-1, Variant(), true, false},
    };
    for (const Case& c : cases) {
        HostConfig config;
        config.sessionProperties = {{"TOUCHSCREEN", c.touch}, {"LARGEFORMAT", c.large}};
        largeMessages = false;
        auto host = startHost(config);
        EXPECT_EQ(host->agent()->get("Touch").toBool(), c.expectTouch);
        EXPECT_EQ(host->agent()->get("Large").toBool(), c.expectLarge);
        EXPECT_EQ(dialog->large, c.expectLarge);
        EXPECT_EQ(dialog->touch, c.expectTouch);
        // Touch and large format alike show messages in the large layout.
        EXPECT_EQ(largeMessages, c.expectTouch || c.expectLarge);
    }
}

// The message is titled Quorbel, and Start still becomes the dialog's first call after it.
TEST_F(AgentTest, missingHelpFileShowsMessageAndStartGoesOn) {
    environment.useProgramFolderWithoutHelp();
    environment.removeHelpFile("ENUHV.chm");
    auto host = startHost({});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Quorbel|The help file cannot be found. Help will not be available.");
    EXPECT_EQ(dialog->calls.front(), "Start");
}

// Terminate arrives from inside the help message, before the dialog exists. startAgent returns
// false, no dialog is ever made and the context stays empty.
TEST_F(AgentTest, terminateWhileTheHelpMessageIsOpenEndsTheStartWithoutDialog) {
    environment.useProgramFolderWithoutHelp();
    environment.removeHelpFile("ENUHV.chm");
    auto host = std::make_unique<ReferenceHost>(std::make_shared<HostModel>(HostConfig{}));
    onMessage = [&] { host->callAgent("Terminate"); };
    EXPECT_FALSE(host->startAgent(TestProgId, ""));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(host->agent()->get("Context").toObject(), nullptr);
}

TEST_F(AgentTest, initializeWithoutUsableContextFails) {
    auto agent = createObject(TestProgId);
    EXPECT_FALSE(agent->call("Initialize", Variant::nothing(), "").toBool());
}

// The immediate and the 30-unit deferred completion both make the send return true. Each posts
// exactly one instruction, with ack set.
TEST_F(AgentTest, completionTimingsAllEndTheWaitWithTrue) {
    for (CompletionTiming timing : {CompletionTiming::Immediate, CompletionTiming::Deferred}) {
        HostConfig config;
        config.completion = {timing, timing == CompletionTiming::Deferred ? 30 : 0};
        auto host = startHost(config);
        EXPECT_TRUE(sendFromDialog(*host, "CB INTERNAL"));
        ASSERT_EQ(host->model()->posted.size(), 1u);
        EXPECT_TRUE(host->model()->posted[0].ack);
        EXPECT_TRUE(host->model()->posted[0].errorCheck);  // no second argument given
    }
}

// Passing False as the second argument clears errorCheck on the posted instruction.
TEST_F(AgentTest, errorCheckFlagIsFalseWhenTheSecondArgumentIsGiven) {
    auto host = startHost({});
    EXPECT_TRUE(
        host->agent()->call("InternalSendCommand", "AG Tressik.Measure Point", false).toBool());
    EXPECT_FALSE(host->model()->posted.at(0).errorCheck);
}

// Completions with ids that match no outstanding command are ignored. The later send still
// completes normally, and the dialog sees nothing besides Start.
TEST_F(AgentTest, commandCompleteWithoutOutstandingCommandChangesNothing) {
    HostConfig config;
    config.completion = {CompletionTiming::Deferred, 20};
    auto host = startHost(config);
    host->callAgent("CommandComplete", {Variant(12345)});
    host->callAgent("CommandComplete", {Variant(-1)});
    EXPECT_TRUE(sendFromDialog(*host, "CM OFF"));
    EXPECT_TRUE(dialog->calls.size() == 1);  // only Start reached the dialog
}

// The host never completes and instead calls Terminate during the wait. The send returns false,
// the dialog hears Terminate and the context is dropped.
TEST_F(AgentTest, terminateDuringWaitEndsTheAgentAndTheWaitReturnsFalse) {
    HostConfig config;
    config.completion = {CompletionTiming::Never, 0};
    config.hostCalls = {{{"CB INTERNAL", -1}, "Terminate", 10}};
    auto host = startHost(config);
    EXPECT_FALSE(sendFromDialog(*host, "CB INTERNAL"));
    EXPECT_EQ(dialog->calls.back(), "Terminate");
    EXPECT_FALSE(host->agent()->get("Context").hasObject());
    // Terminated: a later send returns False at once, nothing reaches the host.
    EXPECT_FALSE(sendFromDialog(*host, "CM OFF"));
    EXPECT_EQ(host->model()->posted.size(), 1u);
    // A second Terminate is harmless.
    host->callAgent("Terminate");
}

// With no context, repeated Terminates do nothing, sends return false and InternalPostCommand
// returns 0.
TEST_F(AgentTest, terminateWithoutInitializeIsHarmless) {
    auto agent = createObject(TestProgId);
    agent->call("Terminate");
    agent->call("Terminate");
    EXPECT_FALSE(agent->call("InternalSendCommand", "CB INTERNAL").toBool());
    EXPECT_EQ(agent->call("InternalPostCommand", "CB INTERNAL", true).toInt32(), 0);
    agent->call("InternalFormClose");  // no context: nothing happens
}

// The three host calls made during the BS wait reach the dialog in the order the host makes them,
// after Start.
TEST_F(AgentTest, hostCallsDuringWaitReachTheDialog) {
    HostConfig config;
    config.completion = {CompletionTiming::Deferred, 40};
    config.hostCalls = {{{"BS", -1}, "PostDisable", 0},
                        {{"BS", -1}, "PostEnable", 5},
                        {{"BS", -1}, "ShowSelf", 10}};
    auto host = startHost(config);
    EXPECT_TRUE(sendFromDialog(*host, "BS INTERNAL"));
    EXPECT_EQ(dialog->calls,
              (std::vector<std::string>{"Start", "PostDisable", "PostEnable", "ShowSelf"}));
}

// The host raises error number 5 when it is asked to post BS. The error reaches the caller of the
// send.
TEST_F(AgentTest, commandPostErrorReachesTheCallerAndLeavesNothingOutstanding) {
    HostConfig config;
    config.raises = {{"", "CommandPost", InstructionMatch{"BS", -1}, 5, "refused"}};
    auto host = startHost(config);
    try {
        sendFromDialog(*host, "BS INTERNAL");
        ADD_FAILURE() << "the host's error must reach the dialog";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), 5);
    }
    // Not busy any more: Terminate really ends the agent instead of only flagging it.
    host->callAgent("Terminate");
    EXPECT_EQ(dialog->calls.back(), "Terminate");
    EXPECT_FALSE(host->agent()->get("Context").hasObject());
}

// Closing is asynchronous, so the test waits up to 2000 ms for the host's Terminate. AgentComplete
// must come exactly once, with "False" as its first argument.
TEST_F(AgentTest, internalFormCloseTellsTheHostWhichTerminates) {
    auto host = startHost({});
    host->agent()->call("InternalFormClose");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->calls.back() == "Terminate"; }, 2000));
    ASSERT_EQ(host->model()->callsTo("HostContext", "AgentComplete").size(), 1u);
    EXPECT_EQ(host->model()->callsTo("HostContext", "AgentComplete")[0]->args.at(0), "False");
}

// Only the first row, touch mode with the control unlocked, opens the keyboard. Large format alone
// does not.
TEST_F(AgentTest, touchKeyboardOnlyForUnlockedControlsInTouchMode) {
    struct Case {
        bool touch;
        bool large;
        bool locked;
        bool opens;
    };
    const Case cases[] = {
        {true, false, false, true},
        {true, false, true, false},
        {false, true, false, false},
    };
    for (const Case& c : cases) {
        HostConfig config;
        config.sessionProperties = {{"TOUCHSCREEN", c.touch}, {"LARGEFORMAT", c.large}};
        largeMessages = false;
        auto host = startHost(config);
        auto control = std::make_shared<TextControl>();
        control->locked = c.locked;
        keyboardPrompts.clear();
        host->agent()->call("TouchKeyboard", "Name", DispatchPtr(control));
        EXPECT_EQ(control->text, c.opens ? "typed" : "old");
        EXPECT_EQ(keyboardPrompts.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            // The control's name becomes the prompt, and its current text is offered for editing.
            EXPECT_EQ(keyboardPrompts[0], "Name|old");
        }
    }
}

// The leading integer element is dropped, and each string is written in double quotes followed by
// CR LF.
TEST_F(AgentTest, cadPathFileHoldsEveryElementButTheHeader) {
    std::string path = environment.filePath("cad.txt");
    auto host = startHost({}, "/FILE=" + test::QuotedPath(path));
    auto accumulator =
        VariantArray::fromList({Variant::i2(3), Variant("ConstructSPH1"), Variant("CB INTERNAL")});
    host->agent()->call("CommandsToCADPath", Variant(accumulator));
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "\"ConstructSPH1\"\r\n\"CB INTERNAL\"\r\n");
}

// What the system ignores: a list that is not a one-dimensional array.
TEST_F(AgentTest, cadPathCallsWithoutAListAreIgnoredAndKeepTheOldFile) {
    std::string path = environment.filePath("cad.txt");
    {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\"previous\"\r\n");
    }
    auto host = startHost({}, "/FILE=" + test::QuotedPath(path));
    host->agent()->call("CommandsToCADPath", "not an array");
    // Two dimensions, so it is ignored like the plain string above.
    auto twoDimensional = VariantArray::create({{0, 1}, {0, 1}});
    host->agent()->call("CommandsToCADPath", Variant(twoDimensional));
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "\"previous\"\r\n");
}

// A file that cannot be written is not passed over in silence: the caller gets an error that
// names the file, so the construction does not end as if its list had been delivered.
TEST_F(AgentTest, cadPathFileThatCannotBeWrittenRaisesAnErrorNamingIt) {
    // The folder does not exist, so the file cannot be created. The error must carry number 75,
    // this source and the path, and no file may appear.
    std::string path = environment.filePath("missing-folder") + "/cad.txt";
    auto host = startHost({}, "/FILE=" + test::QuotedPath(path));
    auto accumulator = VariantArray::fromList({Variant::i2(3), Variant("ConstructSPH1")});
    try {
        host->agent()->call("CommandsToCADPath", Variant(accumulator));
        ADD_FAILURE() << "no error for an unwritable CAD path file";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), 75);
        EXPECT_EQ(e.source(), "ConstructionAgent.CommandsToCADPath");
        EXPECT_NE(e.description().find(path), std::string::npos) << e.description();
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

// Created without Initialize, the agent has no dialog to enable or disable, so both calls throw
// back to the caller.
TEST_F(AgentTest, postEnableWithoutDialogFailsBackToTheCaller) {
    auto agent = createObject(TestProgId);
    EXPECT_THROW(agent->call("PostEnable"), AutomationError);
    EXPECT_THROW(agent->call("PostDisable"), AutomationError);
}

// CB INTERNAL completes after 200 and CM OFF after 10. The host calls ShowSelf during the CB wait,
// and from inside it the hook tries to send CM OFF. That nested send must return false and post
// nothing, while the outer send still completes with true.
TEST_F(AgentTest, aSendWhileAnotherWaitsIsRefusedAndTheFirstStillCompletes) {
    HostConfig config;
    config.completionRules = {{{"CB INTERNAL", -1}, {CompletionTiming::Deferred, 200}},
                              {{"CM OFF", -1}, {CompletionTiming::Deferred, 10}}};
    config.hostCalls = {{{"CB INTERNAL", -1}, "ShowSelf", 0}};
    auto host = startHost(config);
    bool nestedResult = true;
    dialog->onShowSelf = [&] { nestedResult = sendFromDialog(*host, "CM OFF"); };
    // An outer wait that sleeps on can be woken by nothing any more: end the run loudly.
    QTimer watchdog;
    // A single shot after 5000 ms ends the process with _Exit(1), so a wait that never ends fails
    // the run instead of hanging it. It is stopped as soon as the outer send returns.
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        std::fputs("the outer wait never woke up\n", stderr);
        std::_Exit(1);
    });
    watchdog.start(5000);
    EXPECT_TRUE(sendFromDialog(*host, "CB INTERNAL"));
    watchdog.stop();
    // A second instruction would take the first one's completion as its own.
    EXPECT_FALSE(nestedResult);
    EXPECT_EQ(host->model()->postedTexts(), (std::vector<std::string>{"CB INTERNAL"}));
}
