// The call frame every exported operation runs in.
//
//   1. take over the argument buffers (they are released when the call ends,
//      whatever its outcome) and, for a method, the receiver's reference;
//   2. lift the arguments in order; the first that fails ends the call with
//      code 2 and "Failed to convert arg '<name>':\n<why>";
//   3. run the operation;
//   4. lower its result; a returned CorvelError ends the call with code 1 and
//      the lowered error;
//   5. any exception (std::bad_alloc included) ends the call with code 2 and
//      its text, or "Unknown panic!" when it carries none; nothing escapes.
//
// An operation is one entry of the interface description. Its body is a
// lambda whose parameter types are the lifted argument types (a method's body
// takes the object first); the frame checks at compile time that they, the
// entry point's C parameters and the body's result agree with the entry.
#pragma once

#include <concepts>
#include <cstdint>
#include <exception>
#include <expected>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/core/vector_state.hpp"
#include "ffi/buffer.hpp"
#include "ffi/handles.hpp"
#include "ffi/include/corvel_ffi.h"
#include "ffi/interface.hpp"
#include "ffi/records/error.hpp"
#include "ffi/wire.hpp"

namespace corvel_engine::ffi::frame {

// Writes a failure into the status (code 1 or 2); never throws. A status
// that cannot hold its message (no memory) keeps the code alone.
void fail(BridgeCallStatus* status, std::string_view message) noexcept;
void fail(BridgeCallStatus* status, const CorvelError& error) noexcept;

// The text of the exception being handled, "Unknown panic!" for one without.
std::string current_fault() noexcept;

// Runs `f` for an entry point that has no interface entry (buffers, handles):
// any exception becomes code 2 with its text, and the zero value is returned.
template <class F, class R = std::invoke_result_t<F>>
R guard(BridgeCallStatus* status, F&& f) noexcept {
    try {
        return f();
    } catch (...) {
        fail(status, current_fault());
        if constexpr (!std::is_void_v<R>) return R{};
    }
}

// ---- How one type crosses at the top level ----------------------------

template <class T>
concept BridgeObject = requires {
    T::object;
};

template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::bool_constant<BridgeObject<T>> {
    using Object = T;
};

// The C type a value of `T` crosses as, at the top level.
template <class T>
using wire_of =
    std::conditional_t<std::is_same_v<T, bool>, std::int8_t,
                       std::conditional_t<std::is_arithmetic_v<T>, T,
                                          std::conditional_t<IsShared<T>::value, std::uint64_t, BridgeBuffer>>>;

// Whether `T` is the type that the interface names `type`.
template <class T>
constexpr bool crosses_as(std::string_view type) {
    if constexpr (IsShared<T>::value) {
        return type == interface::object_type(IsShared<T>::Object::object);
    } else {
        return wire_type_is<T>(type);
    }
}

// An argument buffer held for the call: released when the call ends, unless
// its counts were inconsistent (then it is not touched, and lifting fails).
class Held {
  public:
    explicit Held(const BridgeBuffer& b) {
        if (auto fault = buffer_fault(b)) {
            fault_ = std::move(*fault);
        } else {
            owned_ = OwnedBuffer::adopt(b);
        }
    }
    std::span<const std::uint8_t> bytes() const {
        if (!fault_.empty()) throw WireError(fault_);
        return owned_.bytes();
    }

  private:
    OwnedBuffer owned_;
    std::string fault_;
};

template <class W>
using held_of = std::conditional_t<std::is_same_v<W, BridgeBuffer>, Held, W>;

template <class T>
T lift_top(const held_of<wire_of<T>>& wire) {
    if constexpr (std::is_same_v<T, bool>) {
        if (wire != 0 && wire != 1) throw WireError("unexpected byte for Boolean");
        return wire == 1;
    } else if constexpr (std::is_arithmetic_v<T>) {
        return wire;
    } else if constexpr (IsShared<T>::value) {
        return take_object<typename IsShared<T>::Object>(wire);
    } else if constexpr (std::is_same_v<T, std::string>) {
        const auto bytes = wire.bytes();
        if (auto fault = utf8_fault(bytes)) throw WireError(*fault);
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    } else {
        T value = lift<T>(wire.bytes());
        // Settings, Looks and spots must hold finite numbers: written as
        // settings text they would not read back.
        if constexpr (requires { non_finite(value); }) {
            if (auto fault = non_finite(value)) throw WireError(*fault);
        }
        return value;
    }
}

template <class T>
auto lower_top(T&& value) {
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, bool>) {
        return static_cast<std::int8_t>(value ? 1 : 0);
    } else if constexpr (std::is_arithmetic_v<V>) {
        return value;
    } else if constexpr (IsShared<V>::value) {
        return add_object(std::forward<T>(value));
    } else if constexpr (std::is_same_v<V, std::string>) {
        return OwnedBuffer::copy_of({reinterpret_cast<const std::uint8_t*>(value.data()), value.size()}).release();
    } else {
        return lower(value).release();
    }
}

// ---- The operation's signature, from its body -------------------------

template <class F>
struct Signature : Signature<decltype(&F::operator())> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const> {
    using Result = R;
    using Args = std::tuple<std::remove_cvref_t<A>...>;
};

template <class R>
struct Outcome {
    using Value = R;
    static constexpr bool fails = false;
};
template <class V>
struct Outcome<std::expected<V, CorvelError>> {
    using Value = V;
    static constexpr bool fails = true;
};

template <class V>
struct CResultOf {
    using type = decltype(lower_top(std::declval<V>()));
};
template <>
struct CResultOf<void> {
    using type = void;
};
template <class V>
using c_result = typename CResultOf<V>::type;

template <class V>
constexpr bool returns_as(std::string_view type) {
    if constexpr (std::is_void_v<V>) {
        return type.empty();
    } else {
        return crosses_as<V>(type);
    }
}

// Checks the body against the interface entry at compile time.
template <std::size_t Op, class Args, class Result, class... Wire, std::size_t... I>
constexpr bool matches(std::index_sequence<I...>) {
    constexpr const interface::Operation& op = interface::operations[Op];
    static_assert(sizeof...(Wire) == interface::arg_count(op), "argument count differs from the interface");
    static_assert((crosses_as<std::tuple_element_t<I, Args>>(interface::arg(op, I).type) && ...),
                  "an argument type differs from the interface");
    static_assert((std::is_same_v<Wire, wire_of<std::tuple_element_t<I, Args>>> && ...),
                  "an entry point parameter does not cross as its argument type");
    static_assert(Outcome<Result>::fails == op.fails, "the error type differs from the interface");
    static_assert(returns_as<typename Outcome<Result>::Value>(op.result), "the result type differs from the interface");
    return true;
}

// Lifts the arguments in order; the first that fails names itself.
template <std::size_t Op, class Args, class... Wire, std::size_t... I>
Args lift_all(std::tuple<held_of<Wire>...>& held, std::index_sequence<I...>) {
    std::tuple<std::optional<std::tuple_element_t<I, Args>>...> lifted;
    [[maybe_unused]] const auto one = [&]<std::size_t K>() {
        const auto named = [](const char* what) {
            return WireError("Failed to convert arg '" +
                             std::string(interface::arg(interface::operations[Op], K).name) + "':\n" + what);
        };
        try {
            std::get<K>(lifted).emplace(lift_top<std::tuple_element_t<K, Args>>(std::get<K>(held)));
        } catch (const WireError& e) {
            throw named(e.what());
        } catch (const HandleError& e) {
            throw named(e.what());
        }
    };
    (one.template operator()<I>(), ...);
    return Args{std::move(*std::get<I>(lifted))...};
}

template <class Tuple>
struct DropFirst;
template <class First, class... Rest>
struct DropFirst<std::tuple<First, Rest...>> {
    using type = std::tuple<Rest...>;
};

// Runs the body with the lifted arguments (and the receiver, when given)
// and hands back the C result.
template <std::size_t Op, class Body, class Receiver, class... Wire>
auto run(BridgeCallStatus* status, Body& body, Receiver receiver, Wire... wire) noexcept {
    using Sig = Signature<Body>;
    using Full = typename Sig::Args;
    constexpr bool method = !std::is_same_v<Receiver, std::nullptr_t>;
    using Args = typename std::conditional_t<method, DropFirst<Full>, std::type_identity<Full>>::type;
    using Result = typename Sig::Result;
    using Value = typename Outcome<Result>::Value;
    using CResult = c_result<Value>;
    static_assert(matches<Op, Args, Result, Wire...>(std::index_sequence_for<Wire...>{}));

    const auto zero = []() -> CResult {
        if constexpr (!std::is_void_v<CResult>) return CResult{};
    };
    // The host's own code may have left the wide registers dirty on this
    // thread (see vector_state.hpp).
    core::clear_upper_vector_state();
    try {
        std::tuple<held_of<Wire>...> held{held_of<Wire>(wire)...};
        auto call = [&]() -> Result {
            if constexpr (method) {
                using Object = std::remove_cvref_t<std::tuple_element_t<0, Full>>;
                const std::shared_ptr<Object> self = take_object<Object>(receiver);
                Args args = lift_all<Op, Args, Wire...>(held, std::index_sequence_for<Wire...>{});
                return std::apply([&](auto&&... a) -> Result { return body(*self, std::move(a)...); }, std::move(args));
            } else {
                Args args = lift_all<Op, Args, Wire...>(held, std::index_sequence_for<Wire...>{});
                return std::apply([&](auto&&... a) -> Result { return body(std::move(a)...); }, std::move(args));
            }
        };
        if constexpr (Outcome<Result>::fails) {
            auto outcome = call();
            if (!outcome) {
                fail(status, outcome.error());
                return zero();
            }
            if constexpr (std::is_void_v<Value>) {
                return;
            } else {
                return lower_top(std::move(*outcome));
            }
        } else if constexpr (std::is_void_v<Value>) {
            call();
            return;
        } else {
            return lower_top(call());
        }
    } catch (...) {
        fail(status, current_fault());
        return zero();
    }
}

// A free function or constructor: `Op` is its index in the interface.
template <std::size_t Op, class Body, class... Wire>
auto call(BridgeCallStatus* status, Body body, Wire... wire) noexcept {
    static_assert(interface::operations[Op].kind != interface::Kind::Method);
    return run<Op>(status, body, nullptr, wire...);
}

// A method: the body takes the object (by reference) first.
template <std::size_t Op, class Body, class... Wire>
auto call_method(BridgeCallStatus* status, std::uint64_t self, Body body, Wire... wire) noexcept {
    static_assert(interface::operations[Op].kind == interface::Kind::Method);
    return run<Op>(status, body, self, wire...);
}

}  // namespace corvel_engine::ffi::frame
