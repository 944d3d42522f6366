// The check, once per process and before the first bridge call, that the
// engine was built from the same interface description as this client: the
// same contract version and, for every operation, the same checksum. Both
// expected values come from ffi/interface.hpp, which the engine is built
// from too. A mismatch stops the process before any value crosses.
#pragma once

#include <cstdint>
#include <span>

namespace CorvelCore {

// Runs the check on the first call (threads arriving at once wait for the
// one that runs it) and stops the process on a mismatch; every bridge call
// begins with it.
void ensureBridgeInitialized();

namespace detail {

enum class InitializationResult : std::uint8_t { matching, versionMismatch, checksumMismatch };

struct ChecksumCheck {
    std::uint16_t (*function)();
    std::uint16_t expected;
};

// The engine's checksum functions with their expected values, in the order
// they are asked.
std::span<const ChecksumCheck> interfaceChecksums();

// Asks for the version first; only when it matches, the checksums one by
// one, stopping at the first that differs.
InitializationResult checkInterface(std::uint32_t (*version)(), std::uint32_t expectedVersion,
                                    std::span<const ChecksumCheck> checks);

// Lets a matching result pass; stops the process on a mismatch with its
// message.
void enforce(InitializationResult result);

}  // namespace detail
}  // namespace CorvelCore
