#include "raw/memory.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace corvel_engine::memory {

namespace {

constexpr std::uintptr_t huge_page = std::uintptr_t{1} << 21;
// Below this the hint is not worth a system call.
constexpr std::size_t worth_hinting = 8 * huge_page;

}  // namespace

std::vector<float> zeroed_floats(std::size_t count) {
    std::vector<float> v;
    v.reserve(count);
    const std::size_t bytes = count * sizeof(float);
    if (bytes >= worth_hinting) {
        // Only whole huge pages inside the allocation; the hint is advice,
        // and its failure changes nothing but speed.
        const auto begin = (reinterpret_cast<std::uintptr_t>(v.data()) + huge_page - 1) & ~(huge_page - 1);
        const auto end = (reinterpret_cast<std::uintptr_t>(v.data()) + bytes) & ~(huge_page - 1);
        if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
    v.resize(count);
    return v;
}

}  // namespace corvel_engine::memory
