// The fixture of the tests that need a Vulkan device: one context per test
// program, made with validation on; a test fails on any validation message
// and is skipped on a machine without a Vulkan device.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "gpu_support.hpp"

namespace gpu_test {

class GpuTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!context()) context() = cg::Gpu::create(test_options());
    }
    void SetUp() override {
        if (!context()) GTEST_SKIP() << "no Vulkan device";
        ASSERT_TRUE(context()->validation_enabled()) << "the Vulkan validation layer is not installed";
        messages_before_ = context()->validation_messages();
    }
    void TearDown() override {
        if (context()) {
            EXPECT_EQ(context()->validation_messages(), messages_before_) << "validation messages";
        }
    }
    static const cg::Gpu& gpu() { return *context(); }
    static std::unique_ptr<cg::Gpu>& context() {
        static std::unique_ptr<cg::Gpu> gpu;
        return gpu;
    }

  private:
    std::size_t messages_before_ = 0;
};

}  // namespace gpu_test
