#include "engine/convert/chain.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/adjust/adjust_op.hpp"
#include "engine/convert/pixel_op.hpp"
#include "engine/core/parallel.hpp"
#include "engine/dust/heal.hpp"
#include "engine/effects/effects_op.hpp"
#include "engine/geometry/crop.hpp"
#include "engine/geometry/warp.hpp"
#include "engine/lens/lens_op.hpp"
#include "engine/looks/look_op.hpp"
#include "engine/sharpen/sharpen_op.hpp"

namespace corvel_engine::convert {

namespace {

using image::Image;
using image::PixelBox;

constexpr const char* out_of_memory = "There is not enough memory to convert this picture.";

// The per-pixel steps of one render, shared read-only by every worker.
struct PixelSteps {
    const PixelOp& pixel;
    const looks::LookOp* look = nullptr;
    const adjust::AdjustOp* adjust = nullptr;
    // Lens vignetting folded into the pass, at the pixel's place on the
    // image read (only when no healed copy or warp lies in between).
    const lens::LensOp* vignetting = nullptr;
};

// Where an oriented picture's row reads from the unturned one: the source
// pixel of column 0 and the step from one column to the next.
struct RowWalk {
    std::ptrdiff_t x = 0, y = 0;    // source column and row of output column 0
    std::ptrdiff_t dx = 0, dy = 0;  // their change per output column
};

// The size of a width x height picture after the orientation.
std::pair<std::uint32_t, std::uint32_t> oriented_size(const settings::Orientation& o, std::uint32_t width,
                                                      std::uint32_t height) {
    return o.quarter_turns % 2 == 1 ? std::pair{height, width} : std::pair{width, height};
}

// The source pixel (column, row) of output pixel (x, y) in a width x height
// source: turn first, then mirror in the output's own axes.
std::pair<std::ptrdiff_t, std::ptrdiff_t> source_pixel(const settings::Orientation& o, std::ptrdiff_t width,
                                                       std::ptrdiff_t height, std::ptrdiff_t x, std::ptrdiff_t y) {
    const bool odd = o.quarter_turns % 2 == 1;
    const std::ptrdiff_t out_w = odd ? height : width;
    const std::ptrdiff_t out_h = odd ? width : height;
    const std::ptrdiff_t u = o.flip_horizontal ? out_w - 1 - x : x;
    const std::ptrdiff_t v = o.flip_vertical ? out_h - 1 - y : y;
    switch (o.quarter_turns % 4) {
        case 1: return {v, height - 1 - u};          // 90 degrees clockwise
        case 2: return {width - 1 - u, height - 1 - v};  // 180 degrees
        case 3: return {width - 1 - v, u};           // 90 degrees counter-clockwise
        default: return {u, v};                      // mirrors only
    }
}

RowWalk row_walk(const settings::Orientation& o, std::uint32_t width, std::uint32_t height, std::uint32_t y) {
    const auto w = static_cast<std::ptrdiff_t>(width);
    const auto h = static_cast<std::ptrdiff_t>(height);
    const auto [x0, y0] = source_pixel(o, w, h, 0, y);
    const auto [x1, y1] = source_pixel(o, w, h, 1, y);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Where the per-pixel pass writes: row y of the (oriented) box starts at
// `pixels + y * row_samples`.
struct Target {
    float* pixels;
    std::size_t row_samples;
    std::uint32_t width, height;
};

// The target of a pass into a whole image of its own.
Target whole_of(Image& image) { return {image.data.data(), std::size_t{image.width} * 3, image.width, image.height}; }

// Writes the box of `source`, oriented, through the per-pixel steps into
// `target`, one target row per work item. The target may lie over the box
// itself when the orientation does nothing: each pixel is then read before
// it is written, by the same worker.
void pixel_pass(const Image& source, const PixelBox& box, const settings::Orientation& orientation,
                const PixelSteps& steps, const Target& target) {
    const float* const src = source.data.data();
    const std::size_t src_width = source.width;
    parallel::for_rows(target.height, [&](std::size_t begin, std::size_t end) {
        for (std::size_t y = begin; y < end; ++y) {
            const RowWalk walk = row_walk(orientation, box.width(), box.height(), static_cast<std::uint32_t>(y));
            std::ptrdiff_t sx = walk.x + static_cast<std::ptrdiff_t>(box.x0);
            std::ptrdiff_t sy = walk.y + static_cast<std::ptrdiff_t>(box.y0);
            float* o = target.pixels + y * target.row_samples;
            for (std::uint32_t x = 0; x < target.width; ++x, sx += walk.dx, sy += walk.dy, o += 3) {
                const float* s = src + (static_cast<std::size_t>(sy) * src_width + static_cast<std::size_t>(sx)) * 3;
                Rgb p{s[0], s[1], s[2]};
                if (steps.vignetting) {
                    const float g = steps.vignetting->gain(static_cast<float>(sx) + 0.5f, static_cast<float>(sy) + 0.5f);
                    p.r *= g;
                    p.g *= g;
                    p.b *= g;
                }
                steps.pixel.apply(p);
                if (steps.look) steps.look->apply(p);
                if (steps.adjust) steps.adjust->apply(p);
                o[0] = p.r;
                o[1] = p.g;
                o[2] = p.b;
            }
        }
    });
}

// Cuts `image` down to `box` without a new allocation: each kept row moves
// to its place in the smaller image, first row first (a row never lands on a
// later row's pixels before they have moved). The memory of the whole image
// stays with it.
void keep_box(Image& image, const PixelBox& box) {
    const std::size_t row_samples = std::size_t{box.width()} * 3;
    float* const pixels = image.data.data();
    for (std::uint32_t j = 0; j < box.height(); ++j) {
        const float* from = pixels + (std::size_t{box.y0 + j} * image.width + box.x0) * 3;
        std::memmove(pixels + j * row_samples, from, row_samples * sizeof(float));
    }
    image.data.resize(row_samples * box.height());
    image.width = box.width();
    image.height = box.height();
}

// Half turns and mirrors in place: each such orientation maps a pixel and
// its partner onto each other, so swapping the pairs is enough.
void orient_in_place(Image& image, const settings::Orientation& orientation) {
    const bool half_turn = orientation.quarter_turns % 4 == 2;
    const bool mirror_x = half_turn != orientation.flip_horizontal;
    const bool mirror_y = half_turn != orientation.flip_vertical;
    const std::size_t width = image.width;
    const std::size_t height = image.height;
    float* const pixels = image.data.data();
    const auto swap = [](float* a, float* b) {
        std::swap(a[0], b[0]);
        std::swap(a[1], b[1]);
        std::swap(a[2], b[2]);
    };
    // Work item y: row y and, top-bottom, its partner row.
    const std::size_t items = mirror_y ? (height + 1) / 2 : height;
    parallel::for_rows(items, [&](std::size_t begin, std::size_t end) {
        for (std::size_t y = begin; y < end; ++y) {
            float* top = pixels + y * width * 3;
            float* bottom = pixels + (mirror_y ? height - 1 - y : y) * width * 3;
            if (top == bottom) {
                if (mirror_x)
                    for (std::size_t x = 0; x < width / 2; ++x) swap(top + 3 * x, top + 3 * (width - 1 - x));
            } else {
                for (std::size_t x = 0; x < width; ++x) swap(top + 3 * x, bottom + 3 * (mirror_x ? width - 1 - x : x));
            }
        }
    });
    // Like every real turn or mirror, this makes the picture anew.
    image.matrix.reset();
    image.flat_field.reset();
    image.profile_matrix = false;
}

// orient, throwing std::bad_alloc when the new image does not fit.
Image oriented(const Image& image, const settings::Orientation& orientation) {
    if (is_identity(orientation)) return image;
    const auto [width, height] = oriented_size(orientation, image.width, image.height);
    Image out = Image::for_overwrite(width, height);
    const float* const src = image.data.data();
    float* const dst = out.data.data();
    const std::size_t src_width = image.width;
    parallel::for_rows(out.height, [&](std::size_t begin, std::size_t end) {
        for (std::size_t y = begin; y < end; ++y) {
            const RowWalk walk = row_walk(orientation, image.width, image.height, static_cast<std::uint32_t>(y));
            std::ptrdiff_t sx = walk.x;
            std::ptrdiff_t sy = walk.y;
            float* o = dst + y * std::size_t{width} * 3;
            for (std::uint32_t x = 0; x < width; ++x, sx += walk.dx, sy += walk.dy, o += 3) {
                const float* s = src + (static_cast<std::size_t>(sy) * src_width + static_cast<std::size_t>(sx)) * 3;
                o[0] = s[0];
                o[1] = s[1];
                o[2] = s[2];
            }
        }
    });
    return out;
}

// The chain; std::bad_alloc (or std::length_error for a size beyond memory
// arithmetic) when an image does not fit.
std::expected<Image, ConvertError> run_chain(const Image& input, const settings::ConversionSettings& s,
                                             const analysis::Analysis& analysis, float scale) {
    if (input.width == 0 || input.height == 0) return input;

    // 1. The lens step for this image's size.
    const lens::LensOp lens = lens::LensOp::make(s.lens, input.width, input.height);
    const bool warping = s.straighten != 0.0f || lens.has_geometry();
    const bool vignetting = lens.stops != 0.0f;

    // 2. Healing and vignetting on a copy. Vignetting alone, with no warp to
    // feed, is folded into the per-pixel pass instead.
    std::optional<Image> owned;  // the healed copy, then the warped image
    if (!s.spots.empty() || (vignetting && warping)) {
        owned = input;
        dust::heal(*owned, s.spots);
        if (vignetting) lens::apply_vignetting(*owned, lens);
    }
    const bool fold_vignetting = vignetting && !owned;

    // 3. Warp.
    if (warping) owned = geometry::warp(owned ? *owned : input, lens, s.straighten);
    const Image& current = owned ? *owned : input;

    // 4. The crop, read in place by the per-pixel pass.
    const PixelBox whole{0, 0, current.width, current.height};
    const auto rect = geometry::effective_crop(s, analysis, current.width, current.height);
    const PixelBox box = rect ? current.crop_box(*rect) : whole;

    // 5. The operations of the per-pixel pass, and those after it.
    const PixelOp pixel = PixelOp::make(s, analysis);
    std::optional<looks::LookOp> look;
    if (s.look) look = looks::LookOp::make(*s.look, s.look_amount / 100.0f);
    const std::optional<adjust::AdjustOp> adjust = adjust::AdjustOp::make(s.adjustments);
    const std::optional<sharpen::SharpenOp> sharpening = sharpen::SharpenOp::make(s.sharpening, scale);
    const bool turning = !is_identity(s.orientation);
    // Without sharpening nothing needs the unturned picture: the pass writes
    // each pixel straight to its turned place.
    const bool fold_turn = turning && !sharpening;
    const settings::Orientation pass_orientation = fold_turn ? s.orientation : settings::Orientation{};
    const PixelSteps steps{pixel, look ? &*look : nullptr, adjust ? &*adjust : nullptr,
                           fold_vignetting ? &lens : nullptr};

    // 6. The per-pixel pass into the working image. An image of the chain's
    // own is converted where it lies and then cut to the box in place;
    // otherwise the pass reads the box (turned, when folded in) straight
    // into a new image.
    Image work;
    if (owned && !fold_turn) {
        work = std::move(*owned);
        owned.reset();
        pixel_pass(work, box, pass_orientation, steps,
                   {work.data.data() + (std::size_t{box.y0} * work.width + box.x0) * 3, std::size_t{work.width} * 3,
                    box.width(), box.height()});
        if (box != whole) keep_box(work, box);
    } else {
        if (fold_turn) {
            const auto [width, height] = oriented_size(s.orientation, box.width(), box.height());
            work = Image::for_overwrite(width, height);
        } else {
            work = current.derived_for_overwrite(box.width(), box.height());
        }
        pixel_pass(current, box, pass_orientation, steps, whole_of(work));
        owned.reset();
    }

    // 7. Sharpening.
    if (sharpening) {
        if (auto done = sharpen::sharpen(work, *sharpening); !done) {
            return std::unexpected(ConvertError{std::move(done.error().message)});
        }
    }

    // 8. Orientation, unless the pass already turned the picture. Half
    // turns and mirrors need no new image.
    if (turning && !fold_turn) {
        if (s.orientation.quarter_turns % 2 == 0) {
            orient_in_place(work, s.orientation);
        } else {
            work = oriented(work, s.orientation);
        }
    }

    // 9. Vignette and grain on the upright picture.
    if (const auto effects = effects::EffectsOp::make(s.vignette, s.grain)) effects::apply(work, *effects, scale);
    return work;
}

// The part of the chain's picture, converted alone (see convert_part_at).
std::expected<Image, ConvertError> run_part(const PartReader& read, std::uint32_t width, std::uint32_t height,
                                            const settings::ConversionSettings& s,
                                            const analysis::Analysis& analysis, float scale, const PixelBox& part) {
    if (width == 0 || height == 0 || part.width() == 0 || part.height() == 0) return Image{};

    // 1. The lens step for the whole image's size.
    const lens::LensOp lens = lens::LensOp::make(s.lens, width, height);
    const bool warping = s.straighten != 0.0f || lens.has_geometry();
    const bool vignetting = lens.stops != 0.0f;

    // The crop box on the canvas (the warp keeps the image's size).
    const PixelBox whole{0, 0, width, height};
    const auto rect = geometry::effective_crop(s, analysis, width, height);
    const PixelBox box = rect ? image::crop_box(width, height, *rect) : whole;

    // The part before the orientation, in the crop box's own pixels.
    const settings::Orientation& o = s.orientation;
    PixelBox unturned{box.width(), box.height(), 0, 0};
    for (const std::uint32_t x : {part.x0, part.x1 - 1}) {
        for (const std::uint32_t y : {part.y0, part.y1 - 1}) {
            const auto [sx, sy] = source_pixel(o, box.width(), box.height(), x, y);
            unturned.x0 = std::min(unturned.x0, static_cast<std::uint32_t>(sx));
            unturned.y0 = std::min(unturned.y0, static_cast<std::uint32_t>(sy));
            unturned.x1 = std::max(unturned.x1, static_cast<std::uint32_t>(sx) + 1);
            unturned.y1 = std::max(unturned.y1, static_cast<std::uint32_t>(sy) + 1);
        }
    }

    // Sharpening reads its kernel's half width around a pixel, plus one
    // pixel for the edge mask's gradient: converted around the part, cut to
    // the crop (where the whole picture's edges hold the pixels too).
    const std::optional<sharpen::SharpenOp> sharpening = sharpen::SharpenOp::make(s.sharpening, scale);
    const std::uint32_t margin = sharpening ? static_cast<std::uint32_t>(sharpening->half_width()) + 1 : 0;
    const PixelBox padded{unturned.x0 > margin ? unturned.x0 - margin : 0,
                          unturned.y0 > margin ? unturned.y0 - margin : 0,
                          std::min(unturned.x1 + margin, box.width()), std::min(unturned.y1 + margin, box.height())};
    const PixelBox canvas{box.x0 + padded.x0, box.y0 + padded.y0, box.x0 + padded.x1, box.y0 + padded.y1};

    // 2. The image's pixels the canvas box needs: all of them for healing
    // (a spot may take its texture from anywhere), the warp's source area,
    // or the box itself.
    PixelBox source = canvas;
    if (!s.spots.empty())
        source = whole;
    else if (warping)
        source = geometry::source_box(width, height, lens, s.straighten, canvas);
    Image work = read(source);
    if (!s.spots.empty()) dust::heal(work, s.spots);
    // At each pixel's place in the whole image, as the chain's own
    // vignetting and its folded form.
    if (vignetting) lens::apply_vignetting(work, lens, source.x0, source.y0);

    // 3. Warp the canvas box, or cut it out of what was read.
    if (warping) {
        work = geometry::warp_part(work, source, width, height, lens, s.straighten, canvas);
    } else if (source != canvas) {
        keep_box(work, PixelBox{canvas.x0 - source.x0, canvas.y0 - source.y0, canvas.x1 - source.x0,
                                canvas.y1 - source.y0});
    }

    // 4. The per-pixel pass in place.
    const PixelOp pixel = PixelOp::make(s, analysis);
    std::optional<looks::LookOp> look;
    if (s.look) look = looks::LookOp::make(*s.look, s.look_amount / 100.0f);
    const std::optional<adjust::AdjustOp> adjust = adjust::AdjustOp::make(s.adjustments);
    const PixelSteps steps{pixel, look ? &*look : nullptr, adjust ? &*adjust : nullptr, nullptr};
    pixel_pass(work, PixelBox{0, 0, work.width, work.height}, settings::Orientation{}, steps, whole_of(work));

    // 5. Sharpening, then the part alone.
    if (sharpening) {
        if (auto done = sharpen::sharpen(work, *sharpening); !done) {
            return std::unexpected(ConvertError{std::move(done.error().message)});
        }
    }
    const PixelBox kept{unturned.x0 - padded.x0, unturned.y0 - padded.y0, unturned.x1 - padded.x0,
                        unturned.y1 - padded.y0};
    if (kept != PixelBox{0, 0, work.width, work.height}) keep_box(work, kept);

    // 6. Orientation.
    if (!is_identity(o)) {
        if (o.quarter_turns % 2 == 0) {
            orient_in_place(work, o);
        } else {
            work = oriented(work, o);
        }
    }

    // 7. Vignette and grain at the part's place in the whole picture.
    if (const auto effects = effects::EffectsOp::make(s.vignette, s.grain)) {
        const auto [picture_w, picture_h] = oriented_size(o, box.width(), box.height());
        effects::apply(work, *effects, scale, effects::Placement{part.x0, part.y0, picture_w, picture_h});
    }
    return work;
}

// Runs `make`, turning a failed allocation into the error value.
template <class F>
std::expected<Image, ConvertError> guarded(F&& make) {
    try {
        return make();
    } catch (const std::bad_alloc&) {
        return std::unexpected(ConvertError{out_of_memory});
    } catch (const std::length_error&) {
        return std::unexpected(ConvertError{out_of_memory});
    }
}

}  // namespace

Image prepare(Image image, const settings::ConversionSettings& settings) {
    const bool positive = settings.film_type > settings::FilmType::BlackAndWhite;
    const bool legacy_profile = settings.process_version <= 1 && image.profile_matrix;
    if (!(positive || legacy_profile) || !image.matrix) return image;

    const Mat3f m = *image.matrix;
    image.matrix.reset();
    float* const pixels = image.data.data();
    const std::size_t width = image.width;
    parallel::for_rows(image.height, [&](std::size_t begin, std::size_t end) {
        for (float* p = pixels + begin * width * 3; p != pixels + end * width * 3; p += 3) {
            const Rgb out = mat_vec(m, Rgb{p[0], p[1], p[2]});
            p[0] = out.r;
            p[1] = out.g;
            p[2] = out.b;
        }
    });
    return image;
}

std::expected<Image, ConvertError> convert_at(const Image& image, const settings::ConversionSettings& settings,
                                              const analysis::Analysis& analysis, float scale) {
    return guarded([&] { return run_chain(image, settings, analysis, scale); });
}

std::expected<Image, ConvertError> convert_part_at(const PartReader& read, std::uint32_t width, std::uint32_t height,
                                                   const settings::ConversionSettings& settings,
                                                   const analysis::Analysis& analysis, float scale,
                                                   const PixelBox& part) {
    return guarded([&] { return run_part(read, width, height, settings, analysis, scale, part); });
}

std::pair<std::uint32_t, std::uint32_t> output_size(std::uint32_t width, std::uint32_t height,
                                                    const settings::ConversionSettings& settings,
                                                    const analysis::Analysis& analysis) {
    if (width == 0 || height == 0) return {width, height};
    const auto rect = geometry::effective_crop(settings, analysis, width, height);
    const PixelBox box = rect ? image::crop_box(width, height, *rect) : PixelBox{0, 0, width, height};
    return oriented_size(settings.orientation, box.width(), box.height());
}

std::expected<Image, ConvertError> convert(const Image& image, const settings::ConversionSettings& settings,
                                           const analysis::Analysis& analysis) {
    return convert_at(image, settings, analysis, 1.0f);
}

bool is_identity(const settings::Orientation& orientation) {
    return orientation.quarter_turns % 4 == 0 && !orientation.flip_horizontal && !orientation.flip_vertical;
}

std::expected<Image, ConvertError> orient(const Image& image, const settings::Orientation& orientation) {
    return guarded([&] { return oriented(image, orientation); });
}

std::expected<Image, ConvertError> orient_owned(Image image, const settings::Orientation& orientation) {
    if (is_identity(orientation)) return image;
    return orient(image, orientation);
}

}  // namespace corvel_engine::convert
