#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "automation/AutomationError.h"
#include "automation/Dispatch.h"
#include "automation/Variant.h"

// Binding of a C++ member function to a late-bound member: each argument is converted from the
// automation value the caller passed, by the parameter's type, and the result back.
//
//   bool, int16_t, int32_t, double, std::string   the value converted (CBool, CInt, CLng, CDbl,
//                                                 CStr); an omitted argument converts as Empty
//   DispatchPtr                                   the object, or null for Nothing
//   const Variant&                                the value as passed (Missing when omitted)
//   Variant&                                      the caller's variable, written back; 449 when
//                                                 omitted
//   Variant*                                      the caller's variable, or null when omitted
//
// Results: void gives Empty, bool a Boolean, int16_t and int32_t integers of that width,
// std::string a string, DispatchPtr an object, Variant itself.
namespace quorbel::binding {

template <typename P>
struct Arg {
    using Plain = std::remove_cvref_t<P>;
    static Plain from(std::span<Variant> args, size_t i) {
        const Variant& v = argAt(args, i);
        if constexpr (std::is_same_v<Plain, bool>)
            return v.toBool();
        else if constexpr (std::is_same_v<Plain, int16_t>)
            return v.toInt16();
        else if constexpr (std::is_same_v<Plain, int32_t>)
            return v.toInt32();
        else if constexpr (std::is_same_v<Plain, double>)
            return v.toDouble();
        else if constexpr (std::is_same_v<Plain, std::string>)
            return v.toString();
        else if constexpr (std::is_same_v<Plain, DispatchPtr>)
            return v.toObject();
        else
            static_assert(sizeof(Plain) == 0, "no automation conversion for this parameter type");
    }
};

template <>
struct Arg<const Variant&> {
    static const Variant& from(std::span<Variant> args, size_t i) { return argAt(args, i); }
};

template <>
struct Arg<Variant&> {
    static Variant& from(std::span<Variant> args, size_t i) { return refArg(args, i); }
};

template <>
struct Arg<Variant*> {
    static Variant* from(std::span<Variant> args, size_t i) {
        return i < args.size() && !args[i].isMissing() ? &args[i] : nullptr;
    }
};

template <typename R>
Variant result(R&& value) {
    using Plain = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<Plain, int16_t>)
        return Variant::i2(value);
    else if constexpr (std::is_same_v<Plain, int32_t>)
        return Variant::i4(value);
    else
        return Variant(std::forward<R>(value));
}

template <typename T, typename Fn, typename... P, size_t... I>
Variant call(T& self, Fn fn, std::span<Variant> args, std::index_sequence<I...>) {
    using R = std::invoke_result_t<Fn, T&, P...>;
    if constexpr (std::is_void_v<R>) {
        std::invoke(fn, self, Arg<P>::from(args, I)...);
        return Variant();
    } else {
        return result(std::invoke(fn, self, Arg<P>::from(args, I)...));
    }
}

template <typename C, typename R, typename... P>
constexpr size_t parameterCount(R (C::*)(P...)) {
    return sizeof...(P);
}

template <typename C, typename R, typename... P>
constexpr size_t parameterCount(R (C::*)(P...) const) {
    return sizeof...(P);
}

template <typename T, typename C, typename R, typename... P>
auto bind(R (C::*fn)(P...)) {
    return [fn](T& self, std::span<Variant> args) {
        return call<T, decltype(fn), P...>(self, fn, args, std::index_sequence_for<P...>{});
    };
}

template <typename T, typename C, typename R, typename... P>
auto bind(R (C::*fn)(P...) const) {
    return [fn](T& self, std::span<Variant> args) {
        return call<T, decltype(fn), P...>(self, fn, args, std::index_sequence_for<P...>{});
    };
}

// A property get takes the arguments its function has and no more (450); omitted trailing
// arguments do not count.
template <typename T, typename Fn>
auto bindGet(Fn fn) {
    return [fn, bound = quorbel::binding::bind<T>(fn)](T& self, std::span<Variant> args) {
        size_t given = args.size();
        while (given > 0 && args[given - 1].isMissing()) --given;
        if (given > parameterCount(fn))
            throw AutomationError::standard(err::WrongArgumentCount);
        return bound(self, args);
    };
}

// A property put passes the value last, after any index arguments: the last parameter takes
// the last argument, the ones before it the index arguments in order.
template <typename T, typename C, typename... P, size_t... I>
void callPut(T& self, void (C::*fn)(P...), std::span<Variant> args, std::index_sequence<I...>) {
    const size_t last = args.empty() ? 0 : args.size() - 1;
    (self.*fn)(Arg<P>::from(args, I + 1 == sizeof...(P) ? last : I)...);
}

template <typename T, typename C, typename... P>
auto bindPut(void (C::*fn)(P...)) {
    return [fn](T& self, std::span<Variant> args) {
        callPut<T>(self, fn, args, std::index_sequence_for<P...>{});
        return Variant();
    };
}

}  // namespace quorbel::binding
