#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "automation/Dispatch.h"

namespace quorbel {

enum class CallDirection {
    ToHost,   // a call one of the host's objects received
    ToAgent,  // a call the host made to its agent
};

// One recorded call, in the order the calls arrived (a call that runs nested inside another is
// recorded after it, when it begins).
struct HostCall {
    std::string object;             // "HostContext", "Tavrine.Tavrine", ..., "Agent"
    std::string member;             // as the object defines it, whatever case the caller used
    std::vector<std::string> args;  // rendered with renderVariant, as they arrived
    std::string result;             // rendered; empty while running or after an error
    std::optional<int32_t> error;   // the number of an AutomationError the call raised
    int ordinal = 0;  // how many calls of the same member of the same object came before
    // The small fields together at the end keep each record small: every call adds one.
    CallDirection direction = CallDirection::ToHost;
    InvokeKind kind = InvokeKind::Method;

    // "HostContext.CommandPost(\"CB INTERNAL\", True, True)"
    std::string describe() const;
};

std::string_view toString(InvokeKind kind);  // "method", "get", "put"

// An automation value as text: numbers as digits, Booleans True/False, strings in double
// quotes, arrays in brackets (a two-dimensional array as a list of its rows over the first
// index), objects as Object or Nothing, and Empty, Null and Missing by name.
std::string renderVariant(const Variant& value);
std::vector<std::string> renderArguments(std::span<const Variant> args);

}  // namespace quorbel
