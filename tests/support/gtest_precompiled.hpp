// The headers the engine's test programs share, parsed once for all of them:
// GoogleTest, GoogleMock and the standard library pieces most tests use.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
