#pragma once

// A stand-in for an agent class: just enough of an agent to drive the reference host. It posts
// an instruction and waits in a local event loop until the host completes it or terminates it.

#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "automation/ClassRegistry.h"
#include "automation/Dispatch.h"
#include "automation/MemberTable.h"

namespace quorbel::test {

class FakeAgent : public Dispatch {
  public:
    static constexpr const char* ProgId = "Test.FakeAgent";

    // What the agent saw of one incoming call.
    struct Received {
        std::string member;
        bool whileWaiting;    // inside send(), before completion
        bool insidePost;      // nested in the host's CommandPost
        bool insideComplete;  // nested in the host's AgentComplete
    };

    static void registerClass() {
        ClassRegistry::instance().registerClass(ProgId,
                                                [] { return std::make_shared<FakeAgent>(); });
    }

    Variant invokeMember(std::string_view member, InvokeKind kind,
                         std::span<Variant> args) override {
        return table().invoke(*this, member, kind, args);
    }

    // Posts one instruction and waits. True when the host completed it, false when the host
    // terminated the agent while it waited (or the watchdog gave up after timeoutMs).
    bool send(const std::string& text, int timeoutMs = 5000) {
        busy = true;
        abort = false;
        insidePost = true;
        try {
            context->call("CommandPost", text, true, true);
        } catch (...) {
            insidePost = false;
            busy = false;  // the post failed: nothing is outstanding
            throw;
        }
        insidePost = false;
        if (busy && !abort) {
            QEventLoop loop;
            loop_ = &loop;
            QTimer::singleShot(timeoutMs, &loop, [this, &loop] {
                timedOut = true;
                loop.quit();
            });
            loop.exec();
            loop_ = nullptr;
        }
        bool completed = !busy && !abort;
        busy = false;
        return completed;
    }

    void formClose() {
        insideComplete = true;
        context->call("AgentComplete", false);
        insideComplete = false;
    }

    DispatchPtr context;
    std::string commandLine;
    std::vector<Received> received;
    bool busy = false;
    bool abort = false;
    bool terminated = false;
    bool timedOut = false;
    bool insidePost = false;
    bool insideComplete = false;

  private:
    static const MemberTable<FakeAgent>& table() {
        using K = InvokeKind;
        static const MemberTable<FakeAgent> t{
            {"Initialize", K::Method,
             [](FakeAgent& a, std::span<Variant> args) {
                 a.note("Initialize");
                 a.context = args[0].toObject();
                 a.commandLine = args[1].toString();
                 return Variant::vbool(true);
             }},
            {"CommandComplete", K::Method,
             [](FakeAgent& a, auto) {
                 a.note("CommandComplete");
                 a.busy = false;
                 a.wake();
                 return Variant();
             }},
            {"Terminate", K::Method,
             [](FakeAgent& a, auto) {
                 a.note("Terminate");
                 if (a.busy) {
                     a.abort = true;
                     a.wake();
                 } else {
                     a.terminated = true;
                     a.context.reset();
                 }
                 return Variant();
             }},
            {"ShowSelf", K::Method, [](FakeAgent& a, auto) { return a.note("ShowSelf"); }},
            {"PostDisable", K::Method, [](FakeAgent& a, auto) { return a.note("PostDisable"); }},
            {"PostEnable", K::Method, [](FakeAgent& a, auto) { return a.note("PostEnable"); }},
        };
        return t;
    }

    Variant note(const std::string& member) {
        received.push_back({member, busy && loop_ != nullptr, insidePost, insideComplete});
        return {};
    }

    void wake() {
        if (loop_)
            loop_->quit();
    }

    QEventLoop* loop_ = nullptr;
};

}  // namespace quorbel::test
