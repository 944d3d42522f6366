// What opening a roll of very large scans holds at its peak: a roll of four
// 16-bit RGB TIFFs (400 megapixels each unless ORVANE_ROLL_MEMORY_MEGAPIXELS
// says otherwise) opened through `RollStore` and the real engine on the CPU,
// until the first frame is shown and every thumbnail is made; and what
// exporting the whole roll at full size (JPEG) holds at its peak, the roll
// open and its first frame shown. The figures are
// the peak of the memory the process holds itself (resident less mapped from
// files, looked at every 5 ms) and the peak resident memory, from the opening
// on. The four files are hard links of one scan written to the temporary
// folder (2.4 GB at 400 megapixels), removed at the end; every frame is
// still decoded on its own.
//
// ORVANE_ROLL_MEMORY_MACHINE_GIB makes the process see a machine of that many
// GiB of physical memory (for the decode limits and budget), so that the
// figure for a smaller machine can be measured on a larger one.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "app/document/RollStore.h"
#include "bench/support/real_store.hpp"

// The C library's own, but for the physical memory when a machine size is
// asked for.
extern "C" long sysconf(int name) noexcept {
    using Real = long (*)(int);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "sysconf"));
    if (name == _SC_PHYS_PAGES) {
        const char* asked = std::getenv("ORVANE_ROLL_MEMORY_MACHINE_GIB");
        const long gib = asked != nullptr ? std::strtol(asked, nullptr, 10) : 0;
        const long page = real(_SC_PAGE_SIZE);
        if (gib > 0 && page > 0)
            return static_cast<long>((static_cast<std::uint64_t>(gib) << 30) / static_cast<std::uint64_t>(page));
    }
    return real(name);
}

namespace {

constexpr int frameCount = 4;

std::uint64_t megapixels() {
    const char* asked = std::getenv("ORVANE_ROLL_MEMORY_MEGAPIXELS");
    const long value = asked != nullptr ? std::strtol(asked, nullptr, 10) : 0;
    return value > 0 ? static_cast<std::uint64_t>(value) : 400;
}

// A little-endian baseline TIFF of 16-bit RGB samples in strips of 16 rows,
// written row by row: an orange-masked gradient, as a colour negative scan.
bool writeLargeTiff(const QString& path, std::uint32_t width, std::uint32_t height) {
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (file == nullptr) return false;
    constexpr std::uint32_t rowsPerStrip = 16;
    const std::uint32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    const std::uint64_t rowBytes = std::uint64_t{width} * 6;
    const std::uint64_t pixelBytes = rowBytes * height;
    // Header, then the samples, then the directory and its arrays.
    const std::uint64_t directoryAt = 8 + pixelBytes;
    constexpr std::uint16_t entries = 10;
    const std::uint64_t bitsAt = directoryAt + 2 + entries * 12 + 4;
    const std::uint64_t offsetsAt = bitsAt + 6;
    const std::uint64_t countsAt = offsetsAt + 4ull * strips;
    if (countsAt + 4ull * strips > 0xFFFFFFFFull) {
        std::fclose(file);
        return false;
    }
    std::vector<unsigned char> bytes;
    const auto u16 = [&](std::uint16_t v) {
        bytes.push_back(static_cast<unsigned char>(v & 0xff));
        bytes.push_back(static_cast<unsigned char>(v >> 8));
    };
    const auto u32 = [&](std::uint64_t v) {
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>((v >> shift) & 0xff));
    };
    const auto flush = [&] {
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        bytes.clear();
        return ok;
    };
    bytes.insert(bytes.end(), {'I', 'I'});
    u16(42);
    u32(directoryAt);
    bool ok = flush();
    for (std::uint32_t y = 0; y < height && ok; ++y) {
        const double v = double(y) / height;
        for (std::uint32_t x = 0; x < width; ++x) {
            const double u = double(x) / width;
            u16(static_cast<std::uint16_t>(52000 - 30000 * u * v));
            u16(static_cast<std::uint16_t>(30000 - 20000 * u));
            u16(static_cast<std::uint16_t>(16000 - 9000 * v));
        }
        ok = flush();
    }
    const auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint64_t value) {
        u16(tag);
        u16(type);
        u32(count);
        if (type == 3 && count == 1) {
            u16(static_cast<std::uint16_t>(value));
            u16(0);
        } else {
            u32(value);
        }
    };
    u16(entries);
    entry(256, 4, 1, width);
    entry(257, 4, 1, height);
    entry(258, 3, 3, bitsAt);
    entry(259, 3, 1, 1);  // no compression
    entry(262, 3, 1, 2);  // RGB
    entry(273, 4, strips, offsetsAt);
    entry(277, 3, 1, 3);
    entry(278, 4, 1, rowsPerStrip);
    entry(279, 4, strips, countsAt);
    entry(284, 3, 1, 1);  // interleaved
    u32(0);
    u16(16);
    u16(16);
    u16(16);
    for (std::uint32_t s = 0; s < strips; ++s) u32(8 + std::uint64_t{s} * rowsPerStrip * rowBytes);
    for (std::uint32_t s = 0; s < strips; ++s)
        u32(std::uint64_t{std::min(rowsPerStrip, height - s * rowsPerStrip)} * rowBytes);
    ok = ok && flush();
    return std::fclose(file) == 0 && ok;
}

// A line of /proc/self/status in bytes (its value is in kB).
std::uint64_t statusBytes(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ').front().toULongLong() * 1024;
    return 0;
}

// The memory the process itself holds now: resident pages less those that
// are mapped from files (the decoders read through maps of the scan files,
// whose pages the system can drop at any time and which count once per map
// in the resident figure).
std::uint64_t ownBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 3) return 0;
    const std::uint64_t resident = fields[1].toULongLong(), shared = fields[2].toULongLong();
    return (resident > shared ? resident - shared : 0) * static_cast<std::uint64_t>(::getpagesize());
}

// The highest `ownBytes` seen every 5 ms while it lives.
class OwnPeak {
  public:
    OwnPeak()
        : thread_([this] {
              while (!done_.load()) {
                  peak_.store(std::max(peak_.load(), ownBytes()));
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {}
    ~OwnPeak() { stop(); }
    OwnPeak(const OwnPeak&) = delete;
    OwnPeak& operator=(const OwnPeak&) = delete;
    std::uint64_t stop() {
        done_.store(true);
        if (thread_.joinable()) thread_.join();
        return peak_.load();
    }

  private:
    std::atomic<bool> done_{false};
    std::atomic<std::uint64_t> peak_{0};
    std::thread thread_;
};

// Starts the peak over from what the process holds now.
void resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

struct Bench : RealStore {
    QString folder;
    bool written = false;

    Bench() {
        folder = dir.filePath(QStringLiteral("roll"));
        QDir().mkpath(folder);
        const auto side = static_cast<std::uint32_t>(std::lround(std::sqrt(double(megapixels()) * 1e6)));
        const QString first = folder + QStringLiteral("/frame1.tif");
        written = writeLargeTiff(first, side, side);
        for (int i = 2; i <= frameCount && written; ++i) {
            const QString name = folder + QStringLiteral("/frame%1.tif").arg(i);
            written = ::link(QFile::encodeName(first).constData(), QFile::encodeName(name).constData()) == 0;
        }
        make();
    }
};

Bench* shared = nullptr;

void BM_FourLargeScansPeak(benchmark::State& state) {
    Bench& b = *shared;
    for (auto _ : state) {
        resetPeak();
        const std::uint64_t before = ownBytes();
        OwnPeak own;
        b.store->openFolder(b.folder);
        b.jobs.waitForIdle();
        state.counters["own_peak_GB"] = double(own.stop()) / 1e9;
        state.counters["resident_peak_GB"] = double(statusBytes("VmHWM")) / 1e9;
        state.counters["before_GB"] = double(before) / 1e9;
        state.counters["megapixels"] = double(megapixels());
        const std::shared_ptr<Roll> roll = b.store->roll();
        int thumbnails = 0;
        if (roll)
            for (const std::shared_ptr<Frame>& frame : roll->frames()) thumbnails += frame->thumbnail().isNull() ? 0 : 1;
        state.counters["thumbnails"] = thumbnails;
        state.counters["shown"] = b.store->after().isNull() ? 0 : 1;
    }
}
BENCHMARK(BM_FourLargeScansPeak)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_WholeRollExportPeak(benchmark::State& state) {
    Bench& b = *shared;
    if (!b.store->roll()) {
        b.store->openFolder(b.folder);
        b.jobs.waitForIdle();
    }
    ExportOptions options;
    options.format = CorvelCore::ExportFormat{CorvelCore::ExportFormat::Jpeg{90}};
    options.folder = b.dir.filePath(QStringLiteral("exports"));
    options.frames = ExportFrames::roll;
    options.naming = ExportNaming::original;
    for (auto _ : state) {
        QDir(options.folder).removeRecursively();
        resetPeak();
        const std::uint64_t before = ownBytes();
        OwnPeak own;
        b.store->exportFiles(options);
        b.jobs.waitForIdle();
        state.counters["own_peak_GB"] = double(own.stop()) / 1e9;
        state.counters["resident_peak_GB"] = double(statusBytes("VmHWM")) / 1e9;
        state.counters["before_GB"] = double(before) / 1e9;
        state.counters["megapixels"] = double(megapixels());
        state.counters["exported"] = double(QDir(options.folder).entryList(QDir::Files).size());
    }
    QDir(options.folder).removeRecursively();
}
BENCHMARK(BM_WholeRollExportPeak)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Bench made;
    if (!made.written) {
        std::fprintf(stderr, "the large scans could not be written to %s\n", qPrintable(made.folder));
        return 1;
    }
    shared = &made;
    return run_benchmarks(argc, argv);
}
