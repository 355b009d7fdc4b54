#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorbel {

// Splits the command line an agent receives into positional arguments and named parameters:
//   x "a b" /SWITCH /NAME=value /NAME="quoted value, /" escapes inside quotes"
// Parameter names are stored upper-cased and looked up case-insensitively; values keep their
// case. Positions count from 1.
class CommandParser {
  public:
    // Empties both collections, then reads the line. False at the first syntax error or at a
    // parameter name given twice; whatever was taken before that stays.
    bool Parse(std::string_view sCmd);

    int32_t ArgumentCount() const;
    // The argument at a position, or "" when there is none there.
    std::string Argument(int32_t position) const;

    int32_t ParameterCount() const;
    // The value of a parameter by name (any case) or by position; "" when absent, as for a
    // parameter given without a value.
    std::string Parameter(std::string_view name) const;
    std::string Parameter(int32_t position) const;
    // True when the parameter was given, with or without a value.
    bool ParameterExists(std::string_view name) const;
    // True when the value reads as yes: 1, T, TRUE, Y or YES in any case.
    bool ParameterTest(std::string_view name) const;

  private:
    struct Scan;  // the state machine of one Parse

    void addArgument(std::string text);
    // False when the name is already taken; the first value stays.
    bool addParameter(std::string upperName, std::string value);

    std::vector<std::string> arguments_;
    std::vector<std::pair<std::string, std::string>> parameters_;  // upper-cased name, value
    std::unordered_map<std::string, size_t> parameterIndex_;       // upper-cased name -> position
};

}  // namespace quorbel
