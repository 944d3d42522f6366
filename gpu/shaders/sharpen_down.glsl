// sharpen.glsl, down: the row blur blurred down each column of the area.

layout(set = 0, binding = 8, r32f) uniform readonly image2D blur_in;
layout(set = 0, binding = 7, r32f) uniform writeonly image2D blur_out;

layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

float across_at(ivec2 p) {
    return imageLoad(blur_in, clamp_area(p)).x;
}

void main() {
    ivec2 id = ivec2(gl_GlobalInvocationID.xy);
    if (id.x >= int(sharp.area.x) || id.y >= int(sharp.area.y)) return;
    float sum = weight(0) * across_at(id);
    int n = int(sharp.region.z);
    for (int k = 1; k <= n; ++k) {
        sum += (across_at(id - ivec2(0, k)) + across_at(id + ivec2(0, k))) * weight(k);
    }
    imageStore(blur_out, id, vec4(sum));
}
