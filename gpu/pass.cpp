#include "gpu/pass.hpp"

#include <fmt/format.h>
#include <shaderc/shaderc.h>

#include <cstring>
#include <memory>

namespace corvel_engine::gpu {

namespace {

struct CompilerDeleter {
    void operator()(shaderc_compiler* c) const { shaderc_compiler_release(c); }
};
struct OptionsDeleter {
    void operator()(shaderc_compile_options* o) const { shaderc_compile_options_release(o); }
};
struct ResultDeleter {
    void operator()(shaderc_compilation_result* r) const { shaderc_result_release(r); }
};

VkDescriptorType descriptor_type(SlotKind kind) {
    switch (kind) {
        case SlotKind::Texture:
        case SlotKind::StorageTexture: return VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
        case SlotKind::Uniform: return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
        case SlotKind::ReadOnlyStorage: return VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    }
    return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
}

// GLSL 450 to SPIR-V for Vulkan 1.1, entry point "main". The text carries
// no #version line of its own: the prelude comes first.
std::expected<std::vector<std::uint32_t>, std::string> compile(std::string_view label, const std::string& source) {
    const std::unique_ptr<shaderc_compiler, CompilerDeleter> compiler(shaderc_compiler_initialize());
    const std::unique_ptr<shaderc_compile_options, OptionsDeleter> options(shaderc_compile_options_initialize());
    if (!compiler || !options) return std::unexpected(fmt::format("{}: the shader compiler could not start", label));
    shaderc_compile_options_set_forced_version_profile(options.get(), 450, shaderc_profile_core);
    shaderc_compile_options_set_target_env(options.get(), shaderc_target_env_vulkan, shaderc_env_version_vulkan_1_1);
    shaderc_compile_options_set_optimization_level(options.get(), shaderc_optimization_level_performance);
    const std::string name(label);
    const std::unique_ptr<shaderc_compilation_result, ResultDeleter> result(
        shaderc_compile_into_spv(compiler.get(), source.data(), source.size(), shaderc_compute_shader, name.c_str(),
                                 "main", options.get()));
    if (!result) return std::unexpected(fmt::format("{}: the shader compiler failed", label));
    if (shaderc_result_get_compilation_status(result.get()) != shaderc_compilation_status_success) {
        return std::unexpected(fmt::format("{}: {}", label, shaderc_result_get_error_message(result.get())));
    }
    const std::size_t bytes = shaderc_result_get_length(result.get());
    std::vector<std::uint32_t> words(bytes / 4);
    std::memcpy(words.data(), shaderc_result_get_bytes(result.get()), words.size() * 4);
    return words;
}

}  // namespace

std::string pass_source(std::string_view prelude, std::span<const std::string_view> pieces) {
    std::string s(prelude);
    for (const std::string_view p : pieces) s += p;
    return s;
}

std::expected<Pass, std::string> make_pass(VkDevice device, std::string_view label, const std::string& source,
                                           std::span<const Slot> slots) {
    auto spirv = compile(label, source);
    if (!spirv) return std::unexpected(std::move(spirv.error()));
    const auto failed = [&](const char* what, VkResult r) {
        return std::unexpected(fmt::format("{}: {} failed ({})", label, what, vk::result_name(r)));
    };

    VkShaderModuleCreateInfo module_info{};
    module_info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    module_info.codeSize = spirv->size() * 4;
    module_info.pCode = spirv->data();
    VkShaderModule module_handle = VK_NULL_HANDLE;
    if (const VkResult r = vkCreateShaderModule(device, &module_info, nullptr, &module_handle); r != VK_SUCCESS)
        return failed("creating the shader module", r);
    const vk::ShaderModule module(device, module_handle);

    Pass pass;
    pass.label = label;
    pass.slots.assign(slots.begin(), slots.end());

    std::vector<VkDescriptorSetLayoutBinding> bindings;
    for (const Slot& s : slots) {
        VkDescriptorSetLayoutBinding b{};
        b.binding = s.binding;
        b.descriptorType = descriptor_type(s.kind);
        b.descriptorCount = 1;
        b.stageFlags = VK_SHADER_STAGE_COMPUTE_BIT;
        bindings.push_back(b);
    }
    VkDescriptorSetLayoutCreateInfo set_info{};
    set_info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    set_info.bindingCount = static_cast<std::uint32_t>(bindings.size());
    set_info.pBindings = bindings.data();
    VkDescriptorSetLayout set_layout = VK_NULL_HANDLE;
    if (const VkResult r = vkCreateDescriptorSetLayout(device, &set_info, nullptr, &set_layout); r != VK_SUCCESS)
        return failed("creating the binding layout", r);
    pass.set_layout = vk::SetLayout(device, set_layout);

    VkPipelineLayoutCreateInfo layout_info{};
    layout_info.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    layout_info.setLayoutCount = 1;
    layout_info.pSetLayouts = &set_layout;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    if (const VkResult r = vkCreatePipelineLayout(device, &layout_info, nullptr, &layout); r != VK_SUCCESS)
        return failed("creating the pipeline layout", r);
    pass.layout = vk::PipelineLayout(device, layout);

    VkComputePipelineCreateInfo pipeline_info{};
    pipeline_info.sType = VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO;
    pipeline_info.stage.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    pipeline_info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    pipeline_info.stage.module = module.get();
    pipeline_info.stage.pName = "main";
    pipeline_info.layout = layout;
    VkPipeline pipeline = VK_NULL_HANDLE;
    if (const VkResult r = vkCreateComputePipelines(device, VK_NULL_HANDLE, 1, &pipeline_info, nullptr, &pipeline);
        r != VK_SUCCESS)
        return failed("creating the pipeline", r);
    pass.pipeline = vk::Pipeline(device, pipeline);
    return pass;
}

}  // namespace corvel_engine::gpu
