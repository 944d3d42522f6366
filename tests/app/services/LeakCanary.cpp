// A helper of the sanitizer build that carries the application's leak hooks
// and suppressions, as every application program does. The tests run it and
// read what LeakSanitizer says when it exits:
//   leak_canary dropped-digest  drops a digest context of its own: reported
//   leak_canary thread-errors   a thread fills OpenSSL's error queue and ends
//                               only once the program exits: nothing reported
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include <openssl/err.h>
#include <openssl/evp.h>

namespace {

// Made before OpenSSL is first used, so it goes after whatever OpenSSL
// does at exit: its thread ends last.
struct LateThread {
    std::thread thread;
    std::atomic<bool> started{false};
    std::atomic<bool> exiting{false};

    ~LateThread() {
        exiting = true;
        if (thread.joinable())
            thread.join();
    }
};

LateThread late;

int droppedDigest() {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (context == nullptr || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1)
        return 1;
    const unsigned char bytes[] = {1, 2, 3};
    if (EVP_DigestUpdate(context, bytes, sizeof bytes) != 1)
        return 1;
    context = nullptr;  // never freed
    return 0;
}

int threadErrors() {
    late.thread = std::thread([] {
        // An error on the queue: OpenSSL gives this thread its error state.
        ERR_raise(ERR_LIB_EVP, ERR_R_PASSED_NULL_PARAMETER);
        late.started = true;
        while (!late.exiting)
            std::this_thread::yield();
    });
    while (!late.started)
        std::this_thread::yield();
    // OpenSSL in use on this thread as well, as in the programs.
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool ok = context != nullptr && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1;
    EVP_MD_CTX_free(context);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "dropped-digest") == 0)
        return droppedDigest();
    if (argc == 2 && std::strcmp(argv[1], "thread-errors") == 0)
        return threadErrors();
    std::fputs("usage: leak_canary dropped-digest|thread-errors\n", stderr);
    return 2;
}
