// Storage for large float rasters.
//
// A full-size scan holds hundreds of megabytes of samples. Two things make a
// plain std::vector<float> slow for it: resizing zero-fills every sample on the
// calling thread before any work starts, and the kernel then faults the memory
// in one 4 KiB page at a time. `SampleAllocator` leaves default-constructed
// samples uninitialised (they are written by the pass that makes them, on the
// pool, so the first touch is spread over the workers) and backs large blocks
// with transparent huge pages where the system offers them.
//
// Value-initialisation that asks for a value (`Samples(n, 0.0f)`, `assign`,
// `resize(n, v)`) still writes it; only `Samples(n)` and `resize(n)` leave the
// new samples unset.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace corvel_engine::core {

// Raw storage for `bytes` bytes, aligned for any float raster; large blocks
// are huge-page aligned and advised as such. Throws std::bad_alloc.
void* allocate_samples(std::size_t bytes);
void release_samples(void* p, std::size_t bytes) noexcept;

template <class T>
struct SampleAllocator {
    using value_type = T;

    SampleAllocator() noexcept = default;
    template <class U>
    SampleAllocator(const SampleAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocate_samples(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { release_samples(p, n * sizeof(T)); }

    // Default construction leaves trivial values unset.
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <class U>
    friend bool operator==(const SampleAllocator&, const SampleAllocator<U>&) noexcept {
        return true;
    }
};

// A large raster buffer of any sample type (encoded output, for instance).
template <class T>
using Buffer = std::vector<T, SampleAllocator<T>>;

using Samples = Buffer<float>;

}  // namespace corvel_engine::core
