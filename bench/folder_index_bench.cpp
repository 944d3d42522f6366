// Refreshing the folder index over a synthetic tree of 2,000 folders and
// 50,000 files: cold (an empty index reads every folder) and warm (nothing
// changed, so every folder costs one status read and two lookups).
//
// The tree is built once in the build folder and reused by later runs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalog/folder_index.hpp"

namespace {

namespace fs = std::filesystem;
namespace fi = corvel_engine::catalog::folder_index;

constexpr int folders = 2000;
constexpr int files = 50000;
const std::vector<std::string> scan_types{"nef", "tif", "dng"};

// 40 rolls a year over 50 years, each a folder; a file in 5 of every 6
// is a scan, the rest are notes.
const fs::path& tree() {
    static const fs::path root = [] {
        const fs::path path = fs::path(FOLDER_INDEX_BENCH_DIR) / "tree";
        const fs::path done = fs::path(FOLDER_INDEX_BENCH_DIR) / "tree.done";
        if (fs::exists(done)) return path;
        fs::remove_all(path);
        int file = 0;
        for (int f = 0; f < folders; ++f) {
            const fs::path folder = path / std::to_string(1970 + f / 40) / (std::to_string(f % 40) + " Roll HP5");
            fs::create_directories(folder);
            for (; file < (f + 1) * files / folders; ++file) {
                std::ofstream(folder / ("IMG_" + std::to_string(file) + (file % 6 == 5 ? ".txt" : ".nef")));
            }
        }
        std::ofstream{done};
        return path;
    }();
    return root;
}

void refresh_cold(benchmark::State& state) {
    const auto& root = tree();
    for (auto _ : state) {
        auto index = fi::FolderIndex::in_memory(scan_types);
        auto result = index->refresh(root.native());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(refresh_cold)->Unit(benchmark::kMillisecond);

void refresh_warm(benchmark::State& state) {
    const auto& root = tree();
    auto index = fi::FolderIndex::in_memory(scan_types);
    (void)index->refresh(root.native());
    for (auto _ : state) {
        auto result = index->refresh(root.native());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(refresh_warm)->Unit(benchmark::kMillisecond);

void find_in_index(benchmark::State& state) {
    const auto& root = tree();
    auto index = fi::FolderIndex::in_memory(scan_types);
    (void)index->refresh(root.native());
    for (auto _ : state) {
        auto found = index->find(root.native(), "1987 img_3", 200, {});
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(find_in_index)->Unit(benchmark::kMillisecond);

}  // namespace
