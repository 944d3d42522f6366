// The one routine every bridge call runs:
//
//   1. the interface check (once per process; a mismatch stops here);
//   2. for an operation of an object, a clone of the object's handle, which
//      the engine consumes;
//   3. the arguments lowered in their declared order: numbers and Bool by
//      value, objects as fresh clones, strings as text buffers, everything
//      else as value buffers; the engine takes them over;
//   4. a status of code 0 with an empty error buffer;
//   5. the call;
//   6. the status: 0 lifts the result; 1 is the operation's `CorvelError`;
//      2 an internal engine failure (`enginePanic` with the engine's
//      message); 3 stops the process ("Cancellation not supported yet");
//      any other code is `unexpectedCallStatusCode`.
//
// Operations that declare `CorvelError` in the interface description run in
// throwing mode: failures reach the caller as a thrown `CorvelError` or
// `BridgeInternalError`. Every other operation, and the housekeeping calls
// (making and releasing buffers, cloning and releasing handles), runs in
// non-throwing mode: any failure stops the process with the error's
// description.
//
// An operation is named by its index in the interface description; the
// routine checks at compile time that the argument and result types, and
// the exported function's C signature, agree with its entry.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "client/Buffers.h"
#include "client/EngineObject.h"
#include "client/Errors.h"
#include "client/InterfaceCheck.h"
#include "client/Value.h"
#include "ffi/include/corvel_ffi.h"
#include "ffi/interface.hpp"

namespace CorvelCore {

namespace detail {

namespace iface = corvel_engine::ffi::interface;

// Turns a status into nothing (code 0) or an error: throws `CorvelError` for
// code 1 in throwing mode, `BridgeInternalError` for the other failures,
// and stops the process for code 3. Releases the error buffer it reads.
void examineStatus(BridgeCallStatus& status, bool throwing);

// Runs `body` in the given mode: in non-throwing mode a
// `BridgeInternalError` stops the process with its description.
template <class F>
decltype(auto) inMode(bool throwing, F&& body) {
    if (throwing) return body();
    try {
        return body();
    } catch (const BridgeInternalError& e) {
        fatalError(e.description());
    }
}

template <class F>
struct FunctionTraits;
template <class R, class... P>
struct FunctionTraits<R (*)(P...)> {
    using Result = R;
    using Params = std::tuple<P...>;
};
// The engine's entry points are declared noexcept for C++ callers.
template <class R, class... P>
struct FunctionTraits<R (*)(P...) noexcept> : FunctionTraits<R (*)(P...)> {};

// A housekeeping call (no interface entry): the check, then the call in
// non-throwing mode.
template <class Fn, class... A>
auto housekeeping(Fn fn, A... args) {
    using R = typename FunctionTraits<Fn>::Result;
    static_assert(std::is_same_v<typename FunctionTraits<Fn>::Params, std::tuple<A..., BridgeCallStatus*>>);
    ensureBridgeInitialized();
    BridgeCallStatus status{0, {0, 0, nullptr}};
    if constexpr (std::is_void_v<R>) {
        fn(args..., &status);
        inMode(false, [&] { examineStatus(status, false); });
    } else {
        const R result = fn(args..., &status);
        inMode(false, [&] { examineStatus(status, false); });
        return result;
    }
}

// Releases a buffer the engine handed out (non-throwing mode).
void releaseBuffer(const BridgeBuffer& buffer);

// ---- Top-level forms -----------------------------------------------------

// An argument type as the interface spells it: a string view crosses as a
// String, like the string it views.
template <class T>
using Spelled = std::conditional_t<std::is_same_v<T, std::string_view>, std::string, T>;

// The C type a value of `T` crosses as, at the top level.
template <class T>
using WireOf = std::conditional_t<
    std::is_same_v<T, bool>, std::int8_t,
    std::conditional_t<std::is_arithmetic_v<T>, T, std::conditional_t<ObjectWrapper<T>, std::uint64_t, BridgeBuffer>>>;

template <class T>
using CResultOf = std::conditional_t<std::is_void_v<T>, void, WireOf<std::conditional_t<std::is_void_v<T>, int, T>>>;

// An argument lowered and held until the call takes it.
template <class T>
auto lowerArgument(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return static_cast<std::int8_t>(value ? 1 : 0);
    } else if constexpr (std::is_arithmetic_v<T>) {
        return value;
    } else if constexpr (ObjectWrapper<T>) {
        return OwnedHandle(T::objectKind, value.cloneHandle());
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
        return lowerText(value);
    } else {
        return lowerValue(value);
    }
}

template <class Held>
auto handOver(Held& held) {
    if constexpr (std::is_arithmetic_v<Held>) {
        return held;
    } else {
        return held.handOver();
    }
}

template <class R, class C>
R liftResult(C raw) {
    if constexpr (std::is_same_v<R, bool>) {
        return raw != 0;
    } else if constexpr (std::is_arithmetic_v<R>) {
        return raw;
    } else if constexpr (ObjectWrapper<R>) {
        return R(typename R::UnsafeFromHandle{}, raw);
    } else if constexpr (std::is_same_v<R, std::string>) {
        return liftText(EngineBuffer(raw));
    } else {
        return liftValue<R>(EngineBuffer(raw));
    }
}

template <class R>
constexpr bool returnsAs(std::string_view type) {
    if constexpr (std::is_void_v<R>) {
        return type.empty();
    } else {
        return wireTypeIs<R>(type);
    }
}

// The compile-time agreement of a call with its interface entry: the
// argument and result types, and the exported function's C signature
// (the receiver's handle first for a method, the status last).
template <std::size_t Op, class Fn, class R, class... A>
consteval bool agrees() {
    constexpr const iface::Operation& op = iface::operations[Op];
    constexpr bool method = op.kind == iface::Kind::Method;
    static_assert(sizeof...(A) == iface::arg_count(op), "the argument count differs from the interface");
    static_assert([]<std::size_t... I>(std::index_sequence<I...>) {
        return (wireTypeIs<Spelled<A>>(iface::arg(op, I).type) && ...);
    }(std::index_sequence_for<A...>{}), "an argument type differs from the interface");
    static_assert(returnsAs<R>(op.result), "the result type differs from the interface");
    using Params = std::conditional_t<method, std::tuple<std::uint64_t, WireOf<Spelled<A>>..., BridgeCallStatus*>,
                                      std::tuple<WireOf<Spelled<A>>..., BridgeCallStatus*>>;
    static_assert(std::is_same_v<typename FunctionTraits<Fn>::Params, Params>,
                  "the exported function's parameters do not match the arguments");
    static_assert(std::is_same_v<typename FunctionTraits<Fn>::Result, CResultOf<R>>,
                  "the exported function's result does not match the result type");
    return true;
}

// Steps 4 to 6, with the receiver (when there is one) and the arguments
// already lowered and held.
template <std::size_t Op, class R, class Fn, class... Held>
R invoke(Fn fn, Held&... held) {
    using CR = typename FunctionTraits<Fn>::Result;
    constexpr bool throwing = iface::operations[Op].fails;
    BridgeCallStatus status{0, {0, 0, nullptr}};
    if constexpr (std::is_void_v<R>) {
        fn(handOver(held)..., &status);
        inMode(throwing, [&] { examineStatus(status, throwing); });
    } else {
        const CR raw = fn(handOver(held)..., &status);
        return inMode(throwing, [&]() -> R {
            examineStatus(status, throwing);
            return liftResult<R>(raw);
        });
    }
}

}  // namespace detail

// A free function or a constructor: `Op` is its index in the interface
// description, `R` its result type (void for none), `fn` the exported
// function.
template <std::size_t Op, class R, class Fn, class... A>
R call(Fn fn, const A&... args) {
    static_assert(detail::iface::operations[Op].kind != detail::iface::Kind::Method, "a method needs its object");
    static_assert(detail::agrees<Op, Fn, R, A...>());
    ensureBridgeInitialized();
    std::tuple held{detail::lowerArgument(args)...};
    return std::apply([&](auto&... h) { return detail::invoke<Op, R>(fn, h...); }, held);
}

// An operation of an engine object: the object's handle is cloned for the
// call, which consumes the clone.
template <std::size_t Op, class R, class Object, class Fn, class... A>
R callMethod(const Object& self, Fn fn, const A&... args) {
    static_assert(detail::iface::operations[Op].object == Object::objectKind, "the operation belongs to another object");
    static_assert(detail::agrees<Op, Fn, R, A...>());
    ensureBridgeInitialized();
    OwnedHandle receiver(Object::objectKind, self.cloneHandle());
    std::tuple held{detail::lowerArgument(args)...};
    return std::apply([&](auto&... h) { return detail::invoke<Op, R>(fn, receiver, h...); }, held);
}

}  // namespace CorvelCore
