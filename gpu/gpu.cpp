/*
 * Sets up the Vulkan compute context and shares it across the process. `Gpu::create` makes the
 * instance, picks a physical device, makes the logical device and builds the passes, each step
 * using what the one before left in `Impl`; a failure gives a null pointer rather than an
 * exception. `Gpu::shared` keeps one context per set of options, and `EngineOptions` changes for
 * its lifetime which set the argument-less `shared` uses. Work goes through `submit_and_wait`, and
 * device loss is kept in a flag that makes `shared` return null.
 */
#include "gpu/gpu.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "gpu/constants.hpp"
#include "gpu/device.hpp"
#include "gpu/shader_texts.hpp"

#ifdef ORVANE_LSAN_SUPPRESSIONS
// LeakSanitizer asks for this hook at start-up; see gpu/lsan.supp. Exported
// from the program so that the sanitizer's runtime finds it.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return
#include "lsan_suppressions.inc"
        ;
}

// The Vulkan loader unloads the driver when the instance goes; LeakSanitizer
// then sees the driver's allocations with no library to name and no
// suppression can match them. In the sanitizer build no library is ever
// unloaded, so every leak keeps the name of the library that made it.
extern "C" __attribute__((visibility("default"), used)) int dlclose(void*) {
    // 0 is dlclose's success value, so callers carry on as if the library had been closed.
    return 0;
}
#endif

namespace corvel_engine::gpu {

namespace {

constexpr const char* validation_layer = "VK_LAYER_KHRONOS_validation";

// Every format the passes read or write, as storage images.
constexpr std::array<VkFormat, 4> image_formats = {VK_FORMAT_R16G16B16A16_SFLOAT, VK_FORMAT_R8G8B8A8_UNORM,
                                                   VK_FORMAT_R32G32B32A32_SFLOAT, VK_FORMAT_R32_SFLOAT};

// What `make_passes` needs for one pass. The pieces are handed to `pass_source` in the order
// listed, and the views point at string literals, so they stay valid for the whole run.
struct PassPlan {
    PassId id;
    std::string_view label;
    std::vector<std::string_view> pieces;
    std::vector<Slot> slots;
};

// One plan for each `PassId`. `Gpu::Impl::pass` dereferences its optional unchecked, so a new id
// needs a plan here as well as a larger `pass_count`.
std::vector<PassPlan> pass_plans() {
    using enum SlotKind;
    // Scan, geometry, colour, tables and adjustments: what every pass that
    // reads the scan binds.
    const std::vector<Slot> common = {{0, Texture}, {2, Uniform}, {3, Uniform}, {4, ReadOnlyStorage}, {10, Uniform}};
    // Takes the list by value, so `common` stays unchanged and can be extended again for the next
    // pass.
    auto with = [](std::vector<Slot> slots, std::initializer_list<Slot> more) {
        slots.insert(slots.end(), more);
        return slots;
    };
    return {
        {PassId::Render,
         "render",
         {"color", "geometry", "effects", "render"},
         with(common, {{1, StorageTexture}, {11, Uniform}})},
        {PassId::Linear, "linear", {"color", "geometry", "linear"}, with(common, {{5, StorageTexture}})},
        {PassId::SharpenAcross,
         "sharpen across",
         {"sharpen", "sharpen_across"},
         {{6, Texture}, {7, StorageTexture}, {9, Uniform}}},
        {PassId::SharpenDown,
         "sharpen down",
         {"sharpen", "sharpen_down"},
         {{8, Texture}, {7, StorageTexture}, {9, Uniform}}},
        {PassId::SharpenCombine,
         "sharpen combine",
         {"color", "sharpen", "effects", "sharpen_combine"},
         {{1, StorageTexture}, {3, Uniform}, {6, Texture}, {8, Texture}, {9, Uniform}, {11, Uniform}}},
    };
}

VKAPI_ATTR VkBool32 VKAPI_CALL on_validation_message(VkDebugUtilsMessageSeverityFlagBitsEXT,
                                                     VkDebugUtilsMessageTypeFlagsEXT,
                                                     const VkDebugUtilsMessengerCallbackDataEXT* data, void* user) {
    // `user` is the counter that `make_instance` registered as pUserData. It is atomic because
    // Vulkan calls back on whichever thread made the offending call.
    static_cast<std::atomic<std::size_t>*>(user)->fetch_add(1);
    std::fprintf(stderr, "GPU error: %s\n", data && data->pMessage ? data->pMessage : "(no message)");
    // VK_FALSE lets the Vulkan call that raised the message go ahead; VK_TRUE would abort it.
    return VK_FALSE;
}

bool has_layer(const char* name) {
    std::uint32_t count = 0;
    // The usual Vulkan pair of calls: the first gets the count, the second fills the array. If the
    // list grows in between, the second returns VK_INCOMPLETE, which counts here as not found.
    if (vkEnumerateInstanceLayerProperties(&count, nullptr) != VK_SUCCESS) return false;
    std::vector<VkLayerProperties> layers(count);
    if (vkEnumerateInstanceLayerProperties(&count, layers.data()) != VK_SUCCESS) return false;
    for (const auto& l : layers)
        if (std::strcmp(l.layerName, name) == 0) return true;
    return false;
}

bool has_instance_extension(const char* layer, const char* name) {
    std::uint32_t count = 0;
    // A null `layer` asks for extensions of the loader and drivers; a layer's name asks for those
    // the layer itself provides. `make_instance` tries both, as either may offer the debug
    // messenger.
    if (vkEnumerateInstanceExtensionProperties(layer, &count, nullptr) != VK_SUCCESS) return false;
    std::vector<VkExtensionProperties> extensions(count);
    if (vkEnumerateInstanceExtensionProperties(layer, &count, extensions.data()) != VK_SUCCESS) return false;
    for (const auto& e : extensions)
        if (std::strcmp(e.extensionName, name) == 0) return true;
    return false;
}

bool make_instance(Gpu::Impl& gpu, const Options& options) {
    VkApplicationInfo app{};
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.pApplicationName = "corvel";
    app.pEngineName = "corvel";
    app.apiVersion = (1u << 22) | (1u << 12);  // Vulkan 1.1

    std::vector<const char*> layers, extensions;
    // vkCreateInstance fails on an unknown layer or extension, so both are looked up first. When
    // either is absent the instance is made without validation, and `Gpu::validation_enabled`
    // reports false.
    const bool validation = options.validation && has_layer(validation_layer) &&
                            (has_instance_extension(nullptr, VK_EXT_DEBUG_UTILS_EXTENSION_NAME) ||
                             has_instance_extension(validation_layer, VK_EXT_DEBUG_UTILS_EXTENSION_NAME));
    if (validation) {
        layers.push_back(validation_layer);
        extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    }
    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &app;
    info.enabledLayerCount = static_cast<std::uint32_t>(layers.size());
    info.ppEnabledLayerNames = layers.data();
    info.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    if (vkCreateInstance(&info, nullptr, &gpu.instance.handle) != VK_SUCCESS) {
        // Resets the handle so that `~Instance` sees nothing to destroy.
        gpu.instance.handle = VK_NULL_HANDLE;
        return false;
    }
    if (validation) {
        // An extension's functions are fetched through the instance; the result may be null, which
        // is checked before the call below.
        const auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(gpu.instance.handle, "vkCreateDebugUtilsMessengerEXT"));
        VkDebugUtilsMessengerCreateInfoEXT m{};
        m.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
        m.messageSeverity =
            VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
        m.messageType =
            VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
        m.pfnUserCallback = on_validation_message;
        // The driver side keeps this address, so `Impl` must not move. It is held on the heap by a
        // unique_ptr, and handing that pointer over to `Gpu` leaves the object in place.
        m.pUserData = &gpu.validation_messages;
        // A messenger that cannot be made is not fatal: `validation` stays false and set-up
        // continues.
        gpu.validation = create && create(gpu.instance.handle, &m, nullptr, &gpu.instance.messenger) == VK_SUCCESS;
    }
    return true;
}

// Lower is better: a real GPU first, a software device last (when allowed).
int device_rank(VkPhysicalDeviceType type) {
    switch (type) {
        case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU:
            return 0;
        case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU:
            return 1;
        case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU:
            return 2;
        case VK_PHYSICAL_DEVICE_TYPE_CPU:
            return 4;
        default:
            // Unknown types rank ahead of a software device but behind every recognised GPU type.
            return 3;
    }
}

std::optional<std::uint32_t> compute_family(VkPhysicalDevice device) {
    std::uint32_t count = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(device, &count, nullptr);
    std::vector<VkQueueFamilyProperties> families(count);
    vkGetPhysicalDeviceQueueFamilyProperties(device, &count, families.data());
    // Takes the first family with compute. Vulkan lets such queues do copies as well, so the
    // transfer bit need not be checked.
    for (std::uint32_t i = 0; i < count; ++i)
        if (families[i].queueFlags & VK_QUEUE_COMPUTE_BIT) return i;
    return std::nullopt;
}

bool has_storage_formats(VkPhysicalDevice device) {
    for (const VkFormat f : image_formats) {
        VkFormatProperties p{};
        vkGetPhysicalDeviceFormatProperties(device, f, &p);
        const VkFormatFeatureFlags need = VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT;
        // Every format must support storage images with optimal tiling; one that does not rules
        // the device out.
        if ((p.optimalTilingFeatures & need) != need) return false;
    }
    return true;
}

bool pick_device(Gpu::Impl& gpu, const Options& options) {
    std::uint32_t count = 0;
    if (vkEnumeratePhysicalDevices(gpu.instance.handle, &count, nullptr) != VK_SUCCESS || count == 0) return false;
    std::vector<VkPhysicalDevice> devices(count);
    if (vkEnumeratePhysicalDevices(gpu.instance.handle, &count, devices.data()) != VK_SUCCESS) return false;
    // Above every value `device_rank` returns (0 to 4), so the first suitable device is always
    // taken.
    int best = 100;
    for (VkPhysicalDevice d : devices) {
        VkPhysicalDeviceProperties p{};
        vkGetPhysicalDeviceProperties(d, &p);
        if (p.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU && !options.allow_cpu_device) continue;
        const auto family = compute_family(d);
        if (!family || !has_storage_formats(d)) continue;
        const int rank = device_rank(p.deviceType);
        // `>=` keeps the earlier device on a tie: of two discrete GPUs the first listed wins,
        // while an integrated one (1) gives way to a later discrete one (0).
        if (rank >= best) continue;
        best = rank;
        gpu.physical = d;
        gpu.queue_family = *family;
        gpu.name = p.deviceName;
        gpu.max_texture_dimension = p.limits.maxImageDimension2D;
    }
    if (gpu.physical == VK_NULL_HANDLE) return false;
    // 0 means no override, leaving the device's own limit in force.
    if (options.inject_max_texture_dimension != 0) gpu.max_texture_dimension = options.inject_max_texture_dimension;
    // Kept for `memory_type`, which searches this copy on each request instead of asking the
    // driver again.
    vkGetPhysicalDeviceMemoryProperties(gpu.physical, &gpu.memory);
    return true;
}

bool make_device(Gpu::Impl& gpu) {
    // A queue priority is required even for a single queue, and Vulkan reads it through a pointer,
    // so it must live until vkCreateDevice returns.
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queue{};
    queue.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queue.queueFamilyIndex = gpu.queue_family;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;
    VkDeviceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queue;
    if (vkCreateDevice(gpu.physical, &info, nullptr, &gpu.device.handle) != VK_SUCCESS) {
        gpu.device.handle = VK_NULL_HANDLE;
        return false;
    }
    // The queue belongs to the device and is never destroyed by itself. There is just this one,
    // which is why submissions share `submit_mutex`.
    vkGetDeviceQueue(gpu.device.handle, gpu.queue_family, 0, &gpu.queue);
    return true;
}

// Builds the five passes; the first failure is printed and ends the set-up.
bool make_passes(Gpu::Impl& gpu, const Options& options) {
    const std::string prelude = constants();
    for (const PassPlan& plan : pass_plans()) {
        std::vector<std::string_view> texts;
        for (const std::string_view name : plan.pieces) texts.push_back(shader_piece(name));
        std::string source = pass_source(prelude, texts);
        // The added line is not GLSL, so building this pass fails. It is the last in the plan, so
        // the four before it are already stored and are released with `Impl`.
        if (options.inject_broken_shader && plan.id == PassId::SharpenCombine) source += "\nnot a statement\n";
        auto pass = make_pass(gpu.vk_device(), plan.label, source, plan.slots);
        if (!pass) {
            std::fprintf(stderr, "GPU error: %s\n", pass.error().c_str());
            return false;
        }
        // Stored by id rather than by position in the plan, so the plans may be reordered freely.
        gpu.passes[static_cast<std::size_t>(plan.id)] = std::move(*pass);
    }
    return true;
}

}  // namespace

Instance::~Instance() {
    if (handle == VK_NULL_HANDLE) return;
    // The messenger is a child of the instance and has to go first; its destroy function is also
    // looked up through the still living instance.
    if (messenger != VK_NULL_HANDLE) {
        const auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(handle, "vkDestroyDebugUtilsMessengerEXT"));
        if (destroy) destroy(handle, messenger, nullptr);
    }
    vkDestroyInstance(handle, nullptr);
}

Device::~Device() {
    if (handle == VK_NULL_HANDLE) return;
    // A device may not be destroyed while its queue still has work, so this waits for it to drain.
    vkDeviceWaitIdle(handle);
    vkDestroyDevice(handle, nullptr);
}

std::optional<std::uint32_t> Gpu::Impl::memory_type(std::uint32_t type_bits, VkMemoryPropertyFlags flags) const {
    for (std::uint32_t i = 0; i < memory.memoryTypeCount; ++i) {
        // Bit i of `type_bits` allows memory type i: with binary 0110 only types 1 and 2 are
        // considered. Extra property flags on a type do not rule it out.
        if ((type_bits & (1u << i)) && (memory.memoryTypes[i].propertyFlags & flags) == flags) return i;
    }
    return std::nullopt;
}

void Gpu::Impl::mark_lost(const char* where) const {
    // exchange returns the old value, so if several threads report the loss at once, just one sees
    // false and prints.
    if (!lost.exchange(true)) std::fprintf(stderr, "GPU lost (VK_ERROR_DEVICE_LOST): %s\n", where);
}

bool Gpu::Impl::check(VkResult result, const char* where) const {
    if (result == VK_ERROR_DEVICE_LOST) mark_lost(where);
    return result == VK_SUCCESS;
}

VkResult Gpu::Impl::submit_and_wait(VkCommandBuffer commands, VkFence fence) const {
    // Like a real failure below, this is only returned: the lost flag is not set here but when the
    // result is passed to `check`.
    if (faults.lose_device.load()) return VK_ERROR_DEVICE_LOST;
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    // A null command buffer gives an empty submission, which does nothing but signal the fence.
    submit.commandBufferCount = commands == VK_NULL_HANDLE ? 0 : 1;
    submit.pCommandBuffers = &commands;
    {
        // Vulkan requires that a queue is used by one thread at a time. The lock ends before the
        // wait, so other threads can submit while this one's work runs.
        const std::lock_guard lock(submit_mutex);
        if (const VkResult r = vkQueueSubmit(queue, 1, &submit, fence); r != VK_SUCCESS) return r;
    }
    // The longest possible timeout, in effect none. The fence must be unsignalled when passed in,
    // or the submission would break Vulkan's rules.
    return vkWaitForFences(device.handle, 1, &fence, VK_TRUE, UINT64_MAX);
}

Gpu::Gpu(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where `Impl` is complete, as unique_ptr needs that to delete it.
Gpu::~Gpu() = default;

std::unique_ptr<Gpu> Gpu::create(const Options& options) {
    if (options.inject_no_driver) return nullptr;
    auto impl = std::make_unique<Impl>();
    // The order is fixed, and || stops at the first failure; `impl` then goes out of scope and its
    // members release whatever had been made.
    if (!make_instance(*impl, options) || !pick_device(*impl, options) || !make_device(*impl) ||
        !make_passes(*impl, options)) {
        return nullptr;
    }
    return std::unique_ptr<Gpu>(new Gpu(std::move(impl)));
}

namespace {

// The contexts made for `Gpu::shared`, one for each set of options asked
// for, and the options of the engine's. The contexts are never destroyed:
// scans keep textures on them until the process ends.
struct SharedContexts {
    // Guards both `made` and `engine`.
    std::mutex mutex;
    std::vector<std::pair<Options, const Gpu*>> made;
    Options engine;
};

SharedContexts& shared_contexts() {
    // Allocated and never deleted, so it can still be used while other statics are being destroyed
    // at exit.
    static SharedContexts* const contexts = new SharedContexts;
    return *contexts;
}

}  // namespace

const Gpu* Gpu::shared(const Options& options) {
    SharedContexts& contexts = shared_contexts();
    const std::lock_guard lock(contexts.mutex);
    const auto kept = std::find_if(contexts.made.begin(), contexts.made.end(),
                                   [&options](const auto& entry) { return entry.first == options; });
    // A stored null records a set-up that failed, so later calls with equal options return null at
    // once instead of trying again.
    const Gpu* gpu = kept != contexts.made.end() ? kept->second : nullptr;
    if (kept == contexts.made.end()) {
        // The first caller with these options sets up while the others wait.
        gpu = create(options).release();
        contexts.made.emplace_back(options, gpu);
    }
    // Checked on every call, because a kept context may be lost later. It stays in the list, so
    // these options are not given a fresh one.
    if (!gpu || gpu->lost()) return nullptr;
    return gpu;
}

const Gpu* Gpu::shared() {
    SharedContexts& contexts = shared_contexts();
    Options engine;
    {
        // The lock covers just the copy. The other `shared` takes the same mutex, which is not
        // recursive, so calling it with the lock held would deadlock.
        const std::lock_guard lock(contexts.mutex);
        engine = contexts.engine;
    }
    return shared(engine);
}

EngineOptions::EngineOptions(const Options& options) {
    SharedContexts& contexts = shared_contexts();
    const std::lock_guard lock(contexts.mutex);
    // Remembers the options in force so the destructor can put them back. Nested objects must
    // therefore end in reverse order: if A is made before B but ends first, B's end brings A's
    // options back.
    before_ = contexts.engine;
    contexts.engine = options;
}

EngineOptions::~EngineOptions() {
    SharedContexts& contexts = shared_contexts();
    const std::lock_guard lock(contexts.mutex);
    contexts.engine = before_;
}

const std::string& Gpu::name() const {
    return impl_->name;
}
std::uint32_t Gpu::max_texture_dimension() const {
    return impl_->max_texture_dimension;
}
bool Gpu::lost() const {
    return impl_->lost.load();
}
bool Gpu::validation_enabled() const {
    return impl_->validation;
}
std::size_t Gpu::validation_messages() const {
    return impl_->validation_messages.load();
}
// Returns a mutable reference from a const context, so faults can be switched on a shared one;
// `submit_and_wait` reads `lose_device` afresh at each submission.
Faults& Gpu::faults() const {
    return impl_->faults;
}

}  // namespace corvel_engine::gpu
