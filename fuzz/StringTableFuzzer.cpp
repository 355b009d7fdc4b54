// Arbitrary bytes as a string table file (".str"). Besides surviving the input: a table written
// out again reads back with the same entries, and every text's escaped form reads back as the
// text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "services/StringTable.h"

namespace {
// A failed check names itself before the fuzzer saves the input.
void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<quorbel::StringTableIssue> issues;
    quorbel::StringTable table = quorbel::StringTable::parse(text, &issues);
    for (const quorbel::StringTableIssue& issue : issues)
        check(issue.line >= 1, "an issue names a line");

    for (const auto& [id, entry] : table.entries()) {
        std::string back;
        check(quorbel::UnescapeStringTableText(quorbel::EscapeStringTableText(entry), back),
              "an escaped text unescapes");
        check(back == entry, "an escaped text reads back as itself");
        check(table.find(id) && *table.find(id) == entry, "find gives the entry");
    }
    std::vector<quorbel::StringTableIssue> again;
    quorbel::StringTable reread = quorbel::StringTable::parse(table.format({"fuzz"}), &again);
    check(again.empty(), "a written table reads without issues");
    check(reread.entries() == table.entries(), "a written table reads back with the same entries");
    return 0;
}
