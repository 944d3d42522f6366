#include "engine/image/image.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "engine/core/numeric.hpp"
#include "engine/core/parallel.hpp"

namespace corvel_engine::image {

namespace {

std::size_t samples_or_throw(std::uint32_t width, std::uint32_t height) {
    // Sizes come from existing images or from arithmetic on them, never from
    // a file; one that cannot be addressed is a fault like a failed allocation.
    const auto n = sample_count(width, height);
    if (!n) throw std::length_error("image size exceeds addressable memory");
    return *n;
}

// One axis of the bilinear resampling: for each output position, the two
// source indices and the weight of the second.
struct Tap {
    std::uint32_t i0, i1;
    float t;
};

std::vector<Tap> bilinear_taps(std::uint32_t source, std::uint32_t target) {
    std::vector<Tap> taps(target);
    // Pixel centres aligned: output centre (x + 0.5) lands on source position
    // (x + 0.5) * ratio, whose nearest centres lie half a pixel lower.
    const float ratio = static_cast<float>(source) / static_cast<float>(target);
    const float last = static_cast<float>(source - 1);
    for (std::uint32_t x = 0; x < target; ++x) {
        const float s = num::clamp((static_cast<float>(x) + 0.5f) * ratio - 0.5f, 0.0f, last);
        const auto i0 = num::saturate_cast<std::uint32_t>(std::floor(s));
        taps[x] = {i0, std::min(i0 + 1, source - 1), s - static_cast<float>(i0)};
    }
    return taps;
}

// A fraction of `size` rounded half away from zero to a whole pixel position.
std::uint32_t to_pixel(float fraction, std::uint32_t size) {
    const float f = num::clamp(fraction, 0.0f, 1.0f);
    const float p = num::round_half_away(f * static_cast<float>(size));
    return std::min(num::saturate_cast<std::uint32_t>(p), size);
}

}  // namespace

std::optional<std::size_t> sample_count(std::uint32_t width, std::uint32_t height) {
    std::size_t n = 0;
    if (__builtin_mul_overflow(std::size_t{width}, std::size_t{height}, &n)) return std::nullopt;
    if (__builtin_mul_overflow(n, std::size_t{3}, &n)) return std::nullopt;
    return n;
}

Image::Image(std::uint32_t w, std::uint32_t h)
    : data(samples_or_throw(w, h), 0.0f), width(w), height(h) {}

std::expected<Image, ImageError> Image::from_data(std::uint32_t w, std::uint32_t h,
                                                  core::Samples samples) {
    if (w == 0 || h == 0) {
        return std::unexpected(ImageError{fmt::format("image has no pixels ({} x {})", w, h)});
    }
    const auto expected_samples = sample_count(w, h);
    if (!expected_samples) {
        return std::unexpected(ImageError{fmt::format("image size {} x {} is too large", w, h)});
    }
    if (samples.size() != *expected_samples) {
        return std::unexpected(ImageError{fmt::format(
            "image buffer size does not match dimensions: {} samples for {} x {} pixels",
            samples.size(), w, h)});
    }
    Image img;
    img.data = std::move(samples);
    img.width = w;
    img.height = h;
    return img;
}

Image Image::for_overwrite(std::uint32_t w, std::uint32_t h) {
    Image out;
    out.data = core::Samples(samples_or_throw(w, h));
    out.width = w;
    out.height = h;
    return out;
}

namespace {

Image carry_over(Image out, const Image& from) {
    out.matrix = from.matrix;
    out.flat_field = from.flat_field;
    out.profile_matrix = from.profile_matrix;
    return out;
}

}  // namespace

Image Image::derived(std::uint32_t new_width, std::uint32_t new_height) const {
    return carry_over(Image(new_width, new_height), *this);
}

Image Image::derived_for_overwrite(std::uint32_t new_width, std::uint32_t new_height) const {
    return carry_over(for_overwrite(new_width, new_height), *this);
}

namespace {

// The box factor `downscale_to` reduces by: 1 when the image already fits.
std::uint32_t downscale_factor(std::uint32_t width, std::uint32_t height, std::uint32_t edge) {
    const std::uint32_t e = std::max(edge, 1u);
    const std::uint32_t long_side = std::max(width, height);
    if (long_side <= e) return 1;
    return long_side / e + (long_side % e != 0 ? 1u : 0u);
}

// The mean of the bw × bh block of RGB samples whose first sample is
// `first` (rows `stride` samples apart), summed row by row, left to right,
// into `o`.
void block_mean(const float* first, std::size_t stride, std::uint32_t bw, std::uint32_t bh, float count,
                float* o) {
    float sum[3] = {0.0f, 0.0f, 0.0f};
    for (std::uint32_t by = 0; by < bh; ++by) {
        const float* p = first + by * stride;
        for (std::uint32_t bx = 0; bx < bw; ++bx, p += 3) {
            sum[0] += p[0];
            sum[1] += p[1];
            sum[2] += p[2];
        }
    }
    o[0] = sum[0] / count;
    o[1] = sum[1] / count;
    o[2] = sum[2] / count;
}

// The pixels of `box` of the image reduced f times, each its own f x f
// block's mean (cut to the image), into `out`; each sums in the same order
// whichever worker makes it.
void block_means(const Image& in, std::uint32_t f, const PixelBox& box, Image& out) {
    const std::uint32_t bw = std::min(in.width, f);
    const std::uint32_t bh = std::min(in.height, f);
    const float count = static_cast<float>(std::uint64_t{bw} * bh);
    const std::size_t stride = std::size_t{in.width} * 3;
    const std::uint32_t out_w = box.width();
    parallel::for_rows(box.height(), [&](std::size_t y0, std::size_t y1) {
        for (std::size_t j = y0; j < y1; ++j) {
            const std::size_t y = j + box.y0;
            for (std::uint32_t i = 0; i < out_w; ++i) {
                const std::size_t x = std::size_t{i} + box.x0;
                block_mean(in.data.data() + y * f * stride + x * f * 3, stride, bw, bh, count,
                           out.data.data() + (j * out_w + i) * 3);
            }
        }
    });
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> downscaled_size(std::uint32_t width, std::uint32_t height,
                                                        std::uint32_t edge) {
    const std::uint32_t f = downscale_factor(width, height, edge);
    if (f == 1 || width == 0 || height == 0) return {width, height};
    return {std::max(width / f, 1u), std::max(height / f, 1u)};
}

Image Image::downscale_to(std::uint32_t edge) const {
    const std::uint32_t f = downscale_factor(width, height, edge);
    if (f == 1) return *this;
    return box_downscale(f);
}

namespace {

// The pixels of `box` of `in`, as they are, into `out`.
void copy_box(const Image& in, const PixelBox& box, Image& out) {
    const std::size_t stride = std::size_t{in.width} * 3;
    const std::size_t row_samples = std::size_t{box.width()} * 3;
    parallel::for_rows(box.height(), [&](std::size_t y0, std::size_t y1) {
        for (std::size_t y = y0; y < y1; ++y)
            std::memcpy(out.data.data() + y * row_samples,
                        in.data.data() + (y + box.y0) * stride + std::size_t{box.x0} * 3, row_samples * sizeof(float));
    });
}

}  // namespace

Image Image::downscaled_part(std::uint32_t edge, const PixelBox& box) const {
    const std::uint32_t f = downscale_factor(width, height, edge);
    Image out = derived_for_overwrite(box.width(), box.height());
    if (box.width() == 0 || box.height() == 0) return out;
    if (f == 1) {
        copy_box(*this, box, out);
        return out;
    }
    // As `box_downscale`, for the box alone.
    block_means(*this, f, box, out);
    return out;
}

namespace {

// One axis of an area reduction from `source` to `target` pixels: output
// pixel i covers [i, i + 1) * source / target, and takes the source pixels
// from `first[i]` on with the weights `weights[offset[i]] ...` (the share
// of its span each covers), up to `offset[i + 1]`.
struct AreaAxis {
    std::vector<std::uint32_t> first;
    std::vector<std::size_t> offset;
    std::vector<float> weights;
};

AreaAxis area_axis(std::uint32_t source, std::uint32_t target) {
    AreaAxis axis;
    axis.first.resize(target);
    axis.offset.resize(std::size_t{target} + 1);
    const double step = static_cast<double>(source) / static_cast<double>(target);
    for (std::uint32_t i = 0; i < target; ++i) {
        const double start = static_cast<double>(i) * step;
        const double end = std::min(static_cast<double>(i + 1) * step, static_cast<double>(source));
        const auto first = std::min(static_cast<std::uint32_t>(std::floor(start)), source - 1);
        const auto last = std::max(std::min(static_cast<std::uint32_t>(std::ceil(end)), source), first + 1);
        axis.first[i] = first;
        axis.offset[i] = axis.weights.size();
        for (std::uint32_t j = first; j < last; ++j) {
            const double covered = std::min(end, static_cast<double>(j + 1)) - std::max(start, static_cast<double>(j));
            axis.weights.push_back(static_cast<float>(std::max(covered, 0.0) / (end - start)));
        }
    }
    axis.offset[target] = axis.weights.size();
    return axis;
}

}  // namespace

Image Image::area_resized(std::uint32_t new_width, std::uint32_t new_height) const {
    if (new_width == width && new_height == height) return *this;
    return area_resized_part(new_width, new_height, PixelBox{0, 0, new_width, new_height});
}

Image Image::area_resized_part(std::uint32_t new_width, std::uint32_t new_height, const PixelBox& box) const {
    Image out = derived_for_overwrite(box.width(), box.height());
    if (box.width() == 0 || box.height() == 0 || width == 0 || height == 0) return out;
    const std::size_t stride = std::size_t{width} * 3;
    if (new_width == width && new_height == height) {
        copy_box(*this, box, out);
        return out;
    }
    const AreaAxis cols = area_axis(width, std::max(new_width, 1u));
    const AreaAxis rows = area_axis(height, std::max(new_height, 1u));
    const std::uint32_t out_w = box.width();
    parallel::for_rows(box.height(), [&](std::size_t y0, std::size_t y1) {
        std::vector<float> sum(std::size_t{out_w} * 3);
        for (std::size_t j = y0; j < y1; ++j) {
            const std::size_t y = j + box.y0;
            std::fill(sum.begin(), sum.end(), 0.0f);
            // Source row by source row, each filtered across first; every
            // pixel sums in the same order whoever makes it.
            for (std::size_t r = rows.offset[y]; r < rows.offset[y + 1]; ++r) {
                const float wr = rows.weights[r];
                const float* row = data.data() + (rows.first[y] + (r - rows.offset[y])) * stride;
                for (std::uint32_t i = 0; i < out_w; ++i) {
                    const std::size_t x = std::size_t{i} + box.x0;
                    const float* p = row + std::size_t{cols.first[x]} * 3;
                    float across[3] = {0.0f, 0.0f, 0.0f};
                    for (std::size_t c = cols.offset[x]; c < cols.offset[x + 1]; ++c, p += 3) {
                        const float wc = cols.weights[c];
                        across[0] += p[0] * wc;
                        across[1] += p[1] * wc;
                        across[2] += p[2] * wc;
                    }
                    float* o = sum.data() + std::size_t{i} * 3;
                    o[0] += across[0] * wr;
                    o[1] += across[1] * wr;
                    o[2] += across[2] * wr;
                }
            }
            std::memcpy(out.data.data() + j * out_w * 3, sum.data(), sum.size() * sizeof(float));
        }
    });
    return out;
}

Image Image::box_downscale(std::uint32_t factor) const {
    // An empty image has nothing to average.
    if (width == 0 || height == 0) return *this;
    const std::uint32_t f = std::max(factor, 1u);
    const std::uint32_t out_w = std::max(width / f, 1u);
    const std::uint32_t out_h = std::max(height / f, 1u);
    Image out = derived_for_overwrite(out_w, out_h);
    block_means(*this, f, PixelBox{0, 0, out_w, out_h}, out);
    return out;
}

Image Image::resize_long_edge(std::uint32_t edge) const {
    const std::uint32_t long_side = std::max(width, height);
    if (edge == 0 || edge >= long_side) return *this;

    // The bulk of the shrinking by whole blocks; the bilinear step that
    // follows then changes the size by less than a factor of 2.
    const std::uint32_t q = long_side / edge;
    std::optional<Image> reduced;
    if (q >= 2) reduced = box_downscale(q);
    const Image& src = reduced ? *reduced : *this;

    const auto target = [&](std::uint32_t side) {
        const double t = num::round_half_away(
            static_cast<double>(side) * static_cast<double>(edge) / static_cast<double>(long_side));
        return std::max(num::saturate_cast<std::uint32_t>(t), 1u);
    };
    const std::uint32_t out_w = target(width);
    const std::uint32_t out_h = target(height);
    const std::vector<Tap> cols = bilinear_taps(src.width, out_w);
    const std::vector<Tap> rows = bilinear_taps(src.height, out_h);

    Image out = derived_for_overwrite(out_w, out_h);
    const std::size_t stride = std::size_t{src.width} * 3;
    for (std::uint32_t y = 0; y < out_h; ++y) {
        const Tap& r = rows[y];
        const float* row0 = src.data.data() + r.i0 * stride;
        const float* row1 = src.data.data() + r.i1 * stride;
        float* o = out.data.data() + std::size_t{y} * out_w * 3;
        for (std::uint32_t x = 0; x < out_w; ++x, o += 3) {
            const Tap& c = cols[x];
            const std::size_t a = std::size_t{c.i0} * 3;
            const std::size_t b = std::size_t{c.i1} * 3;
            for (std::size_t ch = 0; ch < 3; ++ch) {
                const float top = row0[b + ch] * c.t + row0[a + ch] * (1.0f - c.t);
                const float bottom = row1[b + ch] * c.t + row1[a + ch] * (1.0f - c.t);
                o[ch] = top * (1.0f - r.t) + bottom * r.t;
            }
        }
    }
    return out;
}

PixelBox crop_box(std::uint32_t width, std::uint32_t height, const settings::CropRect& rect) {
    const PixelBox box{to_pixel(rect.x0, width), to_pixel(rect.y0, height), to_pixel(rect.x1, width),
                       to_pixel(rect.y1, height)};
    // Less than 2 pixels across or down, or inverted: keep the whole image.
    if (box.x1 <= box.x0 + 1 || box.y1 <= box.y0 + 1) return PixelBox{0, 0, width, height};
    return box;
}

PixelBox Image::crop_box(const settings::CropRect& rect) const { return image::crop_box(width, height, rect); }

Image Image::crop(const settings::CropRect& rect) const {
    const PixelBox box = crop_box(rect);
    if (box == PixelBox{0, 0, width, height}) return *this;

    Image out = derived_for_overwrite(box.width(), box.height());
    const std::size_t row_samples = std::size_t{out.width} * 3;
    for (std::uint32_t y = box.y0; y < box.y1; ++y) {
        const float* from = data.data() + (std::size_t{y} * width + box.x0) * 3;
        std::copy_n(from, row_samples, out.data.data() + std::size_t{y - box.y0} * row_samples);
    }
    return out;
}

}  // namespace corvel_engine::image
