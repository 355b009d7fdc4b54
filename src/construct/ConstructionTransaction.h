#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "automation/Variant.h"
#include "automation/VariantArray.h"

namespace quorbel {

class FormConstructFrame;

// One construction's exchange with the host, started by the dialog's OK: it sends the method's
// instructions, opens the inspection report, sends the naming and report instructions and hands
// the accumulated list over. Each step says how it ended instead of throwing or setting a flag.
class ConstructionTransaction {
  public:
    explicit ConstructionTransaction(FormConstructFrame& frame) : frame_(frame) {}

    // The report's result when the construction went through (ResultOK), else ResultCancel.
    int16_t run();

  private:
    // How sending ended. A host error still lets the rest be sent (the host keeps its record of
    // them), but nothing is handed over; a stop ends the transaction at once.
    enum class Sent { Ok, HostError, Stopped };

    struct ReportAnswer {
        int16_t result;
        std::string name;
        Variant instructions;
    };

    int16_t runSteps();
    bool openFeatureLibrary();
    Sent send(int32_t index, const std::string& instruction);
    Sent sendAll(int32_t firstIndex, const std::vector<std::string>& instructions);
    Sent checkHostStatus();
    ReportAnswer openReport();
    int16_t handOver(int16_t reportResult);
    static std::vector<std::string> reportInstructions(const Variant& list);

    FormConstructFrame& frame_;
    std::shared_ptr<VariantArray> accumulator_;
};

}  // namespace quorbel
