// Every test program runs in a home of its own.
//
// Before anything else in the program runs, HOME, the XDG folders and the
// developer stand-in for the user's real home (CORVEL_REAL_HOME, in developer
// mode) are pointed into a folder made for this run, which is removed when
// the program ends. So a test program started by hand, by ctest or by a
// benchmark never reads or writes the account's own settings, catalogue,
// thumbnails, Looks or pictures. A program started by another test program
// (a probe, a death test, a class run again as a child) keeps the
// environment its parent gave it: the parent's home is already a test home,
// and a test may have pointed the child somewhere on purpose.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr char rootVariable[] = "ORVANE_TEST_HOME";

std::string& madeRoot() {
    static std::string root;
    return root;
}

pid_t& maker() {
    static pid_t pid = 0;
    return pid;
}

void removeHome() {
    // A forked child (a death test) leaves its parent's home alone.
    if (madeRoot().empty() || ::getpid() != maker())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(madeRoot(), ignored);
}

bool inherited() {
    const char* given = std::getenv(rootVariable);
    std::error_code error;
    return given != nullptr && given[0] != '\0' && std::filesystem::is_directory(given, error);
}

void fail(const char* what) {
    std::perror(what);
    std::_Exit(70);
}

std::string folder(const std::string& root, const char* name, mode_t mode) {
    const std::string path = root + '/' + name;
    if (::mkdir(path.c_str(), mode) != 0 || ::chmod(path.c_str(), mode) != 0)
        fail(path.c_str());
    return path;
}

__attribute__((constructor(101))) void enterTestHome() {
    if (inherited())
        return;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/orvane-test-home-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        fail("orvane test home");
    madeRoot() = pattern;
    maker() = ::getpid();
    std::atexit(removeHome);
    // Readable by the unprivileged user that some tests drop to.
    ::chmod(pattern.c_str(), 0755);

    const std::string home = folder(pattern, "home", 0755);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", folder(pattern, "config", 0755).c_str(), 1);
    ::setenv("XDG_DATA_HOME", folder(pattern, "data", 0755).c_str(), 1);
    ::setenv("XDG_CACHE_HOME", folder(pattern, "cache", 0755).c_str(), 1);
    ::setenv("XDG_STATE_HOME", folder(pattern, "state", 0755).c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder(pattern, "runtime", 0700).c_str(), 1);
    // The user database still names the account's real home; in developer
    // mode the application asks this variable instead.
    ::setenv("CORVEL_REAL_HOME", home.c_str(), 1);
    ::setenv("CORVEL_DEV", "1", 1);
    ::setenv(rootVariable, pattern.c_str(), 1);
    // Tests draw off screen unless told otherwise (the real-window tests
    // start their own X server).
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

}  // namespace
