/*
 * Drives a ReferenceHost against a FakeAgent started in the same process and checks the calls each
 * side makes. startAgent creates the agent by ProgID and calls its Initialize. The agent then
 * posts instructions through send, and the host answers each with CommandComplete, either inside
 * the post or later while the agent waits, as the configured completion says. Configured host
 * calls and raised errors fire on instructions matched by mnemonic and occurrence. Closing the
 * agent's form leads to AgentComplete and, as configured, Terminate, and the model's calls list
 * keeps every call in both directions in order.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "FakeAgent.h"
#include "HostFeatures.h"
#include "ReferenceHost.h"
#include "automation/AutomationError.h"
#include "automation/VariantArray.h"

using namespace quorbel;
using quorbel::test::FakeAgent;

namespace {

// A host with four points on a sphere and a started fake agent.
struct Session {
    // With no features given, four points on a sphere of radius 10 about the origin are filled in
    // so a BS fit has input.
    explicit Session(HostConfig cfg = {}) {
        if (cfg.features.empty())
            cfg.features = {
                test::MakePoint("PNT4", {0, 0, 10}), test::MakePoint("PNT3", {-10, 0, 0}),
                test::MakePoint("PNT2", {0, 10, 0}), test::MakePoint("PNT1", {10, 0, 0})};
        host = std::make_unique<ReferenceHost>(std::make_shared<HostModel>(std::move(cfg)));
        // Registration comes before startAgent, which looks the agent up by its ProgID.
        FakeAgent::registerClass();
        started = host->startAgent(FakeAgent::ProgId, "/MEASURE=Tressik.Measure");
        // agent stays null if the start failed or the host's agent is not a FakeAgent.
        agent = std::dynamic_pointer_cast<FakeAgent>(host->agent());
    }

    HostModel& model() { return *host->model(); }

    std::vector<std::string> agentCalls() const {
        std::vector<std::string> out;
        for (const auto& r : agent->received) out.push_back(r.member);
        return out;
    }

    // "-> " marks the host's calls into the agent and "<- " marks the agent's calls into the host.
    std::vector<std::string> transcript() {
        std::vector<std::string> out;
        for (const HostCall& c : model().calls)
            out.push_back((c.direction == CallDirection::ToAgent ? "-> " : "<- ") + c.describe());
        return out;
    }

    std::unique_ptr<ReferenceHost> host;
    std::shared_ptr<FakeAgent> agent;
    bool started = false;
};

}  // namespace

TEST(ReferenceHost, startsTheAgentByProgIdWithItsContextAndCommandLine) {
    Session s;
    ASSERT_TRUE(s.started);
    ASSERT_NE(s.agent, nullptr);
    EXPECT_EQ(s.agent->context, s.host->context());
    EXPECT_EQ(s.agent->commandLine, "/MEASURE=Tressik.Measure");
    ASSERT_EQ(s.model().calls.size(), 1u);
    EXPECT_EQ(s.model().calls[0].direction, CallDirection::ToAgent);
    EXPECT_EQ(s.model().calls[0].describe(),
              "Agent.Initialize(Object, \"/MEASURE=Tressik.Measure\")");
    EXPECT_EQ(s.model().calls[0].result, "True");

    // A host whose ProgID names no registered class must throw CannotCreateObject and keep no
    // agent.
    ReferenceHost other;
    try {
        other.startAgent("Quorbel.NoSuchAgent", "");
        FAIL() << "an unknown ProgID must not start";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), err::CannotCreateObject);
    }
    EXPECT_EQ(other.agent(), nullptr);
}

TEST(ReferenceHost, completesInstructionsWhenConfigured) {
    // Immediate completion arrives inside the post call. Deferred completion, with delay 0 or 30,
    // arrives only while the agent waits after the post returned.
    struct Case {
        Completion completion;
        bool completedInsidePost;
    } cases[] = {
        {{CompletionTiming::Immediate, 0}, true},
        {{CompletionTiming::Deferred, 0}, false},
        {{CompletionTiming::Deferred, 30}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.completion.timing).data() + std::to_string(c.completion.delayMs));
        HostConfig cfg;
        cfg.completion = c.completion;
        Session s(cfg);
        EXPECT_TRUE(s.agent->send("CB INTERNAL"));
        EXPECT_FALSE(s.agent->timedOut);
        ASSERT_EQ(s.agent->received.size(), 2u);  // Initialize, CommandComplete
        EXPECT_EQ(s.agent->received[1].member, "CommandComplete");
        EXPECT_EQ(s.agent->received[1].insidePost, c.completedInsidePost);
        EXPECT_EQ(s.agent->received[1].whileWaiting, !c.completedInsidePost);
        // CommandComplete carries the identifier CommandPost returned.
        const HostCall& post = *s.model().callsTo("HostContext", "CommandPost").front();
        const HostCall& done = *s.model().callsTo("Agent", "CommandComplete").front();
        EXPECT_EQ(done.args, std::vector<std::string>{post.result});
    }
}

TEST(ReferenceHost, terminateDuringAWaitEndsTheWaitWithoutCompletion) {
    HostConfig cfg;
    // BS never completes, and the host calls Terminate on it after a delay of 20.
    cfg.completionRules = {{{"BS", -1}, {CompletionTiming::Never, 0}}};
    cfg.hostCalls = {{{"BS", -1}, "Terminate", 20}};
    Session s(cfg);
    for (const char* t : {"CB INTERNAL", "BM INTERNAL,PNT1", "BM INTERNAL,PNT2", "BM INTERNAL,PNT3",
                          "BM INTERNAL,PNT4", "CM OFF"})
        ASSERT_TRUE(s.agent->send(t));
    // send reports false when a Terminate ends the wait, setting abort rather than timedOut.
    EXPECT_FALSE(s.agent->send("BS INTERNAL"));
    EXPECT_TRUE(s.agent->abort);
    EXPECT_FALSE(s.agent->timedOut);
    ASSERT_EQ(s.agentCalls().back(), "Terminate");
    EXPECT_TRUE(s.agent->received.back().whileWaiting);
    // The instruction itself was executed: the host just never said so.
    EXPECT_EQ(s.model().s4, 7);
    // The six earlier instructions got their CommandComplete; BS got none, yet s4 holds the type
    // it left.
    EXPECT_EQ(s.model().callsTo("Agent", "CommandComplete").size(), 6u);
}

TEST(ReferenceHost, makesConfiguredCallsWhileTheAgentWaitsBeforeCompleting) {
    HostConfig cfg;
    // {"BM", 1} fires on the second BM, as the expected order shows: the three calls come after
    // Initialize and the first BM's CommandComplete.
    cfg.hostCalls = {
        {{"BM", 1}, "PostDisable", 0}, {{"BM", 1}, "ShowSelf", 0}, {{"BM", 1}, "PostEnable", 0}};
    // Same delay (0) as the default deferred completion: the host calls still come first.
    Session s(cfg);
    ASSERT_TRUE(s.agent->send("BM INTERNAL,PNT1"));
    ASSERT_TRUE(s.agent->send("BM INTERNAL,PNT2"));
    EXPECT_EQ(s.agentCalls(),
              (std::vector<std::string>{"Initialize", "CommandComplete", "PostDisable", "ShowSelf",
                                        "PostEnable", "CommandComplete"}));
    for (size_t i = 2; i < 5; ++i) EXPECT_TRUE(s.agent->received[i].whileWaiting);
}

TEST(ReferenceHost, answersAgentCompleteWithTerminateAsConfigured) {
    // ImmediateTerminate terminates inside AgentComplete, QueuedTerminate only once the event loop
    // runs, and None never terminates.
    struct Case {
        AgentCompleteAnswer answer;
        bool terminates;
        bool nested;
    } cases[] = {
        {AgentCompleteAnswer::QueuedTerminate, true, false},
        {AgentCompleteAnswer::ImmediateTerminate, true, true},
        {AgentCompleteAnswer::None, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.answer).data());
        HostConfig cfg;
        cfg.agentComplete = c.answer;
        Session s(cfg);
        s.agent->formClose();
        EXPECT_EQ(s.agent->terminated, c.nested);  // nothing more happens inside AgentComplete
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(s.agent->terminated, c.terminates);
        if (c.terminates) {
            EXPECT_EQ(s.agent->received.back().insideComplete, c.nested);
        }
        EXPECT_EQ(s.model().callsTo("HostContext", "AgentComplete").front()->args,
                  std::vector<std::string>{"False"});
    }
}

TEST(ReferenceHost, commandPostRaisesForTheConfiguredInstructionOnly) {
    HostConfig cfg;
    // CommandPost raises error 70 only for BS; CB before it and CM after it post normally.
    cfg.raises = {
        {"HostContext", "CommandPost", InstructionMatch{"BS", -1}, 70, "Permission denied"}};
    Session s(cfg);
    ASSERT_TRUE(s.agent->send("CB INTERNAL"));
    try {
        // The raised error reaches the agent's caller as an AutomationError carrying number,
        // source and description.
        s.agent->send("BS INTERNAL");
        FAIL() << "CommandPost should raise";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), 70);
        EXPECT_EQ(e.source(), "HostContext");
        EXPECT_EQ(e.description(), "Permission denied");
    }
    QCoreApplication::processEvents();
    // The refused post is not recorded as posted, nothing is pending, and only CB got a
    // CommandComplete.
    EXPECT_EQ(s.model().postedTexts(), std::vector<std::string>{"CB INTERNAL"});
    EXPECT_FALSE(s.model().pending.has_value());
    EXPECT_EQ(s.model().callsTo("Agent", "CommandComplete").size(), 1u);
    const HostCall& refused = *s.model().callsTo("HostContext", "CommandPost").back();
    EXPECT_EQ(refused.error, 70);
    // The refused post still counts: it is ordinal 1 after CB's 0, so the next post gets index 2.
    EXPECT_EQ(refused.ordinal, 1);
    // The next post is the third CommandPost the host has received.
    EXPECT_TRUE(s.agent->send("CM OFF"));
    EXPECT_EQ(s.model().posted.back().index, 2);
}

TEST(ReferenceHost, recordsAWholeConstructionInOrder) {
    HostConfig cfg;
    cfg.completion = {CompletionTiming::Immediate, 0};
    Session s(cfg);
    // The test makes a second automation object and reads its S0 after each send; each read
    // appears in the transcript.
    DispatchPtr md = createObject("Tavrine.Tavrine");
    md->call("Initialize", 4711, 1);
    for (const char* t : {"PT PNT1,PNT2", "SF MID1"}) {
        ASSERT_TRUE(s.agent->send(t));
        EXPECT_EQ(md->get("S0").toInt16(), 0);
    }
    // The accumulator is written before formClose, so it appears in the transcript just before
    // AgentComplete.
    s.agent->context->put(
        "InstructionAccumulator",
        VariantArray::fromList({Variant::i2(3), "ConstructMID1", "PT PNT1,PNT2", "SF MID1"}));
    s.agent->formClose();
    QCoreApplication::processEvents();

    EXPECT_EQ(
        s.transcript(),
        (std::vector<std::string>{
            "-> Agent.Initialize(Object, \"/MEASURE=Tressik.Measure\")",
            "<- Tavrine.Tavrine.Initialize(4711, 1)",
            "<- HostContext.CommandPost(\"PT PNT1,PNT2\", True, True)",
            "-> Agent.CommandComplete(1)",
            "<- Tavrine.Tavrine.S0",
            "<- HostContext.CommandPost(\"SF MID1\", True, True)",
            "-> Agent.CommandComplete(2)",
            "<- Tavrine.Tavrine.S0",
            "<- HostContext.InstructionAccumulator = [3, \"ConstructMID1\", \"PT PNT1,PNT2\", "
            "\"SF MID1\"]",
            "<- HostContext.AgentComplete(False)",
            "-> Agent.Terminate()",
        }));
    // SF MID1 stored the constructed point as the first feature.
    EXPECT_EQ(s.model().features.front().name, "MID1");
    EXPECT_TRUE(s.agent->terminated);
}
