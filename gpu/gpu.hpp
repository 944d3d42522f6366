// The process's GPU context: a Vulkan compute device with the five compiled
// passes of the render ("render", "linear", "sharpen across", "sharpen
// down", "sharpen combine").
//
// The engine's context is made once per process on first use
// (`Gpu::shared`) and then shared read-only by every thread; renders and
// uploads take a lock only around queue submission. Whatever goes wrong on the GPU never
// becomes an engine error: without a usable device, after the device was
// lost, or when any GPU call fails, the GPU functions yield nothing and the
// caller renders on the CPU.
//
// Messages on standard error: "GPU error: " and the cause for a failure
// outside a render (set-up of the passes, uploads, validation messages),
// and once "GPU lost (VK_ERROR_DEVICE_LOST): " and where it was noticed
// when the device is lost.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace corvel_engine::gpu {

struct Options {
    // Software devices (a CPU-type Vulkan device such as lavapipe) are
    // refused by default: the CPU chain is faster there than an emulated GPU.
    bool allow_cpu_device = false;
    // Turns on the Khronos validation layer when it is installed; every
    // message it gives is printed and counted (`validation_messages`).
    bool validation = false;

    // Faults a test can inject into the set-up: act as if no Vulkan driver
    // were installed; break one pass's shader text; claim a smaller largest
    // texture dimension (0: the device's own).
    bool inject_no_driver = false;
    bool inject_broken_shader = false;
    std::uint32_t inject_max_texture_dimension = 0;

    friend bool operator==(const Options&, const Options&) = default;
};

// Faults a test can switch on and off while a context is in use.
struct Faults {
    std::atomic<bool> lose_device{false};   // the next submission reports a lost device
    std::atomic<bool> fail_uploads{false};  // making a scan texture fails
    std::atomic<bool> fail_writes{false};   // sending rows or areas of a scan fails
};

class Gpu {
  public:
    struct Impl;

    // A new context, or none when no usable device exists or a pass does not
    // build. Tests make their own; the engine uses `shared`.
    static std::unique_ptr<Gpu> create(const Options& options = {});

    // The process's context for these options: made on the first call with
    // options equal to these and kept for the life of the process, so each
    // set of options has its own; none when it could not be made (a failed
    // set-up is kept, not retried) or once its device was lost. Concurrent
    // first callers wait for the one set-up.
    static const Gpu* shared(const Options& options);
    // The engine's context: `shared` with the engine's options, the default
    // ones unless an `EngineOptions` is in force.
    static const Gpu* shared();

    ~Gpu();
    Gpu(const Gpu&) = delete;
    Gpu& operator=(const Gpu&) = delete;

    // The device's name, shown as the GPU that renders previews.
    const std::string& name() const;
    // The largest width or height of a texture on this device.
    std::uint32_t max_texture_dimension() const;
    // Whether the device was lost; never cleared.
    bool lost() const;
    // Whether the validation layer is on, and how many messages it gave.
    bool validation_enabled() const;
    std::size_t validation_messages() const;

    Faults& faults() const;
    const Impl& impl() const { return *impl_; }

  private:
    explicit Gpu(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// While it lives, the engine's context (`Gpu::shared()`) is the one made
// with `options`; the options before it are the engine's again when it ends.
// For tests that run the engine's renders on a software device. They nest;
// end them in the reverse order.
class EngineOptions {
  public:
    explicit EngineOptions(const Options& options);
    ~EngineOptions();
    EngineOptions(const EngineOptions&) = delete;
    EngineOptions& operator=(const EngineOptions&) = delete;

  private:
    Options before_;
};

}  // namespace corvel_engine::gpu
