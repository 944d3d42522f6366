// effects.glsl: the finishing vignette and grain at picture coordinates, so
// that a region gets exactly what the same pixels get in the whole picture.
// The grain lattice hash is the CPU's, bit for bit.

layout(std140, set = 0, binding = 11) uniform EffectsRecord {
    vec4 vig;     // amount, edge, feather, roundness
    vec4 shape;   // power, highlights
    vec4 grain;   // strength, cells per full-resolution pixel, fine weight, norm
    vec4 frame;   // picture width, height, full-resolution pixels per picture pixel, attenuation
    vec4 origin;  // the region's top-left pixel in the picture
} fx;

float fx_luma(vec3 p) {
    return (LUMA.x * p.x + LUMA.y * p.y) + LUMA.z * p.z;
}

float smooth01(float u) {
    float c = clamp(u, 0.0, 1.0);
    return c * c * (3.0 - 2.0 * c);
}

uint fx_hash(uint ix, uint iy, uint seed) {
    uint h = (ix * HASH_X) ^ (iy * HASH_Y) ^ (seed * HASH_SEED);
    h ^= h >> 16;
    h *= HASH_MIX1;
    h ^= h >> 15;
    h *= HASH_MIX2;
    h ^= h >> 16;
    return h;
}

// The lattice value of a corner, in [-1, 1) with 24 bits.
float fx_lattice(uint ix, uint iy, uint seed) {
    return float(fx_hash(ix, iy, seed) >> 8) * LATTICE_UNIT - 1.0;
}

float value_noise(float x, float y, uint seed) {
    float fx0 = floor(x);
    float fy0 = floor(y);
    uint ix = uint(int(fx0));
    uint iy = uint(int(fy0));
    float tx = x - fx0;
    float ty = y - fy0;
    float sx = tx * tx * (3.0 - 2.0 * tx);
    float sy = ty * ty * (3.0 - 2.0 * ty);
    float a = fx_lattice(ix, iy, seed);
    float b = fx_lattice(ix + 1u, iy, seed);
    float c = fx_lattice(ix, iy + 1u, seed);
    float d = fx_lattice(ix + 1u, iy + 1u, seed);
    float top = a + (b - a) * sx;
    float bottom = c + (d - c) * sx;
    return top + (bottom - top) * sy;
}

float grain_noise(float x, float y) {
    float qx = x * fx.grain.y;
    float qy = y * fx.grain.y;
    float coarse = value_noise(qx, qy, 1u);
    float fine_octave = value_noise(qx * GRAIN_FINE, qy * GRAIN_FINE, 2u);
    return (coarse + fx.grain.z * fine_octave) * fx.grain.w;
}

float vignette_factor(vec3 p, float x, float y) {
    float width = fx.frame.x;
    float height = fx.frame.y;
    float dx = ((x + 0.5) / width - 0.5) * 2.0;
    float dy = ((y + 0.5) / height - 0.5) * 2.0;
    float roundness = fx.vig.w;
    if (roundness > 0.0) {
        float k = sqrt(width / height);
        dx *= 1.0 + (k - 1.0) * roundness;
        dy *= 1.0 + (1.0 / k - 1.0) * roundness;
    }
    float power = fx.shape.x;
    float d = pow(pow(max(abs(dx), 0.000001), power) + pow(max(abs(dy), 0.000001), power), 1.0 / power);
    float e0 = fx.vig.y - fx.vig.z;
    float e1 = fx.vig.y + fx.vig.z;
    float t = smooth01((d - e0) / (e1 - e0));
    float amount = fx.vig.x;
    if (amount < 0.0) {
        float f = exp2(amount * 2.0 * t);
        float g = pow(max(fx_luma(p), 0.0), FX_INV_GAMMA);
        float keep = fx.shape.y * smooth01((g - 0.5) * 2.0);
        return f + (1.0 - f) * keep;
    }
    return exp2(amount * 1.5 * t);
}

// Vignette, then grain, for region pixel id.
vec3 effects(vec3 p, ivec2 id) {
    float x = fx.origin.x + float(id.x);
    float y = fx.origin.y + float(id.y);
    if (fx.vig.x != 0.0) p *= vignette_factor(p, x, y);
    float strength = fx.grain.x;
    if (strength > 0.0) {
        float yv = fx_luma(p);
        if (!(yv > 0.00001)) return p;
        float g = pow(yv, FX_INV_GAMMA);
        float s = fx.frame.z;
        float n = grain_noise((x + 0.5) * s, (y + 0.5) * s);
        float mid = 0.2 + 0.8 * clamp(4.0 * g * (1.0 - g), 0.0, 1.0);
        float grained = max(g + strength * mid * n * fx.frame.w, 0.0);
        p *= pow(grained / g, FX_GAMMA);
    }
    return p;
}
