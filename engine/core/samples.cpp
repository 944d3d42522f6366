#include "engine/core/samples.hpp"

#include <cstdlib>

#include <sys/mman.h>

namespace corvel_engine::core {

namespace {

// Blocks from this size on get their own huge-page-aligned mapping.
constexpr std::size_t large_block = std::size_t{4} << 20;
constexpr std::size_t huge_page = std::size_t{2} << 20;

bool is_large(std::size_t bytes) { return bytes >= large_block; }

std::size_t round_to_huge_page(std::size_t bytes) { return (bytes + huge_page - 1) / huge_page * huge_page; }

}  // namespace

void* allocate_samples(std::size_t bytes) {
    if (!is_large(bytes)) return ::operator new(bytes);
    if (bytes > static_cast<std::size_t>(-1) - huge_page) throw std::bad_alloc();
    const std::size_t rounded = round_to_huge_page(bytes);
    void* p = std::aligned_alloc(huge_page, rounded);
    if (p == nullptr) throw std::bad_alloc();
    // Only advice: where huge pages are off, this changes nothing.
    (void)::madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

void release_samples(void* p, std::size_t bytes) noexcept {
    if (p == nullptr) return;
    if (is_large(bytes))
        std::free(p);
    else
        ::operator delete(p);
}

}  // namespace corvel_engine::core
