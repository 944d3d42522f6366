// sharpen.glsl, combine: the detail added back to each region pixel's
// brightness through the edge mask, then vignette, grain and encoding.

layout(set = 0, binding = 1, rgba8) uniform writeonly image2D display;
layout(set = 0, binding = 6, rgba32f) uniform readonly image2D linear_in;
layout(set = 0, binding = 8, r32f) uniform readonly image2D blur_in;

layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

float blur_at(ivec2 p) {
    return imageLoad(blur_in, clamp_area(p)).x;
}

void main() {
    ivec2 id = ivec2(gl_GlobalInvocationID.xy);
    if (id.x >= int(sharp.region.x) || id.y >= int(sharp.region.y)) return;
    ivec2 a = id + ivec2(sharp.area.zw);
    vec3 p = imageLoad(linear_in, a).rgb;
    float y = brightness(p);
    if (y > SHARP_BLACK) {
        float gx = (blur_at(a + ivec2(1, 0)) - blur_at(a - ivec2(1, 0))) * 0.5;
        float gy = (blur_at(a + ivec2(0, 1)) - blur_at(a - ivec2(0, 1))) * 0.5;
        float g2 = gx * gx + gy * gy;
        float knee = sharp.params.y;
        float mask = knee <= 0.0 ? 1.0 : g2 / (g2 + knee * knee);
        float s = max(mask * ((y - blur_at(a)) * sharp.params.x) + y, 0.0);
        p *= pow(s / y, SHARP_GAMMA);
    }
    imageStore(display, id, to_display(effects(p, id)));
}
