// Whether a test without the shared test data skips or fails.
//
// A developer without the shared test data sees clear skips. Where the data
// must be there (CI sets ORVANE_TESTDATA_REQUIRED=1 when it finds the
// folder), a test that would skip for want of it fails instead, so that a
// moved or missing folder cannot pass as a green run.
#pragma once

#include <cstdlib>
#include <cstring>

namespace test_support {

inline bool testDataRequired() {
    const char* value = std::getenv("ORVANE_TESTDATA_REQUIRED");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace test_support

// Skips the QtTest function, saying why, for want of the shared test data;
// fails it where the data is required.
#define SKIP_WITHOUT_TESTDATA(why)                  \
    do {                                            \
        if (::test_support::testDataRequired())     \
            QFAIL(why);                             \
        QSKIP(why);                                 \
    } while (false)
