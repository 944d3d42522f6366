// render.glsl: the one-pass render of a region without sharpening.

layout(set = 0, binding = 1, rgba8) uniform writeonly image2D display;

layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

void main() {
    ivec2 id = ivec2(gl_GlobalInvocationID.xy);
    if (id.x >= int(geo.region.z) || id.y >= int(geo.region.w)) return;
    ivec2 o = ivec2(geo.region.xy) + id;
    vec3 p = adjust(apply_look(convert(scan_pixel(o))));
    imageStore(display, id, to_display(effects(p, id)));
}
