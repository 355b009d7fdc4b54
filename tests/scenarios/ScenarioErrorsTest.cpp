/*
 * Runs the host program as a separate process on scenario texts that are each broken in one way,
 * and checks the exit code and a message fragment on stderr. Each Case pairs a scenario text with
 * its expected exit code and message; runText writes it to one file in a temporary directory and
 * starts the host with --scenario. Faults found while reading the file must give BadScenario and
 * nothing on stdout, while faults met during the run must give RunFailed plus a JSON transcript on
 * stdout whose error field repeats the message. A store that cannot be prepared gives SetUpFailed,
 * and a bad command line gives BadScenario.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "ScenarioProcess.h"

using namespace quorbel::test;

namespace {

// Exit codes the tests expect: 1 when the scenario was read but its run failed, 2 when the file or
// the command line is refused, 4 when the registry store could not be set up.
constexpr int RunFailed = 1;
constexpr int BadScenario = 2;
constexpr int SetUpFailed = 4;

// Four point features, listed as a JSON fragment that sphere puts into every scenario it builds.
const char* const FourPoints =
    R"("features": [{"name": "P4"}, {"name": "P3"}, {"name": "P2"}, {"name": "P1"}])";

// One row of the table: what labels the case in the trace, and scenario is the complete file text.
struct Case {
    const char* what;
    std::string scenario;
    int exitCode;
    const char* message;  // must appear on stderr
};

// Puts extra top-level keys after the agent and the four points; for example,
// sphere(R"("timeoutMs": 1e300)") gives {"agent": {...}, "features": [...], "timeoutMs": 1e300},
// and an empty rest leaves no trailing comma.
std::string sphere(const std::string& rest) {
    return R"({"agent": {"progId": "Quorbel.SphereAgent"}, )" + std::string(FourPoints) +
           (rest.empty() ? "" : ", " + rest) + "}";
}

// Every call writes to the same scenario.json; Truncate makes each case replace the whole previous
// text.
ScenarioRun runText(const QTemporaryDir& dir, const std::string& text) {
    const QString path = dir.filePath("scenario.json");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text.data(), qint64(text.size()));
    f.close();
    return runQuorbelHost({"--scenario", path});
}

}  // namespace

TEST(ScenarioErrors, badFilesAreRefusedNamingThePlace) {
    // Cases up to "unknown agent" are refused while the file is read; the last five read fine and
    // fail only when the run reaches a real dialog or the timeout.
    const Case cases[] = {
        {"not JSON", "{\n  \"agent\": {\n    \"progId\" \"x\"}}", BadScenario,
         "line 3, column 15: not valid JSON"},
        {"no agent", "{\"actions\": []}", BadScenario, "agent: missing"},
        {"misspelt key", sphere(R"("actoins": [])"), BadScenario,
         "actoins: unknown key (allowed: "},
        {"wrong type", sphere(R"("actions": [{"dialog": "FormConstructSphere", "click": 3}])"),
         BadScenario, "actions[0].click: expected a text, found a number"},
        {"no verb",
         sphere(R"("actions": [{"dialog": "D"}, {"dialog": "D", "click": "x", "closeBox": true}])"),
         BadScenario, "actions[0]: an action needs one of click"},
        {"two verbs in one action",
         sphere(R"("actions": [{"dialog": "D", "click": "x", "closeBox": true}])"), BadScenario,
         "actions[0]: an action does one thing; found click, closeBox"},
        {"unknown timing", sphere(R"("completion": {"timing": "Later"})"), BadScenario,
         "completion.timing: expected Immediate, Deferred or Never"},
        {"unknown host call", sphere(R"("hostCalls": [{"prefix": "CM", "member": "Explode"}])"),
         BadScenario, "hostCalls[0].member: expected Terminate, ShowSelf"},
        {"status out of range", sphere(R"("status": [{"prefix": "CM", "status": 70000}])"),
         BadScenario, "status[0].status: 70000 is out of range"},
        {"a whole number far out of range", sphere(R"("timeoutMs": 1e300)"), BadScenario,
         "timeoutMs: 1e+300 is out of range (100 to 3600000)"},
        {"a host value beyond 32 bits", sphere(R"("host": {"language": 3e9})"), BadScenario,
         "host.language: 3e+09 is out of range (-2147483648 to 2147483647)"},
        {"a negative index beyond 32 bits",
         sphere(R"("status": [{"prefix": "CM", "index": -1e19, "status": 1}])"), BadScenario,
         "status[0].index: -1e+19 is out of range (-1 to 1000000)"},
        {"a locale that is no language and country", sphere(R"("locale": "German")"), BadScenario,
         "locale: a locale is a language and country such as de_DE"},
        {"a focus by neither click nor Tab",
         sphere(R"("actions": [{"dialog": "D", "control": "x", "typeKeys": "1",
                                "focusBy": "Mouse"}])"),
         BadScenario, "actions[0].focusBy: expected click or Tab"},
        {"a focus for a click",
         sphere(R"("actions": [{"dialog": "D", "click": "x", "focusBy": "Tab"}])"), BadScenario,
         "actions[0].focusBy: focusBy belongs to a typeKeys that names its control"},
        {"unknown agent", R"({"agent": {"progId": "Quorbel.TorusAgent"}})", BadScenario,
         "agent.progId: no agent class is registered as 'Quorbel.TorusAgent'"},
        {"no such control",
         sphere(R"("actions": [{"dialog": "FormConstructSphere", "click": "cmdOkay"}])"), RunFailed,
         "actions[0].control: FormConstructSphere has no control 'cmdOkay'"},
        {"disabled control",
         R"({"agent": {"progId": "Quorbel.ConeAgent"},
             "actions": [{"dialog": "FormConstructCone", "click": "cmdOK"}]})",
         RunFailed, "actions[0].control: control 'cmdOK' of FormConstructCone is disabled"},
        {"message nobody answers",
         sphere(
             R"("helpFiles": [], "actions": [{"dialog": "FormConstructSphere", "closeBox": true}])"),
         RunFailed,
         "actions[0].dialog: frmMessageBox 'Quorbel' is open and waits for the operator, but the "
         "scenario addresses FormConstructSphere"},
        {"dialog after the last action", sphere(R"("helpFiles": [])"), RunFailed,
         "dialog frmMessageBox 'Quorbel' opened after the last action"},
        {"a wait that never ends", sphere(R"("completion": {"timing": "Never"}, "timeoutMs": 1000,
                   "actions": [{"dialog": "FormConstructSphere", "click": "cmdOK"}])"),
         RunFailed, "timed out after 1000 ms, waiting for 1 step(s) still running"},
    };
    // One directory serves every case, since runText overwrites the same file each time.
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScenarioRun run = runText(dir, c.scenario);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // The message is matched as a substring, so each case fixes only the part that names the
        // place and the fault.
        EXPECT_NE(run.err.indexOf(c.message), -1) << "stderr: " << run.err.toStdString();
        if (c.exitCode == RunFailed) {
            // A failed run still prints what happened up to the failure.
            const QJsonObject transcript = QJsonDocument::fromJson(run.out).object();
            // The transcript's error field must carry the same message as stderr.
            EXPECT_NE(transcript["error"].toString().indexOf(c.message), -1)
                << run.out.toStdString();
        } else {
            // A refused file yields no transcript at all.
            EXPECT_TRUE(run.out.isEmpty());
        }
    }
}

// A scenario that is fine but whose registry store cannot be set up is not a bad file: it has an
// exit code of its own.
TEST(ScenarioErrors, aRegistryThatCannotBeSetUpHasItsOwnExitCode) {
    // damaged.sqlite is filled with 4096 'z' bytes, which the host cannot use as a store, while
    // the scenario itself is valid.
    QTemporaryDir dir;
    QFile store(dir.filePath("damaged.sqlite"));
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    store.write(QByteArray(4096, 'z'));
    store.close();
    const ScenarioRun run = runText(
        dir,
        sphere(R"("registry": {"store": "damaged.sqlite", "values": {"Common": {"A": "1"}}})"));
    // Set-up failure has its own code 4, neither 1 nor 2.
    EXPECT_EQ(run.exitCode, SetUpFailed);
    EXPECT_NE(run.err.indexOf("cannot set up the registry store"), -1) << run.err.toStdString();
    EXPECT_NE(run.err.indexOf("damaged.sqlite"), -1) << run.err.toStdString();
    // Nothing was run, so stdout stays empty.
    EXPECT_TRUE(run.out.isEmpty());
}

TEST(ScenarioErrors, missingFileAndStrayArgumentsAreRefused) {
    // An unreadable path counts as a bad scenario, exit 2, not as a failed run.
    ScenarioRun run = runQuorbelHost({"--scenario", "/nonexistent/scenario.json"});
    EXPECT_EQ(run.exitCode, BadScenario);
    EXPECT_NE(run.err.indexOf("cannot read the scenario file"), -1) << run.err.toStdString();

    // The expected message names the extra argument rather than the unread a.json, so the
    // arguments are checked before the file is read.
    run = runQuorbelHost({"--scenario", "a.json", "extra"});
    EXPECT_EQ(run.exitCode, BadScenario);
    EXPECT_NE(run.err.indexOf("unexpected argument extra"), -1) << run.err.toStdString();
}

// The tour drives dialogs in its own process; over the bus they live in quorbel-server, so the
// combination is refused at once instead of waiting for dialogs that never appear here.
TEST(ScenarioErrors, tourOverTheBusIsRefused) {
    QTemporaryDir dir;
    // 20000 ms instead of the default 60000; afterwards the tour directory must still be empty,
    // showing nothing was written before the refusal.
    ScenarioRun run = runQuorbelHost({"--bus", "--tour", dir.path()}, 20000);
    EXPECT_EQ(run.exitCode, BadScenario);
    EXPECT_NE(run.err.indexOf("--tour cannot run with --bus"), -1) << run.err.toStdString();
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}
