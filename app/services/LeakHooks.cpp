// The sanitizer build's hooks for the application's programs. The engine's
// copies live inside the bridge's shared library, whose exports they can't
// leave, so every program that links the application library carries these.
#include <cstddef>

// LeakSanitizer asks for this at start-up: third-party libraries' own
// allocations that live as long as the process (app/services/lsan.supp, gpu/lsan.supp).
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return
#include "lsan_suppressions.inc"
#include "app_lsan_suppressions.inc"
        ;
}

// No library is ever unloaded, so that every leak keeps the name of the
// library that made it and its suppression can match it.
extern "C" __attribute__((visibility("default"), used)) int dlclose(void*) { return 0; }
