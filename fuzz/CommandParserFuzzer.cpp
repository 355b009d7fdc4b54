// Arbitrary bytes as an agent's command line. Besides surviving the input, what the parser
// took must read back consistently, and the arguments and values it found, written again in
// quoted form, must parse to the same texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "agent/CommandParser.h"

namespace {

// Inside quotes a slash escapes the next character; quote and slash are the ones that need it.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '/')
            out += '/';
        out += c;
    }
    return out + "\"";
}

void check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    quorbel::CommandParser parser;
    parser.Parse(line);

    const int32_t arguments = parser.ArgumentCount();
    const int32_t parameters = parser.ParameterCount();
    check(static_cast<size_t>(arguments + parameters) <= size);
    check(parser.Argument(arguments + 1).empty() && parser.Parameter(parameters + 1).empty());

    // Written again: every argument quoted, every value under a fresh name.
    std::string again;
    for (int32_t i = 1; i <= arguments; ++i) again += quoted(parser.Argument(i)) + " ";
    for (int32_t i = 1; i <= parameters; ++i)
        again += "/p" + std::to_string(i) + "=" + quoted(parser.Parameter(i)) + " ";

    quorbel::CommandParser reread;
    check(reread.Parse(again));
    check(reread.ArgumentCount() == arguments && reread.ParameterCount() == parameters);
    for (int32_t i = 1; i <= arguments; ++i) check(reread.Argument(i) == parser.Argument(i));
    for (int32_t i = 1; i <= parameters; ++i) {
        check(reread.Parameter(i) == parser.Parameter(i));
        check(reread.Parameter("P" + std::to_string(i)) == parser.Parameter(i));
    }
    return 0;
}
