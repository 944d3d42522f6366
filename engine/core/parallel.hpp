// The engine's one data-parallel loop pool.
//
// Every per-pixel and per-row loop of the engine runs through `for_rows`: it
// splits [0, count) into consecutive ranges and calls the body once per range,
// on the workers of the process-wide oneTBB pool, returning when all ranges
// are done. Each index lies in exactly one range; how the indices are grouped
// varies from run to run. A body that writes only the elements of its own
// range therefore gives the same result for every split; a reduction that
// must be bit-identical has to combine fixed chunks (make the indices chunk
// numbers) rather than whatever ranges the pool hands out.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace corvel_engine::parallel {

// A non-owning reference to a callable taking (begin, end); lives only for
// the call it is passed to. Keeps the pool's headers out of every user.
class RangeBody {
  public:
    template <class F>
    requires std::is_invocable_v<F&, std::size_t, std::size_t> &&
        (!std::is_same_v<std::remove_cvref_t<F>, RangeBody>)
            RangeBody(F& f) noexcept  // NOLINT(google-explicit-constructor): a view of the lambda
        : object_(static_cast<const void*>(std::addressof(f))),
          call_([](const void* o, std::size_t b, std::size_t e) {
              (*const_cast<F*>(static_cast<const F*>(o)))(b, e);
          }) {}

    void operator()(std::size_t begin, std::size_t end) const { call_(object_, begin, end); }

  private:
    const void* object_;
    void (*call_)(const void*, std::size_t, std::size_t);
};

// Runs body(begin, end) over ranges covering [0, count); a range of `grain`
// indices or fewer is not split further. Nothing runs when count is 0. An
// exception thrown by the body is passed on to the caller once the loop stops.
void run_ranges(std::size_t count, std::size_t grain, RangeBody body);

template <class F>
void for_rows(std::size_t count, F&& body, std::size_t grain = 1) {
    run_ranges(count, grain, RangeBody(body));
}

}  // namespace corvel_engine::parallel
