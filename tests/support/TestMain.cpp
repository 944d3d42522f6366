// The main of the programs that hold many QtTest classes (see TestMain.h).
//
// The first argument names the class to run; the rest goes to the class's
// entry as the QtTest arguments. A test that starts its own program again
// (a child process with arguments of its own, or none) reaches the same
// class: the name is handed down in the environment.
#include "support/TestMain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace TestMain {
namespace {

constexpr char classVariable[] = "ORVANE_TEST_CLASS";

std::map<std::string, Entry>& entries() {
    static std::map<std::string, Entry> registered;
    return registered;
}

}  // namespace

bool add(const char* testClass, Entry entry) {
    entries().emplace(testClass, entry);
    return true;
}

}  // namespace TestMain

int main(int argc, char** argv) {
    const auto& entries = TestMain::entries();
    if (argc > 1) {
        if (const auto found = entries.find(argv[1]); found != entries.end()) {
            ::setenv(TestMain::classVariable, argv[1], 1);
            std::vector<char*> rest{argv[0]};
            rest.insert(rest.end(), argv + 2, argv + argc);
            rest.push_back(nullptr);
            return found->second(argc - 1, rest.data());
        }
    }
    if (const char* inherited = std::getenv(TestMain::classVariable)) {
        if (const auto found = entries.find(inherited); found != entries.end())
            return found->second(argc, argv);
    }
    std::fprintf(stderr, "usage: %s <test class> [QtTest arguments]\ntest classes:\n", argv[0]);
    for (const auto& [name, entry] : entries)
        std::fprintf(stderr, "  %s\n", name.c_str());
    return 2;
}
