// sharpen.glsl: what the three sharpening passes share — the record, the
// kernel weights and the brightness they blur.

layout(std140, set = 0, binding = 9) uniform SharpRecord {
    vec4 area;        // area width, height; region offset x, y inside it
    vec4 region;      // region width, height; kernel half width
    vec4 params;      // detail factor, masking knee
    vec4 weights[4];  // sixteen kernel weights from the centre out
} sharp;

float weight(int i) {
    return sharp.weights[i / 4][i % 4];
}

// Display-gamma brightness of a linear pixel.
float brightness(vec3 p) {
    return pow(max((SHARP_LUMA.x * p.x + SHARP_LUMA.y * p.y) + SHARP_LUMA.z * p.z, 0.0), SHARP_INV_GAMMA);
}

// A position held inside the area: beyond its edges the edge pixel repeats.
ivec2 clamp_area(ivec2 p) {
    return clamp(p, ivec2(0), ivec2(sharp.area.xy) - ivec2(1));
}
