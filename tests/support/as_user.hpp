// Running part of a test as a user without root's powers.
//
// Root reads and writes anything, so a test of a permission failure run as
// root (as CI runs) would prove nothing. `as_unprivileged` runs the check in
// a child process that, when the test runs as root, first drops to the user
// and group "nobody"; as any other user the child keeps its identity. The
// child's exit code is the check's result: 0 for success, or the line of the
// first failed `CHILD_CHECK`.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace test_support {

inline constexpr uid_t nobody = 65534;

struct ChildResult {
    bool ran = false;  // the child started and dropped its powers
    int code = 0;      // its exit code
    std::string why;   // why it could not run
};

// Runs `check` (returning 0 on success) in a child process, as "nobody"
// when the test is root.
template <class Check>
ChildResult as_unprivileged(Check&& check) {
    const pid_t pid = ::fork();
    if (pid < 0) return {false, 0, "fork failed"};
    if (pid == 0) {
        if (::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(250);
            if (::setuid(0) == 0) ::_exit(251);  // the drop must not be undoable
        }
        ::_exit(check());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return {false, 0, "waitpid failed"};
    if (!WIFEXITED(status)) return {false, 0, "the child did not exit normally"};
    const int code = WEXITSTATUS(status);
    if (code == 250 || code == 251) return {false, code, "could not become the user nobody"};
    return {true, code, {}};
}

}  // namespace test_support

// Inside the child: fail with the line number as the exit code.
#define CHILD_CHECK(condition)                       \
    do {                                             \
        if (!(condition)) return __LINE__ % 200 + 1; \
    } while (false)
