#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "automation/AutomationError.h"
#include "automation/Dispatch.h"
#include "automation/FoldedNameMap.h"
#include "automation/MemberBinding.h"

namespace quorbel {

std::string foldMemberName(std::string_view name);

// One declarative table of members per class: name (as the system defines it), kind, DISPID and
// handler. Look-up is case-insensitive. A property get may also be called as a method, and a
// method as a property get, as late binding allows; anything else unknown raises 438.
//
// Members are bound from their C++ signatures (method, getter, putter): the arguments are
// converted by parameter type (see MemberBinding.h) and the result by return type. A hand-written
// handler (custom) is kept for the few members whose conversion is a defined quirk.
template <typename T>
class MemberTable {
  public:
    using Handler = std::function<Variant(T&, std::span<Variant>)>;
    struct Member {
        std::string name;
        InvokeKind kind;
        Handler handler;
        int32_t dispid = 0;
    };

    template <typename Fn>
    static Member method(std::string name, Fn fn, int32_t dispid = 0) {
        return {std::move(name), InvokeKind::Method, binding::bind<T>(fn), dispid};
    }
    template <typename Fn>
    static Member getter(std::string name, Fn fn, int32_t dispid = 0) {
        return {std::move(name), InvokeKind::PropertyGet, binding::bindGet<T>(fn), dispid};
    }
    // The value assigned is the last argument, as a property put passes it.
    template <typename Fn>
    static Member putter(std::string name, Fn fn, int32_t dispid = 0) {
        return {std::move(name), InvokeKind::PropertyPut, binding::bindPut<T>(fn), dispid};
    }
    static Member custom(std::string name, InvokeKind kind, Handler handler, int32_t dispid = 0) {
        return {std::move(name), kind, std::move(handler), dispid};
    }

    MemberTable(std::initializer_list<Member> members) : members_(members) {
        for (const Member& m : members_) entryOf(index_, m.name)[slot(m.kind)] = &m;
    }
    // The index points into the table's own members.
    MemberTable(const MemberTable&) = delete;
    MemberTable& operator=(const MemberTable&) = delete;

    // The member a call by this name and kind reaches, or nullptr.
    const Member* resolve(std::string_view name, InvokeKind kind) const {
        auto it = index_.find(name);
        if (it == index_.end())
            return nullptr;
        const Kinds& kinds = it->second;
        if (const Member* m = kinds[slot(kind)])
            return m;
        if (kind == InvokeKind::Method)
            return kinds[slot(InvokeKind::PropertyGet)];
        if (kind == InvokeKind::PropertyGet)
            return kinds[slot(InvokeKind::Method)];
        return nullptr;
    }

    Variant invoke(T& self, std::string_view name, InvokeKind kind, std::span<Variant> args) const {
        return invoke(self, resolve(name, kind), name, args);
    }

    // A call whose member was resolved already; raises 438 for nullptr, naming the member called.
    Variant invoke(T& self, const Member* m, std::string_view name, std::span<Variant> args) const {
        if (!m)
            throw AutomationError::standard(err::MemberNotSupported, std::string(name));
        return m->handler(self, args);
    }

    std::optional<int32_t> dispid(std::string_view name) const {
        for (InvokeKind k : {InvokeKind::Method, InvokeKind::PropertyGet, InvokeKind::PropertyPut})
            if (const Member* m = find(name, k))
                return m->dispid;
        return std::nullopt;
    }

    const std::vector<Member>& members() const { return members_; }

  private:
    // The members of one name, by kind.
    using Kinds = std::array<const Member*, 3>;

    static size_t slot(InvokeKind kind) { return static_cast<size_t>(kind); }

    const Member* find(std::string_view name, InvokeKind kind) const {
        auto it = index_.find(name);
        return it == index_.end() ? nullptr : it->second[slot(kind)];
    }

    std::vector<Member> members_;
    FoldedNameMap<Kinds> index_;
};

}  // namespace quorbel
