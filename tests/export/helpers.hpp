// Small fixtures shared by the export tests: a scratch folder per test,
// file bytes, encoded sample patterns, and a reader of TIFF-structured
// directories that knows nothing of the writer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace export_test {

// A fresh, empty folder for the running test.
inline std::filesystem::path scratch() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path dir =
        std::filesystem::path(EXPORT_TEST_SCRATCH) / (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// width * height * 3 distinct-ish 16-bit samples.
inline std::vector<std::uint16_t> pattern(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint16_t> s(std::size_t{width} * height * 3);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint16_t>((i * 7919 + 13) % 65536);
    return s;
}

inline std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
    return v;
}

// ICC bytes with the creation time (header bytes 24..35) and the profile
// id (84..99) blanked: the colour library stamps the time of saving.
inline std::vector<std::uint8_t> icc_without_time(std::vector<std::uint8_t> icc) {
    for (std::size_t i = 24; i < 36 && i < icc.size(); ++i) icc[i] = 0;
    for (std::size_t i = 84; i < 100 && i < icc.size(); ++i) icc[i] = 0;
    return icc;
}

struct Field {
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::vector<std::uint8_t> value;
    std::string text() const { return std::string(value.begin(), value.end()); }
};

// The fields of the little-endian directory at `offset` of a TIFF-structured block.
inline std::map<std::uint16_t, Field> read_ifd(const std::vector<std::uint8_t>& b, std::size_t offset) {
    static constexpr std::uint32_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    std::map<std::uint16_t, Field> fields;
    const std::uint32_t n = le(b, offset, 2);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::size_t at = offset + 2 + 12 * i;
        Field f{static_cast<std::uint16_t>(le(b, at + 2, 2)), le(b, at + 4, 4), {}};
        const std::size_t size = std::size_t{f.count} * sizes[f.type];
        const std::size_t from = size <= 4 ? at + 8 : le(b, at + 8, 4);
        f.value.assign(b.begin() + static_cast<std::ptrdiff_t>(from),
                       b.begin() + static_cast<std::ptrdiff_t>(from + size));
        fields[static_cast<std::uint16_t>(le(b, at, 2))] = f;
    }
    return fields;
}

}  // namespace export_test
