/*
 * Turns the dialog's state into host instructions. It builds the report format string from the
 * options, the headers and the row order, and the DV instructions for edited values. It also
 * checks feature names and typed keys.
 */
#include "report/modReportFormat.h"

namespace quorbel {

std::string BuildReportFormat(const ReportOptions& options, const ColumnHeaders& headers,
                              const RptResults& layout) {
    std::string format;
    if (options.featureName)
        format += "%";
    if (options.featureType)
        format += "?";
    if (options.seqNum)
        format += "#";
    // The & mark is added when column titles are off, unlike the other marks, which are added when
    // their option is on.
    if (!options.colHead)
        format += "&";
    if (options.showGraph)
        format += "!";
    if (options.charClass)
        format += "^";
    for (int16_t column : headers) {
        if (column >= 0)
            format += layout.GetColMnemonic(column);
    }
    format += ":";
    bool first = true;
    // Walks positions 0 to 19, so the rows come out in report order. Unselected rows are skipped,
    // and "PS" is printed as "TP". For example, feature name and sequence on, titles on, headers 0
    // and 1, and rows X then Y give "%#AN:X,Y".
    for (int16_t order = 0; order < RptResults::rowCount; ++order) {
        int16_t index = layout.RowOrderToIndex(order);
        if (index < 0 || !layout.GetRowSelected(index))
            continue;
        std::string mnemonic = layout.GetRowMnemonic(index);
        format += (first ? "" : ",") + (mnemonic == "PS" ? std::string("TP") : mnemonic);
        first = false;
    }
    return format;
}

std::vector<std::string> ValueInstructions(const ReportData& initial, const ReportData& working) {
    std::vector<std::string> instructions;
    for (int16_t da = 0; da < reportDataRows; ++da) {
        // Only columns 1 to 3 are compared, by exact equality, one data row at a time.
        for (int16_t column = 1; column <= 3; ++column) {
            if (working[da][column] != initial[da][column])
                instructions.push_back("DV " + std::to_string(da) + "," + std::to_string(column) +
                                       "," + InstructionNumber(working[da][column]));
        }
    }
    return instructions;
}

bool IsRefusedFeatureName(std::string_view name, std::string_view defaultName) {
    // The host cannot store a feature without a name ("SF " fails).
    if (name.empty())
        return true;
    if (name[0] == '_' && name != defaultName)
        return true;
    // Padding with spaces matches whole names only, so "F1" is refused and "F10" is not.
    std::string padded = " " + std::string(name) + " ";
    return std::string_view(" FR F1 F2 F3 F4 F5 F6 F7 F8 F9 ").find(padded) !=
           std::string_view::npos;
}

int16_t FilterNameKey(int16_t keyAscii) {
    // 8 is backspace, which passes so the field can still be edited.
    if ((keyAscii >= 'A' && keyAscii <= 'Z') || (keyAscii >= '0' && keyAscii <= '9') ||
        keyAscii == '_' || keyAscii == 8)
        return keyAscii;
    if (keyAscii >= 'a' && keyAscii <= 'z')
        return static_cast<int16_t>(keyAscii - 'a' + 'A');
    return 0;
}

}  // namespace quorbel
