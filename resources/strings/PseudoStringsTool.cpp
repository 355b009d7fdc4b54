// Build step: writes the pseudo-language table PIGnnnnnn.str from the English ENUnnnnnn.str.
#include <fstream>
#include <iostream>

#include "services/StringTable.h"
#include "services/StringTablePseudo.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " <English table> <pseudo-language table>\n";
        return 2;
    }
    std::vector<quorbel::StringTableIssue> issues;
    auto english = quorbel::StringTable::loadFile(argv[1], &issues);
    if (!english) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    for (const auto& issue : issues)
        std::cerr << argv[1] << ":" << issue.line << ": warning: " << issue.reason << "\n";
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << quorbel::PseudoLocalize(*english).format(
        {"Pseudo-language generated at build time from the English table. Do not edit."});
    out.close();
    if (!out) {
        std::cerr << argv[2] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
