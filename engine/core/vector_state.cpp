#include "engine/core/vector_state.hpp"

namespace corvel_engine::core {

#if defined(__x86_64__) || defined(__i386__)

namespace {

bool has_avx() noexcept {
    // The processor's feature check also asks whether the system saves the
    // wide registers, so the instruction below is only run where it exists.
    static const bool avx = [] {
        __builtin_cpu_init();  // also when first asked before the constructors ran
        return __builtin_cpu_supports("avx") != 0;
    }();
    return avx;
}

__attribute__((target("avx"))) void zero_upper() noexcept {
    __builtin_ia32_vzeroupper();
}

}  // namespace

void clear_upper_vector_state() noexcept {
    if (has_avx()) zero_upper();
}

#else

void clear_upper_vector_state() noexcept {}

#endif

}  // namespace corvel_engine::core
