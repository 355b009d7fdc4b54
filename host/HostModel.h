#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Feature.h"
#include "HostCall.h"
#include "HostConfig.h"
#include "HostPart.h"
#include "ReportTable.h"
#include "automation/Dispatch.h"
#include "automation/FoldedNameMap.h"

namespace quorbel {

// Host status codes (S0). 0 is success; the others are this host's own reasons for refusing.
namespace hoststatus {
constexpr int16_t Ok = 0;
constexpr int16_t UnknownFeature = 1;   // a named input feature does not exist
constexpr int16_t BadArgument = 2;      // the instruction's arguments cannot be read
constexpr int16_t NotEnoughInputs = 3;  // a fit with fewer buffered features than it needs
constexpr int16_t NothingToStore = 4;   // "SF", "ID" or "RP" without a feature to apply it to
constexpr int16_t NameInUse = 5;        // "SF" with the name of an existing feature
constexpr int16_t MeasureFailed = 6;    // "AG" whose measuring agent did not measure
constexpr int16_t UnknownInstruction = 7;
constexpr int16_t Impossible = 8;  // the inputs admit no such feature (parallel lines ...)
}  // namespace hoststatus

// What one CommandPost received and what became of it.
struct PostedInstruction {
    std::string text;
    std::string reason;  // why the host refused it; empty on success
    std::string did;     // what it did in the host's words, or the reason it was refused
    int index = 0;       // position among the CommandPost calls
    int32_t id = 0;      // the identifier CommandPost returned
    int16_t status = 0;  // S0 after it
    bool ack = false;
    bool errorCheck = false;
};

// The reference host's state: its configuration, the data the instructions change, the agent it
// serves and the record of every call. Every host object of one host shares one model.
class HostModel {
  public:
    explicit HostModel(HostConfig config = {});

    HostConfig config;

    // Host data, initialised from the configuration and changed by the instructions.
    std::vector<Feature> features;  // newest first
    // The report data table the host shows (common data `s`): that of the feature computed
    // last. Every feature keeps its own table; this one is the pending feature's until "SF "
    // stores it, then the stored feature's (reportFeature), whose copy follows each change.
    ReportTable report;
    std::string reportFeature;
    FeatureLibraryValues featureLibrary;
    int16_t s0 = 0;
    std::string statusReason;  // why the last instruction was refused; empty on success
    int16_t s4 = 1;            // type code of the feature computed last
    int16_t lastSequenceNumber = 0;
    std::vector<std::string> internalBuffer;  // names gathered by "BM INTERNAL,"
    bool compensation = true;                 // switched by "CM OFF" / "CM ON"
    std::optional<Feature> pending;           // constructed, not yet stored by "SF "
    std::string reportFormat;                 // the last "FM 0," format
    size_t measurementsUsed = 0;
    int32_t nextCommandId = 1;

    // Record.
    std::vector<HostCall> calls;
    std::vector<PostedInstruction> posted;
    std::vector<std::vector<Variant>> accumulators;  // every InstructionAccumulator assignment
    std::vector<std::string> unknownInstructions;

    // The part on the machine, when the host has one: it measures after the planned
    // measurements are used up and decides the codes of constructed features.
    std::shared_ptr<HostPart> part;

    // The agent the host calls back. The host (ReferenceHost) owns it; the model only finds it.
    std::weak_ptr<Dispatch> agent;

    // Copies the shown report table into the stored feature it belongs to, after a change.
    void reportChanged();

    // A feature of the list, or a reference frame pseudo-feature (DP, XA, YA, ZA, XY, YZ, ZX).
    std::optional<Feature> findFeature(std::string_view name) const;
    void addFeature(Feature feature);  // becomes the newest
    std::vector<const Feature*> featuresOfTypes(const std::vector<int16_t>& types) const;

    // Appends a call to the record, numbering it among the calls of its member; returns its index.
    size_t recordCall(CallDirection direction, std::string_view object, std::string_view member,
                      InvokeKind kind, std::span<const Variant> args);
    // Raises the error a raise rule configures for this call, if any.
    void raiseIfConfigured(std::string_view object, std::string_view member,
                           std::span<const Variant> args, int ordinal) const;

    std::optional<int16_t> configuredStatus(std::string_view text, int postIndex) const;
    Completion completionFor(std::string_view text, int postIndex) const;
    std::vector<HostCallRule> hostCallsAfter(std::string_view text, int postIndex) const;

    // The next "AG " outcome: a planned one while any is left, else a default success.
    PlannedMeasurement takeMeasurement();

    // Conveniences for tests and transcripts.
    std::vector<std::string> postedTexts() const;
    std::vector<std::string> accumulatorTexts(size_t assignment) const;
    std::vector<const HostCall*> callsTo(std::string_view object, std::string_view member) const;

  private:
    FoldedNameMap<FoldedNameMap<int>> ordinals_;  // calls so far, by object and member
};

}  // namespace quorbel
