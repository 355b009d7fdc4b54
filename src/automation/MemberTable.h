#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "automation/AutomationError.h"
#include "automation/Dispatch.h"

namespace quorbel {

std::string foldMemberName(std::string_view name);

// One declarative table of members per class: name (as the system defines it), kind, DISPID and
// handler. Look-up is case-insensitive. A property get may also be called as a method, as late
// binding allows; anything else unknown raises 438.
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

    // A method without arguments or result, the commonest kind of member.
    static Member Action(std::string name, void (T::*fn)(), int32_t dispid = 0) {
        return {std::move(name), InvokeKind::Method,
                [fn](T& self, std::span<Variant>) {
                    (self.*fn)();
                    return Variant();
                },
                dispid};
    }

    MemberTable(std::initializer_list<Member> members) : members_(members) {
        for (size_t i = 0; i < members_.size(); ++i)
            index_[key(members_[i].name, members_[i].kind)] = i;
    }

    Variant invoke(T& self, std::string_view name, InvokeKind kind, std::span<Variant> args) const {
        const Member* m = find(name, kind);
        if (!m && kind == InvokeKind::Method)
            m = find(name, InvokeKind::PropertyGet);
        if (!m && kind == InvokeKind::PropertyGet)
            m = find(name, InvokeKind::Method);
        if (!m)
            throw AutomationError::standard(err::MemberNotSupported, std::string(name));
        return m->handler(self, args);
    }

    const Member* find(std::string_view name, InvokeKind kind) const {
        auto it = index_.find(key(name, kind));
        return it == index_.end() ? nullptr : &members_[it->second];
    }

    std::optional<int32_t> dispid(std::string_view name) const {
        for (InvokeKind k : {InvokeKind::Method, InvokeKind::PropertyGet, InvokeKind::PropertyPut})
            if (const Member* m = find(name, k))
                return m->dispid;
        return std::nullopt;
    }

    const std::vector<Member>& members() const { return members_; }

  private:
    static std::string key(std::string_view name, InvokeKind kind) {
        return foldMemberName(name) + char('0' + static_cast<int>(kind));
    }

    std::vector<Member> members_;
    std::unordered_map<std::string, size_t> index_;
};

}  // namespace quorbel
