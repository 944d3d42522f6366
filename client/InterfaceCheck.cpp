/*
 * Compares the engine's contract version and operation checksums with the values compiled into the
 * client, and stops the process if they differ. One macro list is expanded twice: first into
 * operation indices, which the compiler checks for gaps and repeats, then into the table of
 * functions and expected checksums that the run-time check walks.
 */
#include "client/InterfaceCheck.h"

#include <array>
#include <cstddef>

#include "client/Errors.h"
#include "client/detail/ChecksumList.h"
#include "ffi/include/corvel_ffi.h"
#include "ffi/interface.hpp"

namespace CorvelCore::detail {

namespace {

namespace iface = corvel_engine::ffi::interface;

consteval std::size_t known(std::size_t index) {
    // Throwing during a consteval evaluation makes the build fail, so a name in the list that the
    // interface lacks is caught by the compiler.
    if (index == iface::not_found) throw "an operation the interface description does not have";
    return index;
}

#define CORVEL_CORE_FUNCTION_INDEX(name) known(iface::function(#name)),
#define CORVEL_CORE_METHOD_INDEX(object, Type, name) known(iface::method(iface::Object::Type, #name)),
#define CORVEL_CORE_CONSTRUCTOR_INDEX(object, Type) known(iface::constructor(iface::Object::Type)),
constexpr std::array listed{CORVEL_CORE_CHECKSUMS(CORVEL_CORE_FUNCTION_INDEX, CORVEL_CORE_METHOD_INDEX,
                                                  CORVEL_CORE_CONSTRUCTOR_INDEX)};

// Counts how often each index is listed: a forgotten operation leaves a 0 and a repeated one a 2,
// and either fails the build. Comparing sizes alone would miss one forgotten and one repeated
// operation, which cancel out.
consteval bool coversEveryOperationOnce() {
    std::array<int, iface::operations.size()> seen{};
    for (const std::size_t i : listed) ++seen[i];
    for (const int n : seen) {
        if (n != 1) return false;
    }
    return listed.size() == iface::operations.size();
}
static_assert(coversEveryOperationOnce(), "the checksum list must name every operation exactly once");

constexpr std::uint16_t expected(std::size_t index) { return iface::checksum(iface::operations[index]); }

#define CORVEL_CORE_FUNCTION_CHECK(name) \
    ChecksumCheck{&corvel_ffi_checksum_func_##name, expected(iface::function(#name))},
#define CORVEL_CORE_METHOD_CHECK(object, Type, name) \
    ChecksumCheck{&corvel_ffi_checksum_method_##object##_##name, expected(iface::method(iface::Object::Type, #name))},
// The `_open` suffix is fixed, so an object in the list needs a checksum function for a
// constructor of that name.
#define CORVEL_CORE_CONSTRUCTOR_CHECK(object, Type) \
    ChecksumCheck{&corvel_ffi_checksum_constructor_##object##_open, expected(iface::constructor(iface::Object::Type))},
constexpr std::array checks{CORVEL_CORE_CHECKSUMS(CORVEL_CORE_FUNCTION_CHECK, CORVEL_CORE_METHOD_CHECK,
                                              CORVEL_CORE_CONSTRUCTOR_CHECK)};

}  // namespace

std::span<const ChecksumCheck> interfaceChecksums() { return checks; }

InitializationResult checkInterface(std::uint32_t (*version)(), std::uint32_t expectedVersion,
                                    std::span<const ChecksumCheck> list) {
    if (version() != expectedVersion) return InitializationResult::versionMismatch;
    for (const ChecksumCheck& check : list) {
        if (check.function() != check.expected) return InitializationResult::checksumMismatch;
    }
    return InitializationResult::matching;
}

// No case runs into the next, since fatalError does not return.
void enforce(InitializationResult result) {
    switch (result) {
        case InitializationResult::matching: return;
        case InitializationResult::versionMismatch:
            fatalError(
                "The engine library and this application were built with different bridge contract versions. "
                "Clean the build folder and rebuild the project.");
        case InitializationResult::checksumMismatch:
            fatalError(
                "The engine library and this application were built from different interface descriptions "
                "(an interface checksum differs). Clean the build folder and rebuild the project.");
    }
}

}  // namespace CorvelCore::detail

namespace CorvelCore {

void ensureBridgeInitialized() {
    // The result is kept for the life of the process, so later calls cost little more than the
    // switch in enforce.
    static const detail::InitializationResult result = detail::checkInterface(
        &ffi_corvel_ffi_contract_version, corvel_engine::ffi::interface::contract_version, detail::interfaceChecksums());
    detail::enforce(result);
}

}  // namespace CorvelCore
