// Opening a catalogue of 100,000 images (2,780 rolls of 36, each image with
// its settings and one history row): the whole open, and the integrity check
// (quick_check) it runs before its first write, on its own.
//
// The catalogue is built once in the build folder and reused by later runs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "catalog/catalog.hpp"
#include "catalog/sqlite.hpp"
#include "engine/settings/settings.hpp"

namespace {

namespace fs = std::filesystem;
namespace cat = corvel_engine::catalog;

// A finished catalogue isn't compared with these numbers: after changing them or the inserts,
// delete the build folder's catalogue to have it made again.
constexpr int images = 100000;
constexpr int per_roll = 36;

const fs::path& catalogue() {
    static const fs::path path = [] {
        const fs::path file = fs::path(CATALOG_OPEN_BENCH_DIR) / "catalog.sqlite";
        const fs::path done = fs::path(CATALOG_OPEN_BENCH_DIR) / "catalog.done";
        // The marker decides, not the catalogue file: a build cut short leaves a catalogue without
        // a marker, and the next run starts over.
        if (fs::exists(done)) return file;
        fs::remove_all(CATALOG_OPEN_BENCH_DIR);
        auto opened = cat::Catalog::open(file, "bench");
        if (!opened) throw std::runtime_error(opened.error().text());
        {
            // The lock and the three statements live only inside this block, so they are gone
            // before the checkpoint below.
            auto c = opened->lock();
            auto& db = c.database();
            const std::string settings =
                corvel_engine::settings::settings_to_json(corvel_engine::settings::default_settings());
            (void)db.exec("BEGIN");
            auto roll = db.prepare(
                "INSERT INTO rolls (id, folder_path, added_at, opened_at, modified_at, device_id) "
                "VALUES (?1, ?2, 1, 1, 1, 'bench')");
            auto image = db.prepare(
                "INSERT INTO images (id, roll_id, file_name, settings, modified_at, device_id) "
                "VALUES (?1, ?2, ?3, ?4, 1, 'bench')");
            auto history = db.prepare(
                "INSERT INTO history (id, image_id, at, device_id, settings, rating) "
                "VALUES (?1, ?2, 1, 'bench', ?3, 0)");
            // All rows go into one transaction; SQLite would otherwise commit each insert by
            // itself, which is far slower.
            for (int i = 0; i < images; ++i) {
                const std::string roll_id = "roll-" + std::to_string(i / per_roll);
                // The first image of a roll inserts the roll, so the row exists before images
                // refer to it. Images 0 to 35 go to roll-0, image 36 starts roll-1, and roll-2777
                // takes the last 28.
                if (i % per_roll == 0) {
                    (void)roll->bind(1, std::string_view(roll_id));
                    (void)roll->bind(2, std::string_view("/Volumes/Film/" + roll_id));
                    (void)roll->run();
                    // SQLite refuses new bindings on a statement that has run until it is reset.
                    roll->reset();
                }
                const std::string id = "image-" + std::to_string(i);
                (void)image->bind(1, std::string_view(id));
                (void)image->bind(2, std::string_view(roll_id));
                (void)image->bind(3, std::string_view("IMG_" + std::to_string(i) + ".NEF"));
                (void)image->bind(4, std::string_view(settings));
                (void)image->run();
                image->reset();
                (void)history->bind(1, std::string_view("h-" + id));
                (void)history->bind(2, std::string_view(id));
                (void)history->bind(3, std::string_view(settings));
                (void)history->run();
                history->reset();
            }
            (void)db.exec("COMMIT");
        }
        (void)opened->checkpoint();
        // Creates an empty marker, as the last step, so that an exception earlier in the build
        // leaves none.
        std::ofstream{done};
        return file;
    }();
    return path;
}

void open_catalogue(benchmark::State& state) {
    // Fetched before the loop, so a first run's build isn't timed.
    const auto& path = catalogue();
    for (auto _ : state) {
        auto opened = cat::Catalog::open(path, "bench");
        if (!opened) state.SkipWithError(opened.error().text().c_str());
        // The catalogue goes out of scope at the end of each pass, so closing it is part of the
        // measured time.
        benchmark::DoNotOptimize(opened);
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
}
BENCHMARK(open_catalogue)->Unit(benchmark::kMillisecond);

void quick_check(benchmark::State& state) {
    const auto& path = catalogue();
    for (auto _ : state) {
        // Opening the database and preparing the statement are timed along with the check.
        auto db = cat::Database::open(path, cat::OpenMode::Inspect);
        if (!db) state.SkipWithError(db.error().text().c_str());
        // The argument stops the check at the first problem; a sound database gives the single row
        // "ok".
        auto stmt = db->prepare("PRAGMA quick_check(1)");
        auto row = stmt->step();
        if (!row || !*row || stmt->column_text(0) != "ok") state.SkipWithError("quick_check failed");
    }
}
BENCHMARK(quick_check)->Unit(benchmark::kMillisecond);

}  // namespace
