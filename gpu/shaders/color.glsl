// color.glsl: inversion and print, the Look, levels/curves/HSL/grading and
// output encoding, per pixel, as the CPU chain does them.

layout(std140, set = 0, binding = 3) uniform ColorRecord {
    vec4 mode;       // film kind, transfer curve, tone identity, Look on
    vec4 base;
    vec4 black;
    vec4 inv_range;
    vec4 shift;
    vec4 gain;
    vec4 curve;      // k, lo, inv_span, qa
    vec4 curve2;     // qb, paper maximum density, slide contrast, saturation
    vec4 curve3;     // shoulder y, shoulder rate, toe y, toe rate
    vec4 dm0;
    vec4 dm1;
    vec4 dm2;
    vec4 tone;       // highlights, shadows, whites, blacks
    vec4 look;       // amount, saturation, monochrome, matrix on
    vec4 lm0;
    vec4 lm1;
    vec4 lm2;
    vec4 om0;
    vec4 om1;
    vec4 om2;
    vec4 pv;         // Oklab saturation, keep hues, black floor, slide contrast curve
} col;

layout(std430, set = 0, binding = 4) readonly buffer LookTables {
    float lut[];
};

layout(std140, set = 0, binding = 10) uniform AdjustRecord {
    vec4 flags;      // tables, HSL, grading
    vec4 angles[2];
    vec4 hue[2];
    vec4 sat[2];
    vec4 lum[2];
    vec4 tint[4];    // Cr, Cb, luma shift per range
    vec4 range;      // shadows end, highlights start, half width
} adj;

// Row i of a matrix times v: (r.x v.x + r.y v.y) + r.z v.z, in that order.
float row_dot(vec3 r, vec3 v) {
    return (r.x * v.x + r.y * v.y) + r.z * v.z;
}

vec3 rows_mul(vec3 r0, vec3 r1, vec3 r2, vec3 v) {
    return vec3(row_dot(r0, v), row_dot(r1, v), row_dot(r2, v));
}

float luma_of(vec3 p) {
    return LUMA.x * p.x + LUMA.y * p.y + LUMA.z * p.z;
}

float log10_of(float x) {
    return log2(x) * LOG10_2;
}

// ---- inversion and print ----

float logistic(float k, float v) {
    return 1.0 / (1.0 + exp(-k * (v - 0.5)));
}

float reflectance(float v) {
    float y;
    if (v > SHOULDER && col.curve3.y > 0.0) {
        y = col.curve3.x * exp(-col.curve3.y * (v - SHOULDER));
    } else if (v < TOE && col.curve3.w > 0.0) {
        y = col.curve3.z * exp(col.curve3.w * (v - TOE)) - col.curve2.y;
    } else {
        float s = clamp((logistic(col.curve.x, v) - col.curve.y) * col.curve.z, 0.0, 1.0);
        y = col.curve.w * s * s + col.curve2.x * s - col.curve2.y;
    }
    return exp2(y / LOG10_2);
}

float tone(float v) {
    if (col.mode.z == 1.0) return v;
    float t = clamp(v, 0.0, 1.0);
    float u = 1.0 - t;
    return v + col.tone.w * u + col.tone.z * t + 4.0 * col.tone.y * t * (u * u) + 4.0 * col.tone.x * (t * t) * u;
}

float print_value(float v) {
    float r = reflectance(tone(v));
    float floor_r = col.pv.z;
    if (floor_r > 0.0) return max((r - floor_r) / (1.0 - floor_r), 0.0);
    return r;
}

float density(float b, float v) {
    return log10_of(max(b, MIN_SIGNAL) / max(v, MIN_SIGNAL));
}

float slide_contrast(float x, float s) {
    float y = pow(max(x, 0.0), PRINT_INV_GAMMA);
    float z;
    if (y >= MID_GAMMA) {
        float t = (y - MID_GAMMA) / (1.0 - MID_GAMMA);
        float u = t <= 1.0 ? s * t / (1.0 + (s - 1.0) * t) : 1.0 + (t - 1.0) / s;
        z = MID_GAMMA + (1.0 - MID_GAMMA) * u;
    } else {
        float t = (MID_GAMMA - y) / MID_GAMMA;
        z = MID_GAMMA * (1.0 - s * t / (1.0 + (s - 1.0) * t));
    }
    return pow(z, PRINT_GAMMA);
}

float positive_channel(float v, float blk, float inv, float g) {
    float x = max((v - blk) * inv, 0.0) * g;
    if (col.mode.z != 1.0) x = pow(max(tone(pow(x, PRINT_INV_GAMMA)), 0.0), PRINT_GAMMA);
    float strength = col.curve2.z;
    if (col.pv.w == 1.0) {
        return strength == 1.0 ? x : slide_contrast(x, max(strength, 0.05));
    }
    return PAPER_MID * pow(x / PAPER_MID, strength);
}

float cbrt3(float c) {
    return sign(c) * pow(abs(c), 1.0 / 3.0);
}

vec3 oklab_saturate(vec3 p, float k) {
    vec3 lms = rows_mul(OKLAB_M1_0, OKLAB_M1_1, OKLAB_M1_2, p);
    lms = vec3(cbrt3(lms.x), cbrt3(lms.y), cbrt3(lms.z));
    vec3 lab = rows_mul(OKLAB_M2_0, OKLAB_M2_1, OKLAB_M2_2, lms);
    lab.y *= k;
    lab.z *= k;
    lms = rows_mul(OKLAB_M2_INV_0, OKLAB_M2_INV_1, OKLAB_M2_INV_2, lab);
    lms = lms * lms * lms;
    return max(rows_mul(OKLAB_M1_INV_0, OKLAB_M1_INV_1, OKLAB_M1_INV_2, lms), vec3(0.0));
}

vec3 saturate_rgb(vec3 p) {
    float k = col.curve2.w;
    if (k == 1.0) return p;
    if (col.pv.x == 1.0) return oklab_saturate(p, k);
    float y = luma_of(p);
    return max(vec3(y) + (p - vec3(y)) * k, vec3(0.0));
}

vec3 convert(vec3 p) {
    int film = int(col.mode.x);
    if (film == 1) {
        float m = (p.x + p.y + p.z) / 3.0;
        float d = density(col.base.x, m);
        return vec3(print_value((d - col.black.x) * col.inv_range.x + col.shift.x));
    }
    if (film == 0) {
        vec3 d = vec3(density(col.base.x, p.x), density(col.base.y, p.y), density(col.base.z, p.z));
        if (col.dm0.w == 1.0) d = rows_mul(col.dm0.xyz, col.dm1.xyz, col.dm2.xyz, d);
        p = vec3(print_value((d.x - col.black.x) * col.inv_range.x + col.shift.x),
                 print_value((d.y - col.black.y) * col.inv_range.y + col.shift.y),
                 print_value((d.z - col.black.z) * col.inv_range.z + col.shift.z));
    } else {
        p = vec3(positive_channel(p.x, col.black.x, col.inv_range.x, col.gain.x),
                 positive_channel(p.y, col.black.y, col.inv_range.y, col.gain.y),
                 positive_channel(p.z, col.black.z, col.inv_range.z, col.gain.z));
    }
    return saturate_rgb(p);
}

// ---- tone tables ----

// Table `first` .. first + 1023 read at v: v held within 0..1, index
// min(trunc(1023 v), 1022), blended with the next entry.
float lookup(uint first, float v) {
    float f = clamp(v, 0.0, 1.0) * float(LUT_SIZE - 1u);
    uint i = min(uint(f), LUT_SIZE - 2u);
    float t = f - float(i);
    return lut[first + i] * (1.0 - t) + lut[first + i + 1u] * t;
}

// ---- the Look ----

float look_tone(uint channel, float v) {
    float x = pow(clamp(v, 0.0, 1.0), INV_GAMMA);
    float y = lookup(channel * LUT_SIZE, x);
    return pow(max(y, 0.0), GAMMA);
}

vec3 apply_look(vec3 p) {
    if (col.mode.w != 1.0 || col.look.x == 0.0) return p;
    vec3 q = p;
    if (col.look.w == 1.0) {
        q = max(vec3(q.x * col.lm0.x + q.y * col.lm0.y + q.z * col.lm0.z,
                     q.x * col.lm1.x + q.y * col.lm1.y + q.z * col.lm1.z,
                     q.x * col.lm2.x + q.y * col.lm2.y + q.z * col.lm2.z), vec3(0.0));
    }
    bool mono = col.look.z == 1.0;
    if (mono) q = vec3(luma_of(q));
    q = vec3(look_tone(0u, q.x), look_tone(1u, q.y), look_tone(2u, q.z));
    float k = col.look.y;
    if (!mono && k != 1.0) {
        float y = luma_of(q);
        q = max(vec3(y) + (q - vec3(y)) * k, vec3(0.0));
    }
    return p + (q - p) * col.look.x;
}

// ---- levels, curves, HSL and grading, in display gamma ----

float band_value(vec4 v[2], uint i) {
    return v[i / 4u][i % 4u];
}

float wrap(float x) {
    float m = x - TWO_PI * trunc(x / TWO_PI);
    return m < 0.0 ? m + TWO_PI : m;
}

vec3 from_opponent(float y, float cr, float cb) {
    float r = y + cr;
    float b = y + cb;
    float g = (y - LUMA.x * r - LUMA.z * b) / LUMA.y;
    return max(vec3(r, g, b), vec3(0.0));
}

vec3 hsl_apply(vec3 q) {
    float y = luma_of(q);
    float cr = q.x - y;
    float cb = q.z - y;
    float chroma = sqrt(cr * cr + cb * cb);
    if (chroma < GREY_CHROMA) return q;
    float a = atan(-cb, cr);
    float band_weight[8] = float[8](0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    for (uint i = 0u; i < 8u; ++i) {
        uint j = (i + 1u) % 8u;
        float span = wrap(band_value(adj.angles, j) - band_value(adj.angles, i));
        float d = wrap(a - band_value(adj.angles, i));
        if (d <= span) {
            float t = d / max(span, 1e-6);
            band_weight[i] = 1.0 - t;
            band_weight[j] = t;
            break;
        }
    }
    float dh = 0.0;
    float ds = 0.0;
    float dl = 0.0;
    for (uint i = 0u; i < 8u; ++i) {
        dh += band_weight[i] * band_value(adj.hue, i);
        ds += band_weight[i] * band_value(adj.sat, i);
        dl += band_weight[i] * band_value(adj.lum, i);
    }
    float y2 = y * exp2(min(chroma / FULL_CHROMA, 1.0) * dl);
    float s = max(1.0 + ds, 0.0);
    float c = cos(dh);
    float sn = sin(dh);
    float cr2 = (cr * c + cb * sn) * s;
    float cb2 = (cb * c - cr * sn) * s;
    return from_opponent(y2, cr2, cb2);
}

float smooth_step(float lo, float hi, float v) {
    float t = clamp((v - lo) / (hi - lo), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

vec3 grading_apply(vec3 q) {
    float y = luma_of(q);
    float yc = clamp(y, 0.0, 1.0);
    float lo = adj.range.x;
    float hi = adj.range.y;
    float w = adj.range.z;
    float w0 = 1.0 - smooth_step(lo - w, lo + w, yc);
    float w2 = smooth_step(hi - w, hi + w, yc);
    float w1 = max(1.0 - w0 - w2, 0.0);
    float y2 = max(y + w0 * adj.tint[0].z + w1 * adj.tint[1].z + w2 * adj.tint[2].z + adj.tint[3].z, 0.0);
    float cr = (q.x - y) + w0 * adj.tint[0].x + w1 * adj.tint[1].x + w2 * adj.tint[2].x + adj.tint[3].x;
    float cb = (q.z - y) + w0 * adj.tint[0].y + w1 * adj.tint[1].y + w2 * adj.tint[2].y + adj.tint[3].y;
    return from_opponent(y2, cr, cb);
}

vec3 adjust(vec3 p) {
    if (adj.flags.x == 0.0 && adj.flags.y == 0.0 && adj.flags.z == 0.0) return p;
    vec3 q = pow(max(p, vec3(0.0)), vec3(INV_GAMMA));
    if (adj.flags.x == 1.0) {
        q = vec3(lookup(ADJ_LUT, q.x), lookup(ADJ_LUT + ADJ_LUT_SIZE, q.y), lookup(ADJ_LUT + 2u * ADJ_LUT_SIZE, q.z));
    }
    if (adj.flags.y == 1.0) q = hsl_apply(q);
    if (adj.flags.z == 1.0) q = grading_apply(q);
    return pow(max(q, vec3(0.0)), vec3(ADJ_GAMMA));
}

// ---- output encoding ----

float largest(vec3 p) {
    return max(max(p.x, p.y), p.z);
}

vec3 scale_into_range(vec3 p) {
    float m = largest(p);
    if (m > 1.0) p = p / m;
    return p;
}

vec3 compress_gamut(vec3 p) {
    float ach = largest(p);
    vec3 o = p;
    if (ach > 0.0) {
        for (int c = 0; c < 3; ++c) {
            float d = (ach - p[c]) / ach;
            if (d > GAMUT_THRESHOLD) {
                float x = (d - GAMUT_THRESHOLD) / GAMUT_SCALE;
                float dc = GAMUT_THRESHOLD + GAMUT_SCALE * x / pow(pow(x, GAMUT_POWER) + 1.0, GAMUT_INV_POWER);
                o[c] = ach - dc * ach;
            }
        }
    }
    return scale_into_range(o);
}

vec3 fit_gamut(vec3 p) {
    if (col.pv.y == 1.0) return scale_into_range(max(p, vec3(0.0)));
    return compress_gamut(p);
}

float transfer(float v) {
    float c = clamp(v, 0.0, 1.0);
    int curve = int(col.mode.y);
    if (curve == 0) return c <= SRGB_TOE_END ? SRGB_TOE_SLOPE * c : SRGB_SCALE * pow(c, SRGB_EXPONENT) - SRGB_OFFSET;
    if (curve == 1) return pow(c, ADOBE_RGB_EXPONENT);
    return pow(c, PROPHOTO_EXPONENT);
}

// The 16-bit code of an encoded value, then the 8-bit value of that code
// as a fraction of 255: the rgba8 store gives back exactly that byte.
float encode(float v) {
    float e = transfer(v);
    if (isnan(e)) return 0.0;
    float code = floor(e * 65535.0 + 0.5);
    return min(floor((code + 128.0) / 256.0), 255.0) / 255.0;
}

vec4 to_display(vec3 p) {
    vec3 w = rows_mul(col.om0.xyz, col.om1.xyz, col.om2.xyz, p);
    vec3 q = fit_gamut(w);
    return vec4(encode(q.x), encode(q.y), encode(q.z), 1.0);
}
