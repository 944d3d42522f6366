// geometry.glsl: one output pixel resampled straight from the scan —
// orientation undone, placed on the straightened canvas by the crop and the
// step, taps x taps points over its footprint turned back onto the scan,
// lens-corrected per channel, sampled bilinearly and averaged.

layout(set = 0, binding = 0, rgba16f) uniform readonly image2D source;

layout(std140, set = 0, binding = 2) uniform GeometryRecord {
    vec4 src;     // scan width, height
    vec4 crop;    // x0, y0, x1, y1 on the canvas, scan pixels
    vec4 dims;    // output width, height; oriented width, height
    vec4 region;  // x, y, width, height of the oriented output
    vec4 rot;     // cos, sin, centre x, centre y
    vec4 orient;  // quarter turns, flip h, flip v, taps
    vec4 step;    // scan pixels per output pixel, x and y
    vec4 m0;      // camera -> working rows; m0.w = 1 to apply
    vec4 m1;
    vec4 m2;
    vec4 lens0;   // distortion k, vignetting stops, vignetting power, 1 / half-diagonal
    vec4 lens1;   // channel scales red, green, blue; 1 when resampling per channel
} geo;

vec3 texel_at(int x, int y) {
    return imageLoad(source, ivec2(x, y)).rgb;
}

// The four texels around a scan point (pixels, centres at whole + 0.5) and
// the blend weights; false when the point is off the scan.
bool taps_at(vec2 p, out ivec4 at, out vec2 f) {
    float a = p.x - 0.5;
    float b = p.y - 0.5;
    float last_a = geo.src.x - 1.0;
    float last_b = geo.src.y - 1.0;
    at = ivec4(0);
    f = vec2(0.0);
    if (!(a >= 0.0 && b >= 0.0 && a <= last_a && b <= last_b)) return false;
    float fa0 = floor(a);
    float fb0 = floor(b);
    int a0 = int(fa0);
    int b0 = int(fb0);
    at = ivec4(a0, b0, min(a0 + 1, int(geo.src.x) - 1), min(b0 + 1, int(geo.src.y) - 1));
    f = vec2(a - fa0, b - fb0);
    return true;
}

// Bilinear RGB at a scan point; black off the scan.
vec3 sample_scan(vec2 p) {
    ivec4 at;
    vec2 f;
    if (!taps_at(p, at, f)) return vec3(0.0);
    vec3 v00 = texel_at(at.x, at.y);
    vec3 v01 = texel_at(at.z, at.y);
    vec3 v10 = texel_at(at.x, at.w);
    vec3 v11 = texel_at(at.z, at.w);
    vec3 top = (1.0 - f.x) * v00 + f.x * v01;
    vec3 bottom = (1.0 - f.x) * v10 + f.x * v11;
    return (1.0 - f.y) * top + f.y * bottom;
}

// Lens vignetting gain at a scan point: 2^(stops * r^power).
float vignetting(vec2 p) {
    if (geo.lens0.y == 0.0) return 1.0;
    float dx = p.x - geo.rot.z;
    float dy = p.y - geo.rot.w;
    float r = sqrt(dx * dx + dy * dy) * geo.lens0.w;
    return exp2(geo.lens0.y * pow(max(r, 0.000001), geo.lens0.z));
}

// The canvas point turned back about the scan's centre.
vec2 straightened(vec2 canvas) {
    float dx = canvas.x - geo.rot.z;
    float dy = canvas.y - geo.rot.w;
    return vec2((dx * geo.rot.x + dy * geo.rot.y) + geo.rot.z, (dy * geo.rot.x - dx * geo.rot.y) + geo.rot.w);
}

// Where a channel with radial `scale` samples for a straightened point.
vec2 lens_point(vec2 s, float scale) {
    float qx = s.x - geo.rot.z;
    float qy = s.y - geo.rot.w;
    float ihd2 = geo.lens0.w * geo.lens0.w;
    float f = 1.0 - geo.lens0.x * (qx * qx + qy * qy) * ihd2;
    return vec2(geo.rot.z + qx * f * scale, geo.rot.w + qy * f * scale);
}

vec3 camera_to_working(vec3 p) {
    return vec3((geo.m0.x * p.x + geo.m0.y * p.y) + geo.m0.z * p.z,
                (geo.m1.x * p.x + geo.m1.y * p.y) + geo.m1.z * p.z,
                (geo.m2.x * p.x + geo.m2.y * p.y) + geo.m2.z * p.z);
}

// One canvas point: each channel at its own lens point when the lens
// resamples (with the camera matrix applied per channel point), else all
// three at the straightened point.
vec3 lens_sample(vec2 canvas) {
    vec2 s = straightened(canvas);
    if (geo.lens1.w != 1.0) return sample_scan(s) * vignetting(s);
    vec2 pr = lens_point(s, geo.lens1.x);
    vec2 pg = lens_point(s, geo.lens1.y);
    vec2 pb = lens_point(s, geo.lens1.z);
    vec3 r = sample_scan(pr) * vignetting(pr);
    vec3 g = sample_scan(pg) * vignetting(pg);
    vec3 b = sample_scan(pb) * vignetting(pb);
    if (geo.m0.w == 1.0) {
        return vec3(camera_to_working(r).x, camera_to_working(g).y, camera_to_working(b).z);
    }
    return vec3(r.x, g.y, b.z);
}

// The unturned output pixel of oriented pixel o: mirrors first, then turns.
ivec2 unoriented(ivec2 o) {
    int out_w = int(geo.dims.z);
    int out_h = int(geo.dims.w);
    int w = int(geo.dims.x);
    int h = int(geo.dims.y);
    int u = geo.orient.y == 1.0 ? out_w - 1 - o.x : o.x;
    int v = geo.orient.z == 1.0 ? out_h - 1 - o.y : o.y;
    int turns = int(geo.orient.x);
    if (turns == 1) return ivec2(v, h - 1 - u);
    if (turns == 2) return ivec2(w - 1 - u, h - 1 - v);
    if (turns == 3) return ivec2(w - 1 - v, u);
    return ivec2(u, v);
}

// The linear working-space colour of oriented output pixel o.
vec3 scan_pixel(ivec2 o) {
    ivec2 q = unoriented(o);
    int taps = int(geo.orient.w);
    float sub_x = geo.step.x / float(taps);
    float sub_y = geo.step.y / float(taps);
    float left = geo.crop.x + float(q.x) * geo.step.x;
    float top = geo.crop.y + float(q.y) * geo.step.y;
    vec3 sum = vec3(0.0);
    for (int j = 0; j < taps; ++j) {
        float y = top + (float(j) + 0.5) * sub_y;
        for (int i = 0; i < taps; ++i) {
            float x = left + (float(i) + 0.5) * sub_x;
            sum += lens_sample(vec2(x, y));
        }
    }
    vec3 p = sum / float(taps * taps);
    if (geo.m0.w == 1.0 && geo.lens1.w != 1.0) p = camera_to_working(p);
    return p;
}
