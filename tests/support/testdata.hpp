// Third-party sample files for tests: read in place from the folder named by
// ORVANE_TESTDATA_DIR, never copied into the repository.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

namespace orvane_test {

inline std::filesystem::path testdata_dir() { return std::filesystem::path(ORVANE_TESTDATA_DIR); }

inline std::filesystem::path testdata(std::string_view relative) { return testdata_dir() / relative; }

}  // namespace orvane_test

// Skips the current test, saying why, when a sample file is not there.
#define ORVANE_REQUIRE_TESTDATA(relative)                                                              \
    do {                                                                                               \
        const auto orvane_path_ = ::orvane_test::testdata(relative);                                  \
        if (!std::filesystem::exists(orvane_path_)) {                                                  \
            GTEST_SKIP() << "sample file " << orvane_path_ << " is not present (set ORVANE_TESTDATA_DIR)"; \
        }                                                                                              \
    } while (0)
