// One look for cameras, as the capture manager makes every second, through
// `GphotoBackend::devices`: with no USB device on the machine (libgphoto2 is
// not asked), and with a stand-in sysfs folder that lists one USB device, so
// that libgphoto2 is asked on whatever USB bus the machine has. Beside them,
// the look as browsing once made it: libgphoto2 asked every time, with the
// port list loaded afresh. "heap bytes/poll" is what the heap keeps after
// each look; nothing a look makes should outlive it. Where libusb sees no USB
// device at all (a container, a machine without USB), libgphoto2's USB driver
// loses a device list each time it is asked, and a look asks it once for
// every USB camera model the library knows.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstddef>
#include <memory>

#include <gphoto2/gphoto2.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/camera/GphotoBackend.h"

// The sanitizer build's allocator keeps its own count; the plain build's
// heap answers mallinfo2.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

std::size_t heapInUse() {
    if (__sanitizer_get_current_allocated_bytes)
        return __sanitizer_get_current_allocated_bytes();
    return ::mallinfo2().uordblks;
}

void reportGrowth(benchmark::State& state, std::size_t before) {
    const double grown = static_cast<double>(heapInUse()) - static_cast<double>(before);
    state.counters["heap bytes/poll"] =
        benchmark::Counter(grown / static_cast<double>(state.iterations()));
}

void pollThroughBackend(benchmark::State& state, bool withUsbDevice) {
    QTemporaryDir sysfs;
    if (withUsbDevice)
        QDir(sysfs.path()).mkdir(QStringLiteral("1-1"));
    GphotoBackend backend(sysfs.filePath(QStringLiteral("nodes")), sysfs.path());
    // The first look loads the camera drivers, which stay for the process.
    if (!backend.devices()) {
        state.SkipWithError("browsing failed");
        return;
    }
    const std::size_t before = heapInUse();
    for (auto _ : state)
        benchmark::DoNotOptimize(backend.devices());
    reportGrowth(state, before);
}

void BM_PollWithoutUsbDevices(benchmark::State& state) { pollThroughBackend(state, false); }
BENCHMARK(BM_PollWithoutUsbDevices)->Unit(benchmark::kMicrosecond);

void BM_PollAskingTheLibrary(benchmark::State& state) { pollThroughBackend(state, true); }
BENCHMARK(BM_PollAskingTheLibrary)->Unit(benchmark::kMillisecond);

void BM_PollWithFreshPortList(benchmark::State& state) {
    GPContext* context = gp_context_new();
    CameraAbilitiesList* abilities = nullptr;
    gp_abilities_list_new(&abilities);
    gp_abilities_list_load(abilities, context);
    const auto look = [&] {
        GPPortInfoList* ports = nullptr;
        CameraList* found = nullptr;
        gp_port_info_list_new(&ports);
        gp_port_info_list_load(ports);
        gp_list_new(&found);
        gp_abilities_list_detect(abilities, ports, found, context);
        gp_list_unref(found);
        gp_port_info_list_free(ports);
    };
    look();
    const std::size_t before = heapInUse();
    for (auto _ : state)
        look();
    reportGrowth(state, before);
    gp_abilities_list_free(abilities);
    gp_context_unref(context);
}
BENCHMARK(BM_PollWithFreshPortList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
