// sharpen.glsl, across: the brightness blurred along each row of the area.

layout(set = 0, binding = 6, rgba32f) uniform readonly image2D linear_in;
layout(set = 0, binding = 7, r32f) uniform writeonly image2D blur_out;

layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

float bright_at(ivec2 p) {
    return brightness(imageLoad(linear_in, clamp_area(p)).rgb);
}

void main() {
    ivec2 id = ivec2(gl_GlobalInvocationID.xy);
    if (id.x >= int(sharp.area.x) || id.y >= int(sharp.area.y)) return;
    float sum = weight(0) * bright_at(id);
    int n = int(sharp.region.z);
    for (int k = 1; k <= n; ++k) {
        sum += (bright_at(id - ivec2(k, 0)) + bright_at(id + ivec2(k, 0))) * weight(k);
    }
    imageStore(blur_out, id, vec4(sum));
}
