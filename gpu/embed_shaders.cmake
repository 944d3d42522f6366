# Writes a C++ source holding every GLSL piece as a string: run at build
# time with DIR (the shaders folder), OUT (the file to write) and PIECES
# (the piece names, ;-separated).
set(body "")
foreach(piece IN LISTS PIECES)
  file(READ "${DIR}/${piece}.glsl" text)
  string(APPEND body "        {\"${piece}\", R\"glsl(${text})glsl\"},\n")
endforeach()
file(WRITE "${OUT}.tmp" "// Made at build time from gpu/shaders/*.glsl; do not edit.
#include \"gpu/shader_texts.hpp\"

#include <array>
#include <utility>

namespace corvel_engine::gpu {

std::string_view shader_piece(std::string_view name) {
    static constexpr std::pair<std::string_view, std::string_view> pieces[] = {
${body}    };
    for (const auto& [key, text] : pieces)
        if (key == name) return text;
    return {};
}

}  // namespace corvel_engine::gpu
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
