// The sanitizer build's hooks for the application's programs. The engine's
// copies live inside the bridge's shared library, whose exports they can't
// leave, so every program that links the application library carries these.
#include <cstddef>

#include <openssl/crypto.h>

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

// OpenSSL frees a thread's error queue when the thread ends, but no longer
// once its own clean-up at exit has run: a pool thread that ends after that
// would lose it (904 bytes). Without that clean-up every thread's queue is
// freed when the thread ends and OpenSSL's own state stays reachable to the
// end, so nothing of OpenSSL's needs hiding and a lost OpenSSL object of ours
// is reported. The first initialisation decides, so this one comes before
// the program's own.
__attribute__((constructor(101))) static void openSslWithoutCleanUpAtExit() {
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}
