// Third-party sample files for tests: read in place from the folder named by
// ORVANE_TESTDATA_DIR, never copied into the repository.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestData.h"
#include <string_view>

namespace orvane_test {

inline std::filesystem::path testdata_dir() { return std::filesystem::path(ORVANE_TESTDATA_DIR); }

inline std::filesystem::path testdata(std::string_view relative) { return testdata_dir() / relative; }

}  // namespace orvane_test

// Skips the current test, saying why, when the shared test data lacks what
// it needs; fails it where the data is required (support/TestData.h).
#define ORVANE_SKIP_WITHOUT_TESTDATA(why)                                     \
    do {                                                                      \
        if (::test_support::testDataRequired())                               \
            FAIL() << why << " (the shared test data is required here)";      \
        GTEST_SKIP() << why;                                                  \
    } while (0)

// The same when a sample file is not there.
#define ORVANE_REQUIRE_TESTDATA(relative)                                                              \
    do {                                                                                               \
        const auto orvane_path_ = ::orvane_test::testdata(relative);                                  \
        if (!std::filesystem::exists(orvane_path_)) {                                                  \
            ORVANE_SKIP_WITHOUT_TESTDATA("sample file " << orvane_path_                                \
                                         << " is not present (set ORVANE_TESTDATA_DIR)");              \
        }                                                                                              \
    } while (0)
