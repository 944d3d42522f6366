/*
 * Builds a compute pass from shader text. The text from pass_source goes into make_pass, which has
 * compile turn it into SPIR-V and then creates the shader module, the binding layout, the pipeline
 * layout and the pipeline, in that order because later objects refer to earlier ones. The first
 * step that fails ends the work, and its error text starts with the pass's label.
 */
#include "gpu/pass.hpp"

#include <fmt/format.h>
#include <glslang/Include/glslang_c_interface.h>
#include <glslang/Public/resource_limits_c.h>

#include <cstring>
#include <memory>

namespace corvel_engine::gpu {

namespace {

// Lets unique_ptr release the compiler's C handle on every return path of compile, including the
// early error returns.
struct ShaderDeleter {
    void operator()(glslang_shader_t* s) const { glslang_shader_delete(s); }
};
struct ProgramDeleter {
    void operator()(glslang_program_t* p) const { glslang_program_delete(p); }
};

// Texture and StorageTexture give the same type because the shaders declare both as storage
// images; read-only or write-only is settled in the shader text, not in the layout.
VkDescriptorType descriptor_type(SlotKind kind) {
    switch (kind) {
        case SlotKind::Texture:
        case SlotKind::StorageTexture:
            return VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
        case SlotKind::Uniform:
            return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
        case SlotKind::ReadOnlyStorage:
            return VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new kind lacks a case.
    return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
}

// GLSL 450 to SPIR-V for Vulkan 1.1, entry point "main". The text carries
// no #version line of its own (the prelude comes first): the version is
// forced instead.
std::expected<std::vector<std::uint32_t>, std::string> compile(std::string_view label, const std::string& source) {
    // The compiler's process-wide tables, made once and kept.
    static const bool initialised = glslang_initialize_process() != 0;
    // The result of the one initialisation is kept, so after a failed start every later call
    // returns this error too.
    if (!initialised) return std::unexpected(fmt::format("{}: the shader compiler could not start", label));

    const auto messages = static_cast<glslang_messages_t>(GLSLANG_MSG_SPV_RULES_BIT | GLSLANG_MSG_VULKAN_RULES_BIT);
    glslang_input_t input{};
    input.language = GLSLANG_SOURCE_GLSL;
    input.stage = GLSLANG_STAGE_COMPUTE;
    input.client = GLSLANG_CLIENT_VULKAN;
    input.client_version = GLSLANG_TARGET_VULKAN_1_1;
    input.target_language = GLSLANG_TARGET_SPV;
    input.target_language_version = GLSLANG_TARGET_SPV_1_3;
    // Only a pointer is stored, so the source string must stay alive and unchanged through
    // preprocessing and parsing.
    input.code = source.c_str();
    input.default_version = 450;
    input.default_profile = GLSLANG_CORE_PROFILE;
    input.force_default_version_and_profile = 1;
    input.messages = messages;
    // These are glslang's stock limits, not those of the device; a shader within them can still be
    // refused when the driver builds the pipeline.
    input.resource = glslang_default_resource();

    const std::unique_ptr<glslang_shader_t, ShaderDeleter> shader(glslang_shader_create(&input));
    if (!shader) return std::unexpected(fmt::format("{}: the shader compiler failed", label));
    // Parsing works on the preprocessed text, so the order is fixed. When preprocessing fails,
    // parsing is skipped and the log holds the preprocessor's message.
    if (!glslang_shader_preprocess(shader.get(), &input) || !glslang_shader_parse(shader.get(), &input)) {
        return std::unexpected(fmt::format("{}: {}", label, glslang_shader_get_info_log(shader.get())));
    }
    // Declared after the shader so that it is destroyed first: the program keeps a pointer to the
    // shader added to it.
    const std::unique_ptr<glslang_program_t, ProgramDeleter> program(glslang_program_create());
    glslang_program_add_shader(program.get(), shader.get());
    if (!glslang_program_link(program.get(), messages)) {
        return std::unexpected(fmt::format("{}: {}", label, glslang_program_get_info_log(program.get())));
    }
    glslang_program_SPIRV_generate(program.get(), GLSLANG_STAGE_COMPUTE);
    // The size counts 32-bit words, not bytes, so it sizes the vector directly.
    const std::size_t size = glslang_program_SPIRV_get_size(program.get());
    std::vector<std::uint32_t> words(size);
    glslang_program_SPIRV_get(program.get(), words.data());
    return words;
}

}  // namespace

// Nothing is put between the pieces, so a piece that doesn't end in a line break runs on into the
// first line of the next one.
std::string pass_source(std::string_view prelude, std::span<const std::string_view> pieces) {
    std::string s(prelude);
    for (const std::string_view p : pieces) s += p;
    return s;
}

// The binding layout is built from the slots alone, so they must agree with the bindings the
// shader text declares, in number and kind. The device must outlive the returned Pass, whose
// handles belong to it.
std::expected<Pass, std::string> make_pass(VkDevice device, std::string_view label, const std::string& source,
                                           std::span<const Slot> slots) {
    auto spirv = compile(label, source);
    if (!spirv) return std::unexpected(std::move(spirv.error()));
    const auto failed = [&](const char* what, VkResult r) {
        return std::unexpected(fmt::format("{}: {} failed ({})", label, what, vk::result_name(r)));
    };

    VkShaderModuleCreateInfo module_info{};
    module_info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    // Vulkan wants bytes here: 300 words of SPIR-V give 1200.
    module_info.codeSize = spirv->size() * 4;
    module_info.pCode = spirv->data();
    VkShaderModule module_handle = VK_NULL_HANDLE;
    if (const VkResult r = vkCreateShaderModule(device, &module_info, nullptr, &module_handle); r != VK_SUCCESS)
        return failed("creating the shader module", r);
    // Kept local rather than in the Pass: Vulkan needs the module only while the pipeline is being
    // created.
    const vk::ShaderModule module(device, module_handle);

    Pass pass;
    pass.label = label;
    pass.slots.assign(slots.begin(), slots.end());

    std::vector<VkDescriptorSetLayoutBinding> bindings;
    // Binding numbers come from the slots, not from their position, so slots may be in any order
    // and leave gaps.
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
    // Taken after the loop, since a growing vector could move its elements and leave an earlier
    // pointer stale.
    set_info.pBindings = bindings.data();
    VkDescriptorSetLayout set_layout = VK_NULL_HANDLE;
    if (const VkResult r = vkCreateDescriptorSetLayout(device, &set_info, nullptr, &set_layout); r != VK_SUCCESS)
        return failed("creating the binding layout", r);
    pass.set_layout = vk::SetLayout(device, set_layout);

    VkPipelineLayoutCreateInfo layout_info{};
    layout_info.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    // One set, set 0, and no push constants: whatever a pass reads or writes comes through its
    // slots.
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
    // Must match the entry point that compile produces.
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
