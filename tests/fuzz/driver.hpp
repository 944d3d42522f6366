// The standalone side of the fuzz drivers, shared by all of them: options,
// corpus files, and the bounded mutation loop. Each driver supplies its own
// seeds, mutator and `run_one`; under libFuzzer none of this is built.
//
//   driver [--runs N] [--seconds S] [--seed N] [--write-seeds DIR]
//          [--corpus DIR]... [FILE...]
//
// With files, each is run once (corpus replay); otherwise the seeds are run,
// then mutated copies until N runs or S seconds. `--corpus` adds the small
// files of a folder (and its subfolders) to a driver's seeds; a folder that
// is missing adds nothing.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz_driver {

using Bytes = std::vector<std::uint8_t>;

struct Options {
    std::uint64_t runs = 100000;
    double seconds = 10.0;
    std::uint64_t seed = 1;
    const char* write_seeds = nullptr;  // a folder to write the seeds into, then stop
    std::vector<const char*> files;     // inputs to replay
    std::vector<const char*> corpus;    // folders of further seeds
};

inline Options parse_options(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if ((arg == "--runs" || arg == "--seconds" || arg == "--seed" || arg == "--write-seeds" ||
             arg == "--corpus") &&
            i + 1 < argc) {
            const char* value = argv[++i];
            if (arg == "--corpus") o.corpus.push_back(value);
            if (arg == "--runs") o.runs = std::strtoull(value, nullptr, 10);
            if (arg == "--seconds") o.seconds = std::strtod(value, nullptr);
            if (arg == "--seed") o.seed = std::strtoull(value, nullptr, 10);
            if (arg == "--write-seeds") o.write_seeds = value;
        } else {
            o.files.push_back(argv[i]);
        }
    }
    return o;
}

struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

inline bool read_file(const char* path, Bytes& out) {
    const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path, "rb"));
    if (!file) return false;
    out.clear();
    std::uint8_t chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) {
        out.insert(out.end(), chunk, chunk + n);
    }
    return std::ferror(file.get()) == 0;
}

inline bool write_file(const std::string& path, const Bytes& bytes) {
    const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "wb"));
    return file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

// The regular files of `o.corpus` folders, each at most `max_size` bytes,
// in name order.
inline std::vector<Bytes> load_corpus(const Options& o, std::uintmax_t max_size) {
    std::vector<std::filesystem::path> paths;
    for (const char* dir : o.corpus) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code size_ec;
            if (it->is_regular_file(size_ec) && it->file_size(size_ec) <= max_size && !size_ec)
                paths.push_back(it->path());
        }
    }
    std::sort(paths.begin(), paths.end());
    std::vector<Bytes> out;
    for (const auto& p : paths) {
        Bytes b;
        if (read_file(p.c_str(), b) && !b.empty()) out.push_back(std::move(b));
    }
    return out;
}

// Runs every file once; 2 when one cannot be read.
template <class RunOne>
int replay(const char* name, const std::vector<const char*>& files, RunOne&& run_one) {
    for (const char* path : files) {
        Bytes input;
        if (!read_file(path, input)) {
            std::fprintf(stderr, "%s: cannot read %s\n", name, path);
            return 2;
        }
        run_one(input);
    }
    std::printf("%s: %zu file(s) checked\n", name, files.size());
    return 0;
}

// Calls `step` until `runs` calls or `seconds` have passed; the number of calls.
template <class Step>
std::uint64_t run_bounded(const Options& o, Step&& step) {
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t done = 0;
    for (; done < o.runs; ++done) {
        if (done % 1024 == 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > o.seconds) {
            break;
        }
        step();
    }
    return done;
}

}  // namespace fuzz_driver
