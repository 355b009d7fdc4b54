#pragma once

// The base of the host's objects: a table of members by name (any case), one handler each,
// and the automation error 438 for a name the object does not have.
#include <Quorbel.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>

class HostObject : public quorbel::Dispatch {
  public:
    using Member = std::function<quorbel::Variant(std::span<quorbel::Variant> args)>;

  protected:
    explicit HostObject(std::string source) : source_(std::move(source)) {}

    // A member read or called (the two are the same to a late-bound caller).
    void member(std::string_view name, Member handler) { members_[lower(name)] = handler; }
    // An assignment: the value is the last argument.
    void assignment(std::string_view name, Member handler) { assigned_[lower(name)] = handler; }

    [[noreturn]] void fail(int32_t number, const std::string& description) const {
        throw quorbel::AutomationError(number, source_, description);
    }

    quorbel::Variant invokeMember(std::string_view name, quorbel::InvokeKind kind,
                                  std::span<quorbel::Variant> args) override {
        const auto& table = kind == quorbel::InvokeKind::PropertyPut ? assigned_ : members_;
        const auto found = table.find(lower(name));
        if (found == table.end())
            fail(quorbel::err::MemberNotSupported,
                 "Object doesn't support this property or method");
        return found->second(args);
    }

  private:
    static std::string lower(std::string_view name) {
        std::string text(name);
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        return text;
    }

    std::string source_;
    std::map<std::string, Member> members_;
    std::map<std::string, Member> assigned_;
};
