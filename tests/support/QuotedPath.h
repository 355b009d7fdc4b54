#pragma once

#include <string>

namespace quorbel::test {

// A path as an agent's command line quotes it ("/FILE=" + QuotedPath(path)): inside a quoted
// value a slash escapes the next character, so the path doubles its slashes.
inline std::string QuotedPath(const std::string& path) {
    std::string out = "\"";
    for (char c : path) out += c == '/' ? std::string("//") : std::string(1, c);
    return out + "\"";
}

}  // namespace quorbel::test
