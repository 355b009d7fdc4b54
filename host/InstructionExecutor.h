#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "HostModel.h"
#include "geometry/GeometryResult.h"

namespace quorbel {

// Executes the host's instructions against a host model: the internal buffer ("CB INTERNAL",
// "BM INTERNAL,", "CM OFF"), the constructions, "SF " storing the new feature, "AG "
// measuring through the measuring agent, the report instructions "DT ", "FM 0,", "DV ", "ID ",
// "RP ". Anything else is recorded as unknown.
// A short text for a host status, for refusals that carry no reason of their own.
std::string describeStatus(int16_t status);

class InstructionExecutor {
  public:
    explicit InstructionExecutor(HostModel& model) : model_(model) {}

    // Runs the instruction posted at postIndex as the configuration says (a status rule may
    // refuse it) and leaves the resulting status in S0, which it also returns.
    int16_t run(std::string_view text, int postIndex);

    // Executes an instruction and returns its status, without looking at the status rules.
    int16_t execute(std::string_view text);

  private:
    int16_t clearBuffer(std::string_view args);
    int16_t addToBuffer(std::string_view args);
    int16_t setCompensation(std::string_view args);
    int16_t buildFromBuffer(std::string_view mnemonic, std::string_view args);
    int16_t buildFromFeatures(std::string_view mnemonic, std::string_view args);
    int16_t buildCircleOn(std::string_view args);
    int16_t storeFeature(std::string_view args);
    int16_t computeDeviation(std::string_view args);
    int16_t keepFormat(std::string_view args);
    int16_t setReportValue(std::string_view args);
    int16_t annotateStored(std::string_view mnemonic, std::string_view args);
    int16_t measure(std::string_view args);

    // Looks up input features by name; false (with the reason) when one does not exist.
    bool collect(const std::vector<std::string>& names, std::vector<Feature>& out);
    Vector3 workingPlaneNormal() const;
    // Makes the constructed feature the pending one, as the report and feature library see it,
    // or refuses it with the reason the construction gave.
    int16_t construct(int16_t type, const GeometryResult& result);
    // Leaves the reason for a refusal in the model and returns the status.
    int16_t refuse(int16_t status, std::string reason);

    HostModel& model_;
};

}  // namespace quorbel
