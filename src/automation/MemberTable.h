#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "automation/AutomationError.h"
#include "automation/Dispatch.h"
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
        for (size_t i = 0; i < members_.size(); ++i)
            index_[key(members_[i].name, members_[i].kind)] = i;
    }

    // The member a call by this name and kind reaches, or nullptr.
    const Member* resolve(std::string_view name, InvokeKind kind) const {
        if (const Member* m = find(name, kind))
            return m;
        if (kind == InvokeKind::Method)
            return find(name, InvokeKind::PropertyGet);
        if (kind == InvokeKind::PropertyGet)
            return find(name, InvokeKind::Method);
        return nullptr;
    }

    Variant invoke(T& self, std::string_view name, InvokeKind kind, std::span<Variant> args) const {
        const Member* m = resolve(name, kind);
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
    const Member* find(std::string_view name, InvokeKind kind) const {
        auto it = index_.find(key(name, kind));
        return it == index_.end() ? nullptr : &members_[it->second];
    }

    static std::string key(std::string_view name, InvokeKind kind) {
        return foldMemberName(name) + char('0' + static_cast<int>(kind));
    }

    std::vector<Member> members_;
    std::unordered_map<std::string, size_t> index_;
};

}  // namespace quorbel
