#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Feature.h"
#include "ReportTable.h"
#include "automation/AutomationError.h"
#include "automation/HostProgIds.h"
#include "automation/Variant.h"

namespace quorbel {

// Which posted instructions a rule applies to. An empty prefix matches every text; an index of
// -1 matches every position. Index counts the host's CommandPost calls from 0, in arrival order.
struct InstructionMatch {
    std::string prefix;
    int index = -1;

    bool matches(std::string_view text, int postIndex) const;
};

// The host status S0 after the instructions a rule matches. A non-zero status means the host
// refused the instruction: it has no effect.
struct StatusRule {
    InstructionMatch when;
    int16_t status = 0;
};

// When the host calls the agent's CommandComplete for an instruction posted with bAck True.
enum class CompletionTiming {
    Immediate,  // inside CommandPost, before it returns
    Deferred,   // from the event loop, after delayMs
    Never,
};

struct Completion {
    CompletionTiming timing = CompletionTiming::Deferred;
    int delayMs = 0;
};

struct CompletionRule {
    InstructionMatch when;
    Completion completion;
};

// A call the host makes to its agent from the event loop after a matching instruction was
// posted (Terminate, ShowSelf, PostDisable, PostEnable, CommandComplete ...), so that it arrives
// while the agent waits.
struct HostCallRule {
    InstructionMatch after;
    std::string member;
    int delayMs = 0;
};

// A host member that raises an AutomationError instead of answering. An empty object matches
// every host object; when `instruction` is set the rule applies only to calls whose first
// argument matches it (CommandPost with a given instruction).
struct RaiseRule {
    std::string object;
    std::string member;
    std::optional<InstructionMatch> instruction;
    int32_t number = err::InvalidCall;
    std::string description = "The host refused the call";
};

// How the host answers AgentComplete. The host is expected to call Terminate; from the event
// loop by default, so that Terminate never runs inside the agent's own AgentComplete call.
enum class AgentCompleteAnswer { QueuedTerminate, ImmediateTerminate, None };

// The outcome of the next "AG " measurement. An empty name is generated from the kind word;
// a type of -1 is the kind word's type code.
struct PlannedMeasurement {
    bool succeeds = true;
    std::string name;
    int16_t type = -1;
    Geometry geometry;
};

// The feature library's answers about the feature computed last. A construction replaces the
// geometry fields with those of the new feature; the mode flags and plane stay as configured.
struct FeatureLibraryValues {
    bool ready = true;  // result of Initialize
    bool autoMode = false;
    bool teachMode = false;
    bool typeIsStepCylinder = false;
    Vector3 firstPosition{0, 0, 0};
    Vector3 thirdPosition{0, 0, 0};
    Vector3 direction{0, 0, 1};
    double diameter = 0;
    double diameter2 = 0;
    double offset = 0;
    std::string activePlane = "XY";
};

// Everything a test or a scenario sets up before the agent starts. Plain data throughout, so
// that a file reader can fill it field by field.
struct HostConfig {
    // Host context values.
    Variant language = 1033;
    // Looked up whatever the case of the name; an unknown name reads as Empty.
    std::map<std::string, Variant> sessionProperties{{"TOUCHSCREEN", false},
                                                     {"LARGEFORMAT", false}};
    Variant commonDataProcess = 4711;
    Variant commonDataHandle = 1;
    std::string hostMlbVersion = "1.0";
    std::string programInformationFile;
    std::string userKey = "Users\\Operator";
    // Which contexts the context server reports as existing.
    bool onlineContext = false;
    bool offlineContext = false;

    // The feature list, newest first.
    std::vector<Feature> features;

    // Common data.
    bool commonDataOpens = true;  // False makes every Initialize return False
    ReportTable reportTable;
    int16_t s1 = 2;  // working plane code
    int16_t s3 = 0;
    int16_t lastSequenceNumber = 0;
    int16_t linearDecimals = 4;
    int16_t angularDecimals = 2;
    bool limitTolerancing = false;
    bool mmcTolerancing = false;
    int32_t dataAddress = 0x10000;

    FeatureLibraryValues featureLibrary;
    // Actual values (column 0, by DA index) of the next constructed features, for the rows
    // their computed geometry does not define (all rows of a feature without geometry).
    std::map<int, double> constructedActuals;

    // Measuring.
    std::vector<std::string> measuringAgentProgIds{progid::MeasuringAgent};
    std::vector<PlannedMeasurement> measurements;  // consumed in order, then default ones

    // Behaviour.
    std::vector<StatusRule> statusRules;          // first match wins
    Completion completion;                        // for instructions no completion rule matches
    std::vector<CompletionRule> completionRules;  // first match wins
    std::vector<HostCallRule> hostCalls;          // every match fires
    std::vector<RaiseRule> raises;                // first match wins
    AgentCompleteAnswer agentComplete = AgentCompleteAnswer::QueuedTerminate;
    bool unknownInstructionsFail = false;  // else they are recorded and succeed
    // A construction the features' geometry does not allow is refused with status 8; a host
    // whose features carry no geometry (tests of the dialogs' instructions) turns it off, and
    // the construction then makes a feature without geometry.
    bool refusesImpossibleGeometry = true;
};

// Names of the enumerations, as a scenario file spells them ("Immediate", "QueuedTerminate").
std::string_view toString(CompletionTiming timing);
std::string_view toString(AgentCompleteAnswer answer);
std::optional<CompletionTiming> completionTimingFromString(std::string_view name);
std::optional<AgentCompleteAnswer> agentCompleteAnswerFromString(std::string_view name);

}  // namespace quorbel
