/*
 * Packs the settings of a render into flat float arrays for the GPU passes. The record functions
 * start from zeros and append four floats at a time through Writer, so a value is known only by
 * its position and the shaders must read the same order. Optional parts are marked by flags of 0
 * or 1, and a missing part still takes up its space when something follows it. For sharpening,
 * sharpen_area comes first, because sharp_record describes the region relative to that area.
 */
#include "gpu/records.hpp"

#include <algorithm>

#include "engine/adjust/adjust_op.hpp"
#include "engine/analysis/analysis.hpp"
#include "engine/color/color.hpp"
#include "engine/convert/pixel_op.hpp"
#include "engine/core/numeric.hpp"
#include "engine/effects/effects_op.hpp"
#include "engine/looks/look_op.hpp"
#include "engine/output/encode.hpp"
#include "engine/settings/settings.hpp"
#include "engine/sharpen/sharpen_op.hpp"
#include "gpu/geometry.hpp"

namespace corvel_engine::gpu {

namespace {

// Appends four-vectors to a record of fixed size.
template <std::size_t N>
class Writer {
  public:
    // Keeps a reference, so the record must outlive the writer. Positions are not checked against
    // N: the vectors written for a record must add up to no more than N floats.
    explicit Writer(std::array<float, N>& out) : out_(out) {}
    void vec(float x, float y, float z, float w) {
        out_[at_++] = x;
        out_[at_++] = y;
        out_[at_++] = z;
        out_[at_++] = w;
    }
    void rgb(const Rgb& c) { vec(c.r, c.g, c.b, 0.0f); }
    // Writes one vector per matrix row. The fourth place of the first row is free for an extra
    // value, which color_record uses for the flag of the density matrix.
    void rows(const Mat3f& m, float first_w) {
        vec(m[0][0], m[0][1], m[0][2], first_w);
        vec(m[1][0], m[1][1], m[1][2], 0.0f);
        vec(m[2][0], m[2][1], m[2][2], 0.0f);
    }
    // Eight values as two four-vectors.
    void eight(const std::array<float, 8>& v) {
        vec(v[0], v[1], v[2], v[3]);
        vec(v[4], v[5], v[6], v[7]);
    }
    // Counts vectors, not floats. In a record that is already zero its real effect is to move the
    // write position on.
    void zeros(std::size_t vectors) {
        for (std::size_t i = 0; i < vectors; ++i) vec(0.0f, 0.0f, 0.0f, 0.0f);
    }

  private:
    std::array<float, N>& out_;
    std::size_t at_ = 0;
};

float flag(bool on) {
    return on ? 1.0f : 0.0f;
}

// Spaces without a case of their own share index 0, so a new output space gets that curve unless
// it is added here.
float transfer_index(settings::OutputSpace space) {
    switch (space) {
        case settings::OutputSpace::AdobeRgb:
            return 1.0f;
        case settings::OutputSpace::ProPhoto:
            return 2.0f;
        default:
            return 0.0f;
    }
}

Mat3f narrowed(const color::Mat3& m) {
    Mat3f out{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) out[i][j] = static_cast<float>(m[i][j]);
    return out;
}

}  // namespace

ColorRecord color_record(const convert::PixelOp& pixel, const looks::LookOp* look,
                         const settings::ConversionSettings& settings, settings::OutputSpace space) {
    ColorRecord r{};
    Writer w(r);
    const auto& t = pixel.tone;
    // An exact test: a single value of 0.001 clears the flag, while negative zero still counts as
    // zero.
    const bool tone_identity = t[0] == 0.0f && t[1] == 0.0f && t[2] == 0.0f && t[3] == 0.0f;
    // The film type travels as its numeric value, so renumbering that enum changes what the shader
    // receives.
    w.vec(static_cast<float>(pixel.film), transfer_index(space), flag(tone_identity), flag(look != nullptr));
    w.rgb(pixel.base);
    w.rgb(pixel.black);
    w.rgb(pixel.inv_range);
    w.rgb(pixel.shift);
    w.rgb(pixel.gain);
    const convert::PrintCurve& c = pixel.curve;
    w.vec(c.k, c.lo, c.inv_span, c.qa);
    w.vec(c.qb, convert::PAPER_DMAX, pixel.slide_contrast_strength, pixel.saturation_factor);
    w.vec(c.shoulder_y, c.shoulder_rate, c.toe_y, c.toe_rate);
    w.rows(pixel.density_matrix.value_or(analysis::identity3), flag(pixel.density_matrix.has_value()));
    w.vec(t[0], t[1], t[2], t[3]);
    if (look) {
        w.vec(look->amount, look->saturation, flag(look->monochrome), flag(look->matrix.has_value()));
        w.rows(look->matrix.value_or(analysis::identity3), 0.0f);
    } else {
        // Neutral values for no look: amount 0, saturation 1, no monochrome, no matrix. Both
        // branches write four vectors, which keeps the output matrix below at the same position.
        w.vec(0.0f, 1.0f, 0.0f, 0.0f);
        w.rows(analysis::identity3, 0.0f);
    }
    w.rows(narrowed(color::working_to_output(space)), 0.0f);
    const bool keep = output::gamut_for(settings.process_version, settings.film_type) == output::Gamut::Keep;
    w.vec(flag(pixel.oklab_saturation), flag(keep), pixel.floor, flag(pixel.slide_contrast_curve));
    return r;
}

// Without an adjustment the record is all zeros, so its three flags read as off.
AdjustRecord adjust_record(const adjust::AdjustOp* adjust) {
    AdjustRecord r{};
    if (!adjust) return r;
    Writer w(r);
    w.vec(flag(adjust->tables.has_value()), flag(adjust->hsl.has_value()), flag(adjust->grading.has_value()), 0.0f);
    if (const auto& hsl = adjust->hsl) {
        w.eight(hsl->angles);
        w.eight(hsl->hue);
        w.eight(hsl->sat);
        w.eight(hsl->lum);
    } else {
        // Stands in for the four calls of eight, two vectors each, so that the grading starts at
        // vector 9 either way.
        w.zeros(8);
    }
    // Needs no else branch: nothing follows the grading, and the record is already zero.
    if (const auto& g = adjust->grading) {
        for (std::size_t i = 0; i < 4; ++i) w.vec(g->tint[i][0], g->tint[i][1], g->shift[i], 0.0f);
        w.vec(g->shadows_end, g->highlights_start, g->half_width, 0.0f);
    }
    return r;
}

// Holds six tables of 1024 floats: the look's three from 0, the adjustment's three from 3072, its
// last one at 5120. Absent tables stay zero, which is not an identity curve, so the flags in the
// colour and adjustment records must decide whether they are used.
std::vector<float> lut_tables(const looks::LookOp* look, const adjust::AdjustOp* adjust) {
    std::vector<float> out(lut_floats, 0.0f);
    const auto put = [&](const adjust::ToneTables& tables, std::size_t first) {
        for (std::size_t c = 0; c < 3; ++c)
            std::copy(tables[c].begin(), tables[c].end(), out.begin() + static_cast<std::ptrdiff_t>(first + c * 1024));
    };
    if (look) put(look->tables, 0);
    if (adjust && adjust->tables) put(*adjust->tables, 3 * 1024);
    return out;
}

EffectsRecord effects_record(const effects::EffectsOp* fx, const Geometry& g) {
    EffectsRecord r{};
    if (!fx) return r;
    Writer w(r);
    // s: full-resolution pixels per picture pixel. Grain cells smaller than a
    // picture pixel are weakened as on the CPU.
    const float s = g.step_x;
    // With cells 0.5 a grain cell spans 2 full-resolution pixels; at s = 4 that gives 2 / 4 = 0.5.
    // With cells 2 the span is raised to 1, giving 0.25. At s = 1 the result is capped at 1.
    const float attenuation = num::fmin(num::fmax(1.0f / fx->cells, 1.0f) / s, 1.0f);
    w.vec(fx->amount, fx->edge, fx->feather, fx->roundness);
    w.vec(fx->power, fx->highlights, 0.0f, 0.0f);
    w.vec(fx->strength, fx->cells, fx->fine, fx->norm);
    w.vec(g.oriented_width, g.oriented_height, s, attenuation);
    w.vec(g.region_x, g.region_y, 0.0f, 0.0f);
    return r;
}

// Grows the region by the margin on each side and clips it to the picture, so the blur finds real
// neighbours at the region's edges. With x 10, width 100, margin 4 and picture width 112, x runs
// from 6 to 112, a width of 106. The region must lie inside the picture, or the unsigned
// differences wrap.
SharpenArea sharpen_area(const Geometry& g, const sharpen::SharpenOp& op) {
    const auto margin = static_cast<std::uint32_t>(op.weights.size());  // half width + 1
    const auto rx = static_cast<std::uint32_t>(g.region_x);
    const auto ry = static_cast<std::uint32_t>(g.region_y);
    const auto rw = static_cast<std::uint32_t>(g.region_width);
    const auto rh = static_cast<std::uint32_t>(g.region_height);
    const auto pw = static_cast<std::uint32_t>(g.oriented_width);
    const auto ph = static_cast<std::uint32_t>(g.oriented_height);
    // Compared before subtracting because the values are unsigned: 3 - 4 would wrap to a huge
    // number instead of stopping at 0.
    const std::uint32_t x0 = rx > margin ? rx - margin : 0;
    const std::uint32_t y0 = ry > margin ? ry - margin : 0;
    const std::uint32_t x1 = std::min(rx + rw + margin, pw);
    const std::uint32_t y1 = std::min(ry + rh + margin, ph);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The area must come from sharpen_area with the same geometry and operation. The offset of the
// region inside it equals the margin, or less where the area was clipped at the left or top edge.
SharpRecord sharp_record(const sharpen::SharpenOp& op, const Geometry& g, const SharpenArea& area) {
    SharpRecord r{};
    Writer w(r);
    w.vec(static_cast<float>(area.width), static_cast<float>(area.height), g.region_x - static_cast<float>(area.x),
          g.region_y - static_cast<float>(area.y));
    // Weights beyond the record's capacity are dropped. At least one is required, since count - 1
    // is sent as the half width: 4 weights give 3.
    const std::size_t count = std::min(op.weights.size(), sharp_weights);
    w.vec(g.region_width, g.region_height, static_cast<float>(count - 1), 0.0f);
    w.vec(op.detail, op.knee, 0.0f, 0.0f);
    std::array<float, sharp_weights> weights{};
    std::copy_n(op.weights.begin(), count, weights.begin());
    // Unused places stay zero. The step of four requires sharp_weights to be a multiple of 4.
    for (std::size_t i = 0; i < sharp_weights; i += 4)
        w.vec(weights[i], weights[i + 1], weights[i + 2], weights[i + 3]);
    return r;
}

}  // namespace corvel_engine::gpu
