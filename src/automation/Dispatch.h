#pragma once

#include <array>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "automation/QuorbelExport.h"
#include "automation/Variant.h"

namespace quorbel {

enum class InvokeKind { Method, PropertyGet, PropertyPut };

// Late binding by member name (case-insensitive). Arguments are passed by reference: a callee
// may write into them. For PropertyPut the value assigned is the last argument. An omitted
// optional argument is passed as Variant::missing(). Failures raise AutomationError.
//
// A remote proxy implements this same interface, so callers never know where the object lives.
//
// Every call keeps its object alive until it returns: a call may nest a wait in which the last
// other reference goes (the host's Terminate during an instruction), and the member's own code is
// still on the stack then. Implementations therefore never pin themselves.
class QUORBEL_EXPORT Dispatch : public std::enable_shared_from_this<Dispatch> {
  public:
    virtual ~Dispatch() = default;

    Variant invoke(std::string_view member, InvokeKind kind, std::span<Variant> args);

    // Conveniences for callers that do not need arguments back.
    template <typename... Args>
    Variant call(std::string_view member, Args&&... args) {
        std::array<Variant, sizeof...(Args)> v{Variant(std::forward<Args>(args))...};
        return invoke(member, InvokeKind::Method, v);
    }
    template <typename... Args>
    Variant get(std::string_view member, Args&&... args) {
        std::array<Variant, sizeof...(Args)> v{Variant(std::forward<Args>(args))...};
        return invoke(member, InvokeKind::PropertyGet, v);
    }
    template <typename... Args>
    void put(std::string_view member, Args&&... argsThenValue) {
        std::array<Variant, sizeof...(Args)> v{Variant(std::forward<Args>(argsThenValue))...};
        invoke(member, InvokeKind::PropertyPut, v);
    }

  protected:
    // The member itself, found by name; raises 438 for a name the object does not have.
    virtual Variant invokeMember(std::string_view member, InvokeKind kind,
                                 std::span<Variant> args) = 0;
};

using DispatchPtr = std::shared_ptr<Dispatch>;

// The argument at index i, or Missing when the caller passed fewer.
QUORBEL_EXPORT const Variant& argAt(std::span<Variant> args, size_t i);
// The argument at index i for a callee that writes into it; raises 449 when it was not passed.
QUORBEL_EXPORT Variant& refArg(std::span<Variant> args, size_t i);

// The object held by a Variant, raising 91 when it is Nothing.
QUORBEL_EXPORT DispatchPtr requireObject(const Variant& v);

}  // namespace quorbel
