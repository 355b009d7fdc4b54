#pragma once

#include <QEventLoop>
#include <functional>
#include <string>

#include "automation/AutomationError.h"
#include "automation/Dispatch.h"
#include "automation/VariantArray.h"

namespace quorbel::test {

// Two automation values alike in type and content, arrays compared element by element.
inline bool sameValue(const Variant& a, const Variant& b) {
    if (a.type() != b.type())
        return false;
    if (a.isObject())
        return a.toObject() == b.toObject();
    if (!a.isArray())
        return a == b;
    const VariantArray& x = *a.toArray();
    const VariantArray& y = *b.toArray();
    if (x.dimensions() != y.dimensions() || x.size() != y.size())
        return false;
    for (int d = 1; d <= x.dimensions(); ++d)
        if (x.lowerBound(d) != y.lowerBound(d) || x.upperBound(d) != y.upperBound(d))
            return false;
    if (x.dimensions() == 1) {
        for (int32_t i = x.lowerBound(); i <= x.upperBound(); ++i)
            if (!sameValue(x(i), y(i)))
                return false;
        return true;
    }
    if (x.dimensions() == 2) {
        for (int32_t i = x.lowerBound(1); i <= x.upperBound(1); ++i)
            for (int32_t j = x.lowerBound(2); j <= x.upperBound(2); ++j)
                if (!sameValue(x(i, j), y(i, j)))
                    return false;
        return true;
    }
    return false;
}

// The object the bridge tests call across the bus. Members:
//   Echo(x) -> x; Fill(ref) writes a 2 x 3 array with lower bounds into its argument;
//   Raise(number, source, description); RaiseWithNul; Keep(obj) / Kept; KeptWithNul(ref) returns
//   the kept object and writes a text no D-Bus message can hold into its argument;
//   CallBack(obj, member) calls
//   the object's member and returns what it gave; Hang waits until Unhang (or forever).
class EchoObject : public Dispatch {
  public:
    DispatchPtr kept;
    QEventLoop* hanging = nullptr;
    int calls = 0;

  protected:
    Variant invokeMember(std::string_view member, InvokeKind, std::span<Variant> args) override {
        ++calls;
        if (member == "Echo")
            return argAt(args, 0);
        if (member == "Fill") {
            auto table = VariantArray::create({{1, 2}, {-1, 1}});
            for (int32_t i = 1; i <= 2; ++i)
                for (int32_t j = -1; j <= 1; ++j) (*table)(i, j) = Variant(int16_t(i * 10 + j));
            refArg(args, 0) = Variant(table);
            return Variant(int16_t(3));
        }
        if (member == "Raise")
            throw AutomationError(argAt(args, 0).toInt32(), argAt(args, 1).toString(),
                                  argAt(args, 2).toString());
        if (member == "RaiseWithNul")  // texts no D-Bus message can hold as they are
            throw AutomationError(5002, std::string("Reg\0Entry", 9), std::string("a\0b", 3));
        if (member == "Keep") {
            kept = argAt(args, 0).toObject();
            return Variant();
        }
        if (member == "Kept")
            return Variant(kept);
        if (member == "KeptWithNul") {
            refArg(args, 0) = Variant(std::string("a\0b", 3));
            return Variant(kept);
        }
        if (member == "CallBack")
            return requireObject(argAt(args, 0))->call(argAt(args, 1).toString());
        if (member == "Hang") {
            QEventLoop loop;
            hanging = &loop;
            loop.exec();
            hanging = nullptr;
            return Variant(true);
        }
        throw AutomationError::standard(err::MemberNotSupported, std::string(member));
    }
};

}  // namespace quorbel::test
