#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/ReportGridModel.h"
#include "report/RptResults.h"
#include "report/modReportDefaults.h"

namespace quorbel {

// The print options of a report as its check boxes hold them.
struct ReportOptions {
    bool featureName = false;
    bool featureType = false;
    bool seqNum = false;
    bool colHead = false;
    bool showGraph = false;
    bool charClass = false;
};

// The report format string the host prints by ("%#!ANPMD:X,Y,DI"): option marks, the shown
// columns' mnemonics, ":", the selected rows in report order.
std::string BuildReportFormat(const ReportOptions& options, const ColumnHeaders& headers,
                              const RptResults& layout);

// "DV da,column,value" for every nominal and tolerance the working copy changed.
std::vector<std::string> ValueInstructions(const ReportData& initial, const ReportData& working);

// True when the name may not be used: it is empty, it begins with "_" and is not the default
// name, or it is one of the reserved names FR and F1 to F9.
bool IsRefusedFeatureName(std::string_view name, std::string_view defaultName);

// The name field's key rule: upper-case letters, digits, "_" and backspace pass, lower-case
// letters become upper case; 0 for a key to discard.
int16_t FilterNameKey(int16_t keyAscii);

}  // namespace quorbel
