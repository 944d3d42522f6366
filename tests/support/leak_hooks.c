/* The sanitizer build's leak hooks for programs that reach the engine only
 * through its shared library, which exports the bridge's entry points alone
 * and so not the engine's own hooks (gpu/gpu.cpp): LeakSanitizer's
 * suppressions of the Vulkan driver's and loader's lifelong allocations
 * (gpu/lsan.supp), and a dlclose that unloads nothing, so that a leak keeps
 * the name of the library that made it. */
__attribute__((visibility("default"), used)) const char* __lsan_default_suppressions(void);
__attribute__((visibility("default"), used)) int dlclose(void* handle);

const char* __lsan_default_suppressions(void) {
    return
#include "lsan_suppressions.inc"
        ;
}

int dlclose(void* handle) {
    (void)handle;
    return 0;
}
