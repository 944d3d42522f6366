// linear.glsl: the converted linear colour of the sharpening area, for the
// sharpening passes to work on.

layout(set = 0, binding = 5, rgba32f) uniform writeonly image2D linear_out;

layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

void main() {
    ivec2 id = ivec2(gl_GlobalInvocationID.xy);
    if (id.x >= int(geo.region.z) || id.y >= int(geo.region.w)) return;
    ivec2 o = ivec2(geo.region.xy) + id;
    vec3 p = adjust(apply_look(convert(scan_pixel(o))));
    imageStore(linear_out, id, vec4(p, 1.0));
}
